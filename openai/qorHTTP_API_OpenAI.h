#pragma once
// The OpenAI client applications use. Every endpoint is offered twice: as a raw operation
// (`_CreateTranslation`: plain strings in, the answer's JSON text out) and as a typed operation
// (`CreateTranslation`: a request object in, a new response object out, owned by the caller).

#include <cstdint>
#include <memory>
#include <string>

#include "http/qorHTTP_Exceptions.h"
#include "openai/qorHTTP_OpenAI_Methods.h"
#include "openai/qorOpenAI_Objects.h"

namespace qor {

class TqorHTTP_API_OpenAI : public TqorHTTP_API_OpenAI_Base_Methods_Basic {
public:
  std::unique_ptr<TqorOpenAIClass_Response_Models> GetModels();
  std::unique_ptr<TqorOpenAI_Response_Model_Class> GetModel(const std::string& aModel);
  std::unique_ptr<TqorOpenAIClass_Response_Completion> CreateCompletion(TqorOpenAIClass_Request_Completion& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_ChatCompletion> CreateChatCompletion(
      TqorOpenAIClass_Request_ChatCompletion& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Edit> CreateEdit(TqorOpenAIClass_Request_Edit& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Image> CreateImage(TqorOpenAIClass_Request_Image& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Image_Edit> CreateImageEdit(TqorOpenAIClass_Request_Image_Edit& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Image_Variation> CreateImageVariation(
      TqorOpenAIClass_Request_Image_Variation& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Embeddings> CreateEmbeddings(TqorOpenAIClass_Request_Embeddings& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Transcription> CreateTranscriptionFromFile(
      TqorOpenAIClass_Request_Transcription& aRequest);
  // Records aTime milliseconds into the request's Filename (or the temporary folder's
  // "qorTranscription.wav" when it is empty), sets Filename to that path and sends it.
  std::unique_ptr<TqorOpenAIClass_Response_Transcription> CreateTranscription(
      TqorOpenAIClass_Request_Transcription& aRequest, std::uint32_t aTime);
  std::unique_ptr<TqorOpenAIClass_Response_Translation> CreateTranslationFromFile(
      TqorOpenAIClass_Request_Translation& aRequest);
  // As CreateTranscription, with "qorTranslation.wav".
  std::unique_ptr<TqorOpenAIClass_Response_Translation> CreateTranslation(TqorOpenAIClass_Request_Translation& aRequest,
                                                                         std::uint32_t aTime);
  std::unique_ptr<TqorOpenAIClass_Response_Files> ListFiles();
  std::unique_ptr<TqorOpenAIClass_Response_File> UploadFile(TqorOpenAIClass_Request_UploadFile& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_Delete> DeleteFile(const std::string& aFileId);
  std::unique_ptr<TqorOpenAIClass_Response_File> RetrieveFile(const std::string& aFileId);
  // The file's content as the service sends it.
  std::string RetrieveFileContent(const std::string& aFileId);
  std::unique_ptr<TqorOpenAIClass_Response_FineTune> CreateFineTune(TqorOpenAIClass_Request_FineTune& aRequest);
  std::unique_ptr<TqorOpenAIClass_Response_FineTunes> ListFineTunes();
  std::unique_ptr<TqorOpenAIClass_Response_FineTune> RetrieveFineTune(const std::string& aFineTuneId);
  std::unique_ptr<TqorOpenAIClass_Response_FineTune> CancelFineTune(const std::string& aFineTuneId);
  std::unique_ptr<TqorOpenAIClass_Response_FineTune_Events> ListFineTuneEvents(const std::string& aFineTuneId);
  std::unique_ptr<TqorOpenAIClass_Response_Delete> DeleteFineTuneModel(const std::string& aModel);
  std::unique_ptr<TqorOpenAIClass_Response_Moderation> CreateModeration(TqorOpenAIClass_Request_Moderation& aRequest);
};

// A typed operation got an answer that is neither empty nor a JSON object.
class EqorOpenAIAnswerError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace qor
