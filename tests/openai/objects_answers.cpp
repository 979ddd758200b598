// The example answers of the published API document, read into their response classes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "openai/qorOpenAI_Objects.h"

using namespace qor;

namespace {

// Loads a fixture's bytes from tests/openai/fixtures under the QOR_SOURCE_DIR build macro, so the
// tests find the files whatever directory they run from.
std::string Fixture(const char* aName) {
  const std::string path = std::string(QOR_SOURCE_DIR) + "/tests/openai/fixtures/" + aName;
  // Binary mode keeps the bytes exactly as stored, with no line-end translation, so line ends and
  // multi-byte text reach the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
  // void; a missing file reports its path, and the checks after it then fail instead of the test
  // stopping here.
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  // Streaming the file buffer copies the whole file into the string stream in one step.
  text << in.rdbuf();
  return text.str();
}

template <class T>
std::unique_ptr<T> Answer(const char* aName) {
  // Parses a named fixture straight into the requested response class; the caller owns the
  // returned object through the unique_ptr.
  return CreateFromJSON<T>(Fixture(aName));
}

}  // namespace

// Covers the models list, a single model and a model deletion, each read from its own fixture.
TEST(ExampleAnswers, Models) {
  auto models = Answer<TqorOpenAIClass_Response_Models>("models_list.json");
  EXPECT_EQ(models->_Object(), "list");
  // ASSERT, not EXPECT, so a short array stops the test before the loop indexes three elements.
  ASSERT_EQ(models->Data().Length(), 3u);
  const char* ids[] = {"model-id-0", "model-id-1", "model-id-2"};
  const char* owners[] = {"organization-owner", "organization-owner", "openai"};
  // The loop walks the ids and owners tables in step with the data array; all three models share
  // one created time, and only the third expects a different owner.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(models->Data()[i]->Id(), ids[i]);
    EXPECT_EQ(models->Data()[i]->_Object(), "model");
    EXPECT_EQ(models->Data()[i]->Created(), 1686935002);
    EXPECT_EQ(models->Data()[i]->OwnedBy(), owners[i]);
    EXPECT_EQ(models->Data()[i]->Permission().Length(), 0u);
  }

  auto model = Answer<TqorOpenAI_Response_Model_Class>("model.json");
  EXPECT_EQ(model->Id(), "VAR_model_id");
  EXPECT_EQ(model->_Object(), "model");
  EXPECT_EQ(model->Created(), 1686935002);
  EXPECT_EQ(model->OwnedBy(), "openai");
  // An empty root is expected, the same value the string readers give for an absent or null
  // member.
  EXPECT_EQ(model->Root(), "");

  // One delete answer class is shared: it reads this model deletion and the file deletion in the
  // Files test, and _Object tells the two apart.
  auto deleted = Answer<TqorOpenAIClass_Response_Delete>("model_delete.json");
  EXPECT_EQ(deleted->Id(), "ft:gpt-3.5-turbo:acemeco:suffix:abc123");
  EXPECT_EQ(deleted->_Object(), "model");
  EXPECT_TRUE(deleted->Deleted());
}

TEST(ExampleAnswers, Completion) {
  auto completion = Answer<TqorOpenAIClass_Response_Completion>("completion.json");
  EXPECT_EQ(completion->Id(), "cmpl-uqkvlQyYK7bGYrRHQ0eXlWi7");
  EXPECT_EQ(completion->_Object(), "text_completion");
  EXPECT_EQ(completion->Created(), 1589478378);
  EXPECT_EQ(completion->Model(), "VAR_model_id");
  ASSERT_EQ(completion->Choices().Length(), 1u);
  // The text keeps its two leading newlines, so string members arrive with their escapes decoded
  // rather than trimmed.
  EXPECT_EQ(completion->Choices()[0]->Text(), "\n\nThis is indeed a test");
  EXPECT_EQ(completion->Choices()[0]->_Index(), 0);
  EXPECT_EQ(completion->Choices()[0]->FinishReason(), "length");
  // Usage is a pointer here and stays null when the answer has no usage object, so it is asserted
  // before any dereference; the chat, edit and embeddings answers return usage by reference
  // instead.
  ASSERT_NE(completion->Usage(), nullptr);
  // Prompt plus completion tokens give the total: 5 + 7 = 12.
  EXPECT_EQ(completion->Usage()->PromptTokens(), 5);
  EXPECT_EQ(completion->Usage()->CompletionTokens(), 7);
  EXPECT_EQ(completion->Usage()->TotalTokens(), 12);
}

