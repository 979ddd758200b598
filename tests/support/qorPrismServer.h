/*
 * Runs a mock server as a child process for tests, on a loopback port. FreeLoopbackPort picks the
 * port, the constructor spawns the server in its own process group with output sent to a log file,
 * then polls AcceptsConnections until it listens, the child exits or 60 s pass. Stop, also called
 * by the destructor, ends the whole group. Copying is deleted because each object owns one child
 * pid.
 */
#pragma once
// The mock OpenAI server for tests: Prism serving the published OpenAPI document on a free
// loopback port. It checks every request against the contract and answers 422 with the
// violations when a request breaks it, or 200 with the document's example answer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace qor::test {

// A port that was free a moment ago on 127.0.0.1.
inline int FreeLoopbackPort() {
  // The zero-initialized port makes bind pick any free port. The socket is closed before
  // returning, so the port can still be taken before the server binds it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

inline bool AcceptsConnections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

class PrismServer {
public:
  // sourceDir: the repository (tools/node_modules/.bin/prism); contract: the OpenAPI document.
  PrismServer(const std::string& sourceDir, const std::string& contract,
              const std::string& logFile = "/dev/null") {
    const std::string prism = sourceDir + "/tools/node_modules/.bin/prism";
    if (::access(prism.c_str(), X_OK) != 0)
      throw std::runtime_error("mock server missing: run scripts/setup.sh (" + prism + ")");
    FPort = FreeLoopbackPort();
    const std::string port = std::to_string(FPort);
    const char* argv[] = {prism.c_str(), "mock", "-h", "127.0.0.1", "-p", port.c_str(),
                          contract.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout is opened on the log file first, then stderr is duplicated from it. Reversing the two
    // steps would leave stderr on the old stdout.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // own group: stopped as a whole
    // Group 0 makes the child lead a new group whose id equals its pid, so kill(-FPid) reaches its
    // descendants too.
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawn(&FPid, prism.c_str(), &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("cannot start the mock server");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!AcceptsConnections(FPort)) {
      int status = 0;
      // WNOHANG reaps an early exit without blocking. FPid is cleared so that Stop never signals a
      // reaped pid.
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        throw std::runtime_error("the mock server exited at start-up; see " + logFile);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Stop();
        throw std::runtime_error("the mock server did not start listening within 60 s");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  PrismServer(const PrismServer&) = delete;
  PrismServer& operator=(const PrismServer&) = delete;
  ~PrismServer() { Stop(); }

  int Port() const { return FPort; }
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(FPort); }

  void Stop() {
    // Does nothing when no child is running, so the destructor after an explicit Stop is harmless.
    if (FPid <= 0) return;
    ::kill(-FPid, SIGTERM);
    int status = 0;
    // Up to 50 polls of 100 ms give about 5 s after SIGTERM before SIGKILL and a blocking wait.
    for (int i = 0; i < 50 && ::waitpid(FPid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(FPid, &status, WNOHANG) == 0) {
      ::kill(-FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
    }
    FPid = -1;
  }

private:
  // -1 means no child is running. Stop sets it back to -1 after the child is reaped.
  pid_t FPid = -1;
  int FPort = 0;
};

}  // namespace qor::test
