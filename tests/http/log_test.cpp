// The protocol log: records, masking of credentials, owner-only file, switching off, sharing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "http/qorHTTP_API.h"
#include "http/qorHTTP_Client.h"
#include "http/qorHTTP_Log.h"
#include "support/RawServerSuite.h"

using namespace qor;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& aText, const std::string& aWhat) {
  std::size_t n = 0;
  // The search restarts one character past each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa", at 0 and at 1.
  for (std::size_t p = aText.find(aWhat); p != std::string::npos; p = aText.find(aWhat, p + 1)) ++n;
  return n;
}

class ProtocolLog : public qortest::RawServerSuite {
protected:
  void SetUp() override {
    RawServerSuite::SetUp();
    // Every request in this fixture gets the same canned response, and its Content-Length of 6
    // matches the six body bytes that follow the blank line.
    Server->Play("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nr\xC3\xA9sum");
    // The process id keeps test binaries that run at the same time from sharing one log directory.
    Dir = fs::temp_directory_path() / ("qor-log-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    File = (Dir / "http.log").string();
  }
  void TearDown() override {
    // Removing the directory after each test means every test starts with no log file, so ReadFile
    // sees only that test's records.
    fs::remove_all(Dir);
    RawServerSuite::TearDown();
  }

  fs::path Dir;
  std::string File;
};

}  // namespace

TEST_F(ProtocolLog, RecordsConnectionRequestAndResponse) {
  TqorIdHTTP http;
  http.SetLog(true);
  http.LogOptions().SetFileName(File);
  http.Get(Server->URL("/v1/models"));
  const std::string log = ReadFile(File);
  const std::string ts = LocalTimestamp().substr(0, 4);  // the date part is stable within a test
  // rfind with position 0 can only match at the very start, so this asserts that the log opens
  // with the connect record.
  EXPECT_EQ(log.rfind("Stat Connected.\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\r\nSent " + ts), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("Sent [^\r\n]+: GET /v1/models HTTP/1\\.1\r\nHost: ")));
  // Bytes above 127 are written as "?".
  EXPECT_TRUE(std::regex_search(log, std::regex("Recv [^\r\n]+: HTTP/1\\.1 200 OK\r\nContent-Length: 6\r\n\r\nr\\?\\?sum\r\n")))
      << log;
  // "Stat Disconnected.\r\n" is exactly 20 characters, so the file's final record must be the
  // disconnect.
  EXPECT_EQ(log.substr(log.size() - 20), "Stat Disconnected.\r\n");
}

TEST_F(ProtocolLog, CredentialsNeverReachTheFile) {
  TqorIdHTTP http;
  http.SetLog(true);
  http.LogOptions().SetFileName(File);
  // Header names are matched only at line start, so the X-Note value that merely contains
  // Authorization text must stay unmasked.
  http.Request().CustomHeaders = {"Authorization: Bearer sk-secret-key", "proxy-authorization: Basic dTpw",
                                  "X-Note: Authorization: Bearer visible"};
  http.Post(Server->URL("/p"), std::string("{\"prompt\":\"hi\"}"));
  const std::string log = ReadFile(File);
  EXPECT_EQ(log.find("sk-secret-key"), std::string::npos) << log;
  EXPECT_EQ(log.find("dTpw"), std::string::npos) << log;
  EXPECT_NE(log.find("Authorization: Bearer ********\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("proxy-authorization: Basic ********\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("X-Note: Authorization: Bearer visible\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("{\"prompt\":\"hi\"}"), std::string::npos) << log;

  struct stat st{};
  ASSERT_EQ(::stat(File.c_str(), &st), 0);
  // Only the owner may read and write the log; the mask keeps just the permission bits before
  // comparing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProtocolLog, MaskingTable) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Authorization: Bearer abc\r\n", "Authorization: Bearer ********\r\n"},
      {"AUTHORIZATION:token\r\n", "AUTHORIZATION:********\r\n"},
      {"Authorization: \r\n", "Authorization: \r\n"},
      {"X: 1\r\nAuthorization: Basic a b c\r\nY: 2", "X: 1\r\nAuthorization: Basic ********\r\nY: 2"},
      {"Authorizations: keep\r\n", "Authorizations: keep\r\n"},
      {"Proxy-Authorization: Basic xyz", "Proxy-Authorization: Basic ********"},
  };
  // As the table shows, names match case-insensitively but exactly, and a first word followed by a
  // space is kept as the scheme while everything after it is masked. An empty value is left alone,
  // and the header may sit anywhere in the text, with or without a trailing CRLF.
  for (const auto& c : cases) EXPECT_EQ(MaskCredentials(c.In), c.Out) << c.In;
}

TEST_F(ProtocolLog, SwitchingOffStopsTheNextRequestsRecords) {
  TqorIdHTTP http;
  http.SetLog(true);
  http.LogOptions().SetFileName(File);
  http.Get(Server->URL("/first"));
  const std::string before = ReadFile(File);
  http.SetLog(false);
  http.Get(Server->URL("/second"));
  // Switching logging off between requests must leave the file byte for byte unchanged, with not
  // even a connect or disconnect record added.
  EXPECT_EQ(ReadFile(File), before);
  EXPECT_EQ(before.find("/second"), std::string::npos);
}

TEST_F(ProtocolLog, ApiClientLogsThroughItsProtectedSettings) {
  // The client's logging setters are called from a derived struct's constructor.
  struct Logging : TqorHTTPAPI_client {
    explicit Logging(const std::string& f) {
      SetLog(true);
      SetLogFileName(f);
    }
  } client(File);
  client.Get(Server->URL("/api"), nullptr);
  EXPECT_NE(ReadFile(File).find("GET /api HTTP/1.1"), std::string::npos);
}

TEST_F(ProtocolLog, ConnectionsSharingAFileWriteWholeRecords) {
  // Thirty connections, each with its own client object, append to one file at the same time.
  constexpr int kThreads = 3, kRequests = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequests; ++i) {
        TqorIdHTTP http;
        http.SetLog(true);
        http.LogOptions().SetFileName(File);
        http.Get(Server->URL("/t" + std::to_string(t) + "-" + std::to_string(i)));
      }
    });
  for (auto& t : threads) t.join();
  const std::string log = ReadFile(File);
  // There must be one connect and one disconnect record per request, and a torn or merged record
  // would change these counts.
  EXPECT_EQ(Count(log, "Stat Connected.\r\n"), std::size_t(kThreads * kRequests));
  EXPECT_EQ(Count(log, "Stat Disconnected.\r\n"), std::size_t(kThreads * kRequests));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRequests; ++i)
      EXPECT_TRUE(std::regex_search(log, std::regex("Sent [^\r\n]+: GET /t" + std::to_string(t) + "-" + std::to_string(i) +
                                                    " HTTP/1\\.1\r\nHost: [^\r\n]+\r\nAccept: [^\r\n]+\r\nUser-Agent: [^\r\n]+\r\n\r\n\r\n(Stat|Sent|Recv) ")));
}

TEST_F(ProtocolLog, UnwritableLogFileFailsTheRequestClearly) {
  TqorIdHTTP http;
  http.SetLog(true);
  // The parent directory does not exist, so opening the log fails and Get must throw rather than
  // send without logging.
  http.LogOptions().SetFileName((Dir / "missing" / "http.log").string());
  try {
    http.Get(Server->URL("/"));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos) << e.what();
  }
}