TEST(ExampleAnswers, ChatCompletion) {
  auto chat = Answer<TqorOpenAIClass_Response_ChatCompletion>("chat_completion.json");
  EXPECT_EQ(chat->Id(), "chatcmpl-123");
  EXPECT_EQ(chat->_Object(), "chat.completion");
  EXPECT_EQ(chat->Created(), 1677652288);
  ASSERT_EQ(chat->Choices().Length(), 1u);
  // The reference is taken only after the length assertion, so element 0 is in range.
  const auto& choice = *chat->Choices()[0];
  EXPECT_EQ(choice._Index(), 0);
  EXPECT_EQ(choice.FinishReason(), "stop");
  // The message sub-object is a pointer as well and can be null, hence the fatal check before role
  // and content are read.
  ASSERT_NE(choice._Message(), nullptr);
  EXPECT_EQ(choice._Message()->Role(), "assistant");
  EXPECT_EQ(choice._Message()->Content(), "\n\nHello there, how may I assist you today?");
  // The same sum holds for the chat answer: 9 + 12 = 21.
  EXPECT_EQ(chat->Usage().PromptTokens(), 9);
  EXPECT_EQ(chat->Usage().CompletionTokens(), 12);
  EXPECT_EQ(chat->Usage().TotalTokens(), 21);
  // Members no field takes stay in the object's document.
  EXPECT_NE(chat->AsString().find(R"("system_fingerprint":"fp_44709d6fcb")"), std::string::npos);
}

TEST(ExampleAnswers, Edit) {
  auto edit = Answer<TqorOpenAIClass_Response_Edit>("edit.json");
  EXPECT_EQ(edit->_Object(), "edit");
  EXPECT_EQ(edit->Created(), 1589478378);
  ASSERT_EQ(edit->Choices().Length(), 1u);
  EXPECT_EQ(edit->Choices()[0]->Text(), "What day of the week is it?");
  EXPECT_EQ(edit->Choices()[0]->_Index(), 0);
  // And for the edit answer: 25 + 32 = 57.
  EXPECT_EQ(edit->Usage().PromptTokens(), 25);
  EXPECT_EQ(edit->Usage().CompletionTokens(), 32);
  EXPECT_EQ(edit->Usage().TotalTokens(), 57);
}

// Three answer classes read the same image body; the check lambda takes the image answer's
// interface, so the edit and variation answers are verified through it.
TEST(ExampleAnswers, Images) {
  const std::string body = Fixture("image.json");
  auto check = [](const TqorOpenAIClass_Response_Image& aImage) {
    EXPECT_EQ(aImage.Created(), 1589478378);
    // A fatal assertion inside the lambda leaves only the lambda, so the loop never indexes a
    // short array, and the remaining two reads are still checked.
    ASSERT_EQ(aImage.Data().Length(), 2u);
    for (const auto& data : aImage.Data()) {
      EXPECT_EQ(data->Url(), "https://...");
      // Each item carries a url only, so the base64 member reads as an empty string.
      EXPECT_EQ(data->B64_json(), "");
    }
  };
  // The temporary unique_ptr lives until the end of the full expression, so the dereferenced
  // object stays valid for the whole call.
  check(*CreateFromJSON<TqorOpenAIClass_Response_Image>(body));
  check(*CreateFromJSON<TqorOpenAIClass_Response_Image_Edit>(body));
  check(*CreateFromJSON<TqorOpenAIClass_Response_Image_Variation>(body));
}

TEST(ExampleAnswers, Embeddings) {
  auto embeddings = Answer<TqorOpenAIClass_Response_Embeddings>("embeddings.json");
  EXPECT_EQ(embeddings->_Object(), "list");
  EXPECT_EQ(embeddings->Model(), "text-embedding-ada-002");
  ASSERT_EQ(embeddings->Data().Length(), 1u);
  EXPECT_EQ(embeddings->Data()[0]->_Object(), "embedding");
  EXPECT_EQ(embeddings->Data()[0]->_Index(), 0);
  // The array is compared with exact equality, so each parsed component must be the very double
  // the compiler builds from the same literal.
  EXPECT_EQ(embeddings->Data()[0]->Embedding(), (TqorArrayOfDouble{0.0023064255, -0.009327292, -0.0028842222}));
  EXPECT_EQ(embeddings->Usage().PromptTokens(), 8);
  EXPECT_EQ(embeddings->Usage().TotalTokens(), 8);
}

