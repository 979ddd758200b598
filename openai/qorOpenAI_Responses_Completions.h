/*
 * Declares the answers of the completion, chat-completion and edit endpoints as classes filled
 * through their DoRead overrides. Each top-level answer owns an array of choice objects and a
 * usage object held by unique_ptr. The three usage types come from one template whose int
 * parameter only keeps them distinct. The completion answer exposes usage as a pointer that may be
 * null, while the chat and edit answers create it on first access; each chat choice owns an
 * optional message object.
 */
#pragma once
// Answers of the completion, chat-completion and edit endpoints.

#include <cstdint>
#include <memory>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// Token counts; the three usage classes differ only in their type.
template <int Kind>
class TqorOpenAIUsage : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIUsage() = default;

  std::int32_t CompletionTokens() const { return FCompletion_tokens; }
  void SetCompletionTokens(std::int32_t aValue) { FCompletion_tokens = aValue; }
  std::int32_t PromptTokens() const { return FPrompt_tokens; }
  void SetPromptTokens(std::int32_t aValue) { FPrompt_tokens = aValue; }
  std::int32_t TotalTokens() const { return FTotal_tokens; }
  void SetTotalTokens(std::int32_t aValue) { FTotal_tokens = aValue; }

protected:
  // Reads all three counts on every read, replacing values from an earlier read.
  void DoRead() override {
    FCompletion_tokens = ReadInteger("completion_tokens");
    FPrompt_tokens = ReadInteger("prompt_tokens");
    FTotal_tokens = ReadInteger("total_tokens");
  }

private:
  // Token counts as read; TotalTokens is taken from the answer, not summed from the other two.
  std::int32_t FCompletion_tokens = 0;
  std::int32_t FPrompt_tokens = 0;
  std::int32_t FTotal_tokens = 0;
};

using TqorOpenAIClass_Response_Completion_Usage = TqorOpenAIUsage<0>;
using TqorOpenAIClass_Response_ChatCompletion_Usage = TqorOpenAIUsage<1>;
using TqorOpenAIClass_Response_Edit_Usage = TqorOpenAIUsage<2>;

// One choice of a completion answer, holding its finish reason, index and text.
class TqorOpenAIClass_Response_Completion_Choices : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Completion_Choices() = default;

  const std::string& FinishReason() const { return FFinish_reason; }
  void SetFinishReason(std::string aValue) { FFinish_reason = std::move(aValue); }
  // Returns the "index" member as read; it is not computed from the choice's place in the Choices
  // array.
  std::int32_t _Index() const { return FIndex; }
  void Set_Index(std::int32_t aValue) { FIndex = aValue; }
  const std::string& Text() const { return FText; }
  void SetText(std::string aValue) { FText = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::string FFinish_reason;
  std::int32_t FIndex = 0;
  std::string FText;
};

using TqorOpenAIArray_Response_Completion_Choices = TqorOpenAIArray<TqorOpenAIClass_Response_Completion_Choices>;

// Answer of the completion endpoint. Its destructor clears the choices and usage explicitly.
class TqorOpenAIClass_Response_Completion : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Completion() = default;
  ~TqorOpenAIClass_Response_Completion() override;

  TqorOpenAIArray_Response_Completion_Choices& Choices() { return FChoices; }
  const TqorOpenAIArray_Response_Completion_Choices& Choices() const { return FChoices; }
  std::int32_t Created() const { return FCreated; }
  void SetCreated(std::int32_t aValue) { FCreated = aValue; }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  // Absent until a "usage" member has been read.
  const TqorOpenAIClass_Response_Completion_Usage* Usage() const { return FUsage.get(); }

protected:
  void DoRead() override;

private:
  // Filled by ReadObjectArray from the "choices" member.
  TqorOpenAIArray_Response_Completion_Choices FChoices;
  std::int32_t FCreated = 0;
  std::string FId;
  std::string FModel;
  std::string FObject;
  // Null until ReadObject finds "usage"; unlike the chat and edit answers, no accessor creates it.
  std::unique_ptr<TqorOpenAIClass_Response_Completion_Usage> FUsage;
};

