// Reading answers: the member readers and their conversions, the reading patterns for nested
// objects and arrays, reading twice, and the documents of nested objects.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "objects_probe.h"
#include "openai/qorOpenAI_Objects.h"

using namespace qor;

namespace {

using qor::test::Probe;

// A nested object that writes, to show that its changes stay in its own document.
class WritingItem : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;

protected:
  void DoWrite() override { WriteInteger("n", 5); }
};

class ItemHolder : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIArray<WritingItem> FItems;

protected:
  void DoRead() override { ReadObjectArray("items", FItems); }
};

std::unique_ptr<Probe> ProbeOf(const std::string& aValue) {
  return CreateFromJSON<Probe>(R"({"v":)" + aValue + "}");
}

}  // namespace

TEST(MemberReaders, IntegerConversion) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"42", 42},           {"-7", -7},          {"+3", 3},
      {"00", 0},            {"\"12\"", 12},      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"4294967296", std::nullopt},
      {"1.0", std::nullopt}, {"1e3", std::nullopt}, {"\"abc\"", std::nullopt},
      {"\"\"", std::nullopt}, {"true", std::nullopt}, {"{}", std::nullopt},
  };
  for (const auto& [json, expected] : cases) {
    auto p = ProbeOf(json);
    if (expected)
      EXPECT_EQ(p->ReadInteger("v"), *expected) << json;
    else
      EXPECT_THROW(p->ReadInteger("v"), EqorConvertError) << json;
  }
}

TEST(MemberReaders, DoubleConversion) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"0.7", 0.7},    {"-2.5E-10", -2.5e-10}, {"1e3", 1000.0},       {"+1", 1.0},
      {"7", 7.0},      {"\"0.25\"", 0.25},     {"\"abc\"", std::nullopt}, {"\"inf\"", std::nullopt},
      {"\"nan\"", std::nullopt}, {"false", std::nullopt}, {"[1]", std::nullopt},
      // A stray byte inside a fraction, at either end of its first and last eight digits.
      {"\"0.12345678x\"", std::nullopt}, {"\"0.x12345678\"", std::nullopt}, {"\"-0.1234567.9\"", std::nullopt},
      {"\"0.1234 5678\"", std::nullopt}, {"\"1.23456789012345/\"", std::nullopt}, {"\"0.1234567:\"", std::nullopt},
      {"\"0.12345678e-5\"", 0.12345678e-5}, {"\"12.3456789012345\"", 12.3456789012345},
  };
  for (const auto& [json, expected] : cases) {
    auto p = ProbeOf(json);
    if (expected)
      EXPECT_DOUBLE_EQ(p->ReadDouble("v"), *expected) << json;
    else
      EXPECT_THROW(p->ReadDouble("v"), EqorConvertError) << json;
  }
}

// Numbers read exactly as the C library reads them, whatever their length and form.
TEST(MemberReaders, DoubleConversionMatchesTheCLibrary) {
  std::vector<std::string> texts = {"0.0023064255", "-0.009327292",  "12345678.12345678", "9007199254740992",
                                    "9007199254740993", "900719925474099.3", "12345678901234567890123",
                                    "0.1234567890123456789", "1e22", "1e23", "-1.5e-22", "4.9e-324", "1.7976931348623157e308",
                                    "00000000000000000000001.5", "123456780", "0.00000000"};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> scaled(-1.0, 1.0);
  std::uniform_int_distribution<int> power(-30, 30);
  const char* formats[] = {"%.17g", "%.10g", "%.15g", "%.3e", "%.12f"};
  char buffer[64];
  for (int i = 0; i < 4000; ++i) {
    std::snprintf(buffer, sizeof buffer, formats[i % 5], scaled(random) * std::pow(10.0, power(random)));
    texts.emplace_back(buffer);
  }
  // Fractions of every length from one to beyond sixteen digits, one after another, and values
  // spread like embeddings printed with eight significant digits, whose fraction lengths change
  // from one number to the next.
  std::normal_distribution<double> component(0.0, 0.025);
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(buffer, sizeof buffer, "%.*f", 1 + i % 18, scaled(random) * std::pow(10.0, i % 4));
    texts.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.8g", component(random));
    texts.emplace_back(buffer);
  }
  for (const auto& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = ProbeOf(text)->ReadDouble("v");
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << " read as " << read;
  }
}

