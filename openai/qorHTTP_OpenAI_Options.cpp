/*
 * Copies option sets through Assign: a source of the same class has its fields copied one by one,
 * and any other source goes to the base Assign. The log options are copied into the object already
 * owned, not replaced.
 */
#include "openai/qorHTTP_OpenAI_Options.h"

namespace qor {

void TqorHTTPOpenAILog_Options::Assign(const TqorPersistent& aSource) {
  if (auto* source = dynamic_cast<const TqorHTTPOpenAILog_Options*>(&aSource)) {
    FEnabled = source->FEnabled;
    FFileName = source->FFileName;
  } else {
    TqorPersistent::Assign(aSource);
  }
}

TqorHTTPOpenAI_Options::TqorHTTPOpenAI_Options()
    : FLogOptions(std::make_unique<TqorHTTPOpenAILog_Options>()) {}

void TqorHTTPOpenAI_Options::Assign(const TqorPersistent& aSource) {
  if (auto* source = dynamic_cast<const TqorHTTPOpenAI_Options*>(&aSource)) {
    FApiKey = source->FApiKey;
    FOrganization = source->FOrganization;
    SetLogOptions(*source->FLogOptions);
    FBaseURL = source->FBaseURL;
  } else {
    TqorPersistent::Assign(aSource);
  }
}

}  // namespace qor
