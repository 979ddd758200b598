// Every raw and typed operation against the mock server that checks requests against the
// service's published contract: a request that breaks it is answered with 422 and fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "alsa/fed_microphone.h"
#include "client_support.h"
#include "tests/support/qorPrismServer.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// One mock server is shared by every test of the suite. Each test gets its own temporary folder,
// input files and a client aimed at that server's base URL.
class ClientContract : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The server is given the source folder, the service's OpenAPI description and a log file in
    // the system temporary folder. The reset in TearDownTestSuite stops it after the last test.
    FPrism = std::make_unique<PrismServer>(QOR_SOURCE_DIR, QOR_SHARED_DIR "/openai/openapi.yaml",
                                           (fs::temp_directory_path() / "qor-prism-openai.log").string());
  }
  static void TearDownTestSuite() { FPrism.reset(); }

  void SetUp() override {
    // A PNG signature followed by 64 zero bytes is the image input for the image edit and
    // variation calls.
    WriteAll(FImage, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    // This one JSONL line with a prompt and a completion is the training file for the upload
    // calls.
    WriteAll(FTraining, "{\"prompt\":\"a\",\"completion\":\"b\"}\n");
  }

  // The member is static inline, so a single server lives from SetUpTestSuite to TearDownTestSuite
  // rather than one per test.
  static inline std::unique_ptr<PrismServer> FPrism;
  TTempDir FDir;
  // FImage and FTraining are declared after FDir, and members are built in declaration order. The
  // folder therefore exists before their paths are formed from it.
  const std::string FImage = FDir / "image.png";
  const std::string FTraining = FDir / "train.jsonl";
  const std::string FAudio = QOR_SOURCE_DIR "/samples/german.mp3";
  // The initializer reads FPrism whenever a fixture is constructed. It relies on SetUpTestSuite
  // having already started the server.
  TestClient FClient{FPrism->BaseURL()};
};

TEST_F(ClientContract, RawOperationsAreAccepted) {
  // Each underscored call returns the answer text as received. With no exception handler set, a
  // 422 answer raises an exception, so ASSERT_NO_THROW is where a contract breach shows up.
  const std::function<std::string()> calls[] = {
      [&] { return FClient._GetModels(); },
      [&] { return FClient._GetModel("gpt-3.5-turbo-instruct"); },
      [&] { return FClient._CreateCompletion("gpt-3.5-turbo-instruct", "Say \"this is a test\""); },
      [&] { return FClient._CreateChatCompletion("gpt-3.5-turbo", "Hello!", "user"); },
      [&] { return FClient._CreateEdit("text-davinci-edit-001", "Fix the spelling mistakes", "What day of the wek is it?"); },
      [&] { return FClient._CreateEdit("text-davinci-edit-001", "Write a haiku", ""); },
      [&] { return FClient._CreateImage("A cute baby sea otter"); },
      [&] { return FClient._CreateImageEdit(FImage, "A cute baby sea otter wearing a beret"); },
      [&] { return FClient._CreateImageVariations(FImage); },
      [&] { return FClient._CreateEmbeddings("text-embedding-ada-002", "The food was delicious"); },
      [&] { return FClient._CreateTranscriptionFromFile("whisper-1", FAudio); },
      [&] { return FClient._CreateTranslationFromFile("whisper-1", FAudio); },
      [&] { return FClient._ListFiles(); },
      [&] { return FClient._UploadFile(FTraining, "fine-tune"); },
      [&] { return FClient._DeleteFile("file-abc123"); },
      [&] { return FClient._RetrieveFile("file-abc123"); },
      [&] { return FClient._RetrieveFileContent("file-abc123"); },
      [&] { return FClient._CreateFineTune("file-abc123"); },
      [&] { return FClient._ListFineTunes(); },
      [&] { return FClient._RetrieveFineTune("ft-AF1WoRqd3aJAHsqc9NY7iL8F"); },
      [&] { return FClient._CancelFineTune("ft-AF1WoRqd3aJAHsqc9NY7iL8F"); },
      [&] { return FClient._ListFineTuneEvents("ft-AF1WoRqd3aJAHsqc9NY7iL8F"); },
      [&] { return FClient._DeleteFineTuneModel("curie:ft-acmeco-2021-03-03-21-44-20"); },
      [&] { return FClient._CreateModeration("I want to kill them."); },
  };
  int index = 0;
  for (const auto& call : calls) {
    // The trace names the failing entry of calls by its position, counting from zero.
    SCOPED_TRACE("raw operation #" + std::to_string(index++));
    std::string answer;
    ASSERT_NO_THROW(answer = call());
    EXPECT_TRUE(IsValidJSON(answer)) << answer;
  }
}

TEST_F(ClientContract, ModelsAndFiles) {
  // The typed calls return parsed objects. The checks look only at the object field and list sizes
  // of what the mock answers.
  auto models = FClient.GetModels();
  ASSERT_GE(models->Data().size(), 1u);
  EXPECT_EQ(models->_Object(), "list");
  EXPECT_EQ(models->Data()[0]->_Object(), "model");
  EXPECT_EQ(FClient.GetModel("gpt-3.5-turbo")->_Object(), "model");
  EXPECT_TRUE(FClient.DeleteFineTuneModel("curie:ft-acmeco")->Deleted());

  auto files = FClient.ListFiles();
  ASSERT_GE(files->Data().size(), 1u);
  EXPECT_EQ(files->Data()[0]->Purpose(), "fine-tune");
  // Upload takes a request object that names a local file and a purpose, instead of the two
  // strings the raw call takes.
  TqorOpenAIClass_Request_UploadFile upload;
  upload.SetFilename(FTraining);
  upload.SetPurpose("fine-tune");
  EXPECT_EQ(FClient.UploadFile(upload)->_Object(), "file");
  EXPECT_EQ(FClient.RetrieveFile("file-abc123")->_Object(), "file");
  EXPECT_TRUE(FClient.DeleteFile("file-abc123")->Deleted());
  // File content comes back as a plain string rather than a parsed object, so only non-emptiness
  // is checked.
  EXPECT_FALSE(FClient.RetrieveFileContent("file-abc123").empty());
}

