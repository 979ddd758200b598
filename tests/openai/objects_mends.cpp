// The sound forms of the object layer: escaped request strings with raw JSON only for whole JSON
// values, decoded string members, JSON null read as absent, audio answers that are not JSON, and
// multipart descriptors that carry any path unchanged.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "objects_probe.h"
#include "openai/qorOpenAI_Objects.h"

using namespace qor;
using qor::test::Probe;

// Each text is set as a moderation input, written out, and parsed back; the input must be a JSON
// string equal to the original, including texts that start with a bracket without being whole JSON
// and one already wrapped in quotes.
TEST(MendEscapedRequestStrings, TextArrivesIntact) {
  const std::vector<std::string> texts = {
      "say \"hi\"",
      "C:\\temp\\new",
      "line one\nline two\r\n",
      "tab\there",
      "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
      "bell \x07 and nul-free control \x1F",
      "[laughs] that was funny",
      "{not json at all",
      "[1,2,]",
      "[1] [2]",
      "\"already quoted\"",
      "https://example.com/a/b",
  };
  // A fresh request for each text, so no earlier value affects the written form.
  for (const auto& text : texts) {
    TqorOpenAIClass_Request_Moderation r;
    r.SetInput(text);
    const std::string body = r.AsString();
    // Validity is checked first, so an invalid body fails with its text shown instead of parse
    // throwing.
    ASSERT_TRUE(IsValidJSON(body)) << body;
    const auto parsed = nlohmann::json::parse(body);
    // The string check comes before get, so a value written raw fails here rather than throwing
    // inside get.
    ASSERT_TRUE(parsed["input"].is_string()) << body;
    EXPECT_EQ(parsed["input"].get<std::string>(), text) << body;
  }
}

// A value that is one whole JSON value beginning with a brace or bracket is written unquoted, for
// logit_bias and prompt alike; the last value shows that the first byte decides, since a leading
// space makes a valid array go out as text.
TEST(MendEscapedRequestStrings, WholeJSONValuesGoOutRaw) {
  const std::vector<std::string> values = {
      R"({"50256": -100, "15": 2})",
      R"(["first prompt", "second \"quoted\" prompt"])",
      "[1,2,3]",
      " [1] ",  // not raw: does not begin with a bracket
  };
  for (const auto& value : values) {
    TqorOpenAIClass_Request_Completion r;
    r.SetLogit_bias(value);
    r.SetPrompt(value);
    const std::string body = r.AsString();
    ASSERT_TRUE(IsValidJSON(body)) << body;
    const auto parsed = nlohmann::json::parse(body);
    // Every value in this list that begins with a brace or bracket is valid JSON, so the first
    // byte alone picks the expected form.
    const bool raw = value.front() == '{' || value.front() == '[';
    // nlohmann::json(value) builds a string node, which is what a value written as text parses to.
    const auto expected = raw ? nlohmann::json::parse(value) : nlohmann::json(value);
    EXPECT_EQ(parsed["logit_bias"], expected) << body;
    EXPECT_EQ(parsed["prompt"], expected) << body;
  }
}

// Content that starts with a bracket but is not JSON stays a string, while content that is a whole
// JSON array goes out as that array; stop entries stay strings, so a lone quote and a lone brace
// are escaped.
TEST(MendEscapedRequestStrings, ChatContentStartingWithABracketStaysText) {
  TqorOpenAIClass_Request_ChatCompletion r;
  r.SetModel("gpt-3.5-turbo");
  auto message = std::make_unique<TqorOpenAIClass_Request_Completion_Message>();
  message->SetContent("[sighs] \"fine\"\n");
  // Add takes the unique_ptr and moves ownership into the messages array; the moved-from pointer
  // is then reassigned for the second message.
  r.Messages().Add(std::move(message));
  message = std::make_unique<TqorOpenAIClass_Request_Completion_Message>();
  message->SetContent(R"([{"type":"text","text":"hi"}])");
  r.Messages().Add(std::move(message));
  // Stop returns an assignable reference, so a brace list replaces the stop entries.
  r.Stop() = {"\"", "{"};

  const auto parsed = nlohmann::json::parse(r.AsString());
  EXPECT_EQ(parsed["messages"][0]["content"], "[sighs] \"fine\"\n");
  EXPECT_EQ(parsed["messages"][1]["content"], nlohmann::json::parse(R"([{"type":"text","text":"hi"}])"));
  EXPECT_EQ(parsed["stop"], nlohmann::json::parse(R"(["\"","{"])"));
}

