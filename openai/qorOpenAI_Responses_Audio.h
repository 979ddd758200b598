#pragma once
// Answers of the audio transcription and translation endpoints. Besides the JSON answer, the
// service returns plain text, SubRip or WebVTT for the other response formats; such a body is
// taken whole as the Text.

#include <string>
#include <string_view>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// The two audio answers differ only in their type.
template <int Kind>
class TqorOpenAIAudioText : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIAudioText() = default;

  // The UTF-8 text as read.
  const std::string& Text() const { return FText; }
  void SetText(std::string aValue) { FText = std::move(aValue); }

  void Read(std::string_view aJSON) override {
    if (IsJSONObject(aJSON)) {
      TqorOpenAIClass::Read(aJSON);
    } else {
      TqorOpenAIClass::Read({});
      FText = aJSON;
    }
  }

protected:
  void DoRead() override { FText = ReadString("text"); }

private:
  static bool IsJSONObject(std::string_view aText) {
    const auto start = aText.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && aText[start] == '{' && IsValidJSON(aText);
  }

  std::string FText;
};

using TqorOpenAIClass_Response_Transcription = TqorOpenAIAudioText<0>;
using TqorOpenAIClass_Response_Translation = TqorOpenAIAudioText<1>;

}  // namespace qor