// These audio answers are JSON objects with a text member; plain-text bodies are covered in the
// other test file.
TEST(ExampleAnswers, Audio) {
  EXPECT_EQ(Answer<TqorOpenAIClass_Response_Transcription>("transcription.json")->Text(),
            "Imagine the wildest idea that you've ever had, and you're curious about how it might scale to "
            "something that's a 100, a 1,000 times bigger. This is a place where you can get to do that.");
  EXPECT_EQ(Answer<TqorOpenAIClass_Response_Translation>("translation.json")->Text(),
            "Hello, my name is Wolfgang and I come from Germany. Where are you heading today?");
}

TEST(ExampleAnswers, Files) {
  auto files = Answer<TqorOpenAIClass_Response_Files>("files_list.json");
  EXPECT_EQ(files->_Object(), "list");
  ASSERT_EQ(files->Data().Length(), 2u);
  EXPECT_EQ(files->Data()[0]->Id(), "file-abc123");
  EXPECT_EQ(files->Data()[0]->_Object(), "file");
  // Bytes compares as an integer: 175 for the first file and 140 for the second.
  EXPECT_EQ(files->Data()[0]->Bytes(), 175);
  EXPECT_EQ(files->Data()[0]->CreatedAt(), 1613677385);
  EXPECT_EQ(files->Data()[0]->Filename(), "salesOverview.pdf");
  EXPECT_EQ(files->Data()[0]->Purpose(), "assistants");
  EXPECT_EQ(files->Data()[1]->Bytes(), 140);
  EXPECT_EQ(files->Data()[1]->Filename(), "puppy.jsonl");
  EXPECT_EQ(files->Data()[1]->Purpose(), "fine-tune");

  auto file = Answer<TqorOpenAIClass_Response_File>("file.json");
  EXPECT_EQ(file->Id(), "file-abc123");
  EXPECT_EQ(file->Bytes(), 120000);
  EXPECT_EQ(file->CreatedAt(), 1677610602);
  EXPECT_EQ(file->Filename(), "mydata.jsonl");
  EXPECT_EQ(file->Purpose(), "fine-tune");

  // Same delete class as for the model deletion, here expecting object "file".
  auto deleted = Answer<TqorOpenAIClass_Response_Delete>("file_delete.json");
  EXPECT_EQ(deleted->Id(), "file-abc123");
  EXPECT_EQ(deleted->_Object(), "file");
  EXPECT_TRUE(deleted->Deleted());
}

