/*
 * Declares the moderation answer: an id, a model text and an array of results. Each result owns
 * two objects built from one template, holding the same seven categories once as booleans and once
 * as doubles, plus an overall flagged value. The template picks its reader at compile time from
 * its type argument. Both instances therefore share member names and reading order and differ only
 * in which reader they call. The two category objects sit behind owned pointers and are reached
 * only through non-const getters.
 */
#pragma once
// Answer of the moderation endpoint: per input, the flags and scores of each category.

#include <memory>
#include <string>
#include <type_traits>

#include "openai/qorOpenAI_Class.h"

namespace qor {

// The seven categories, as flags (bool) or as scores (double). Member names are matched exactly,
// slash and hyphen included.
template <class T>
class TqorOpenAIModerationCategories : public TqorOpenAIClass {
  // Only these two types have a reader in ReadCategory, so any other argument fails here at
  // compile time instead of deep inside DoRead.
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, double>);

public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIModerationCategories() = default;

  T Hate() const { return FHate; }
  void SetHate(T aValue) { FHate = aValue; }
  T HateThreatening() const { return FHateThreatening; }
  void SetHateThreatening(T aValue) { FHateThreatening = aValue; }
  T SelfHarm() const { return FSelfHarm; }
  void SetSelfHarm(T aValue) { FSelfHarm = aValue; }
  T Sexual() const { return FSexual; }
  void SetSexual(T aValue) { FSexual = aValue; }
  T SexualMinors() const { return FSexualMinors; }
  void SetSexualMinors(T aValue) { FSexualMinors = aValue; }
  T Violence() const { return FViolence; }
  void SetViolence(T aValue) { FViolence = aValue; }
  T ViolenceGraphic() const { return FViolenceGraphic; }
  void SetViolenceGraphic(T aValue) { FViolenceGraphic = aValue; }

protected:
  // Both instances read the categories in this same order; only ReadCategory differs between them.
  void DoRead() override {
    FHate = ReadCategory("hate");
    FHateThreatening = ReadCategory("hate/threatening");
    FSelfHarm = ReadCategory("self-harm");
    FSexual = ReadCategory("sexual");
    FSexualMinors = ReadCategory("sexual/minors");
    FViolence = ReadCategory("violence");
    FViolenceGraphic = ReadCategory("violence/graphic");
  }

private:
  // The branch not taken is discarded at compile time, so a bool instance never calls ReadDouble
  // and a double instance never calls ReadBoolean.
  T ReadCategory(std::string_view aName) {
    if constexpr (std::is_same_v<T, bool>)
      return ReadBoolean(aName);
    else
      return ReadDouble(aName);
  }

  // Value-initialised to false for the flags and 0.0 for the scores until DoRead sets them.
  T FHate{};
  T FHateThreatening{};
  T FSelfHarm{};
  T FSexual{};
  T FSexualMinors{};
  T FViolence{};
  T FViolenceGraphic{};
};

using TqorOpenAIClass_Response_Moderation_Results_CategoryScores = TqorOpenAIModerationCategories<double>;
using TqorOpenAIClass_Response_Moderation_Results_Categories = TqorOpenAIModerationCategories<bool>;

class TqorOpenAIClass_Response_Moderation_Results : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Moderation_Results() = default;
  ~TqorOpenAIClass_Response_Moderation_Results() override;

  // Both created empty on first access when the answer lacked them.
  TqorOpenAIClass_Response_Moderation_Results_Categories& Categories() { return CreatedOnDemand(FCategories); }
  // There are no const overloads here because reaching either object may create it.
  TqorOpenAIClass_Response_Moderation_Results_CategoryScores& CategoryScores() {
    return CreatedOnDemand(FCategoryScores);
  }
  bool Flagged() const { return FFlagged; }
  void SetFlagged(bool aValue) { FFlagged = aValue; }

protected:
  void DoRead() override;

private:
  // Either pointer may be null. Callers reach the objects only through the two getters above.
  std::unique_ptr<TqorOpenAIClass_Response_Moderation_Results_Categories> FCategories;
  std::unique_ptr<TqorOpenAIClass_Response_Moderation_Results_CategoryScores> FCategoryScores;
  bool FFlagged = false;
};

using TqorOpenAIArray_Response_Moderation_Results = TqorOpenAIArray<TqorOpenAIClass_Response_Moderation_Results>;

class TqorOpenAIClass_Response_Moderation : public TqorOpenAIClass {
public:
  using TqorOpenAIClass::TqorOpenAIClass;
  TqorOpenAIClass_Response_Moderation() = default;
  ~TqorOpenAIClass_Response_Moderation() override;

  const std::string& Id() const { return FId; }
  void SetId(std::string aValue) { FId = std::move(aValue); }
  const std::string& Model() const { return FModel; }
  void SetModel(std::string aValue) { FModel = std::move(aValue); }
  TqorOpenAIArray_Response_Moderation_Results& Results() { return FResults; }
  const TqorOpenAIArray_Response_Moderation_Results& Results() const { return FResults; }

protected:
  void DoRead() override;

private:
  std::string FId;
  std::string FModel;
  TqorOpenAIArray_Response_Moderation_Results FResults;
};

}  // namespace qor
