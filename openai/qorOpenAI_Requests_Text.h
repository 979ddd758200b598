/*
 * Declares the text requests as classes that keep each setting in a private field behind a getter
 * and setter, and turn the fields into JSON members in a DoWrite override. Numbers left at zero
 * and strings left empty are left out of the body, with model in the completion and chat requests
 * as the only member written even when empty. Default constructors preset n, temperature and top_p
 * to 1, so these go out unless cleared. The chat request owns its message objects and writes them
 * as a "messages" list, and the embeddings request reuses only the user of the image request it
 * derives from.
 */
#pragma once
// Requests of the text endpoints: completion, chat completion and its messages, edit, embeddings
// and moderation. Each is sent as its AsString, the JSON body of a POST.

#include <cstdint>
#include <string>

#include "openai/qorOpenAI_Class.h"
#include "openai/qorOpenAI_Requests_Media.h"

namespace qor {

// One message of a chat. The chat request writes its messages itself; a message's own AsString
// gives "content" then "role".
class TqorOpenAIClass_Request_Completion_Message : public TqorOpenAIClass {
public:
  // Presets the role to "user", so a message given only content is sent as a user message.
  TqorOpenAIClass_Request_Completion_Message();
  using TqorOpenAIClass::TqorOpenAIClass;

  const std::string& Content() const { return FContent; }
  void SetContent(std::string aValue) { FContent = std::move(aValue); }
  const std::string& Role() const { return FRole; }
  void SetRole(std::string aValue) { FRole = std::move(aValue); }

protected:
  // Writes each member only when non-empty; the chat request does not call this for its messages
  // but writes role and content itself.
  void DoWrite() override;

private:
  std::string FContent;
  // Preset to "user"; emptying it drops "role" from this message's own AsString, while the chat
  // request's list still writes the empty role.
  std::string FRole;
};

using TqorOpenAIArray_Request_Completion_Messages =
    TqorOpenAIArray<TqorOpenAIClass_Request_Completion_Message>;

// Request of the plain completion endpoint. Its default constructor presets best_of and n to 1 and
// temperature and top_p to 1.0, so a new request sends all four even if they are never set.
class TqorOpenAIClass_Request_Completion : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_Completion();
  using TqorOpenAIClass::TqorOpenAIClass;

  // A value of 0 leaves "best_of" out of the body.
  std::int32_t BestOf() const { return FBest_of; }
  void SetBestOf(std::int32_t aValue) { FBest_of = aValue; }
  // At 0, the starting value, "max_tokens" is not written.
  std::int32_t MaxTokens() const { return FMax_tokens; }
  void SetMaxTokens(std::int32_t aValue) { FMax_tokens = aValue; }
  // Written as "model" on every DoWrite, even when empty.
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  std::int32_t N() const { return FN; }
  void SetN(std::int32_t aValue) { FN = aValue; }
  // Each string becomes one item of the "stop" array; an empty array leaves the member out.
  TqorArrayOfString& Stop() { return FStop; }
  const TqorArrayOfString& Stop() const { return FStop; }
  // Only true is written, so false leaves "stream" out rather than sending it.
  bool Stream() const { return FStream; }
  void SetStream(bool aValue) { FStream = aValue; }
  // Preset to 1.0 by the default constructor; 0.0 counts as unset and is not written.
  double Temperature() const { return FTemperature; }
  void SetTemperature(double aValue) { FTemperature = aValue; }
  double Top_p() const { return FTop_p; }
  void SetTop_p(double aValue) { FTop_p = aValue; }
  // A text, or the JSON text of an array of prompts.
  const std::string& Prompt() const { return FPrompt; }
  void SetPrompt(std::string aValue) { FPrompt = std::move(aValue); }
  double Presence_penalty() const { return FPresence_penalty; }
  void SetPresence_penalty(double aValue) { FPresence_penalty = aValue; }
  double Frequency_penalty() const { return FFrequency_penalty; }
  void SetFrequency_penalty(double aValue) { FFrequency_penalty = aValue; }
  // The JSON text of an object mapping token ids to biases.
  const std::string& Logit_bias() const { return FLogit_bias; }
  void SetLogit_bias(std::string aValue) { FLogit_bias = std::move(aValue); }
  // Written as "user" only when non-empty.
  const std::string& User() const { return FUser; }
  void SetUser(std::string aValue) { FUser = std::move(aValue); }

protected:
  // Builds the body from the fields, skipping each zero number and empty string except model.
  void DoWrite() override;

private:
  // Starts at 0 and is raised to 1 only by the default constructor; the constructors inherited
  // from TqorOpenAIClass skip that body, so an object made through them leaves best_of, n,
  // temperature and top_p out of the body.
  std::int32_t FBest_of = 0;
  std::int32_t FMax_tokens = 0;
  std::string FModel;
  std::int32_t FN = 0;
  TqorArrayOfString FStop;
  bool FStream = false;
  double FTemperature = 0.0;
  double FTop_p = 0.0;
  std::string FPrompt;
  double FPresence_penalty = 0.0;
  double FFrequency_penalty = 0.0;
  std::string FLogit_bias;
  std::string FUser;
};