// Covers one fine-tune, its cancelled form, a list of two, and an events list.
TEST(ExampleAnswers, FineTunes) {
  auto fineTune = Answer<TqorOpenAIClass_Response_FineTune>("fine_tune.json");
  EXPECT_EQ(fineTune->Id(), "ft-AF1WoRqd3aJAHsqc9NY7iL8F");
  EXPECT_EQ(fineTune->_Object(), "fine-tune");
  EXPECT_EQ(fineTune->Model(), "curie");
  EXPECT_EQ(fineTune->CreatedAt(), 1614807352);
  EXPECT_EQ(fineTune->UpdatedAt(), 1614807352);
  EXPECT_EQ(fineTune->OrganizationId(), "org-123");
  EXPECT_EQ(fineTune->Status(), "pending");
  ASSERT_EQ(fineTune->Events().Length(), 1u);
  EXPECT_EQ(fineTune->Events()[0]->_Object(), "fine-tune-event");
  EXPECT_EQ(fineTune->Events()[0]->CreatedAt(), 1614807352);
  EXPECT_EQ(fineTune->Events()[0]->Level(), "info");
  EXPECT_EQ(fineTune->Events()[0]->_Message(), "Job enqueued. Waiting for jobs ahead to complete. Queue number: 0.");
  EXPECT_EQ(fineTune->Hyperparams().BatchSize(), 4);
  // Plain EXPECT_EQ works on these doubles because the parsed 0.1 and the literal 0.1 must round
  // to the same double; the moderation scores use EXPECT_DOUBLE_EQ instead.
  EXPECT_EQ(fineTune->Hyperparams().LearningRateMultiplier(), 0.1);
  EXPECT_EQ(fineTune->Hyperparams().NEpochs(), 4);
  EXPECT_EQ(fineTune->Hyperparams().PromptLossWeight(), 0.1);
  // Empty result and validation arrays give length 0, while the training array has one entry.
  EXPECT_EQ(fineTune->ResultFiles().Length(), 0u);
  EXPECT_EQ(fineTune->ValidationFiles().Length(), 0u);
  ASSERT_EQ(fineTune->TrainingFiles().Length(), 1u);
  EXPECT_EQ(fineTune->TrainingFiles()[0]->Bytes(), 1547276);
  EXPECT_EQ(fineTune->TrainingFiles()[0]->Filename(), "my-data-train.jsonl");
  // This fixture's training file has purpose fine-tune-results, while the cancelled answer below
  // expects fine-tune for its first training file.
  EXPECT_EQ(fineTune->TrainingFiles()[0]->Purpose(), "fine-tune-results");

  // The same fine-tune class reads the cancel answer, where status and updated_at change and one
  // event is still listed.
  auto cancelled = Answer<TqorOpenAIClass_Response_FineTune>("fine_tune_cancel.json");
  EXPECT_EQ(cancelled->Status(), "cancelled");
  EXPECT_EQ(cancelled->UpdatedAt(), 1614807789);
  EXPECT_EQ(cancelled->Events().Length(), 1u);
  // Indexing without a length assertion depends on the fixture having at least one training file.
  EXPECT_EQ(cancelled->TrainingFiles()[0]->Purpose(), "fine-tune");

  auto list = Answer<TqorOpenAIClass_Response_FineTunes>("fine_tunes_list.json");
  EXPECT_EQ(list->_Object(), "list");
  ASSERT_EQ(list->Data().Length(), 2u);
  // References into the list's elements stay valid only as long as list owns them.
  auto& first = *list->Data()[0];
  EXPECT_EQ(first.Id(), "ft-AF1WoRqd3aJAHsqc9NY7iL8F");
  EXPECT_EQ(first.Hyperparams().NEpochs(), 4);
  ASSERT_EQ(first.TrainingFiles().Length(), 1u);
  EXPECT_EQ(first.TrainingFiles()[0]->Id(), "file-abc123");
  auto& second = *list->Data()[1];
  EXPECT_EQ(second.Status(), "cancelled");
  EXPECT_EQ(second.Events().Length(), 0u);
  EXPECT_EQ(second.Hyperparams().BatchSize(), 0);  // absent: an empty object on first access

  // Five events are listed; only entries 1 and 4 are checked, for their messages and one
  // timestamp.
  auto events = Answer<TqorOpenAIClass_Response_FineTune_Events>("fine_tune_events.json");
  EXPECT_EQ(events->_Object(), "list");
  ASSERT_EQ(events->Data().Length(), 5u);
  EXPECT_EQ(events->Data()[1]->_Message(), "Job started.");
  EXPECT_EQ(events->Data()[1]->CreatedAt(), 1614807356);
  EXPECT_EQ(events->Data()[4]->_Message(), "Job succeeded.");
}

TEST(ExampleAnswers, Moderation) {
  auto moderation = Answer<TqorOpenAIClass_Response_Moderation>("moderation.json");
  EXPECT_EQ(moderation->Id(), "modr-XXXXX");
  EXPECT_EQ(moderation->Model(), "text-moderation-005");
  ASSERT_EQ(moderation->Results().Length(), 1u);
  auto& result = *moderation->Results()[0];
  // The result is flagged, and violence is the only category set true, matching its score of about
  // 0.99.
  EXPECT_TRUE(result.Flagged());
  auto& flags = result.Categories();
  EXPECT_FALSE(flags.Hate());
  EXPECT_FALSE(flags.HateThreatening());
  EXPECT_FALSE(flags.SelfHarm());
  EXPECT_FALSE(flags.Sexual());
  EXPECT_FALSE(flags.SexualMinors());
  EXPECT_TRUE(flags.Violence());
  EXPECT_FALSE(flags.ViolenceGraphic());
  auto& scores = result.CategoryScores();
  // EXPECT_DOUBLE_EQ accepts up to four units in the last place, so scores printed with eight
  // significant digits need no exact round trip.
  EXPECT_DOUBLE_EQ(scores.Hate(), 0.010696256);
  EXPECT_DOUBLE_EQ(scores.HateThreatening(), 0.0060676364);
  EXPECT_DOUBLE_EQ(scores.SelfHarm(), 1.5236925e-08);
  EXPECT_DOUBLE_EQ(scores.Sexual(), 1.2282071e-06);
  EXPECT_DOUBLE_EQ(scores.SexualMinors(), 5.7246268e-08);
  EXPECT_DOUBLE_EQ(scores.Violence(), 0.99011886);
  EXPECT_DOUBLE_EQ(scores.ViolenceGraphic(), 4.435014e-06);
}
