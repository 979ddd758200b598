/*
 * Declares the embeddings answer as a top-level object that owns an array of data items and an
 * optional usage object, each filled by its own DoRead. A data item holds one vector of doubles
 * along with its index and object string. The usage here keeps only the prompt and total token
 * counts.
 */
#pragma once
// Answer of the embeddings endpoint: one vector per input.

#include <cstdint>
#include <memory>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// Kept apart from the completion answers' usage template because this answer has no completion
// count.
class TqorOpenAIClass_Response_Embeddings_Usage : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Embeddings_Usage() = default;

  std::int32_t PromptTokens() const { return FPrompt_tokens; }
  void SetPromptTokens(std::int32_t aValue) { FPrompt_tokens = aValue; }
  std::int32_t TotalTokens() const { return FTotal_tokens; }
  void SetTotalTokens(std::int32_t aValue) { FTotal_tokens = aValue; }

protected:
  void DoRead() override;

private:
  std::int32_t FPrompt_tokens = 0;
  std::int32_t FTotal_tokens = 0;
};

class TqorOpenAIClass_Response_Embeddings_Data : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Embeddings_Data() = default;

  // Mutable access to the vector; each DoRead refills it from "embedding".
  TqorArrayOfDouble& Embedding() { return FEmbedding; }
  const TqorArrayOfDouble& Embedding() const { return FEmbedding; }
  // Returns the "index" member as read, not the item's place in Data.
  std::int32_t _Index() const { return FIndex; }
  void Set_Index(std::int32_t aValue) { FIndex = aValue; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  TqorArrayOfDouble FEmbedding;
  std::int32_t FIndex = 0;
  std::string FObject;
};

using TqorOpenAIArray_Response_Embeddings_Data = TqorOpenAIArray<TqorOpenAIClass_Response_Embeddings_Data>;

class TqorOpenAIClass_Response_Embeddings : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Embeddings() = default;
  ~TqorOpenAIClass_Response_Embeddings() override;

  TqorOpenAIArray_Response_Embeddings_Data& Data() { return FData; }
  const TqorOpenAIArray_Response_Embeddings_Data& Data() const { return FData; }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  // Created empty on first access when the answer had no "usage".
  TqorOpenAIClass_Response_Embeddings_Usage& Usage() { return CreatedOnDemand(FUsage); }

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_Embeddings_Data FData;
  std::string FModel;
  std::string FObject;
  // Null until "usage" is read or Usage() creates it empty; after that Usage() returns the same
  // object.
  std::unique_ptr<TqorOpenAIClass_Response_Embeddings_Usage> FUsage;
};

}  // namespace qor
