/*
 * Declares the image answer, which holds a creation time and an array of entries, each with a URL
 * and a base64 text. The edit and variation answers reuse the image answer's fields and reading
 * unchanged and add nothing, so all three endpoints fill the same shape.
 */
#pragma once
// Answers of the image endpoints: generation, edit and variation.

#include <cstdint>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

class TqorOpenAIClass_Response_Image_Data : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Image_Data() = default;

  const std::string& B64_json() const { return FB64_json; }
  void SetB64_json(std::string aValue) { FB64_json = std::move(aValue); }
  const std::string& Url() const { return FUrl; }
  void SetUrl(std::string aValue) { FUrl = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::string FB64_json;
  std::string FUrl;
};

using TqorOpenAIArray_Response_Image_Data = TqorOpenAIArray<TqorOpenAIClass_Response_Image_Data>;

class TqorOpenAIClass_Response_Image : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Image() = default;
  ~TqorOpenAIClass_Response_Image() override;

  // Read as a 32-bit integer and widened.
  std::int64_t Created() const { return FCreated; }
  void SetCreated(std::int64_t aValue) { FCreated = aValue; }
  TqorOpenAIArray_Response_Image_Data& Data() { return FData; }
  const TqorOpenAIArray_Response_Image_Data& Data() const { return FData; }

protected:
  void DoRead() override;

private:
  std::int64_t FCreated = 0;
  TqorOpenAIArray_Response_Image_Data FData;
};

// A type of its own only, so an edit call's answer type differs from a generation's while its
// reading stays the same.
class TqorOpenAIClass_Response_Image_Edit : public TqorOpenAIClass_Response_Image {
public:
  using TqorOpenAIClass_Response_Image::TqorOpenAIClass_Response_Image;
  TqorOpenAIClass_Response_Image_Edit() = default;
};

class TqorOpenAIClass_Response_Image_Variation : public TqorOpenAIClass_Response_Image {
public:
  using TqorOpenAIClass_Response_Image::TqorOpenAIClass_Response_Image;
  TqorOpenAIClass_Response_Image_Variation() = default;
};

}  // namespace qor
