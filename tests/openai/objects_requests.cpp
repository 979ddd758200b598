// Request objects: defaults, writing conditions, member order and the values they write.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "openai/qorOpenAI_Objects.h"

using namespace qor;

namespace {

// Tests that check the JSON text that the request classes' AsString produces. They cover the
// constructor defaults, which members are left out when zero or empty, the fixed member order that
// does not follow the order of setter calls, repeated writing, and objects built from text. Each
// table row pairs a name with a lambda that builds a request and returns its text, plus the exact
// expected string. The loops compare each built string with its expected string and stream the
// name into any failure message.
struct AsStringCase {
  const char* name;
  std::function<std::string()> build;
  const char* expected;
};

// Builds a heap message. The role is set only when aRole is non-null, so nullptr keeps the
// constructor's default role ("user" in the defaults test), while "" sets an empty role that is
// still written. The content is always set.
std::unique_ptr<TqorOpenAIClass_Request_Completion_Message> Message(const char* aRole, const char* aContent) {
  auto message = std::make_unique<TqorOpenAIClass_Request_Completion_Message>();
  if (aRole) message->SetRole(aRole);
  message->SetContent(aContent);
  return message;
}

// The function-local static is built once on first call, and the returned reference stays valid
// for every later call.
const std::vector<AsStringCase>& DocumentedExamples() {
  static const std::vector<AsStringCase> cases = {
      {"completion with only Model",
       [] {
         // Only the model is set. best_of, n, temperature and top_p come from constructor defaults
         // of 1, and max_tokens (default 0) is absent.
         TqorOpenAIClass_Request_Completion r;
         r.SetModel("text-davinci-003");
         return r.AsString();
       },
       R"({"best_of":1,"model":"text-davinci-003","n":1,"temperature":1,"top_p":1})"},
      {"chat with Model and one message",
       [] {
         TqorOpenAIClass_Request_ChatCompletion r;
         r.SetModel("gpt-3.5-turbo");
         // No role is set, so the default "user" appears in the expected text.
         auto message = std::make_unique<TqorOpenAIClass_Request_Completion_Message>();
         message->SetContent("Hello!");
         r.Messages().Add(std::move(message));
         return r.AsString();
       },
       R"({"model":"gpt-3.5-turbo","messages":[{"role":"user","content":"Hello!"}],"n":1,"temperature":1,"top_p":1})"},
      {"edit with nothing set",
       [] { return TqorOpenAIClass_Request_Edit().AsString(); },
       R"({"n":1,"temperature":1,"top_p":1})"},
      {"embeddings with Model and Input",
       [] {
         // The inherited n and response_format defaults are not written for embeddings, so only
         // the two set members appear.
         TqorOpenAIClass_Request_Embeddings r;
         r.SetModel("text-embedding-ada-002");
         r.SetInput("The food was delicious and the waiter...");
         return r.AsString();
       },
       R"({"model":"text-embedding-ada-002","input":"The food was delicious and the waiter..."})"},
      {"moderation with only Input",
       [] {
         // An empty model is skipped here, unlike for the two completion requests.
         TqorOpenAIClass_Request_Moderation r;
         r.SetInput("I want to kill them.");
         return r.AsString();
       },
       R"({"input":"I want to kill them."})"},
      {"translation with Model and Filename",
       [] {
         TqorOpenAIClass_Request_Translation r;
         // The setters are called in the opposite order to the output. The class fixes the order
         // of the keys.
         r.SetFilename("/usr/share/qor/german.mp3");
         r.SetModel("whisper-1");
         return r.AsString();
       },
       R"({"model":"whisper-1","file":"/usr/share/qor/german.mp3"})"},
      {"image with only Prompt",
       [] {
         // The image defaults n=1 and response_format "url" are written before the prompt.
         TqorOpenAIClass_Request_Image r;
         r.SetPrompt("A cute baby sea otter");
         return r.AsString();
       },
       R"({"n":1,"response_format":"url","prompt":"A cute baby sea otter"})"},
      {"fine-tune with nothing set",
       [] { return TqorOpenAIClass_Request_FineTune().AsString(); },
       R"({"compute_classification_metrics":false,"n_epochs":4,"prompt_loss_weight":0.01})"},
  };
  // A caller that needs its own table copies these cases.
  return cases;
}

}  // namespace

