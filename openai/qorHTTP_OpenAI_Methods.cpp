/*
 * Maps each endpoint to its verb and path under the base URL, and builds the raw operations on top
 * of that table. Every Do* method picks a GET, JSON POST, multipart POST or DELETE from the base
 * class; identifiers go through IdPath, so each is one path segment. A raw operation builds its
 * body with TqorOpenAIRawBody and hands the JSON text to its Do* method. The recording variants
 * record into a path first and then call the matching FromFile operation. DoRecordAudio and Cancel
 * share the recording's stop source under FRecordingLock, so Cancel reaches the recording from
 * another thread.
 */
#include "openai/qorHTTP_OpenAI_Methods.h"

#include <filesystem>
#include <stdexcept>

#include "openai/qorOpenAI_RawBody.h"

namespace qor {

namespace {

// An identifier in a path is one segment, whatever characters it holds.
std::string IdPath(std::string_view aPrefix, const std::string& aId, std::string_view aSuffix = {}) {
  // Only the identifier is encoded: IdPath("/files/", "a/b", "/content") gives
  // "/files/a%2Fb/content".
  return std::string(aPrefix) + EncodePathSegment(aId) + std::string(aSuffix);
}

}  // namespace

// ---- endpoint table ----

std::string TqorHTTP_API_OpenAI_Base_Methods::GetBaseURL() {
  // A base URL from the options replaces the origin and "/v1" entirely, so it must carry its own
  // version path.
  std::string base = OpenAIOptions().BaseURL();
  if (base.empty()) return TqorHTTP_API_OpenAI_Base::GetBaseURL() + "/v1";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void TqorHTTP_API_OpenAI_Base_Methods::Cancel() {
  {
    // The lock keeps request_stop from racing DoRecordAudio, which replaces the stop source.
    std::lock_guard lock(FRecordingLock);
    FRecordingStop.request_stop();
  }
  // The base Cancel then handles the running HTTP requests, so one call ends both the recording
  // and the transfer.
  TqorHTTP_API_OpenAI_Base::Cancel();
}

void TqorHTTP_API_OpenAI_Base_Methods::DoRecordAudio(const std::string& aFileName, std::uint32_t aTime) {
  TqorAudioRecorder recorder;
  {
    std::lock_guard lock(FRecordingLock);
    // Each recording gets a fresh stop source; a source already stopped by an earlier Cancel would
    // otherwise end every later recording at once.
    FRecordingStop = std::stop_source();
    recorder.SetStopToken(FRecordingStop.get_token());
  }
  // The progress handler is handed over before Record, since the header says it is called while
  // the recording runs.
  recorder.SetOnProgress(FOnRecordProgress);
  recorder.Record(aFileName, aTime);
}

void TqorHTTP_API_OpenAI_Base_Methods::RecordAudioFile(const std::string& aPath, std::uint32_t aTime) {
  DoRecordAudio(aPath, aTime);
  // The error_code overload makes a filesystem failure read as "not created" instead of throwing
  // std::filesystem::filesystem_error.
  std::error_code error;
  if (!std::filesystem::is_regular_file(aPath, error))
    throw std::runtime_error("The audio file has not been created.");
}

std::string TqorHTTP_API_OpenAI_Base_Methods::DoGetModels() { return DoOpenAIGet("/models", ""); }
std::string TqorHTTP_API_OpenAI_Base_Methods::DoGetModel(const std::string& aModel) {
  return DoOpenAIGet(IdPath("/models/", aModel), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateCompletion(const std::string& aJSON) {
  return DoOpenAIPost("/completions", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateEdit(const std::string& aJSON) {
  return DoOpenAIPost("/edits", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateImage(const std::string& aJSON) {
  return DoOpenAIPost("/images/generations", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateImageEdit(const std::string& aDescriptor) {
  return DoOpenAIPostMultipart("/images/edits", aDescriptor, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateImageVariation(const std::string& aDescriptor) {
  return DoOpenAIPostMultipart("/images/variations", aDescriptor, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateEmbeddings(const std::string& aJSON) {
  return DoOpenAIPost("/embeddings", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateTranscription(const std::string& aDescriptor) {
  return DoOpenAIPostMultipart("/audio/transcriptions", aDescriptor, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateTranslation(const std::string& aDescriptor) {
  return DoOpenAIPostMultipart("/audio/translations", aDescriptor, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoListFiles() { return DoOpenAIGet("/files", ""); }
std::string TqorHTTP_API_OpenAI_Base_Methods::DoUploadFile(const std::string& aDescriptor) {
  return DoOpenAIPostMultipart("/files", aDescriptor, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoDeleteFile(const std::string& aFileId) {
  // The same path as DoRetrieveFile, sent as a DELETE.
  return DoOpenAIDelete(IdPath("/files/", aFileId), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoRetrieveFile(const std::string& aFileId) {
  return DoOpenAIGet(IdPath("/files/", aFileId), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoRetrieveFileContent(const std::string& aFileId) {
  // The suffix is added after encoding, so "/content" stays a separate segment.
  return DoOpenAIGet(IdPath("/files/", aFileId, "/content"), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateFineTune(const std::string& aJSON) {
  return DoOpenAIPost("/fine-tunes", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoListFineTunes() { return DoOpenAIGet("/fine-tunes", ""); }
std::string TqorHTTP_API_OpenAI_Base_Methods::DoRetrieveFineTune(const std::string& aFineTuneId) {
  return DoOpenAIGet(IdPath("/fine-tunes/", aFineTuneId), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCancelFineTune(const std::string& aFineTuneId) {
  // A POST with the JSON content type and an empty body.
  return DoOpenAIPost(IdPath("/fine-tunes/", aFineTuneId, "/cancel"), "", "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoListFineTuneEvents(const std::string& aFineTuneId) {
  return DoOpenAIGet(IdPath("/fine-tunes/", aFineTuneId, "/events"), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoDeleteFineTuneModel(const std::string& aModel) {
  // The same path as DoGetModel, but sent as a DELETE.
  return DoOpenAIDelete(IdPath("/models/", aModel), "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateModeration(const std::string& aJSON) {
  return DoOpenAIPost("/moderations", aJSON, "");
}
std::string TqorHTTP_API_OpenAI_Base_Methods::DoCreateChatCompletion(const std::string& aJSON) {
  return DoOpenAIPost("/chat/completions", aJSON, "");
}

// ---- raw operations ----

using Body = TqorOpenAIRawBody;

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_GetModels() { return DoGetModels(); }
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_GetModel(const std::string& aModel) { return DoGetModel(aModel); }

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateCompletion(const std::string& aModel,
                                                                      const std::string& aPrompt) {
  // The builder's JSON text is passed on unchanged as the request body.
  return DoCreateCompletion(Body().Value("model", aModel).Value("prompt", aPrompt).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateChatCompletion(const std::string& aModel,
                                                                          const std::string& aMessage,
                                                                          const std::string& aRole) {
  return DoCreateChatCompletion(Body().Value("model", aModel).ChatMessage(aRole, aMessage).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateEdit(const std::string& aModel,
                                                                const std::string& aInstruction,
                                                                const std::string& aInput) {
  Body body;
  body.Value("model", aModel).Value("instruction", aInstruction);
  // An empty input is left out of the body instead of being sent as an empty string.
  if (!aInput.empty()) body.Value("input", aInput);
  return DoCreateEdit(body.AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateImage(const std::string& aPrompt) {
  return DoCreateImage(Body().Value("prompt", aPrompt).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateImageEdit(const std::string& aImage,
                                                                     const std::string& aPrompt) {
  // The body is a multipart descriptor: DoOpenAIPostMultipart opens the "image" value as a local
  // file part and sends "prompt" as a text field.
  return DoCreateImageEdit(Body().Text("image", aImage).Text("prompt", aPrompt).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateImageVariations(const std::string& aImage) {
  // The image path becomes a file part, the only part of the form.
  return DoCreateImageVariation(Body().Text("image", aImage).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateEmbeddings(const std::string& aModel,
                                                                      const std::string& aInput) {
  return DoCreateEmbeddings(Body().Value("model", aModel).Value("input", aInput).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateTranscriptionFromFile(const std::string& aModel,
                                                                                 const std::string& aFilename) {
  // "file" names a local file that is read when the form is built; "model" is sent as a text
  // field.
  return DoCreateTranscription(Body().Text("file", aFilename).Text("model", aModel).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateTranscription(const std::string& aModel,
                                                                         std::uint32_t aTime) {
  // RecordAudioFile throws when no file appears, so no request is sent for a failed recording.
  const std::string path = TempRecordingPath(cTranscriptionRecording);
  RecordAudioFile(path, aTime);
  // The recorded path goes through the same route as a caller's own file.
  return _CreateTranscriptionFromFile(aModel, path);
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateTranslationFromFile(const std::string& aModel,
                                                                               const std::string& aFilename) {
  return DoCreateTranslation(Body().Text("file", aFilename).Text("model", aModel).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateTranslation(const std::string& aModel,
                                                                       std::uint32_t aTime) {
  const std::string path = TempRecordingPath(cTranslationRecording);
  RecordAudioFile(path, aTime);
  return _CreateTranslationFromFile(aModel, path);
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_ListFiles() { return DoListFiles(); }

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_UploadFile(const std::string& aFilename,
                                                                const std::string& aPurpose) {
  // "purpose" goes as a text field beside the uploaded file part.
  return DoUploadFile(Body().Text("file", aFilename).Text("purpose", aPurpose).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_DeleteFile(const std::string& aFileId) {
  return DoDeleteFile(aFileId);
}
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_RetrieveFile(const std::string& aFileId) {
  return DoRetrieveFile(aFileId);
}
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_RetrieveFileContent(const std::string& aFileId) {
  return DoRetrieveFileContent(aFileId);
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateFineTune(const std::string& aTrainingFile) {
  // A JSON body with the single member "training_file", taken as given.
  return DoCreateFineTune(Body().Value("training_file", aTrainingFile).AsString());
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_ListFineTunes() { return DoListFineTunes(); }
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_RetrieveFineTune(const std::string& aFineTuneId) {
  return DoRetrieveFineTune(aFineTuneId);
}
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CancelFineTune(const std::string& aFineTuneId) {
  return DoCancelFineTune(aFineTuneId);
}
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_ListFineTuneEvents(const std::string& aFineTuneId) {
  return DoListFineTuneEvents(aFineTuneId);
}
std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_DeleteFineTuneModel(const std::string& aModel) {
  return DoDeleteFineTuneModel(aModel);
}

std::string TqorHTTP_API_OpenAI_Base_Methods_Basic::_CreateModeration(const std::string& aInput) {
  // A JSON body with only "input"; the service picks the rest.
  return DoCreateModeration(Body().Value("input", aInput).AsString());
}

}  // namespace qor