// A value once written raw and then as text (or the other way) follows the new value.
TEST(MendEscapedRequestStrings, RewrittenValueSwitchesForm) {
  TqorOpenAIClass_Request_Moderation r;
  r.SetInput("[1, 2]");
  // The raw form keeps the value's own spacing, since it is copied rather than re-serialized.
  EXPECT_EQ(r.AsString(), R"({"input":[1, 2]})");
  // Without its closing bracket the value is no longer whole JSON, so the same member switches to
  // a quoted string.
  r.SetInput("[1, 2");
  EXPECT_EQ(r.AsString(), R"({"input":"[1, 2"})");
  r.SetInput("{}");
  EXPECT_EQ(r.AsString(), R"({"input":{}})");

  // A member read from text as an object becomes the string written over it.
  auto fromText = CreateFromJSON<TqorOpenAIClass_Request_Moderation>(R"({"input":{"a":[1]}})");
  // The member was read from text as an object; setting a string replaces it in the written
  // document.
  fromText->SetInput("plain");
  EXPECT_EQ(fromText->AsString(), R"({"input":"plain"})");
}

TEST(MendDecodedStringMembers, ReadersSeeTheText) {
  // The input mixes escapes, raw multi-byte bytes, spaced nested values, an uppercase boolean and
  // a number with a trailing zero.
  auto p = CreateFromJSON<Probe>(
      R"({"quote":"say \"hi\"\n","e":"\u00e9","pair":"\ud83d\ude00","slash":"a\/b","raw":"caf)"
      "\xC3\xA9"
      R"(","obj":{ "a" : [1, 2] },"arr":[ "x\n" ],"num":1.50,"bool":TRUE,"int":"42"})");
  EXPECT_EQ(p->ReadString("quote"), "say \"hi\"\n");
  EXPECT_EQ(p->ReadString("e"), "\xC3\xA9");
  EXPECT_EQ(p->ReadString("pair"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(p->ReadString("slash"), "a/b");
  EXPECT_EQ(p->ReadString("raw"), "caf\xC3\xA9");
  // A nested object or array reads as compact JSON text with the source's spacing removed, while
  // its own escapes stay escaped.
  EXPECT_EQ(p->ReadString("obj"), R"({"a":[1,2]})");
  EXPECT_EQ(p->ReadString("arr"), R"(["x\n"])");
  // A number keeps its written text, trailing zero included, but the uppercase boolean reads as
  // lowercase true.
  EXPECT_EQ(p->ReadString("num"), "1.50");
  EXPECT_EQ(p->ReadString("bool"), "true");
  // The integer reader also accepts a quoted number.
  EXPECT_EQ(p->ReadInteger("int"), 42);

  auto choice = CreateFromJSON<TqorOpenAIClass_Response_ChatCompletion>(
      R"({"choices":[{"message":{"role":"assistant","content":"Line\nNext \"quoted\" \u00e9"}}]})");
  // Decoding also reaches typed answers through the nested message object.
  EXPECT_EQ(choice->Choices()[0]->_Message()->Content(), "Line\nNext \"quoted\" \xC3\xA9");
}

TEST(MendNullReadsAsAbsent, EveryReader) {
  // A JSON null, in either letter case, reads as each reader's zero value.
  auto p = CreateFromJSON<Probe>(R"({"s":null,"i":null,"d":NULL,"b":null})");
  EXPECT_EQ(p->ReadString("s"), "");
  EXPECT_EQ(p->ReadInteger("i"), 0);
  EXPECT_EQ(p->ReadDouble("d"), 0.0);
  EXPECT_FALSE(p->ReadBoolean("b"));

  // Optional members the service sends as null do not spoil the answer.
  auto completion = CreateFromJSON<TqorOpenAIClass_Response_Completion>(
      R"({"id":"cmpl-1","created":null,"usage":null,"choices":[{"text":"This","index":0,"logprobs":null,)"
      R"("finish_reason":null}],"model":"m"})");
  EXPECT_EQ(completion->Id(), "cmpl-1");
  EXPECT_EQ(completion->Created(), 0);
  // A null usage leaves the pointer unset, the same as a missing usage member.
  EXPECT_EQ(completion->Usage(), nullptr);
  ASSERT_EQ(completion->Choices().Length(), 1u);
  EXPECT_EQ(completion->Choices()[0]->FinishReason(), "");

  auto chat = CreateFromJSON<TqorOpenAIClass_Response_ChatCompletion>(
      R"({"choices":[{"index":0,"message":null,"finish_reason":"stop"}]})");
  // A null message leaves the message pointer null.
  EXPECT_EQ(chat->Choices()[0]->_Message(), nullptr);

  auto embedding = CreateFromJSON<TqorOpenAIClass_Response_Embeddings_Data>(R"({"embedding":[0.5,null,1]})");
  // A null item in a number array reads as 0.0 and keeps its place, so the array stays three long.
  EXPECT_EQ(embedding->Embedding(), (TqorArrayOfDouble{0.5, 0.0, 1.0}));

  // Null sub-objects and arrays read as empty: there are zero events, and the hyperparams object
  // gives a zero batch size on access.
  auto fineTune = CreateFromJSON<TqorOpenAIClass_Response_FineTune>(R"({"hyperparams":null,"events":null})");
  EXPECT_EQ(fineTune->Events().Length(), 0u);
  EXPECT_EQ(fineTune->Hyperparams().BatchSize(), 0);
}

