#pragma once
// Settings of the OpenAI client: key, organization, log switch and base URL. Copied with Assign;
// the client owns one set and copies into it, it never takes a caller's object.

#include <memory>
#include <string>

#include "http/qorHTTP_Options.h"

namespace qor {

class TqorHTTPOpenAILog_Options : public TqorPersistent {
public:
  TqorHTTPOpenAILog_Options() = default;
  const char* ClassName() const override { return "TqorHTTPOpenAILog_Options"; }
  void Assign(const TqorPersistent& aSource) override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& aValue) { FFileName = aValue; }

private:
  bool FEnabled = false;
  std::string FFileName;
};

class TqorHTTPOpenAI_Options : public TqorPersistent {
public:
  TqorHTTPOpenAI_Options();
  TqorHTTPOpenAI_Options(const TqorHTTPOpenAI_Options&) = delete;
  TqorHTTPOpenAI_Options& operator=(const TqorHTTPOpenAI_Options&) = delete;
  const char* ClassName() const override { return "TqorHTTPOpenAI_Options"; }
  void Assign(const TqorPersistent& aSource) override;

  const std::string& ApiKey() const { return FApiKey; }
  void SetApiKey(const std::string& aValue) { FApiKey = aValue; }
  const std::string& Organization() const { return FOrganization; }
  void SetOrganization(const std::string& aValue) { FOrganization = aValue; }
  TqorHTTPOpenAILog_Options& LogOptions() { return *FLogOptions; }
  const TqorHTTPOpenAILog_Options& LogOptions() const { return *FLogOptions; }
  void SetLogOptions(const TqorHTTPOpenAILog_Options& aValue) { FLogOptions->Assign(aValue); }

  // The whole base of every request URL, e.g. "http://127.0.0.1:4010" for a local server.
  // Empty: the service's public origin followed by "/v1".
  const std::string& BaseURL() const { return FBaseURL; }
  void SetBaseURL(const std::string& aValue) { FBaseURL = aValue; }

private:
  std::string FApiKey;
  std::unique_ptr<TqorHTTPOpenAILog_Options> FLogOptions;
  std::string FOrganization;
  std::string FBaseURL;
};

}  // namespace qor
