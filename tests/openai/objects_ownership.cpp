// Ownership: every owned element and sub-object is freed exactly once, in the documented order.
// The sanitizer build turns a leak or a second free here into a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "openai/qorOpenAI_Objects.h"

using namespace qor;

namespace {

std::vector<std::string>* gFreed = nullptr;

class CountedMessage : public TqorOpenAIClass_Request_Completion_Message {
public:
  explicit CountedMessage(std::string aName) : FName(std::move(aName)) { SetContent(FName); }
  ~CountedMessage() override {
    if (gFreed) gFreed->push_back(FName);
  }

private:
  std::string FName;
};

class FreedLog {
public:
  FreedLog() { gFreed = &FLog; }
  ~FreedLog() { gFreed = nullptr; }
  const std::vector<std::string>& Log() const { return FLog; }

private:
  std::vector<std::string> FLog;
};

}  // namespace

TEST(Ownership, ChatRequestFreesItsMessagesLastFirst) {
  FreedLog freed;
  {
    auto request = std::make_unique<TqorOpenAIClass_Request_ChatCompletion>();
    request->SetModel("gpt-3.5-turbo");
    for (const char* name : {"first", "second", "third"}) request->Messages().Add(std::make_unique<CountedMessage>(name));
    request->Stop() = {"\n"};
    request->AsString();
  }
  EXPECT_EQ(freed.Log(), (std::vector<std::string>{"third", "second", "first"}));
}

TEST(Ownership, ArrayFreesReplacedAndDroppedElements) {
  FreedLog freed;
  TqorOpenAIArray_Request_Completion_Messages messages;
  messages.Add(std::make_unique<CountedMessage>("a"));
  messages.Add(std::make_unique<CountedMessage>("b"));
  messages.Add(std::make_unique<CountedMessage>("c"));
  messages[0] = std::make_unique<CountedMessage>("a2");
  EXPECT_EQ(freed.Log(), (std::vector<std::string>{"a"}));
  messages.SetLength(1);
  EXPECT_EQ(freed.Log(), (std::vector<std::string>{"a", "c", "b"}));
  messages.SetLength(3);  // empty slots
  EXPECT_EQ(messages[2], nullptr);
  messages.Clear();
  EXPECT_EQ(freed.Log(), (std::vector<std::string>{"a", "c", "b", "a2"}));
  EXPECT_THROW(messages[0], std::out_of_range);
}

// Empty slots in the messages are skipped when writing and when freeing.
TEST(Ownership, ChatRequestWithEmptySlots) {
  TqorOpenAIClass_Request_ChatCompletion request;
  request.Messages().SetLength(2);
  request.Messages()[1] = std::make_unique<TqorOpenAIClass_Request_Completion_Message>();
  request.Messages()[1]->SetContent("hi");
  EXPECT_EQ(request.AsString(),
            R"({"model":"","messages":[{"role":"user","content":"hi"}],"n":1,"temperature":1,"top_p":1})");
}

// A full tree: fine-tunes with events, hyper-parameters and three file arrays, some never
// created, read twice so that replaced elements are freed too.
TEST(Ownership, FineTuneListTree) {
  std::string item =
      R"({"id":"ft-1","events":[{"level":"info"},{"level":"warn"}],"hyperparams":{"batch_size":4},)"
      R"("result_files":[{"id":"file-r"}],"training_files":[{"id":"file-t1"},{"id":"file-t2"}],)"
      R"("validation_files":[{"id":"file-v"}]})";
  std::string body = R"({"object":"list","data":[)" + item + "," + item + R"(,{"id":"ft-bare"}]})";
  auto list = CreateFromJSON<TqorOpenAIClass_Response_FineTunes>(body);
  ASSERT_EQ(list->Data().Length(), 3u);
  EXPECT_EQ(list->Data()[1]->TrainingFiles()[1]->Id(), "file-t2");
  EXPECT_EQ(list->Data()[0]->Hyperparams().BatchSize(), 4);
  list->Read(R"({"data":[)" + item + "]}");
  ASSERT_EQ(list->Data().Length(), 1u);
  list.reset();

  auto moderation = CreateFromJSON<TqorOpenAIClass_Response_Moderation>(
      R"({"results":[{"categories":{"hate":true}},{"category_scores":{"hate":0.1}},{}]})");
  EXPECT_TRUE(moderation->Results()[0]->Categories().Hate());
}

// A failing read frees what the constructor had built so far.
TEST(Ownership, FailedConstructionFreesThePartialTree) {
  EXPECT_THROW(CreateFromJSON<TqorOpenAIClass_Response_FineTunes>(
                   R"({"data":[{"events":[{"level":"info"}],"hyperparams":{"batch_size":1}},)"
                   R"({"training_files":[{"id":"f"}],"updated_at":"never"}]})"),
               EqorConvertError);
}
