#pragma once
// Shared pieces of the client tests: a client pointed at a loopback server, answers to play, and
// access to the request parts the tests look at.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "openai/qorHTTP_API_OpenAI.h"
#include "support/RawServer.h"

namespace qor::test {

inline std::string Answer(int aStatus, const std::string& aReason, const std::string& aBody,
                          const std::string& aContentType = "application/json") {
  return "HTTP/1.1 " + std::to_string(aStatus) + " " + aReason + "\r\nContent-Type: " + aContentType +
         "\r\nContent-Length: " + std::to_string(aBody.size()) + "\r\nConnection: close\r\n\r\n" + aBody;
}

inline std::string Head(const std::string& aRequest) { return aRequest.substr(0, aRequest.find("\r\n\r\n") + 2); }
inline std::string Body(const std::string& aRequest) { return aRequest.substr(aRequest.find("\r\n\r\n") + 4); }
inline std::string RequestLine(const std::string& aRequest) { return aRequest.substr(0, aRequest.find("\r\n")); }

// The value of the first header line of that name, or "" without one.
inline std::string HeaderValue(const std::string& aRequest, const std::string& aName) {
  const std::string head = Head(aRequest);
  const auto at = head.find("\r\n" + aName + ": ");
  if (at == std::string::npos) return "";
  const auto start = at + 4 + aName.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

inline std::string FileBytes(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A client whose base URL is a loopback server; the protected steps are reachable for tests.
class TestClient : public TqorHTTP_API_OpenAI {
public:
  explicit TestClient(const std::string& aBaseURL, const std::string& aKey = "sk-test") {
    OpenAIOptions().SetBaseURL(aBaseURL);
    OpenAIOptions().SetApiKey(aKey);
  }
  using TqorHTTP_API_OpenAI::DoOpenAIPostMultipart;
  using TqorHTTP_API_OpenAI::GetBaseURL;
};

}  // namespace qor::test
