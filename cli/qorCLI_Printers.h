#pragma once
// The plain form of each answer: the text a person asked for, or one line per item of a list
// with tab-separated fields, the identifier first, so that cut and awk can take it apart.

#include <ostream>
#include <string_view>

#include "openai/qorOpenAI_Objects.h"

namespace qor {

// An answer body as received, ending with a line break.
void PrintRaw(std::ostream& aOut, std::string_view aBody);

// One model id a line.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Models& aModels);
// id, owner.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Model_Data& aModel);

// The text of each choice, each followed by a line break.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Completion& aCompletion);
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_ChatCompletion& aChat);
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Edit& aEdit);

// One image a line: its URL, or its base64 data when the answer carries no URL.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Image& aImages);

// One vector a line, the numbers separated by blanks in their shortest exact form.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Embeddings& aEmbeddings);

// The text, followed by a line break unless it ends with one (text, srt and vtt answers do).
void PrintText(std::ostream& aOut, std::string_view aText);

// id, purpose, size in bytes, file name.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_File& aFile);
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Files& aFiles);

// id, status, model.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTune& aFineTune);
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTunes& aFineTunes);
// created_at, level, message.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTune_Events& aEvents);

// "deleted <id>"; an answer that says it did not delete raises an error instead.
void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Delete& aDeleted);

// Per input: "flagged: " and the flagged categories, or "not flagged".
void Print(std::ostream& aOut, TqorOpenAIClass_Response_Moderation& aModeration);

}  // namespace qor