// Transcription and translation bodies that are not a JSON object become the whole text unchanged:
// subtitle formats, a brace start that is not JSON, a JSON array, and the empty body.
TEST(MendAudioAnswerThatIsNotJSON, WholeBodyIsTheText) {
  const std::vector<std::string> bodies = {
      "Hello, my name is Wolfgang and I come from Germany.\n",
      "1\n00:00:00,000 --> 00:00:04,000\nHello, my name is Wolfgang.\n\n",
      "WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nHello, my name is Wolfgang.\n\n",
      "{curly start, but text}",
      "[1, 2]",
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln",
      "",
  };
  for (const auto& body : bodies) {
    EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Translation>(body)->Text(), body);
    EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Transcription>(body)->Text(), body);
  }
  // A JSON object is read for its text member instead.
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Translation>(R"({"text":"Hello"})")->Text(), "Hello");
  // Raw multi-byte text and a trailing newline after the object still count as a JSON answer.
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Transcription>("{\"text\":\"Gr\xC3\xBC\xC3\x9F"
                                                                   "e\"}\n")
                ->Text(),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Transcription>(R"({"text":"Gr\u00fc\u00dfe"})")->Text(),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  // A JSON object without text gives empty text, not the body.
  EXPECT_EQ(CreateFromJSON<TqorOpenAIClass_Response_Transcription>(R"({"task":"x"})")->Text(), "");
}

// The transport reads the descriptor back with the JSON document and decodes each value.
TEST(MendDescriptorPaths, AnyPathRoundTrips) {
  const std::vector<std::string> paths = {
      "/tmp/german.mp3",
      "/tmp/with space/and \"quotes\".wav",
      "C:\\Users\\me\\Music\\french.mp3",
      "/tmp/\xC3\xBCnic\xC3\xB6" "de/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.wav",
      "/tmp/new\nline\tand\rcontrols\x01.wav",
      "[1]",
      "{}",
      "{\"file\":\"x\"}",
      "/a\\\"/b",
  };
  // Parses a descriptor, finds a top-level member, checks that it is a JSON string, and returns
  // its decoded text.
  auto valueOf = [](const std::string& aDescriptor, const char* aMember) {
    TqorJSON document;
    document.Read(aDescriptor);
    auto node = document.GetNode(aMember);
    EXPECT_TRUE(node) << aDescriptor;
    // Returning early avoids dereferencing a missing node once the non-fatal check has reported
    // it.
    if (!node) return std::string();
    EXPECT_EQ(node->JSONType(), TqorJSONtype::qorJSONString) << aDescriptor;
    return DecodeJSONString(node->ValueView());
  };
  // Every path is set on each multipart request class; paths with quotes, backslashes, control
  // bytes, multi-byte bytes or JSON-looking text must come back unchanged and as strings, never as
  // raw JSON.
  for (const auto& path : paths) {
    TqorOpenAIClass_Request_Translation translation;
    translation.SetModel("whisper-1");
    // SetFilename fills the descriptor's file member.
    translation.SetFilename(path);
    translation.SetPrompt(path);
    EXPECT_EQ(valueOf(translation.AsString(), "file"), path);
    EXPECT_EQ(valueOf(translation.AsString(), "prompt"), path);

    TqorOpenAIClass_Request_Transcription transcription;
    transcription.SetFilename(path);
    EXPECT_EQ(valueOf(transcription.AsString(), "file"), path);

    TqorOpenAIClass_Request_UploadFile upload;
    upload.SetFilename(path);
    EXPECT_EQ(valueOf(upload.AsString(), "file"), path);

    TqorOpenAIClass_Request_Image_Edit edit;
    // Image, mask and prompt all carry the same path, so escaping must hold for three members of
    // one descriptor.
    edit.SetImage(path);
    edit.SetMask(path);
    edit.SetPrompt(path);
    const std::string descriptor = edit.AsString();
    EXPECT_TRUE(IsValidJSON(descriptor)) << descriptor;
    EXPECT_EQ(valueOf(descriptor, "image"), path);
    EXPECT_EQ(valueOf(descriptor, "mask"), path);
    EXPECT_EQ(valueOf(descriptor, "prompt"), path);

    TqorOpenAIClass_Request_Image_Variation variation;
    variation.SetImage(path);
    EXPECT_EQ(valueOf(variation.AsString(), "image"), path);
  }
}