// Request of the chat endpoint: like the completion request but with a message list in place of
// the prompt and no best_of. Its default constructor presets n, temperature and top_p to 1.
class TqorOpenAIClass_Request_ChatCompletion : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_ChatCompletion();
  using TqorOpenAIClass::TqorOpenAIClass;

  double Frequency_penalty() const { return FFrequency_penalty; }
  void SetFrequency_penalty(double aValue) { FFrequency_penalty = aValue; }
  const std::string& Logit_bias() const { return FLogit_bias; }
  void SetLogit_bias(std::string aValue) { FLogit_bias = std::move(aValue); }
  std::int32_t MaxTokens() const { return FMax_tokens; }
  void SetMaxTokens(std::int32_t aValue) { FMax_tokens = aValue; }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  // The request owns the messages handed to it.
  TqorOpenAIArray_Request_Completion_Messages& Messages() { return FMessages; }
  const TqorOpenAIArray_Request_Completion_Messages& Messages() const { return FMessages; }
  std::int32_t N() const { return FN; }
  void SetN(std::int32_t aValue) { FN = aValue; }
  double Presence_penalty() const { return FPresence_penalty; }
  void SetPresence_penalty(double aValue) { FPresence_penalty = aValue; }
  TqorArrayOfString& Stop() { return FStop; }
  const TqorArrayOfString& Stop() const { return FStop; }
  bool Stream() const { return FStream; }
  void SetStream(bool aValue) { FStream = aValue; }
  double Temperature() const { return FTemperature; }
  void SetTemperature(double aValue) { FTemperature = aValue; }
  double Top_p() const { return FTop_p; }
  void SetTop_p(double aValue) { FTop_p = aValue; }
  const std::string& User() const { return FUser; }
  void SetUser(std::string aValue) { FUser = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  // Called by DoWrite only when the array has items. Null entries are skipped without using up an
  // index, so three messages with a null second are written under the names 0 and 1.
  void WriteMessages();

  double FFrequency_penalty = 0.0;
  std::string FLogit_bias;
  std::int32_t FMax_tokens = 0;
  std::string FModel;
  TqorOpenAIArray_Request_Completion_Messages FMessages;
  std::int32_t FN = 0;
  double FPresence_penalty = 0.0;
  TqorArrayOfString FStop;
  bool FStream = false;
  double FTemperature = 0.0;
  double FTop_p = 0.0;
  std::string FUser;
};

// Request of the edit endpoint. Unlike the two completion requests, model is left out when empty;
// n, temperature and top_p start at 1 under the default constructor.
class TqorOpenAIClass_Request_Edit : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_Edit();
  using TqorOpenAIClass::TqorOpenAIClass;

  const std::string& Input() const { return FInput; }
  void SetInput(std::string aValue) { FInput = std::move(aValue); }
  const std::string& Instruction() const { return FInstruction; }
  void SetInstruction(std::string aValue) { FInstruction = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  std::int32_t N() const { return FN; }
  void SetN(std::int32_t aValue) { FN = aValue; }
  double Temperature() const { return FTemperature; }
  void SetTemperature(double aValue) { FTemperature = aValue; }
  // Named TopP here where the completion requests use Top_p; both are written as "top_p".
  double TopP() const { return FTop_p; }
  void SetTopP(double aValue) { FTop_p = aValue; }

protected:
  void DoWrite() override;

private:
  std::string FInput;
  std::string FInstruction;
  std::string FModel;
  std::int32_t FN = 0;
  double FTemperature = 0.0;
  double FTop_p = 0.0;
};

// Carries the image request's members too. Its own User hides the inherited one, which stays
// reachable through the image request's view of the object.
class TqorOpenAIClass_Request_Embeddings : public TqorOpenAIClass_Request_Image {
public:
  TqorOpenAIClass_Request_Embeddings() = default;
  using TqorOpenAIClass_Request_Image::TqorOpenAIClass_Request_Image;

  // A text, or the JSON text of an array of inputs.
  const std::string& Input() const { return FInput; }
  void SetInput(std::string aValue) { FInput = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& User() const { return FUser; }
  void SetUser(std::string aValue) { FUser = std::move(aValue); }

protected:
  // Writes the inherited image user, then model, input and this class's own user, each only when
  // non-empty.
  void DoWrite() override;

private:
  std::string FInput;
  std::string FModel;
  std::string FUser;
};

// Request of the moderation endpoint; both members are left out when empty, so an untouched
// request writes an object with no members.
class TqorOpenAIClass_Request_Moderation : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_Moderation() = default;
  using TqorOpenAIClass::TqorOpenAIClass;

  const std::string& Input() const { return FInput; }
  void SetInput(std::string aValue) { FInput = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::string FInput;
  std::string FModel;
};

}  // namespace qor
