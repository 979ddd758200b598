#pragma once
// The JSON bodies and multipart descriptors of the raw operations, written by the same rules as
// the request objects: strings escaped, so every body is valid JSON.

#include <string>
#include <string_view>

#include "openai/qorOpenAI_Class.h"

namespace qor {

class TqorOpenAIRawBody : public TqorOpenAIClass {
public:
  TqorOpenAIRawBody() : TqorOpenAIClass(TqorNoDefaults{}) {}

  // A string member; a text that is one complete JSON array or object goes out as that value
  // (a list of prompts or inputs).
  TqorOpenAIRawBody& Value(std::string_view aName, std::string_view aValue) {
    WriteString(aName, aValue);
    return *this;
  }
  // Always a JSON string, whatever it begins with.
  TqorOpenAIRawBody& Text(std::string_view aName, std::string_view aValue) {
    WriteText(aName, aValue);
    return *this;
  }
  // "messages": [{"role": aRole, "content": aContent}]
  TqorOpenAIRawBody& ChatMessage(std::string_view aRole, std::string_view aContent) {
    IqorJSON& messages = WriteContainer(GetJSON(), "messages", TqorJSONtype::qorJSONList);
    IqorJSON& message = WriteContainer(messages, "message", TqorJSONtype::qorJSONObject);
    WriteString(message, "role", aRole, false);
    WriteString(message, "content", aContent, false);
    return *this;
  }
};

}  // namespace qor