// The message inside a chat choice, read from its "message" object.
class TqorOpenAIClass_Response_ChatCompletion_Choices_Message : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_ChatCompletion_Choices_Message() = default;

  const std::string& Content() const { return FContent; }
  void SetContent(std::string aValue) { FContent = std::move(aValue); }
  const std::string& Role() const { return FRole; }
  void SetRole(std::string aValue) { FRole = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::string FContent;
  std::string FRole;
};

// One choice of a chat answer. DoRead resets the message before each read, so a choice read again
// without "message" ends with _Message() null instead of keeping the old one.
class TqorOpenAIClass_Response_ChatCompletion_Choices : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_ChatCompletion_Choices() = default;

  const std::string& FinishReason() const { return FFinish_reason; }
  void SetFinishReason(std::string aValue) { FFinish_reason = std::move(aValue); }
  std::int32_t _Index() const { return FIndex; }
  void Set_Index(std::int32_t aValue) { FIndex = aValue; }
  // Absent when the choice carried no "message".
  const TqorOpenAIClass_Response_ChatCompletion_Choices_Message* _Message() const { return FMessage.get(); }

protected:
  void DoRead() override;

private:
  std::string FFinish_reason;
  std::int32_t FIndex = 0;
  // Owned by the choice and replaced on every read.
  std::unique_ptr<TqorOpenAIClass_Response_ChatCompletion_Choices_Message> FMessage;
};

using TqorOpenAIArray_Response_ChatCompletion_Choices = TqorOpenAIArray<TqorOpenAIClass_Response_ChatCompletion_Choices>;

// Answer of the chat endpoint; unlike the completion answer, it does not read "model".
class TqorOpenAIClass_Response_ChatCompletion : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_ChatCompletion() = default;
  ~TqorOpenAIClass_Response_ChatCompletion() override;

  TqorOpenAIArray_Response_ChatCompletion_Choices& Choices() { return FChoices; }
  const TqorOpenAIArray_Response_ChatCompletion_Choices& Choices() const { return FChoices; }
  std::int32_t Created() const { return FCreated; }
  void SetCreated(std::int32_t aValue) { FCreated = aValue; }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  // Created empty on first access when the answer had no "usage".
  TqorOpenAIClass_Response_ChatCompletion_Usage& Usage();

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_ChatCompletion_Choices FChoices;
  std::int32_t FCreated = 0;
  std::string FId;
  std::string FObject;
  std::unique_ptr<TqorOpenAIClass_Response_ChatCompletion_Usage> FUsage;
};

// One choice of an edit answer, holding only its index and text.
class TqorOpenAIClass_Response_Edit_Choices : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Edit_Choices() = default;

  std::int32_t _Index() const { return FIndex; }
  void Set_Index(std::int32_t aValue) { FIndex = aValue; }
  const std::string& Text() const { return FText; }
  void SetText(std::string aValue) { FText = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::int32_t FIndex = 0;
  std::string FText;
};

using TqorOpenAIArray_Response_Edit_Choices = TqorOpenAIArray<TqorOpenAIClass_Response_Edit_Choices>;

// Answer of the edit endpoint; it has no id or model, and Usage() creates an empty usage when none
// was read.
class TqorOpenAIClass_Response_Edit : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Edit() = default;
  ~TqorOpenAIClass_Response_Edit() override;

  TqorOpenAIArray_Response_Edit_Choices& Choices() { return FChoices; }
  const TqorOpenAIArray_Response_Edit_Choices& Choices() const { return FChoices; }
  std::int32_t Created() const { return FCreated; }
  void SetCreated(std::int32_t aValue) { FCreated = aValue; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  // Created empty on first access when the answer had no "usage".
  TqorOpenAIClass_Response_Edit_Usage& Usage();

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_Edit_Choices FChoices;
  std::int32_t FCreated = 0;
  std::string FObject;
  std::unique_ptr<TqorOpenAIClass_Response_Edit_Usage> FUsage;
};

}  // namespace qor
