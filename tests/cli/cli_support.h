#pragma once
// Runs the built qor-openai as a child process: arguments, a clean environment of the test's
// choosing, a working folder, and standard output and error captured (standard error on a
// pseudo-terminal when a test needs the terminal behaviour).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor::test {

using TEnv = std::map<std::string, std::string>;

struct TResult {
  // The exit status; 1000 + the signal number when the process was killed by a signal.
  int Status = -1;
  std::string Out;
  std::string Err;
};

struct TLaunch {
  std::vector<std::string> Args;
  TEnv Env;
  std::string Dir = QOR_SOURCE_DIR;
  bool TerminalStderr = false;
};

class TChild {
public:
  explicit TChild(const TLaunch& aLaunch) {
    RequireLoopback(aLaunch);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    FOut = out[0];
    int errWrite = -1;
    if (aLaunch.TerminalStderr) {
      if (::openpty(&FErr, &errWrite, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
      ::fcntl(FErr, F_SETFD, FD_CLOEXEC);
      ::fcntl(errWrite, F_SETFD, FD_CLOEXEC);
    } else {
      int err[2];
      if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
      FErr = err[0];
      errWrite = err[1];
    }

    std::vector<std::string> args{QOR_CLI};
    args.insert(args.end(), aLaunch.Args.begin(), aLaunch.Args.end());
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const auto& [name, value] : aLaunch.Env) env.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, aLaunch.Dir.c_str());
    const int rc = ::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(errWrite);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }

  ~TChild() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) ::close(FOut);
    if (FErr >= 0) ::close(FErr);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  void Signal(int aSignal) { ::kill(FPid, aSignal); }

  // Reads standard error until aText has appeared; false when the child ends first or after 60 s.
  bool WaitForStderr(const std::string& aText) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FResult.Err.find(aText) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !Pump()) return false;
    }
    return true;
  }

  // Everything the child writes, and its exit status. A child still running after 120 s is
  // killed, which shows as Status 1000 + SIGKILL.
  TResult Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Pump())
      if (std::chrono::steady_clock::now() > deadline) ::kill(FPid, SIGKILL);
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    FResult.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return FResult;
  }

private:
  // Refuses a launch that would let the command line use its default, the public service.
  static void RequireLoopback(const TLaunch& aLaunch) {
    const bool flag = std::find(aLaunch.Args.begin(), aLaunch.Args.end(), "--base-url") != aLaunch.Args.end();
    if (!flag && !aLaunch.Env.contains("OPENAI_BASE_URL"))
      throw std::logic_error("a test must point the command line at a loopback server");
  }

  // Reads what is there (waiting up to 100 ms); false once both outputs are closed.
  bool Pump() {
    pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
    if (FOut < 0 && FErr < 0) return false;
    if (::poll(fds, 2, 100) < 0 && errno != EINTR) return false;
    Drain(FOut, fds[0].revents, FResult.Out);
    Drain(FErr, fds[1].revents, FResult.Err);
    return FOut >= 0 || FErr >= 0;
  }

  static void Drain(int& aFd, short aEvents, std::string& aInto) {
    if (aFd < 0 || aEvents == 0) return;
    char buffer[4096];
    const ssize_t n = ::read(aFd, buffer, sizeof buffer);
    if (n > 0) {
      aInto.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {  // end, or EIO once a terminal's other side is gone
      ::close(aFd);
      aFd = -1;
    }
  }

  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  TResult FResult;
};

inline TResult RunCLI(TLaunch aLaunch) { return TChild(aLaunch).Wait(); }

inline TResult RunCLI(std::vector<std::string> aArgs, TEnv aEnv = {}) {
  return RunCLI(TLaunch{std::move(aArgs), std::move(aEnv)});
}

// For failure messages.
inline std::string Describe(const TResult& aResult) {
  return "status " + std::to_string(aResult.Status) + "\nstdout: " + aResult.Out + "\nstderr: " + aResult.Err;
}

}  // namespace qor::test

#include "tests/support/qorPrismServer.h"

namespace qor::test {

// One mock server for the whole program, started on first use: it takes a few seconds to start.
inline PrismServer& Prism() {
  static PrismServer server(QOR_SOURCE_DIR, QOR_SHARED_DIR "/openai/openapi.yaml", "/dev/null");
  return server;
}

// The environment of a user with a key whose base URL is the mock server.
inline TEnv PrismUser() { return {{"OPENAI_BASE_URL", Prism().BaseURL()}, {"OPENAI_API_KEY", "sk-test"}}; }

}  // namespace qor::test
