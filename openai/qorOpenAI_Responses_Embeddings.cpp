/*
 * Reads the embeddings answer: DoRead fills the data items, each taking its vector through
 * ReadDoubleArray, then model, object and the optional usage.
 */
#include "openai/qorOpenAI_Responses_Embeddings.h"

namespace qor {

void TqorOpenAIClass_Response_Embeddings_Usage::DoRead() {
  FPrompt_tokens = ReadInteger("prompt_tokens");
  FTotal_tokens = ReadInteger("total_tokens");
}

void TqorOpenAIClass_Response_Embeddings_Data::DoRead() {
  ReadDoubleArray("embedding", FEmbedding);
  FIndex = ReadInteger("index");
  FObject = ReadString("object");
}

// Releases the data items and the usage object before destruction.
TqorOpenAIClass_Response_Embeddings::~TqorOpenAIClass_Response_Embeddings() {
  FData.Clear();
  FUsage.reset();
}

void TqorOpenAIClass_Response_Embeddings::DoRead() {
  ReadObjectArray("data", FData);
  FModel = ReadString("model");
  FObject = ReadString("object");
  ReadObject("usage", FUsage);
}

}  // namespace qor