TEST_F(ClientContract, TextOperations) {
  TqorOpenAIClass_Request_Completion completion;
  completion.SetModel("gpt-3.5-turbo-instruct");
  completion.SetPrompt("Say this is a test");
  auto completed = FClient.CreateCompletion(completion);
  ASSERT_GE(completed->Choices().size(), 1u);
  EXPECT_EQ(completed->Choices()[0]->FinishReason(), "stop");
  EXPECT_EQ(completed->_Object(), "text_completion");

  TqorOpenAIClass_Request_ChatCompletion chat;
  chat.SetModel("gpt-3.5-turbo");
  auto* message = chat.Messages().Add(std::make_unique<TqorOpenAIClass_Request_Completion_Message>());
  message->SetRole("user");
  // The content mixes quotes, a newline, a leading bracket and non-ASCII letters. The request is
  // accepted only if the client escapes all of them into valid JSON.
  message->SetContent("Hello \"there\"\n[1] ünïcode");
  auto answered = FClient.CreateChatCompletion(chat);
  ASSERT_GE(answered->Choices().size(), 1u);
  EXPECT_EQ(answered->Choices()[0]->FinishReason(), "stop");

  TqorOpenAIClass_Request_Edit edit;
  edit.SetModel("text-davinci-edit-001");
  edit.SetInstruction("Fix the spelling mistakes");
  edit.SetInput("What day of the wek is it?");
  EXPECT_EQ(FClient.CreateEdit(edit)->_Object(), "edit");

  TqorOpenAIClass_Request_Moderation moderation;
  moderation.SetInput("I want to kill them.");
  auto moderated = FClient.CreateModeration(moderation);
  ASSERT_GE(moderated->Results().size(), 1u);
  EXPECT_TRUE(moderated->Results()[0]->Flagged());
}

TEST_F(ClientContract, Embeddings) {
  TqorOpenAIClass_Request_Embeddings embeddings;
  embeddings.SetModel("text-embedding-ada-002");
  embeddings.SetInput("The food was delicious");
  auto vectors = FClient.CreateEmbeddings(embeddings);
  ASSERT_GE(vectors->Data().size(), 1u);
  // Each embedding is a vector, and at least one number is expected in the first one.
  EXPECT_GE(vectors->Data()[0]->Embedding().size(), 1u);
}

TEST_F(ClientContract, ImagesAndAudio) {
  TqorOpenAIClass_Request_Image image;
  image.SetPrompt("A cute baby sea otter");
  EXPECT_GE(FClient.CreateImage(image)->Data().size(), 1u);

  TqorOpenAIClass_Request_Image_Edit edit;
  edit.SetImage(FImage);
  edit.SetPrompt("A cute baby sea otter wearing a beret");
  EXPECT_GE(FClient.CreateImageEdit(edit)->Data().size(), 1u);

  TqorOpenAIClass_Request_Image_Variation variation;
  variation.SetImage(FImage);
  EXPECT_GE(FClient.CreateImageVariation(variation)->Data().size(), 1u);

  TqorOpenAIClass_Request_Transcription transcription;
  transcription.SetFilename(FAudio);
  transcription.SetModel("whisper-1");
  EXPECT_FALSE(FClient.CreateTranscriptionFromFile(transcription)->Text().empty());

  TqorOpenAIClass_Request_Translation translation;
  translation.SetFilename(FAudio);
  translation.SetModel("whisper-1");
  EXPECT_FALSE(FClient.CreateTranslationFromFile(translation)->Text().empty());
  // Sending from a file leaves the request's file name as it was given. The recording calls, by
  // contrast, fill it in.
  EXPECT_EQ(translation.Filename(), FAudio);
}

TEST_F(ClientContract, FineTunes) {
  TqorOpenAIClass_Request_FineTune request;
  request.SetTrainingFile("file-abc123");
  auto created = FClient.CreateFineTune(request);
  EXPECT_EQ(created->_Object(), "fine-tune");
  ASSERT_GE(created->Events().size(), 1u);
  EXPECT_EQ(created->Events()[0]->_Object(), "fine-tune-event");

  auto list = FClient.ListFineTunes();
  ASSERT_GE(list->Data().size(), 1u);
  EXPECT_EQ(list->Data()[0]->_Object(), "fine-tune");
  EXPECT_EQ(FClient.RetrieveFineTune("ft-1")->_Object(), "fine-tune");
  EXPECT_EQ(FClient.CancelFineTune("ft-1")->_Object(), "fine-tune");
  auto events = FClient.ListFineTuneEvents("ft-1");
  ASSERT_GE(events->Data().size(), 1u);
  EXPECT_EQ(events->Data()[0]->_Object(), "fine-tune-event");
}

}  // namespace
}  // namespace qor::test
