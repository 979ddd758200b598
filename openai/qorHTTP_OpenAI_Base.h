#pragma once
// The authenticated transport of the OpenAI client: a path and a body become a request with the
// key and organization header lines, sent through the HTTP API client.

#include <string>
#include <string_view>

#include "http/qorHTTP_API.h"
#include "openai/qorHTTP_OpenAI_Options.h"

namespace qor {

// The service's public origin; the endpoint layer appends "/v1".
inline constexpr std::string_view cOpenAIOrigin = "https://api.openai.com";

class TqorHTTP_API_OpenAI_Base : public TqorHTTPAPI_client {
public:
  TqorHTTP_API_OpenAI_Base();
  ~TqorHTTP_API_OpenAI_Base() override;

  TqorHTTPOpenAI_Options& OpenAIOptions() { return *FOpenAIOptions; }
  const TqorHTTPOpenAI_Options& OpenAIOptions() const { return *FOpenAIOptions; }
  // Copies into the owned options; the given object stays the caller's.
  void SetOpenAIOptions(const TqorHTTPOpenAI_Options& aValue) { FOpenAIOptions->Assign(aValue); }

protected:
  virtual std::string GetBaseURL();
  virtual std::string DoOpenAIGet(const std::string& aPath, const std::string& aQuery);
  virtual std::string DoOpenAIPost(const std::string& aPath, const std::string& aBody, const std::string& aQuery);
  virtual std::string DoOpenAIPostMultipart(const std::string& aPath, const std::string& aDescriptor,
                                            const std::string& aQuery);
  virtual std::string DoOpenAIDelete(const std::string& aPath, const std::string& aQuery);

  // Copies the log settings into the HTTP layer, but only when the switch changed since the last
  // copy: a new file name alone waits for the next change of the switch.
  void DoSyncLogOptions();

private:
  std::string RequestURL(const std::string& aPath, const std::string& aQuery);
  TqorStringList AuthorizationHeaders() const;

  std::unique_ptr<TqorHTTPOpenAI_Options> FOpenAIOptions;
};

// Every UTF-16 code unit of the text except A-Z a-z 0-9 - . _ ~ as "%" and at least two upper-case
// hex digits: a space gives %20, U+00E9 %E9, U+20AC %20AC, a character beyond U+FFFF two groups.
// Bytes that are not UTF-8 count as the code units U+0080 to U+00FF.
std::string PercentEncode(std::string_view aText);

// The text as one URL path segment: every byte of its UTF-8 form except A-Z a-z 0-9 - . _ ~
// as %XX, so "/", "?", "#" or a blank cannot change the request.
std::string EncodePathSegment(std::string_view aText);

}  // namespace qor