// The case name is streamed into the failure message so that a mismatch shows which request broke.
TEST(RequestAsString, DocumentedExamples) {
  for (const auto& c : DocumentedExamples()) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// Every member a class can write, all set, in the documented order.
TEST(RequestAsString, FullMemberOrder) {
  // In each case the setters run roughly in reverse of the expected key order, so matching text
  // proves that the order comes from the class.
  const std::vector<AsStringCase> cases = {
      {"completion",
       [] {
         TqorOpenAIClass_Request_Completion r;
         r.SetUser("u");
         r.SetTop_p(0.5);
         r.SetTemperature(0.7);
         r.SetStream(true);
         // Stop() returns a modifiable list that is assigned whole from a braced list.
         r.Stop() = {"\n"};
         r.SetPresence_penalty(0.1);
         r.SetN(2);
         r.SetPrompt("Say this is a test");
         r.SetModel("m");
         r.SetMaxTokens(7);
         // logit_bias is given as JSON text and comes out as a nested object, not as a quoted
         // string.
         r.SetLogit_bias(R"({"50256":-100})");
         r.SetFrequency_penalty(-0.25);
         r.SetBestOf(3);
         return r.AsString();
       },
       R"({"best_of":3,"frequency_penalty":-0.25,"logit_bias":{"50256":-100},"max_tokens":7,"model":"m",)"
       R"("prompt":"Say this is a test","n":2,"presence_penalty":0.1,"stop":["\n"],"stream":true,)"
       R"("temperature":0.7,"top_p":0.5,"user":"u"})"},
      {"chat",
       [] {
         TqorOpenAIClass_Request_ChatCompletion r;
         r.SetUser("u");
         r.SetTop_p(0.5);
         r.SetTemperature(0.7);
         r.SetStream(true);
         r.Stop() = {"x"};
         r.SetPresence_penalty(0.1);
         r.SetN(2);
         r.Messages().Add(Message("system", "Be brief."));
         r.SetModel("m");
         r.SetMaxTokens(7);
         r.SetLogit_bias(R"({"1":2})");
         r.SetFrequency_penalty(1.5);
         return r.AsString();
       },
       R"({"frequency_penalty":1.5,"logit_bias":{"1":2},"max_tokens":7,"model":"m",)"
       R"("messages":[{"role":"system","content":"Be brief."}],"n":2,"presence_penalty":0.1,"stop":["x"],)"
       R"("stream":true,"temperature":0.7,"top_p":0.5,"user":"u"})"},
      {"edit",
       [] {
         TqorOpenAIClass_Request_Edit r;
         // Edit uses SetTopP where the completion requests use SetTop_p. Both write "top_p".
         r.SetTopP(0.5);
         r.SetTemperature(0.25);
         r.SetN(2);
         r.SetInstruction("Fix the spelling mistakes");
         r.SetInput("What day of the wek is it?");
         r.SetModel("m");
         return r.AsString();
       },
       R"({"model":"m","input":"What day of the wek is it?","instruction":"Fix the spelling mistakes","n":2,)"
       R"("temperature":0.25,"top_p":0.5})"},
      {"image edit",
       [] {
         // The members shared with the image request (n, response_format, size, user) come first,
         // then prompt, image and mask.
         TqorOpenAIClass_Request_Image_Edit r;
         r.SetMask("mask.png");
         r.SetImage("otter.png");
         r.SetPrompt("A beret");
         r.SetUser("u");
         r.SetSize("1024x1024");
         r.SetN(2);
         return r.AsString();
       },
       R"({"n":2,"response_format":"url","size":"1024x1024","user":"u","prompt":"A beret","image":"otter.png",)"
       R"("mask":"mask.png"})"},
      {"image variation",
       [] {
         TqorOpenAIClass_Request_Image_Variation r;
         r.SetImage("otter.png");
         r.SetResponseFormat("b64_json");
         r.SetSize("256x256");
         return r.AsString();
       },
       R"({"n":1,"response_format":"b64_json","size":"256x256","image":"otter.png"})"},
      {"transcription",
       [] {
         TqorOpenAIClass_Request_Transcription r;
         r.SetResponseFormat("srt");
         // The transcription temperature is a string, so it is written quoted: "0.2".
         r.SetTemperature("0.2");
         r.SetLanguage("de");
         r.SetFilename("a.wav");
         r.SetPrompt("p");
         r.SetModel("whisper-1");
         return r.AsString();
       },
       R"({"model":"whisper-1","prompt":"p","file":"a.wav","language":"de","temperature":"0.2","response_format":"srt"})"},
      {"translation",
       [] {
         TqorOpenAIClass_Request_Translation r;
         r.SetResponseFormat("text");
         // "0" is a non-empty string, so it is still written. Only numeric zeros are skipped.
         r.SetTemperature("0");
         r.SetFilename("a.wav");
         r.SetPrompt("p");
         r.SetModel("whisper-1");
         return r.AsString();
       },
       R"({"model":"whisper-1","prompt":"p","file":"a.wav","temperature":"0","response_format":"text"})"},
      {"upload",
       [] {
         TqorOpenAIClass_Request_UploadFile r;
         r.SetPurpose("fine-tune");
         r.SetFilename("data.jsonl");
         return r.AsString();
       },
       R"({"file":"data.jsonl","purpose":"fine-tune"})"},
      {"fine-tune",
       [] {
         TqorOpenAIClass_Request_FineTune r;
         r.SetValidationFile("file-v");
         r.SetTrainingFile("file-t");
         r.SetSuffix("s");
         r.SetPromptLossWeight(0.1);
         r.SetNEpochs(2);
         r.SetModel("curie");
         r.SetLearningRateMultiplier(0.05);
         r.SetComputeClassificationMetrics(true);
         r.SetClassificationNClasses(3);
         r.SetClassificationPositiveClass(" yes");
         // The numbers are written in shortest form: 1 rather than 1.0.
         r.ClassificationBetas() = {0.5, 1, 0.5};
         r.SetBatchSize(8);
         return r.AsString();
       },
       R"({"batch_size":8,"classification_betas":[0.5,1,0.5],"classification_positive_class":" yes",)"
       R"("classification_n_classes":3,"compute_classification_metrics":true,"learning_rate_multiplier":0.05,)"
       R"("model":"curie","n_epochs":2,"prompt_loss_weight":0.1,"suffix":"s","training_file":"file-t",)"
       R"("validation_file":"file-v"})"},
  };
  // Checks each full-order case in turn.
  for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// Zero values are not written; "model" of the two completion requests is written even empty.
TEST(RequestAsString, WritingConditions) {
  // In each case the defaults are driven to their unwritten values to show which keys are still
  // written.
  const std::vector<AsStringCase> cases = {
      {"completion zeroed",
       [] {
         TqorOpenAIClass_Request_Completion r;
         // Zero best_of, n, temperature and top_p and a false stream are all omitted. model is
         // written as "" because completion requests always write it.
         r.SetBestOf(0);
         r.SetN(0);
         r.SetTemperature(0.0);
         r.SetTop_p(0.0);
         r.SetStream(false);
         return r.AsString();
       },
       R"({"model":""})"},
      {"chat zeroed",
       [] {
         TqorOpenAIClass_Request_ChatCompletion r;
         r.SetN(0);
         r.SetTemperature(0.0);
         r.SetTop_p(0.0);
         return r.AsString();
       },
       R"({"model":""})"},
      {"image without n and format",
       [] {
         TqorOpenAIClass_Request_Image r;
         r.SetN(0);
         // An empty response_format is dropped just like n=0, which leaves an empty object.
         r.SetResponseFormat("");
         return r.AsString();
       },
       R"({})"},
      {"fine-tune without epochs and weight",
       [] {
         TqorOpenAIClass_Request_FineTune r;
         r.SetNEpochs(0);
         // compute_classification_metrics is written even when false. Only zero n_epochs and zero
         // prompt_loss_weight disappear.
         r.SetPromptLossWeight(0.0);
         return r.AsString();
       },
       R"({"compute_classification_metrics":false})"},
      {"transcription without model",
       [] {
         TqorOpenAIClass_Request_Transcription r;
         // An empty model is omitted for transcription, so only the file is left.
         r.SetFilename("a.mp3");
         return r.AsString();
       },
       R"({"file":"a.mp3"})"},
      {"upload without purpose",
       [] {
         TqorOpenAIClass_Request_UploadFile r;
         r.SetFilename("a.jsonl");
         return r.AsString();
       },
       R"({"file":"a.jsonl"})"},
      {"chat message with empty role and content",
       [] {
         TqorOpenAIClass_Request_ChatCompletion r;
         r.SetModel("m");
         r.SetN(0);
         r.SetTemperature(0);
         r.SetTop_p(0);
         // Inside a message, the role and content are written even when empty.
         r.Messages().Add(Message("", ""));
         return r.AsString();
       },
       R"({"model":"m","messages":[{"role":"","content":""}]})"},
      {"message on its own: content then role",
       [] { return Message("assistant", "Hi")->AsString(); },
       R"({"content":"Hi","role":"assistant"})"},
      {"fresh moderation request",
       [] { return TqorOpenAIClass_Request_Moderation().AsString(); },
       R"({})"},
  };
  // Checks each condition case in turn.
  for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// The messages keep insertion order. The nullptr role falls back to "user".
TEST(RequestAsString, ChatMessagesInArrayOrder) {
  TqorOpenAIClass_Request_ChatCompletion r;
  r.SetModel("m");
  r.Messages().Add(Message("system", "You are a helpful assistant."));
  r.Messages().Add(Message(nullptr, "Hello!"));
  r.Messages().Add(Message("assistant", "Hello!"));
  EXPECT_EQ(r.AsString(),
            R"({"model":"m","messages":[{"role":"system","content":"You are a helpful assistant."},)"
            R"({"role":"user","content":"Hello!"},{"role":"assistant","content":"Hello!"}],"n":1,"temperature":1,)"
            R"("top_p":1})");
}

TEST(RequestAsString, StopWritesEachStringOnce) {
  TqorOpenAIClass_Request_Completion r;
  r.SetBestOf(0);
  r.SetN(0);
  r.SetTemperature(0);
  r.SetTop_p(0);
  // Duplicates are written once each, in first-seen order: a,b,a,b,c becomes a,b,c.
  r.Stop() = {"a", "b", "a", "b", "c"};
  EXPECT_EQ(r.AsString(), R"({"model":"","stop":["a","b","c"]})");
}

// The inherited image members stay on the object but are not sent: the endpoint refuses them.
TEST(RequestAsString, EmbeddingsOwnUserHidesTheImageRequestUser) {
  // With only the embeddings' own user set, it follows model.
  TqorOpenAIClass_Request_Embeddings own;
  own.SetModel("m");
  own.SetUser("own");
  EXPECT_EQ(own.AsString(), R"({"model":"m","user":"own"})");

  // Both set: the inherited one takes the place, the own value replaces it there.
  TqorOpenAIClass_Request_Embeddings both;
  both.SetModel("m");
  both.SetUser("own");
  // The cast reaches the separate user field of the image base class, which its own setter fills.
  static_cast<TqorOpenAIClass_Request_Image&>(both).SetUser("inherited");
  // The two User fields are distinct storage and each keeps its own value.
  EXPECT_EQ(both.User(), "own");
  EXPECT_EQ(static_cast<TqorOpenAIClass_Request_Image&>(both).User(), "inherited");
  EXPECT_EQ(both.AsString(), R"({"user":"own","model":"m"})");
}

// The document is not cleared between writings: members keep their place and take new values,
// and a member once written stays when its field returns to a value that is not written.
TEST(RequestAsString, RepeatedWriting) {
  // The Edit request is written, changed and written again on the same object.
  TqorOpenAIClass_Request_Edit r;
  r.SetModel("m");
  const std::string first = r.AsString();
  // A second write with no changes gives identical text.
  EXPECT_EQ(r.AsString(), first);

  r.SetN(3);
  // An empty model is not written, so the key keeps "m" from the first write. n=3 replaces the
  // value in its slot after model.
  r.SetModel("");
  EXPECT_EQ(r.AsString(), R"({"model":"m","n":3,"temperature":1,"top_p":1})");

  TqorOpenAIClass_Request_ChatCompletion chat;
  chat.Messages().Add(Message("user", "one"));
  chat.Messages().Add(Message("user", "two"));
  // The first write creates a messages array with two entries.
  chat.AsString();
  // After truncating to one message, the next write shows one element, so the array is rebuilt
  // from the current list.
  chat.Messages().SetLength(1);
  chat.Messages()[0]->SetContent("changed");
  EXPECT_EQ(chat.AsString(),
            R"({"model":"","messages":[{"role":"user","content":"changed"}],"n":1,"temperature":1,"top_p":1})");
}

// The text constructor applies no defaults; DoWrite adds to the members the text brought.
TEST(RequestFromText, DefaultsAreNotApplied) {
  // Built from "{}", the objects lack constructor defaults. Completion writes only the empty
  // model, fine-tune only the false flag, image nothing, and the message role is "" instead of
  // "user".
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Request_Completion>("{}")->AsString(), R"({"model":""})");
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Request_FineTune>("{}")->AsString(),
            R"({"compute_classification_metrics":false})");
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Request_Image>("{}")->AsString(), R"({})");
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Request_Completion_Message>("{}")->Role(), "");

  // The unknown "extra" key stays first. "n":"x" and "model" are overwritten in place, so the
  // text's key order is kept.
  auto r = CreateFromJSON<TqorOpenAIClass_Request_Edit>(R"({"extra":[1,2],"n":"x","model":"old"})");
  r->SetModel("new");
  r->SetN(2);
  EXPECT_EQ(r->AsString(), R"({"extra":[1,2],"n":2,"model":"new"})");
}

