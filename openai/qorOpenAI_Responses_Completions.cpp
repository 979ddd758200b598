/*
 * Fills the completion, chat-completion and edit answers from their JSON. Each DoRead reads its
 * scalar members by name and hands "choices" and "usage" to ReadObjectArray and ReadObject, which
 * build the nested objects and run their own DoRead.
 */
#include "openai/qorOpenAI_Responses_Completions.h"

namespace qor {

void TqorOpenAIClass_Response_Completion_Choices::DoRead() {
  FFinish_reason = ReadString("finish_reason");
  FIndex = ReadInteger("index");
  FText = ReadString("text");
}

// Empties the choices array and drops the usage object before the members are destroyed.
TqorOpenAIClass_Response_Completion::~TqorOpenAIClass_Response_Completion() {
  FChoices.Clear();
  FUsage.reset();
}

void TqorOpenAIClass_Response_Completion::DoRead() {
  ReadObjectArray("choices", FChoices);
  FCreated = ReadInteger("created");
  FId = ReadString("id");
  FModel = ReadString("model");
  FObject = ReadString("object");
  ReadObject("usage", FUsage);
}

void TqorOpenAIClass_Response_ChatCompletion_Choices_Message::DoRead() {
  FRole = ReadString("role");
  FContent = ReadString("content");
}

void TqorOpenAIClass_Response_ChatCompletion_Choices::DoRead() {
  FIndex = ReadInteger("index");
  FFinish_reason = ReadString("finish_reason");
  // A new message on every read; a choice without one has none.
  FMessage.reset();
  ReadObject("message", FMessage);
}

TqorOpenAIClass_Response_ChatCompletion::~TqorOpenAIClass_Response_ChatCompletion() {
  FChoices.Clear();
  FUsage.reset();
}

// CreatedOnDemand returns the usage object already read or makes an empty one, so the caller
// always gets a usable reference.
TqorOpenAIClass_Response_ChatCompletion_Usage& TqorOpenAIClass_Response_ChatCompletion::Usage() {
  return CreatedOnDemand(FUsage);
}

void TqorOpenAIClass_Response_ChatCompletion::DoRead() {
  ReadObjectArray("choices", FChoices);
  FCreated = ReadInteger("created");
  FId = ReadString("id");
  FObject = ReadString("object");
  ReadObject("usage", FUsage);
}

void TqorOpenAIClass_Response_Edit_Choices::DoRead() {
  FIndex = ReadInteger("index");
  FText = ReadString("text");
}

TqorOpenAIClass_Response_Edit::~TqorOpenAIClass_Response_Edit() {
  FChoices.Clear();
  FUsage.reset();
}

TqorOpenAIClass_Response_Edit_Usage& TqorOpenAIClass_Response_Edit::Usage() { return CreatedOnDemand(FUsage); }

// The edit answer carries no id or model, so only choices, created, object and usage are read.
void TqorOpenAIClass_Response_Edit::DoRead() {
  ReadObjectArray("choices", FChoices);
  FCreated = ReadInteger("created");
  FObject = ReadString("object");
  ReadObject("usage", FUsage);
}

}  // namespace qor
