/*
 * Declares the model answers in three levels: the list holds an array of models, and each model
 * holds an array of permission entries. A permission entry is mostly boolean flags, plus an id, a
 * creation time, an object text and an organization text. A model carries its id, owner, root,
 * object text and creation time. The one-model answer derives from the model entry and adds
 * nothing, so a single model and a list entry are read the same way. Each level overrides DoRead,
 * and its arrays are reached through a const and a non-const getter.
 */
#pragma once
// Answers of the model endpoints: the model list and one model with its permissions.

#include <cstdint>
#include <string>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// Every flag starts false and the creation time starts at zero.
class TqorOpenAIClass_Response_Model_Permission : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Model_Permission() = default;

  bool AllowCreateEngine() const { return FAllow_Create_Engine; }
  void SetAllowCreateEngine(bool aValue) { FAllow_Create_Engine = aValue; }
  bool AllowFineTuning() const { return FAllow_Fine_Tuning; }
  void SetAllowFineTuning(bool aValue) { FAllow_Fine_Tuning = aValue; }
  bool AllowLogprobs() const { return FAllow_Logprobs; }
  void SetAllowLogprobs(bool aValue) { FAllow_Logprobs = aValue; }
  bool AllowSampling() const { return FAllow_Sampling; }
  void SetAllowSampling(bool aValue) { FAllow_Sampling = aValue; }
  bool AllowSearchIndices() const { return FAllow_Search_Indices; }
  void SetAllowSearchIndices(bool aValue) { FAllow_Search_Indices = aValue; }
  bool AllowView() const { return FAllow_View; }
  void SetAllowView(bool aValue) { FAllow_View = aValue; }
  // A plain 32-bit value here, whereas the fine-tune and image answers widen theirs to 64 bits.
  std::int32_t Created() const { return FCreated; }
  void SetCreated(std::int32_t aValue) { FCreated = aValue; }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  bool IsBlocking() const { return FIs_Blocking; }
  void SetIsBlocking(bool aValue) { FIs_Blocking = aValue; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  const std::string& Organization() const { return FOrganization; }
  void SetOrganization(std::string aValue) { FOrganization = std::move(aValue); }

protected:
  void DoRead() override;

private:
  bool FAllow_Create_Engine = false;
  bool FAllow_Fine_Tuning = false;
  bool FAllow_Logprobs = false;
  bool FAllow_Sampling = false;
  bool FAllow_Search_Indices = false;
  bool FAllow_View = false;
  std::int32_t FCreated = 0;
  std::string FId;
  bool FIs_Blocking = false;
  std::string FObject;
  std::string FOrganization;
};

using TqorOpenAIArray_Response_Model_Permission = TqorOpenAIArray<TqorOpenAIClass_Response_Model_Permission>;

// One model. It serves both as an element of the list answer's data array and, through the derived
// class below, as the answer for one model.
class TqorOpenAIClass_Response_Model_Data : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Model_Data() = default;
  ~TqorOpenAIClass_Response_Model_Data() override;

  std::int32_t Created() const { return FCreated; }
  void SetCreated(std::int32_t aValue) { FCreated = aValue; }
  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }
  const std::string& OwnedBy() const { return FOwned_By; }
  void SetOwnedBy(std::string aValue) { FOwned_By = std::move(aValue); }
  // The non-const overload is for the reader and for callers that change the entries in place.
  TqorOpenAIArray_Response_Model_Permission& Permission() { return FPermission; }
  const TqorOpenAIArray_Response_Model_Permission& Permission() const { return FPermission; }
  const std::string& Root() const { return FRoot; }
  void SetRoot(std::string aValue) { FRoot = std::move(aValue); }

protected:
  void DoRead() override;

private:
  std::int32_t FCreated = 0;
  std::string FId;
  std::string FObject;
  std::string FOwned_By;
  TqorOpenAIArray_Response_Model_Permission FPermission;
  std::string FRoot;
};

// The answer for one model.
class TqorOpenAI_Response_Model_Class : public TqorOpenAIClass_Response_Model_Data {
public:
  using TqorOpenAIClass_Response_Model_Data::TqorOpenAIClass_Response_Model_Data;
  // Adds no member, so its fields and reading are exactly those of the model entry.
  TqorOpenAI_Response_Model_Class() = default;
};

using TqorOpenAIArray_Response_Model_Data = TqorOpenAIArray<TqorOpenAIClass_Response_Model_Data>;

// The list answer, holding the models and the answer's object text.
class TqorOpenAIClass_Response_Models : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Models() = default;
  ~TqorOpenAIClass_Response_Models() override;

  TqorOpenAIArray_Response_Model_Data& Data() { return FData; }
  const TqorOpenAIArray_Response_Model_Data& Data() const { return FData; }
  const std::string& _Object() const { return FObject; }
  void Set_Object(std::string aValue) { FObject = std::move(aValue); }

protected:
  void DoRead() override;

private:
  TqorOpenAIArray_Response_Model_Data FData;
  std::string FObject;
};

}  // namespace qor
