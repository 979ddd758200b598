#pragma once
// The protocol log: "Stat ", "Sent " and "Recv " records of one connection's plain data, appended
// to a file. Several connections may write to one file; each record is written whole under that
// file's lock.

#include <memory>
#include <mutex>
#include <string>

namespace qor {

class TqorIdLogFileClient {
public:
  explicit TqorIdLogFileClient(std::string aFileName);
  ~TqorIdLogFileClient();
  TqorIdLogFileClient(const TqorIdLogFileClient&) = delete;
  TqorIdLogFileClient& operator=(const TqorIdLogFileClient&) = delete;

  const std::string& FileName() const { return FFileName; }

  // Opens the file for appending, creating it readable and writable by its owner only.
  void Activate();
  bool Active() const { return FFile >= 0; }

  void LogStatus(const std::string& aText);
  // aIsHead marks a request head: the values of Authorization and Proxy-Authorization lines are
  // masked, so the log never holds a credential.
  void LogSent(const char* aData, std::size_t aSize, bool aIsHead = false);
  void LogReceived(const char* aData, std::size_t aSize);

private:
  void WriteRecord(const std::string& aRecord);
  std::string FFileName;
  int FFile = -1;
  std::shared_ptr<std::mutex> FLock;
};

// The request head with credential values replaced by asterisks (the scheme word is kept).
std::string MaskCredentials(const std::string& aHead);

// The local date and time as the user's locale writes a short date and a long time.
std::string LocalTimestamp();

}  // namespace qor
