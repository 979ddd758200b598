#pragma once
// The endpoint table of the OpenAI client (one method per endpoint: verb, path, body kind) and
// the raw operations, which take plain strings and return the answer's JSON text.

#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "openai/qorAudioRecorder.h"
#include "openai/qorHTTP_OpenAI_Base.h"

namespace qor {

class TqorHTTP_API_OpenAI_Base_Methods : public TqorHTTP_API_OpenAI_Base {
public:
  // Called from the recording thread while a recording runs (milliseconds recorded / remaining).
  void SetOnRecordProgress(TqorAudioRecordProgress aHandler) { FOnRecordProgress = std::move(aHandler); }

  // Stops a running recording and the running HTTP requests of this client, from any thread.
  void Cancel() override;

protected:
  // The service's origin and "/v1", or the base URL of the options when one is set.
  std::string GetBaseURL() override;

  // Records aTime milliseconds from the default microphone into aFileName (a WAV file).
  virtual void DoRecordAudio(const std::string& aFileName, std::uint32_t aTime);
  virtual std::string DoGetModels();
  virtual std::string DoGetModel(const std::string& aModel);
  virtual std::string DoCreateCompletion(const std::string& aJSON);
  virtual std::string DoCreateEdit(const std::string& aJSON);
  virtual std::string DoCreateImage(const std::string& aJSON);
  virtual std::string DoCreateImageEdit(const std::string& aDescriptor);
  virtual std::string DoCreateImageVariation(const std::string& aDescriptor);
  virtual std::string DoCreateEmbeddings(const std::string& aJSON);
  virtual std::string DoCreateTranscription(const std::string& aDescriptor);
  virtual std::string DoCreateTranslation(const std::string& aDescriptor);
  virtual std::string DoListFiles();
  virtual std::string DoUploadFile(const std::string& aDescriptor);
  virtual std::string DoDeleteFile(const std::string& aFileId);
  virtual std::string DoRetrieveFile(const std::string& aFileId);
  virtual std::string DoRetrieveFileContent(const std::string& aFileId);
  virtual std::string DoCreateFineTune(const std::string& aJSON);
  virtual std::string DoListFineTunes();
  virtual std::string DoRetrieveFineTune(const std::string& aFineTuneId);
  virtual std::string DoCancelFineTune(const std::string& aFineTuneId);
  virtual std::string DoListFineTuneEvents(const std::string& aFineTuneId);
  virtual std::string DoDeleteFineTuneModel(const std::string& aModel);
  virtual std::string DoCreateModeration(const std::string& aJSON);
  std::string DoCreateChatCompletion(const std::string& aJSON);

  // Records into aPath and checks that the file is there: "The audio file has not been created."
  void RecordAudioFile(const std::string& aPath, std::uint32_t aTime);

private:
  TqorAudioRecordProgress FOnRecordProgress;
  std::mutex FRecordingLock;
  std::stop_source FRecordingStop;
};

class TqorHTTP_API_OpenAI_Base_Methods_Basic : public TqorHTTP_API_OpenAI_Base_Methods {
public:
  std::string _GetModels();
  std::string _GetModel(const std::string& aModel);
  std::string _CreateCompletion(const std::string& aModel, const std::string& aPrompt);
  std::string _CreateChatCompletion(const std::string& aModel, const std::string& aMessage, const std::string& aRole);
  virtual std::string _CreateEdit(const std::string& aModel, const std::string& aInstruction,
                                  const std::string& aInput);
  std::string _CreateImage(const std::string& aPrompt);
  std::string _CreateImageEdit(const std::string& aImage, const std::string& aPrompt);
  std::string _CreateImageVariations(const std::string& aImage);
  std::string _CreateEmbeddings(const std::string& aModel, const std::string& aInput);
  std::string _CreateTranscriptionFromFile(const std::string& aModel, const std::string& aFilename);
  std::string _CreateTranscription(const std::string& aModel, std::uint32_t aTime);
  std::string _CreateTranslationFromFile(const std::string& aModel, const std::string& aFilename);
  std::string _CreateTranslation(const std::string& aModel, std::uint32_t aTime);
  std::string _ListFiles();
  std::string _UploadFile(const std::string& aFilename, const std::string& aPurpose);
  std::string _DeleteFile(const std::string& aFileId);
  std::string _RetrieveFile(const std::string& aFileId);
  std::string _RetrieveFileContent(const std::string& aFileId);
  std::string _CreateFineTune(const std::string& aTrainingFile);
  std::string _ListFineTunes();
  std::string _RetrieveFineTune(const std::string& aFineTuneId);
  std::string _CancelFineTune(const std::string& aFineTuneId);
  std::string _ListFineTuneEvents(const std::string& aFineTuneId);
  std::string _DeleteFineTuneModel(const std::string& aModel);
  std::string _CreateModeration(const std::string& aInput);
};

}  // namespace qor
