/*
 * Wraps each OpenAI API call by taking the raw answer text from the matching Do method and turning
 * it into a typed response object through CreateFromJSON. Answers of JSON endpoints first pass
 * ReadAnswer, which rejects any non-blank answer that is not one valid JSON object and quotes its
 * start in the error. Audio answers and file content skip that check. The transcription and
 * translation calls that take a time first record audio into a file, then point the request at
 * that file and continue through the FromFile call.
 */
#include "openai/qorHTTP_API_OpenAI.h"

#include "json/qorJSON.h"

namespace qor {

namespace {

// The most characters of a rejected answer quoted in the error message, counted from its first
// non-blank character.
constexpr std::size_t cQuotedAnswer = 120;

// A response object read from an answer that is not JSON would be silently empty; say so instead.
// An empty answer (the exception handler took the error) still gives the empty object.
template <class T>
std::unique_ptr<T> ReadAnswer(std::string_view aEndpoint, const std::string& aBody) {
  // Blanks are the four JSON whitespace characters. An empty or all-blank answer leaves first at
  // npos, skips the check, and goes straight to CreateFromJSON.
  const auto first = aBody.find_first_not_of(" \t\r\n");
  // The first-character test rejects valid JSON that is not an object: "[1,2]" fails on '[' before
  // the validator runs. IsValidJSON then checks the whole body, so trailing text after the object
  // also fails.
  if (first != std::string::npos && (aBody[first] != '{' || !IsValidJSON(aBody))) {
    std::string start = aBody.substr(first, cQuotedAnswer);
    // Example: a 500-character body with two leading blanks gives first = 2, so characters 2 to
    // 121 are quoted, and since 498 > 120, "..." is appended.
    if (aBody.size() - first > cQuotedAnswer) start += "...";
    throw EqorOpenAIAnswerError("The answer of " + std::string(aEndpoint) +
                                " is not a JSON object: " + start);
  }
  // Reached for a valid JSON object or for a blank answer, which gives the empty object.
  return CreateFromJSON<T>(aBody);
}

// Audio answers are the text itself for the response formats text, srt and vtt.
template <class T>
std::unique_ptr<T> ReadAudioAnswer(const std::string& aBody) {
  // No JSON check here, because a text, srt or vtt answer is plain text and ReadAnswer would
  // reject it.
  return CreateFromJSON<T>(aBody);
}

}  // namespace

std::unique_ptr<TqorOpenAIClass_Response_Models> TqorHTTP_API_OpenAI::GetModels() {
  // The endpoint strings appear only in ReadAnswer's error message and keep placeholders such as
  // {model} instead of the actual id.
  return ReadAnswer<TqorOpenAIClass_Response_Models>("/models", DoGetModels());
}

std::unique_ptr<TqorOpenAI_Response_Model_Class> TqorHTTP_API_OpenAI::GetModel(const std::string& aModel) {
  return ReadAnswer<TqorOpenAI_Response_Model_Class>("/models/{model}", DoGetModel(aModel));
}

std::unique_ptr<TqorOpenAIClass_Response_Completion> TqorHTTP_API_OpenAI::CreateCompletion(
    TqorOpenAIClass_Request_Completion& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Completion>("/completions", DoCreateCompletion(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_ChatCompletion> TqorHTTP_API_OpenAI::CreateChatCompletion(
    TqorOpenAIClass_Request_ChatCompletion& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_ChatCompletion>("/chat/completions",
                                                             DoCreateChatCompletion(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Edit> TqorHTTP_API_OpenAI::CreateEdit(TqorOpenAIClass_Request_Edit& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Edit>("/edits", DoCreateEdit(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Image> TqorHTTP_API_OpenAI::CreateImage(TqorOpenAIClass_Request_Image& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Image>("/images/generations", DoCreateImage(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Image_Edit> TqorHTTP_API_OpenAI::CreateImageEdit(
    TqorOpenAIClass_Request_Image_Edit& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Image_Edit>("/images/edits", DoCreateImageEdit(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Image_Variation> TqorHTTP_API_OpenAI::CreateImageVariation(
    TqorOpenAIClass_Request_Image_Variation& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Image_Variation>("/images/variations",
                                                              DoCreateImageVariation(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Embeddings> TqorHTTP_API_OpenAI::CreateEmbeddings(
    TqorOpenAIClass_Request_Embeddings& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_Embeddings>("/embeddings", DoCreateEmbeddings(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Transcription> TqorHTTP_API_OpenAI::CreateTranscriptionFromFile(
    TqorOpenAIClass_Request_Transcription& aRequest) {
  return ReadAudioAnswer<TqorOpenAIClass_Response_Transcription>(DoCreateTranscription(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Transcription> TqorHTTP_API_OpenAI::CreateTranscription(
    TqorOpenAIClass_Request_Transcription& aRequest, std::uint32_t aTime) {
  // An empty Filename selects the fixed transcription name in the temp folder, so unnamed
  // recordings all share one path.
  const std::string path =
      aRequest.Filename().empty() ? TempRecordingPath(cTranscriptionRecording) : aRequest.Filename();
  RecordAudioFile(path, aTime);
  // SetFilename comes after recording, so if RecordAudioFile throws, the request keeps its earlier
  // Filename. Afterwards the request holds the path, and a repeated call on the same request
  // records to that same file.
  aRequest.SetFilename(path);
  return CreateTranscriptionFromFile(aRequest);
}

std::unique_ptr<TqorOpenAIClass_Response_Translation> TqorHTTP_API_OpenAI::CreateTranslationFromFile(
    TqorOpenAIClass_Request_Translation& aRequest) {
  return ReadAudioAnswer<TqorOpenAIClass_Response_Translation>(DoCreateTranslation(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Translation> TqorHTTP_API_OpenAI::CreateTranslation(
    TqorOpenAIClass_Request_Translation& aRequest, std::uint32_t aTime) {
  // Same steps as CreateTranscription but with the translation file name, so the two operations
  // never share a temp path.
  const std::string path =
      aRequest.Filename().empty() ? TempRecordingPath(cTranslationRecording) : aRequest.Filename();
  RecordAudioFile(path, aTime);
  aRequest.SetFilename(path);
  // The request now names the recorded file, so the FromFile call sends the new recording.
  return CreateTranslationFromFile(aRequest);
}

std::unique_ptr<TqorOpenAIClass_Response_Files> TqorHTTP_API_OpenAI::ListFiles() {
  return ReadAnswer<TqorOpenAIClass_Response_Files>("/files", DoListFiles());
}

std::unique_ptr<TqorOpenAIClass_Response_File> TqorHTTP_API_OpenAI::UploadFile(
    TqorOpenAIClass_Request_UploadFile& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_File>("/files", DoUploadFile(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_Delete> TqorHTTP_API_OpenAI::DeleteFile(const std::string& aFileId) {
  return ReadAnswer<TqorOpenAIClass_Response_Delete>("/files/{file_id}", DoDeleteFile(aFileId));
}

std::unique_ptr<TqorOpenAIClass_Response_File> TqorHTTP_API_OpenAI::RetrieveFile(const std::string& aFileId) {
  return ReadAnswer<TqorOpenAIClass_Response_File>("/files/{file_id}", DoRetrieveFile(aFileId));
}

std::string TqorHTTP_API_OpenAI::RetrieveFileContent(const std::string& aFileId) {
  // Returned as it is, with no JSON check, since file content need not be JSON.
  return DoRetrieveFileContent(aFileId);
}

std::unique_ptr<TqorOpenAIClass_Response_FineTune> TqorHTTP_API_OpenAI::CreateFineTune(
    TqorOpenAIClass_Request_FineTune& aRequest) {
  return ReadAnswer<TqorOpenAIClass_Response_FineTune>("/fine-tunes", DoCreateFineTune(aRequest.AsString()));
}

std::unique_ptr<TqorOpenAIClass_Response_FineTunes> TqorHTTP_API_OpenAI::ListFineTunes() {
  return ReadAnswer<TqorOpenAIClass_Response_FineTunes>("/fine-tunes", DoListFineTunes());
}

std::unique_ptr<TqorOpenAIClass_Response_FineTune> TqorHTTP_API_OpenAI::RetrieveFineTune(const std::string& aFineTuneId) {
  return ReadAnswer<TqorOpenAIClass_Response_FineTune>("/fine-tunes/{fine_tune_id}", DoRetrieveFineTune(aFineTuneId));
}

std::unique_ptr<TqorOpenAIClass_Response_FineTune> TqorHTTP_API_OpenAI::CancelFineTune(const std::string& aFineTuneId) {
  return ReadAnswer<TqorOpenAIClass_Response_FineTune>("/fine-tunes/{fine_tune_id}/cancel",
                                                       DoCancelFineTune(aFineTuneId));
}

std::unique_ptr<TqorOpenAIClass_Response_FineTune_Events> TqorHTTP_API_OpenAI::ListFineTuneEvents(
    const std::string& aFineTuneId) {
  return ReadAnswer<TqorOpenAIClass_Response_FineTune_Events>("/fine-tunes/{fine_tune_id}/events",
                                                              DoListFineTuneEvents(aFineTuneId));
}

std::unique_ptr<TqorOpenAIClass_Response_Delete> TqorHTTP_API_OpenAI::DeleteFineTuneModel(const std::string& aModel) {
  // Shares the "/models/{model}" label with GetModel, so an error message alone does not tell the
  // two calls apart.
  return ReadAnswer<TqorOpenAIClass_Response_Delete>("/models/{model}", DoDeleteFineTuneModel(aModel));
}

std::unique_ptr<TqorOpenAIClass_Response_Moderation> TqorHTTP_API_OpenAI::CreateModeration(
    TqorOpenAIClass_Request_Moderation& aRequest) {
  // Like the other JSON endpoints, a non-object answer throws EqorOpenAIAnswerError before any
  // response object is built.
  return ReadAnswer<TqorOpenAIClass_Response_Moderation>("/moderations", DoCreateModeration(aRequest.AsString()));
}

}  // namespace qor
