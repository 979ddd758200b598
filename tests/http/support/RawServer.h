#pragma once
// A loopback server of the tests' own: records each request's bytes and plays a crafted answer.
// Connections are served one after another on a thread of its own.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qortest {

class RawServer {
public:
  RawServer();
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::uint16_t Port() const { return FPort; }
  std::string URL(const std::string& aPath = "/") const;

  // The answer for the next connections: sent once the request has arrived, then the
  // connection is closed.
  void Play(const std::string& aAnswer);
  // The next connections get no answer; they are held until the client gives up.
  void Hang();

  // Forgets the recorded requests.
  void Clear();
  // Requests seen so far (head and body bytes as they arrived).
  std::vector<std::string> Requests();
  // Waits (bounded) for the n-th request since the last Clear; empty when none came.
  std::string WaitForRequest(std::size_t aIndex = 0);

private:
  void Run();
  void Serve(int aClient);

  int FListen = -1;
  int FStopPipe[2] = {-1, -1};
  std::uint16_t FPort = 0;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::string FAnswer;
  bool FHang = false;
  std::vector<std::string> FRequests;
};

}  // namespace qortest
