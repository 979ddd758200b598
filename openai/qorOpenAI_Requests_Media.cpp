/*
 * Sets the defaults and writing steps of the media, file and fine-tune requests. Each DoWrite adds
 * only the members that hold a nonzero or non-empty value; compute_classification_metrics is the
 * exception and is always written. Derived image requests call their parent's DoWrite first, so
 * the shared members come before their own.
 */
#include "openai/qorOpenAI_Requests_Media.h"

namespace qor {

// Sets one image and URL responses. Objects built with TqorNoDefaults skip this constructor, so
// their n stays 0 and their format stays empty, and neither member is written.
TqorOpenAIClass_Request_Image_Base::TqorOpenAIClass_Request_Image_Base() {
  FN = 1;
  FResponse_format = "url";
}

// Descriptor requests write every value as a JSON string. Other requests let a value that is one
// whole JSON array or object go out as that value.
void TqorOpenAIClass_Request_Image_Base::WriteValue(std::string_view aName, std::string_view aValue) {
  if (IsDescriptor())
    WriteText(aName, aValue);
  else
    WriteString(aName, aValue);
}

void TqorOpenAIClass_Request_Image_Base::DoWrite() {
  // An n of 0 leaves the member out.
  if (FN != 0) WriteInteger("n", FN);
  if (!FResponse_format.empty()) WriteValue("response_format", FResponse_format);
  if (!FSize.empty()) WriteValue("size", FSize);
  if (!FUser.empty()) WriteValue("user", FUser);
}

TqorOpenAIClass_Request_Image::TqorOpenAIClass_Request_Image() {
  SetN(1);
  SetSize("");
  SetResponseFormat("url");
  SetUser("");
}

void TqorOpenAIClass_Request_Image::DoWrite() {
  TqorOpenAIClass_Request_Image_Base::DoWrite();
  if (!FPrompt.empty()) WriteValue("prompt", FPrompt);
}

void TqorOpenAIClass_Request_Image_Edit::DoWrite() {
  TqorOpenAIClass_Request_Image::DoWrite();
  // Paths always go out as text, so a path that starts with a bracket is still sent as a string.
  if (!FImage.empty()) WriteText("image", FImage);
  if (!FMask.empty()) WriteText("mask", FMask);
}

void TqorOpenAIClass_Request_Image_Variation::DoWrite() {
  TqorOpenAIClass_Request_Image_Base::DoWrite();
  if (!FImage.empty()) WriteText("image", FImage);
}

void TqorOpenAIClass_Request_Transcription::DoWrite() {
  if (!FModel.empty()) WriteText("model", FModel);
  if (!FPrompt.empty()) WriteText("prompt", FPrompt);
  if (!FFile.empty()) WriteText("file", FFile);
  if (!FLanguage.empty()) WriteText("language", FLanguage);
  if (!FTemperature.empty()) WriteText("temperature", FTemperature);
  if (!FResponse_format.empty()) WriteText("response_format", FResponse_format);
}

void TqorOpenAIClass_Request_Translation::DoWrite() {
  if (!FModel.empty()) WriteText("model", FModel);
  if (!FPrompt.empty()) WriteText("prompt", FPrompt);
  if (!FFile.empty()) WriteText("file", FFile);
  if (!FTemperature.empty()) WriteText("temperature", FTemperature);
  if (!FResponse_format.empty()) WriteText("response_format", FResponse_format);
}

void TqorOpenAIClass_Request_UploadFile::DoWrite() {
  if (!FFile.empty()) WriteText("file", FFile);
  if (!FPurpose.empty()) WriteText("purpose", FPurpose);
}

// Sets 4 epochs and a prompt loss weight of 0.01. Objects built from text start with both at zero,
// so DoWrite leaves them out.
TqorOpenAIClass_Request_FineTune::TqorOpenAIClass_Request_FineTune() {
  FN_epochs = 4;
  FPrompt_loss_weight = 0.01;
}

void TqorOpenAIClass_Request_FineTune::DoWrite() {
  if (FBatch_size != 0) WriteInteger("batch_size", FBatch_size);
  if (!FClassification_betas.empty()) WriteDoubleArray("classification_betas", FClassification_betas);
  if (!FClassification_positive_class.empty())
    WriteString("classification_positive_class", FClassification_positive_class);
  if (FClassification_n_classes != 0) WriteInteger("classification_n_classes", FClassification_n_classes);
  // Written even when false, so the request always states this choice.
  WriteBoolean("compute_classification_metrics", FCompute_classification_metrics);
  if (FLearning_rate_multiplier != 0.0) WriteDouble("learning_rate_multiplier", FLearning_rate_multiplier);
  if (!FModel.empty()) WriteString("model", FModel);
  if (FN_epochs != 0) WriteInteger("n_epochs", FN_epochs);
  if (FPrompt_loss_weight != 0.0) WriteDouble("prompt_loss_weight", FPrompt_loss_weight);
  if (!FSuffix.empty()) WriteString("suffix", FSuffix);
  if (!FTraining_file.empty()) WriteString("training_file", FTraining_file);
  if (!FValidation_file.empty()) WriteString("validation_file", FValidation_file);
}

}  // namespace qor
