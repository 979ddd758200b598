/*
 * Declares the objects that hold the fine-tune answers, nested the way the answer nests them. A
 * fine-tune owns an array of its events, a hyper-parameter object that may be absent, and three
 * arrays of file answers for its training, validation and result files. The list answer and the
 * event answer each wrap one data array, of fine-tunes or of events, plus an object text. Each
 * class overrides DoRead to fill its fields. Numbers and texts have getter and setter pairs,
 * arrays have a const and a non-const getter, and string setters take their argument by value and
 * move it in.
 */
#pragma once
// Answers of the fine-tune endpoints: one fine-tune with its events, hyper-parameters and files,
// the fine-tune list, and the event list.

#include <cstdint>
#include <memory>
#include <string>

#include "openai/qorOpenAI_Class.h"
#include "openai/qorOpenAI_Responses_Files.h"

namespace qor {

// Four numbers, all zero until set or read, so a zero here cannot be told apart from a zero the
// answer gave.
class TqorOpenAIClass_Response_FineTune_HyperParams : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_FineTune_HyperParams() = default;

  std::int32_t BatchSize() const { return FBatch_size; }
  void SetBatchSize(std::int32_t aValue) { FBatch_size = aValue; }
  double LearningRateMultiplier() const { return FLearning_rate_multiplier; }
  void SetLearningRateMultiplier(double aValue) { FLearning_rate_multiplier = aValue; }
  std::int32_t NEpochs() const { return FN_epochs; }
  void SetNEpochs(std::int32_t aValue) { FN_epochs = aValue; }
  double PromptLossWeight() const { return FPrompt_loss_weight; }
  void SetPromptLossWeight(double aValue) { FPrompt_loss_weight = aValue; }

protected:
  void DoRead() override;

private:
  std::int32_t FBatch_size = 0;
  double FLearning_rate_multiplier = 0.0;
  std::int32_t FN_epochs = 0;
  double FPrompt_loss_weight = 0.0;
};

// One event of a fine-tune, and also the element type of the separate event list answer further
// down.
class TqorOpenAIClass_Response_FineTune_Event : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_FineTune_Event() = default;

  std::int32_t CreatedAt() const { return FCreated_at; }
  void SetCreatedAt(std::int32_t aValue) { FCreated_at = aValue; }
  const std::string& Level() const { return FLevel; }
  void SetLevel(std::string aValue) { FLevel = std::move(aValue); }
  const std::string& _Message() const { return FMessage; }
  void Set_Message(std::string aValue) { FMessage = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::int32_t FCreated_at = 0;
  std::string FLevel;
  std::string FMessage;
  std::string FObject;
};

using TqorOpenAIArray_Response_FineTune_Event = TqorOpenAIArray<TqorOpenAIClass_Response_FineTune_Event>;

// One fine-tune, and the element type of the list answer's data array through the alias after the
// class.
class TqorOpenAIClass_Response_FineTune : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_FineTune() = default;
  ~TqorOpenAIClass_Response_FineTune() override;

  // Read as a 32-bit integer and widened.
  std::int64_t CreatedAt() const { return FCreated_at; }
  void SetCreatedAt(std::int64_t aValue) { FCreated_at = aValue; }
  // The non-const overload lets the reader and callers fill or change the array in place, and the
  // const one serves read-only access.
  TqorOpenAIArray_Response_FineTune_Event& Events() { return FEvents; }
  const TqorOpenAIArray_Response_FineTune_Event& Events() const { return FEvents; }
  // Created empty on first access when the answer had no "hyperparams".
  TqorOpenAIClass_Response_FineTune_HyperParams& Hyperparams() { return CreatedOnDemand(FHyperparams); }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  const std::string& OrganizationId() const { return FOrganization_id; }
  void SetOrganizationId(std::string aValue) { FOrganization_id = std::move(aValue); }
  // The result, training and validation arrays share their element type with the files answers.
  TqorOpenAIArray_Response_File& ResultFiles() { return FResult_files; }
  const TqorOpenAIArray_Response_File& ResultFiles() const { return FResult_files; }
  const std::string& Status() const { return FStatus; }
  void SetStatus(std::string aValue) { FStatus = std::move(aValue); }
  TqorOpenAIArray_Response_File& TrainingFiles() { return FTraining_files; }
  const TqorOpenAIArray_Response_File& TrainingFiles() const { return FTraining_files; }
  std::int32_t UpdatedAt() const { return FUpdated_at; }
  void SetUpdatedAt(std::int32_t aValue) { FUpdated_at = aValue; }
  TqorOpenAIArray_Response_File& ValidationFiles() { return FValidation_files; }
  const TqorOpenAIArray_Response_File& ValidationFiles() const { return FValidation_files; }

protected:
  void DoRead() override;

private:
  std::int64_t FCreated_at = 0;
  TqorOpenAIArray_Response_FineTune_Event FEvents;
  // Owned here and possibly null. Callers reach it through Hyperparams(), which has no const
  // overload because reaching it may create the object.
  std::unique_ptr<TqorOpenAIClass_Response_FineTune_HyperParams> FHyperparams;
  std::string FId;
  std::string FModel;
  std::string FObject;
  std::string FOrganization_id;
  TqorOpenAIArray_Response_File FResult_files;
  std::string FStatus;
  TqorOpenAIArray_Response_File FTraining_files;
  std::int32_t FUpdated_at = 0;
  TqorOpenAIArray_Response_File FValidation_files;
};

using TqorOpenAIArray_Response_FineTune = TqorOpenAIArray<TqorOpenAIClass_Response_FineTune>;

// The list answer holds the fine-tunes in Data() along with the answer's object text.
class TqorOpenAIClass_Response_FineTunes : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_FineTunes() = default;
  ~TqorOpenAIClass_Response_FineTunes() override;

  TqorOpenAIArray_Response_FineTune& Data() { return FData; }
  const TqorOpenAIArray_Response_FineTune& Data() const { return FData; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_FineTune FData;
  std::string FObject;
};

// The answer listing one fine-tune's events, using the same event type that a fine-tune keeps in
// Events().
class TqorOpenAIClass_Response_FineTune_Events : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_FineTune_Events() = default;
  ~TqorOpenAIClass_Response_FineTune_Events() override;

  TqorOpenAIArray_Response_FineTune_Event& Data() { return FData; }
  const TqorOpenAIArray_Response_FineTune_Event& Data() const { return FData; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_FineTune_Event FData;
  std::string FObject;
};

}  // namespace qor