TEST(MemberReaders, BooleanConversion) {
  const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
      {"true", true},          {"false", false},       {"TRUE", true},           {"\"False\"", false},
      {"1", true},             {"0", false},           {"0.0", false},           {"-2.5", true},
      {"\"yes\"", std::nullopt}, {"\"\"", std::nullopt}, {"{}", std::nullopt},
  };
  for (const auto& [json, expected] : cases) {
    auto p = ProbeOf(json);
    if (expected)
      EXPECT_EQ(p->ReadBoolean("v"), *expected) << json;
    else
      EXPECT_THROW(p->ReadBoolean("v"), EqorConvertError) << json;
  }
}

TEST(MemberReaders, AbsentAndDuplicateMembers) {
  auto p = CreateFromJSON<Probe>(R"({"a":1,"a":2,"A":3,"nested":{"b":4}})");
  EXPECT_EQ(p->ReadInteger("a"), 1);  // the first occurrence
  EXPECT_EQ(p->ReadInteger("A"), 3);  // names match exactly
  EXPECT_EQ(p->ReadInteger("b"), 0);  // only the top level is looked at
  EXPECT_EQ(p->ReadString("missing"), "");
  EXPECT_EQ(p->ReadDouble("missing"), 0.0);
  EXPECT_FALSE(p->ReadBoolean("missing"));

  Probe fresh;
  EXPECT_EQ(fresh.ReadString("a"), "");
  EXPECT_EQ(fresh.AsString(), "{}");
}

// A member that does not convert fails the text constructor with the conversion error.
TEST(ReadingAnswers, ConversionErrorsLeaveTheConstructor) {
  EXPECT_THROW(CreateFromJSON<TqorOpenAIClass_Response_File>(R"({"bytes":"many"})"), EqorConvertError);
  EXPECT_THROW(CreateFromJSON<TqorOpenAIClass_Response_Image>(R"({"data":[{"url":"u"}],"created":2147483648})"),
               EqorConvertError);
  EXPECT_THROW(CreateFromJSON<TqorOpenAIClass_Response_FineTunes>(
                   R"({"data":[{"events":[{"created_at":1}],"training_files":[{"bytes":1.5}]}]})"),
               EqorConvertError);
  EXPECT_THROW(CreateFromJSON<TqorOpenAIClass_Response_Moderation>(
                   R"({"results":[{"category_scores":{"self-harm":"high"}}]})"),
               EqorConvertError);

  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Image>(R"({"created":2147483647})")->Created(), 2147483647);
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_FineTune>(R"({"created_at":-5})")->CreatedAt(), -5);
}

// Bodies without the expected members, such as error answers, give zero values.
TEST(ReadingAnswers, MissingMembersGiveZeroValues) {
  const std::string error = R"({"error":{"message":"Invalid key","type":"invalid_request_error"}})";
  auto chat = CreateFromJSON<TqorOpenAIClass_Response_ChatCompletion>(error);
  EXPECT_EQ(chat->Choices().Length(), 0u);
  EXPECT_EQ(chat->Id(), "");
  EXPECT_EQ(chat->Usage().TotalTokens(), 0);  // created on first access
  EXPECT_EQ(chat->AsString(), error);

  auto completion = CreateFromJSON<TqorOpenAIClass_Response_Completion>(error);
  EXPECT_EQ(completion->Usage(), nullptr);

  EXPECT_FALSE(CreateFromJSON<TqorOpenAIClass_Response_Delete>(R"({"id":"x"})")->Deleted());
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Edit>("not json")->Usage().PromptTokens(), 0);
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Embeddings>("{}")->AsString(), "{}");
}

