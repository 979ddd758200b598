/*
 * Fills the image answers from their members: each entry takes its URL and base64 text, and the
 * answer takes its entry array and creation time.
 */
#include "openai/qorOpenAI_Responses_Images.h"

namespace qor {

void TqorOpenAIClass_Response_Image_Data::DoRead() {
  FUrl = ReadString("url");
  FB64_json = ReadString("b64_json");
}

TqorOpenAIClass_Response_Image::~TqorOpenAIClass_Response_Image() { FData.Clear(); }

void TqorOpenAIClass_Response_Image::DoRead() {
  ReadObjectArray("data", FData);
  FCreated = ReadInteger("created");
}

}  // namespace qor
