/*
 * Fills the moderation answer with its id and model texts, then its results. Each result reads its
 * flag object and score object into owned pointers, then its flagged value. The result's
 * destructor releases both objects.
 */
#include "openai/qorOpenAI_Responses_Moderation.h"

namespace qor {

TqorOpenAIClass_Response_Moderation_Results::~TqorOpenAIClass_Response_Moderation_Results() {
  FCategories.reset();
  FCategoryScores.reset();
}

void TqorOpenAIClass_Response_Moderation_Results::DoRead() {
  ReadObject("categories", FCategories);
  ReadObject("category_scores", FCategoryScores);
  FFlagged = ReadBoolean("flagged");
}

TqorOpenAIClass_Response_Moderation::~TqorOpenAIClass_Response_Moderation() { FResults.Clear(); }

void TqorOpenAIClass_Response_Moderation::DoRead() {
  FId = ReadString("id");
  FModel = ReadString("model");
  ReadObjectArray("results", FResults);
}

}  // namespace qor
