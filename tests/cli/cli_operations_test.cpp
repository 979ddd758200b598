// Every command against the mock server that checks requests against the service's published
// contract and answers with its examples, in plain form and with --raw.

#include <gtest/gtest.h>

#include "alsa/fed_microphone.h"
#include "cli_support.h"
#include "json/qorJSON.h"

namespace qor::test {
namespace {

class Operations : public ::testing::Test {
protected:
  void SetUp() override {
    WriteAll(FImage, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    WriteAll(FTraining, "{\"prompt\":\"a\",\"completion\":\"b\"}\n");
  }

  TTempDir FDir;
  const std::string FImage = FDir / "image.png";
  const std::string FTraining = FDir / "train.jsonl";
};

struct TCase {
  std::vector<std::string> Args;
  std::string Out;  // plain output for the mock server's example answer
};

// Every string of the examples is "string", every number 0. Audio files are named relative to
// the repository, the working folder of every run, as a user in the source tree would.
std::vector<TCase> EveryCommand(const std::string& aImage, const std::string& aTraining) {
  const std::string file = "string\tfine-tune\t0\tstring\n";
  const std::string fineTune = "string\tstring\tstring\n";
  return {
      {{"models"}, "string\n"},
      {{"model", "gpt-3.5-turbo"}, "string\tstring\n"},
      {{"delete-model", "curie:ft-acmeco-2021-03-03-21-44-20"}, "deleted string\n"},
      {{"completion", "Say this is a test"}, "string\n"},
      {{"completion", "Say this is a test", "--max-tokens", "7", "-n", "1", "--temperature", "0.5"}, "string\n"},
      {{"chat", "Hello!"}, "string\n"},
      {{"chat", "Hello!", "--system", "Answer briefly.", "--role", "user", "-t", "1.5"}, "string\n"},
      {{"edit", "Fix the spelling mistakes", "What day of the wek is it?"}, "string\n"},
      {{"edit", "Write a haiku"}, "string\n"},
      {{"embeddings", "The food was delicious"}, "0\n"},
      {{"moderation", "I want to kill them."},
       "flagged: hate, hate/threatening, self-harm, sexual, sexual/minors, violence, violence/graphic\n"},
      {{"image", "A cute baby sea otter", "--size", "512x512", "-n", "2", "--response-format", "url"}, "string\n"},
      {{"image-edit", aImage, "A sea otter wearing a beret", "--mask", aImage}, "string\n"},
      {{"image-variation", aImage, "-n", "1"}, "string\n"},
      {{"transcribe", "samples/german.mp3", "--language", "de", "--temperature", "0"}, "string\n"},
      {{"translate", "samples/german.mp3"}, "string\n"},
      {{"translate", "samples/spanish.mp3", "--prompt", "Two sentences.", "--response-format", "json"}, "string\n"},
      {{"files", "list"}, file},
      {{"files", "upload", aTraining, "--purpose", "fine-tune"}, file},
      {{"files", "get", "file-abc123"}, file},
      {{"files", "delete", "file-abc123"}, "deleted string\n"},
      {{"files", "content", "file-abc123"}, "\"string\""},
      {{"fine-tunes", "create", "file-abc123", "--model", "curie", "--n-epochs", "2", "--suffix", "s"}, fineTune},
      {{"fine-tunes", "list"}, fineTune},
      {{"fine-tunes", "get", "ft-AF1WoRqd3aJAHsqc9NY7iL8F"}, fineTune},
      {{"fine-tunes", "cancel", "ft-AF1WoRqd3aJAHsqc9NY7iL8F"}, fineTune},
      {{"fine-tunes", "events", "ft-AF1WoRqd3aJAHsqc9NY7iL8F"}, "0\tstring\tstring\n"},
  };
}

TEST_F(Operations, EveryCommandPrintsItsPlainResult) {
  for (const auto& [args, out] : EveryCommand(FImage, FTraining)) {
    SCOPED_TRACE(args[0] + " " + args[1 % args.size()]);
    const TResult result = RunCLI(args, PrismUser());
    EXPECT_EQ(result.Status, 0) << Describe(result);
    EXPECT_EQ(result.Out, out);
    EXPECT_EQ(result.Err, "");
  }
}

// The raw operations take fewer arguments, so only the rows without typed-only options run.
TEST_F(Operations, RawPrintsTheJSONBody) {
  const std::vector<std::vector<std::string>> rows = {
      {"models"},
      {"model", "gpt-3.5-turbo"},
      {"delete-model", "curie:ft-acmeco"},
      {"completion", "Say this is a test"},
      {"chat", "Hello!", "--role", "user"},
      {"edit", "Fix the spelling mistakes", "What day of the wek is it?"},
      {"embeddings", "The food was delicious"},
      {"moderation", "I want to kill them."},
      {"image", "A cute baby sea otter"},
      {"image-edit", FImage, "A sea otter wearing a beret"},
      {"image-variation", FImage},
      {"transcribe", "samples/german.mp3"},
      {"translate", "samples/german.mp3"},
      {"files", "list"},
      {"files", "upload", FTraining},
      {"files", "get", "file-abc123"},
      {"files", "delete", "file-abc123"},
      {"fine-tunes", "create", "file-abc123"},
      {"fine-tunes", "list"},
      {"fine-tunes", "get", "ft-1"},
      {"fine-tunes", "cancel", "ft-1"},
      {"fine-tunes", "events", "ft-1"},
  };
  for (auto args : rows) {
    SCOPED_TRACE(args[0]);
    args.push_back("--raw");
    const TResult result = RunCLI(args, PrismUser());
    EXPECT_EQ(result.Status, 0) << Describe(result);
    ASSERT_FALSE(result.Out.empty());
    EXPECT_EQ(result.Out.back(), '\n');
    EXPECT_EQ(result.Out.front(), '{');
    EXPECT_TRUE(IsValidJSON(result.Out)) << result.Out;
    EXPECT_EQ(result.Err, "");
  }
}

// What a person types after setting up the repository, with the mock server as the service.
TEST_F(Operations, TranslatesTheGermanSampleFromTheRepository) {
  const TResult result = RunCLI({"translate", "samples/german.mp3"}, PrismUser());
  EXPECT_EQ(result.Status, 0) << Describe(result);
  EXPECT_EQ(result.Out, "string\n");
}

}  // namespace
}  // namespace qor::test
