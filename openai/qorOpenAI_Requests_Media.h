/*
 * Declares the requests whose fields DoWrite turns into JSON members. Values sit in private fields
 * behind getters and setters and reach the document only when AsString runs DoWrite. The image
 * requests form a chain from the base to the prompt request to the edit, with the variation built
 * directly on the base. Edit and variation override IsDescriptor, which makes WriteValue use
 * WriteText instead of WriteString for the members they inherit. Every class has a default
 * constructor that applies its defaults and inherits the TqorNoDefaults constructor, which leaves
 * the fields at their in-class zero values.
 */
#pragma once
// Requests that carry media or files, or start work on files: images, audio, file upload and
// fine-tunes. The multipart ones write a descriptor whose "image" and "file" members are local
// paths; all their values are written as plain JSON strings so that every character survives.

#include <cstdint>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// Holds the members every image request shares: count, response format, size and user. Each
// derived DoWrite calls this DoWrite to write them.
class TqorOpenAIClass_Request_Image_Base : public TqorOpenAIClass {
public:
  // Defaults to one image and URL responses. The inherited TqorNoDefaults constructor leaves n at
  // 0 and the format empty instead.
  TqorOpenAIClass_Request_Image_Base();
  using TqorOpenAIClass::TqorOpenAIClass;

  std::int32_t N() const { return FN; }
  void SetN(std::int32_t aValue) { FN = aValue; }
  const std::string& ResponseFormat() const { return FResponse_format; }
  void SetResponseFormat(std::string aValue) { FResponse_format = std::move(aValue); }
  const std::string& Size() const { return FSize; }
  void SetSize(std::string aValue) { FSize = std::move(aValue); }
  const std::string& User() const { return FUser; }
  void SetUser(std::string aValue) { FUser = std::move(aValue); }

protected:
  // Writes n, response_format, size and user, skipping any that is zero or empty.
  void DoWrite() override;
  // Writes a string member: as a descriptor value when the request is sent as multipart form.
  void WriteValue(std::string_view aName, std::string_view aValue);
  // False for plain image requests: their string members may go out as raw JSON when the text is
  // one complete array or object.
  virtual bool IsDescriptor() const { return false; }

private:
  // Zero in-class, so objects built from text omit n unless the text sets it.
  std::int32_t FN = 0;
  std::string FResponse_format;
  std::string FSize;
  std::string FUser;
};

// Adds the prompt, which is written after the shared image members.
class TqorOpenAIClass_Request_Image : public TqorOpenAIClass_Request_Image_Base {
public:
  TqorOpenAIClass_Request_Image();
  using TqorOpenAIClass_Request_Image_Base::TqorOpenAIClass_Request_Image_Base;

  const std::string& Prompt() const { return FPrompt; }
  void SetPrompt(std::string aValue) { FPrompt = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::string FPrompt;
};

// Builds on the prompt request, so it writes n, format, size, user and prompt, plus image and mask
// paths, all as plain strings.
class TqorOpenAIClass_Request_Image_Edit : public TqorOpenAIClass_Request_Image {
public:
  TqorOpenAIClass_Request_Image_Edit() = default;
  using TqorOpenAIClass_Request_Image::TqorOpenAIClass_Request_Image;

  const std::string& Image() const { return FImage; }
  void SetImage(std::string aValue) { FImage = std::move(aValue); }
  const std::string& Mask() const { return FMask; }
  void SetMask(std::string aValue) { FMask = std::move(aValue); }

protected:
  void DoWrite() override;
  // True, so the inherited members, prompt included, go out through WriteText.
  bool IsDescriptor() const override { return true; }

private:
  std::string FImage;
  std::string FMask;
};

// Builds on the base, not the prompt request, so it has no prompt member.
class TqorOpenAIClass_Request_Image_Variation : public TqorOpenAIClass_Request_Image_Base {
public:
  TqorOpenAIClass_Request_Image_Variation() = default;
  using TqorOpenAIClass_Request_Image_Base::TqorOpenAIClass_Request_Image_Base;

  const std::string& Image() const { return FImage; }
  void SetImage(std::string aValue) { FImage = std::move(aValue); }

protected:
  void DoWrite() override;
  bool IsDescriptor() const override { return true; }

private:
  std::string FImage;
};

// Transcription request whose values are all written as plain strings. It has no defaults, so a
// fresh object writes no members.
class TqorOpenAIClass_Request_Transcription : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_Transcription() = default;
  using TqorOpenAIClass::TqorOpenAIClass;

