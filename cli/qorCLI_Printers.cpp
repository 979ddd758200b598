/*
 * Turns the client's typed answers into plain text on a stream. Item lists go out one line per
 * item. Records go out as tab-separated rows built by Row. Floating-point numbers are written by
 * Shortest. Entries that are null are skipped. A delete answer that reports failure throws instead
 * of printing, so the command can end with an error.
 */
#include "cli/qorCLI_Printers.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace qor {

namespace {

// Every single-text answer goes through here, so each text ends with exactly one added line break,
// even when the text already ends with one.
void Line(std::ostream& aOut, std::string_view aText) { aOut << aText << '\n'; }

// The fold writes the separator before each field and then sets it to a tab, so the first field
// has nothing in front of it; for example Row(out, "ft-1", "running", 3) writes
// "ft-1\trunning\t3\n".
template <class... Fields>
void Row(std::ostream& aOut, const Fields&... aFields) {
  std::string_view separator;
  ((aOut << separator << aFields, separator = "\t"), ...);
  aOut << '\n';
}

// std::to_chars with no format or precision writes the shortest text that reads back to the same
// double, for example 0.1 becomes "0.1" and not "0.1000000000000000055". Thirty-two characters are
// more than the longest such form needs.
std::string Shortest(double aValue) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
  return std::string(buffer, result.ptr);
}

}  // namespace

// A raw body gets the same treatment as plain text: it is written as is, and a line break is added
// only if it lacks one.
void PrintRaw(std::ostream& aOut, std::string_view aBody) { PrintText(aOut, aBody); }

void PrintText(std::ostream& aOut, std::string_view aText) {
  aOut << aText;
  // An empty text writes nothing at all, not even a line break.
  if (!aText.empty() && aText.back() != '\n') aOut << '\n';
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Models& aModels) {
  for (const auto& model : aModels.Data())
    if (model) Line(aOut, model->Id());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Model_Data& aModel) {
  Row(aOut, aModel.Id(), aModel.OwnedBy());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Completion& aCompletion) {
  for (const auto& choice : aCompletion.Choices())
    if (choice) Line(aOut, choice->Text());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_ChatCompletion& aChat) {
  for (const auto& choice : aChat.Choices())
    if (choice) Line(aOut, choice->_Message() ? choice->_Message()->Content() : std::string());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Edit& aEdit) {
  for (const auto& choice : aEdit.Choices())
    if (choice) Line(aOut, choice->Text());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Image& aImages) {
  for (const auto& image : aImages.Data())
    if (image) Line(aOut, image->Url().empty() ? image->B64_json() : image->Url());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Embeddings& aEmbeddings) {
  for (const auto& item : aEmbeddings.Data()) {
    if (!item) continue;
    std::string_view separator;
    for (double value : item->Embedding()) {
      aOut << separator << Shortest(value);
      separator = " ";
    }
    aOut << '\n';
  }
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_File& aFile) {
  Row(aOut, aFile.Id(), aFile.Purpose(), aFile.Bytes(), aFile.Filename());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Files& aFiles) {
  for (const auto& file : aFiles.Data())
    if (file) Print(aOut, *file);
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTune& aFineTune) {
  Row(aOut, aFineTune.Id(), aFineTune.Status(), aFineTune.Model());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTunes& aFineTunes) {
  for (const auto& fineTune : aFineTunes.Data())
    if (fineTune) Print(aOut, *fineTune);
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_FineTune_Events& aEvents) {
  for (const auto& event : aEvents.Data())
    if (event) Row(aOut, event->CreatedAt(), event->Level(), event->_Message());
}

void Print(std::ostream& aOut, const TqorOpenAIClass_Response_Delete& aDeleted) {
  // Exit status 0 must mean the thing is gone.
  if (!aDeleted.Deleted())
    throw std::runtime_error("The service did not delete " + (aDeleted.Id().empty() ? "it" : aDeleted.Id()) + ".");
  Line(aOut, "deleted " + aDeleted.Id());
}

void Print(std::ostream& aOut, TqorOpenAIClass_Response_Moderation& aModeration) {
  for (auto& result : aModeration.Results()) {
    if (!result) continue;
    if (!result->Flagged()) {
      Line(aOut, "not flagged");
      continue;
    }
    const auto& flags = result->Categories();
    // The table fixes the order the flagged names are printed in, whatever order the answer's
    // fields came in.
    const std::pair<bool, std::string_view> categories[] = {
        {flags.Hate(), "hate"},
        {flags.HateThreatening(), "hate/threatening"},
        {flags.SelfHarm(), "self-harm"},
        {flags.Sexual(), "sexual"},
        {flags.SexualMinors(), "sexual/minors"},
        {flags.Violence(), "violence"},
        {flags.ViolenceGraphic(), "violence/graphic"},
    };
    aOut << "flagged:";
    // The first name follows "flagged:" after a blank and later ones after ", ", for example hate
    // and violence give "flagged: hate, violence". A result that is flagged but has no category
    // set prints "flagged:" alone.
    std::string_view separator = " ";
    for (const auto& [flagged, name] : categories) {
      if (!flagged) continue;
      aOut << separator << name;
      separator = ", ";
    }
    aOut << '\n';
  }
}

}  // namespace qor