TEST(ReadingPatterns, ObjectArrays) {
  auto embeddings = CreateFromJSON<TqorOpenAIClass_Response_Embeddings>(
      R"({"data":[{"embedding":[0.1,0.2,0.3],"index":0},{"embedding":[-1,0,1e-3],"index":1}]})");
  ASSERT_EQ(embeddings->Data().Length(), 2u);
  EXPECT_EQ(embeddings->Data()[0]->Embedding(), (TqorArrayOfDouble{0.1, 0.2, 0.3}));
  EXPECT_EQ(embeddings->Data()[1]->Embedding(), (TqorArrayOfDouble{-1, 0, 1e-3}));
  EXPECT_EQ(embeddings->Data()[1]->_Index(), 1);

  // An object takes the place of an array, its members being the items.
  auto walked = CreateFromJSON<TqorOpenAIClass_Response_Edit>(R"({"choices":{"a":{"text":"x"},"b":{"index":2}}})");
  ASSERT_EQ(walked->Choices().Length(), 2u);
  EXPECT_EQ(walked->Choices()[0]->Text(), "x");
  EXPECT_EQ(walked->Choices()[1]->_Index(), 2);

  // Scalar items read as empty objects.
  auto scalars = CreateFromJSON<TqorOpenAIClass_Response_Files>(R"({"data":["a",1,null]})");
  ASSERT_EQ(scalars->Data().Length(), 3u);
  EXPECT_EQ(scalars->Data()[2]->Id(), "");

  auto fineTune = CreateFromJSON<TqorOpenAIClass_Response_FineTune>(
      R"({"result_files":[],"training_files":[{"id":"file-1"},{"id":"file-2"}]})");
  EXPECT_EQ(fineTune->ResultFiles().Length(), 0u);
  ASSERT_EQ(fineTune->TrainingFiles().Length(), 2u);
  EXPECT_EQ(fineTune->TrainingFiles()[1]->Id(), "file-2");

  auto model = CreateFromJSON<TqorOpenAI_Response_Model_Class>(
      R"({"id":"davinci","root":"davinci","permission":[{"id":"modelperm-1","object":"model_permission",)"
      R"("created":1669085501,"allow_create_engine":false,"allow_sampling":true,"allow_logprobs":true,)"
      R"("allow_search_indices":false,"allow_view":true,"allow_fine_tuning":false,"organization":"*",)"
      R"("group":null,"is_blocking":false}]})");
  EXPECT_EQ(model->Root(), "davinci");
  ASSERT_EQ(model->Permission().Length(), 1u);
  const auto& permission = *model->Permission()[0];
  EXPECT_EQ(permission.Id(), "modelperm-1");
  EXPECT_EQ(permission._Object(), "model_permission");
  EXPECT_EQ(permission.Created(), 1669085501);
  EXPECT_TRUE(permission.AllowSampling());
  EXPECT_TRUE(permission.AllowLogprobs());
  EXPECT_TRUE(permission.AllowView());
  EXPECT_FALSE(permission.AllowFineTuning());
  EXPECT_FALSE(permission.IsBlocking());
  EXPECT_EQ(permission.Organization(), "*");
}

TEST(ReadingPatterns, SubObjects) {
  auto moderation = CreateFromJSON<TqorOpenAIClass_Response_Moderation>(
      R"({"results":[{"categories":{"self-harm":true,"hate":false},"category_scores":{"self-harm":0.5},)"
      R"("flagged":true}]})");
  auto& result = *moderation->Results()[0];
  EXPECT_TRUE(result.Categories().SelfHarm());
  EXPECT_FALSE(result.Categories().Hate());
  EXPECT_FALSE(result.Categories().ViolenceGraphic());
  EXPECT_EQ(result.CategoryScores().SelfHarm(), 0.5);
  EXPECT_EQ(result.CategoryScores().Violence(), 0.0);

  auto chat = CreateFromJSON<TqorOpenAIClass_Response_ChatCompletion>(R"({"choices":[{"index":0}]})");
  EXPECT_EQ(chat->Choices()[0]->_Message(), nullptr);

  // A member that is not an object reads as its text would: nothing.
  auto odd = CreateFromJSON<TqorOpenAIClass_Response_Completion>(R"({"usage":[1,2]})");
  ASSERT_NE(odd->Usage(), nullptr);
  EXPECT_EQ(odd->Usage()->TotalTokens(), 0);
}