  // Stored in FFile and written as the "file" member.
  const std::string& Filename() const { return FFile; }
  void SetFilename(std::string aValue) { FFile = std::move(aValue); }
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(std::string aValue) { FLanguage = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& Prompt() const { return FPrompt; }
  void SetPrompt(std::string aValue) { FPrompt = std::move(aValue); }
  const std::string& ResponseFormat() const { return FResponse_format; }
  void SetResponseFormat(std::string aValue) { FResponse_format = std::move(aValue); }
  // The number as text; sent as a text field.
  const std::string& Temperature() const { return FTemperature; }
  void SetTemperature(std::string aValue) { FTemperature = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::string FFile;
  std::string FLanguage;
  std::string FModel;
  std::string FPrompt;
  std::string FResponse_format;
  std::string FTemperature;
};

// Same members as the transcription request except language, also all written as plain strings.
class TqorOpenAIClass_Request_Translation : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_Translation() = default;
  using TqorOpenAIClass::TqorOpenAIClass;

  const std::string& Filename() const { return FFile; }
  void SetFilename(std::string aValue) { FFile = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& Prompt() const { return FPrompt; }
  void SetPrompt(std::string aValue) { FPrompt = std::move(aValue); }
  const std::string& ResponseFormat() const { return FResponse_format; }
  void SetResponseFormat(std::string aValue) { FResponse_format = std::move(aValue); }
  const std::string& Temperature() const { return FTemperature; }
  void SetTemperature(std::string aValue) { FTemperature = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::string FFile;
  std::string FModel;
  std::string FPrompt;
  std::string FResponse_format;
  std::string FTemperature;
};

// Writes "file" and "purpose" when set.
class TqorOpenAIClass_Request_UploadFile : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_UploadFile() = default;
  using TqorOpenAIClass::TqorOpenAIClass;

  const std::string& Filename() const { return FFile; }
  void SetFilename(std::string aValue) { FFile = std::move(aValue); }
  const std::string& Purpose() const { return FPurpose; }
  void SetPurpose(std::string aValue) { FPurpose = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::string FFile;
  std::string FPurpose;
};

// Fine-tune request: its numbers are left out when zero, and its strings are written through
// WriteString, so they may go out as raw JSON.
class TqorOpenAIClass_Request_FineTune : public TqorOpenAIClass {
public:
  TqorOpenAIClass_Request_FineTune();
  using TqorOpenAIClass::TqorOpenAIClass;

  std::int32_t BatchSize() const { return FBatch_size; }
  void SetBatchSize(std::int32_t aValue) { FBatch_size = aValue; }
  // Returned by non-const reference so callers fill the array in place; each element is written in
  // order, repeats included.
  TqorArrayOfDouble& ClassificationBetas() { return FClassification_betas; }
  const TqorArrayOfDouble& ClassificationBetas() const { return FClassification_betas; }
  const std::string& ClassificationPositiveClass() const { return FClassification_positive_class; }
  void SetClassificationPositiveClass(std::string aValue) {
    FClassification_positive_class = std::move(aValue);
  }
  std::int32_t ClassificationNClasses() const { return FClassification_n_classes; }
  void SetClassificationNClasses(std::int32_t aValue) { FClassification_n_classes = aValue; }
  bool ComputeClassificationMetrics() const { return FCompute_classification_metrics; }
  void SetComputeClassificationMetrics(bool aValue) { FCompute_classification_metrics = aValue; }
  // A multiplier of 0.0 means the member is not written.
  double LearningRateMultiplier() const { return FLearning_rate_multiplier; }
  void SetLearningRateMultiplier(double aValue) { FLearning_rate_multiplier = aValue; }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  std::int32_t NEpochs() const { return FN_epochs; }
  void SetNEpochs(std::int32_t aValue) { FN_epochs = aValue; }
  double PromptLossWeight() const { return FPrompt_loss_weight; }
  void SetPromptLossWeight(double aValue) { FPrompt_loss_weight = aValue; }
  const std::string& Suffix() const { return FSuffix; }
  void SetSuffix(std::string aValue) { FSuffix = std::move(aValue); }
  const std::string& TrainingFile() const { return FTraining_file; }
  void SetTrainingFile(std::string aValue) { FTraining_file = std::move(aValue); }
  const std::string& ValidationFile() const { return FValidation_file; }
  void SetValidationFile(std::string aValue) { FValidation_file = std::move(aValue); }

protected:
  void DoWrite() override;

private:
  std::int32_t FBatch_size = 0;
  TqorArrayOfDouble FClassification_betas;
  std::string FClassification_positive_class;
  std::int32_t FClassification_n_classes = 0;
  bool FCompute_classification_metrics = false;
  double FLearning_rate_multiplier = 0.0;
  std::string FModel;
  std::int32_t FN_epochs = 0;
  double FPrompt_loss_weight = 0.0;
  std::string FSuffix;
  std::string FTraining_file;
  std::string FValidation_file;
};

}  // namespace qor