TEST(RequestDefaults, EmptyConstructor) {
  TqorOpenAIClass_Request_Completion completion;
  // The constructor sets best_of, n, temperature and top_p to 1.
  EXPECT_EQ(completion.BestOf(), 1);
  EXPECT_EQ(completion.N(), 1);
  EXPECT_EQ(completion.Temperature(), 1.0);
  EXPECT_EQ(completion.Top_p(), 1.0);
  // max_tokens defaults to 0, which is why it is missing from the documented completion example.
  EXPECT_EQ(completion.MaxTokens(), 0);
  EXPECT_FALSE(completion.Stream());

  TqorOpenAIClass_Request_Embeddings embeddings;
  // Embeddings carries the image defaults n=1 and "url" even though it never writes them.
  EXPECT_EQ(embeddings.N(), 1);
  EXPECT_EQ(embeddings.ResponseFormat(), "url");

  TqorOpenAIClass_Request_FineTune fineTune;
  EXPECT_EQ(fineTune.NEpochs(), 4);
  EXPECT_EQ(fineTune.PromptLossWeight(), 0.01);
  // A batch size of 0 is not written, which matches the fine-tune example.
  EXPECT_EQ(fineTune.BatchSize(), 0);

  // The message default role is what the Message helper relies on for nullptr.
  EXPECT_EQ(TqorOpenAIClass_Request_Completion_Message().Role(), "user");
  EXPECT_EQ(TqorOpenAIClass_Request_Image_Variation().N(), 1);
  // An empty moderation model is why a fresh moderation request writes {}.
  EXPECT_EQ(TqorOpenAIClass_Request_Moderation().Model(), "");
}