// A second Read replaces what the new text has and frees what it replaces; arrays and
// sub-objects the text lacks stay as they were.
TEST(ReadingPatterns, ReadingTwice) {
  auto chat = CreateFromJSON<TqorOpenAIClass_Response_ChatCompletion>(
      R"({"id":"a","choices":[{"message":{"content":"one"}},{"message":{"content":"two"}}],)"
      R"("usage":{"prompt_tokens":1,"total_tokens":3}})");
  chat->Read(R"({"id":"b","choices":[],"usage":{"total_tokens":9}})");
  EXPECT_EQ(chat->Id(), "b");
  ASSERT_EQ(chat->Choices().Length(), 2u);  // an empty array leaves the elements
  EXPECT_EQ(chat->Choices()[1]->_Message()->Content(), "two");
  EXPECT_EQ(chat->Usage().TotalTokens(), 9);
  EXPECT_EQ(chat->Usage().PromptTokens(), 0);

  chat->Read(R"({"choices":[{"message":{"content":"three"}}]})");
  ASSERT_EQ(chat->Choices().Length(), 1u);
  EXPECT_EQ(chat->Choices()[0]->_Message()->Content(), "three");
  // The usage object kept from before still has its own document.
  EXPECT_EQ(chat->Usage().TotalTokens(), 9);
  EXPECT_EQ(chat->Usage().AsString(), R"({"total_tokens":9})");
}

// Nested objects hold documents with the content of their member; changing one leaves the
// holder's document as it was.
TEST(ReadingPatterns, NestedDocuments) {
  const std::string body =
      R"({"data":[{"id":"ft-1","hyperparams":{"n_epochs":4,"extra":[1, 2]},"events":[{"level":"info"}]}],)"
      R"("object":"list"})";
  auto list = CreateFromJSON<TqorOpenAIClass_Response_FineTunes>(body);
  const std::string whole = list->AsString();
  EXPECT_EQ(whole, R"({"data":[{"id":"ft-1","hyperparams":{"n_epochs":4,"extra":[1,2]},"events":[{"level":"info"}]}],)"
                   R"("object":"list"})");
  auto& fineTune = *list->Data()[0];
  EXPECT_EQ(fineTune.AsString(), R"({"id":"ft-1","hyperparams":{"n_epochs":4,"extra":[1,2]},"events":[{"level":"info"}]})");
  EXPECT_EQ(fineTune.Hyperparams().AsString(), R"({"n_epochs":4,"extra":[1,2]})");
  EXPECT_EQ(fineTune.Events()[0]->AsString(), R"({"level":"info"})");

  fineTune.Hyperparams().Read(R"({"n_epochs":1})");
  fineTune.Events()[0]->Read(R"({"level":"error"})");
  EXPECT_EQ(fineTune.Hyperparams().NEpochs(), 1);
  EXPECT_EQ(list->AsString(), whole);
  EXPECT_EQ(fineTune.AsString(), R"({"id":"ft-1","hyperparams":{"n_epochs":4,"extra":[1,2]},"events":[{"level":"info"}]})");

  // Reading the holder again leaves the nested object it does not replace intact.
  list->Read(R"({"object":"list"})");
  EXPECT_EQ(fineTune.AsString(), R"({"id":"ft-1","hyperparams":{"n_epochs":4,"extra":[1,2]},"events":[{"level":"info"}]})");
  EXPECT_EQ(list->AsString(), R"({"object":"list"})");
}

TEST(ReadingPatterns, NestedObjectWritesIntoItsOwnDocument) {
  auto holder = CreateFromJSON<ItemHolder>(R"({"items":[{"a":1},{"b":2}]})");
  EXPECT_EQ(holder->FItems[0]->AsString(), R"({"a":1,"n":5})");
  EXPECT_EQ(holder->FItems[1]->AsString(), R"({"b":2,"n":5})");
  EXPECT_EQ(holder->AsString(), R"({"items":[{"a":1},{"b":2}]})");
}
