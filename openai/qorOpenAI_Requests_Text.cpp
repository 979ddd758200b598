#include "openai/qorOpenAI_Requests_Text.h"

namespace qor {

TqorOpenAIClass_Request_Completion_Message::TqorOpenAIClass_Request_Completion_Message() {
  FRole = "user";
}

void TqorOpenAIClass_Request_Completion_Message::DoWrite() {
  if (!FContent.empty()) WriteString("content", FContent);
  if (!FRole.empty()) WriteString("role", FRole);
}

TqorOpenAIClass_Request_Completion::TqorOpenAIClass_Request_Completion() {
  FBest_of = 1;
  FN = 1;
  FTemperature = 1.0;
  FTop_p = 1.0;
}

void TqorOpenAIClass_Request_Completion::DoWrite() {
  if (FBest_of != 0) WriteInteger("best_of", FBest_of);
  if (FFrequency_penalty != 0.0) WriteDouble("frequency_penalty", FFrequency_penalty);
  if (!FLogit_bias.empty()) WriteString("logit_bias", FLogit_bias);
  if (FMax_tokens != 0) WriteInteger("max_tokens", FMax_tokens);
  WriteString("model", FModel);
  if (!FPrompt.empty()) WriteString("prompt", FPrompt);
  if (FN != 0) WriteInteger("n", FN);
  if (FPresence_penalty != 0.0) WriteDouble("presence_penalty", FPresence_penalty);
  if (!FStop.empty()) WriteStringArray("stop", FStop);
  if (FStream) WriteBoolean("stream", true);
  if (FTemperature != 0.0) WriteDouble("temperature", FTemperature);
  if (FTop_p != 0.0) WriteDouble("top_p", FTop_p);
  if (!FUser.empty()) WriteString("user", FUser);
}

TqorOpenAIClass_Request_ChatCompletion::TqorOpenAIClass_Request_ChatCompletion() {
  FN = 1;
  FTemperature = 1.0;
  FTop_p = 1.0;
}

void TqorOpenAIClass_Request_ChatCompletion::DoWrite() {
  if (FFrequency_penalty != 0.0) WriteDouble("frequency_penalty", FFrequency_penalty);
  if (!FLogit_bias.empty()) WriteString("logit_bias", FLogit_bias);
  if (FMax_tokens != 0) WriteInteger("max_tokens", FMax_tokens);
  WriteString("model", FModel);
  if (!FMessages.empty()) WriteMessages();
  if (FN != 0) WriteInteger("n", FN);
  if (FPresence_penalty != 0.0) WriteDouble("presence_penalty", FPresence_penalty);
  if (!FStop.empty()) WriteStringArray("stop", FStop);
  if (FStream) WriteBoolean("stream", true);
  if (FTemperature != 0.0) WriteDouble("temperature", FTemperature);
  if (FTop_p != 0.0) WriteDouble("top_p", FTop_p);
  if (!FUser.empty()) WriteString("user", FUser);
}

TqorOpenAIClass_Request_Edit::TqorOpenAIClass_Request_Edit() {
  FN = 1;
  FTemperature = 1.0;
  FTop_p = 1.0;
}

void TqorOpenAIClass_Request_Edit::DoWrite() {
  if (!FModel.empty()) WriteString("model", FModel);
  if (!FInput.empty()) WriteString("input", FInput);
  if (!FInstruction.empty()) WriteString("instruction", FInstruction);
  if (FN != 0) WriteInteger("n", FN);
  if (FTemperature != 0.0) WriteDouble("temperature", FTemperature);
  if (FTop_p != 0.0) WriteDouble("top_p", FTop_p);
}

void TqorOpenAIClass_Request_Embeddings::DoWrite() {
  // Of the inherited image members the endpoint takes only "user": the service refuses a body
  // that also holds "n", "response_format", "size" or "prompt".
  const std::string& inheritedUser = static_cast<const TqorOpenAIClass_Request_Image&>(*this).User();
  if (!inheritedUser.empty()) WriteString("user", inheritedUser);
  if (!FModel.empty()) WriteString("model", FModel);
  if (!FInput.empty()) WriteString("input", FInput);
  if (!FUser.empty()) WriteString("user", FUser);
}

void TqorOpenAIClass_Request_Moderation::DoWrite() {
  if (!FModel.empty()) WriteString("model", FModel);
  if (!FInput.empty()) WriteString("input", FInput);
}

}  // namespace qor

namespace qor {

// One object per message, rebuilt on every writing so that "messages" always matches the array.
// Each object gets a name of its own inside the array: adding under a name already there would
// update that object instead of adding one. Names are not written for array items.
void TqorOpenAIClass_Request_ChatCompletion::WriteMessages() {
  IqorJSON& items = WriteContainer(GetJSON(), "messages", TqorJSONtype::qorJSONList);
  int index = 0;
  for (const auto& message : FMessages) {
    if (!message) continue;
    IqorJSON& fields = WriteContainer(items, std::to_string(index++), TqorJSONtype::qorJSONObject);
    WriteString(fields, "role", message->Role(), true);
    WriteString(fields, "content", message->Content(), true);
  }
}

}  // namespace qor
