/*
 * Runs an HTTP responder on a loopback port the kernel picks, serving one connection at a time.
 * The constructor binds and starts a worker thread in Run, which polls the listener together with
 * a self-pipe and hands each accepted socket to Serve. Serve reads one request, stores it under
 * the mutex and wakes waiters on the condition variable, then either holds the connection open or
 * writes the scripted answer. Play, Hang, Clear, Requests and WaitForRequest share FAnswer, FHang
 * and FRequests with the worker through that one mutex. The destructor writes to the pipe so every
 * poll in the worker returns and the thread can be joined before the descriptors are closed.
 */
#include "support/RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace qortest {

RawServer::RawServer() {
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Port 0 in the zeroed address lets the kernel choose a free port; getsockname below reads the
  // chosen one back into FPort.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListen, 16) != 0)
    throw std::runtime_error("raw server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
  FPort = ntohs(addr.sin_port);
  // The pipe must exist before the thread starts, because Run polls its read end from its first
  // iteration.
  if (::pipe(FStopPipe) != 0) throw std::runtime_error("raw server: pipe");
  FThread = std::thread([this] { Run(); });
}

RawServer::~RawServer() {
  (void)!::write(FStopPipe[1], "x", 1);
  FThread.join();
  ::close(FListen);
  ::close(FStopPipe[0]);
  ::close(FStopPipe[1]);
}

std::string RawServer::URL(const std::string& aPath) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + aPath;
}

void RawServer::Play(const std::string& aAnswer) {
  std::lock_guard lock(FLock);
  FAnswer = aAnswer;
  FHang = false;
}

void RawServer::Hang() {
  std::lock_guard lock(FLock);
  FHang = true;
}

void RawServer::Clear() {
  std::lock_guard lock(FLock);
  FRequests.clear();
}

std::vector<std::string> RawServer::Requests() {
  std::lock_guard lock(FLock);
  return FRequests;
}

std::string RawServer::WaitForRequest(std::size_t aIndex) {
  std::unique_lock lock(FLock);
  // The wait gives up after ten seconds. The index counts from the last Clear, so index 1 is the
  // second request recorded since then.
  FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FRequests.size() > aIndex; });
  return FRequests.size() > aIndex ? FRequests[aIndex] : std::string();
}

void RawServer::Run() {
  for (;;) {
    pollfd fds[2] = {{FListen, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    ::close(client);
  }
}

void RawServer::Serve(int aClient) {
  // The request: head up to the empty line, then Content-Length bytes of body.
  std::string request;
  std::size_t need = std::string::npos;
  char buf[65536];
  while (need == std::string::npos || request.size() < need) {
    pollfd fds[2] = {{aClient, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    if (::poll(fds, 2, 10000) <= 0 || fds[1].revents) return;
    const ssize_t n = ::recv(aClient, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, static_cast<std::size_t>(n));
    if (need == std::string::npos) {
      const std::size_t end = request.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      std::size_t length = 0;
      const std::size_t cl = request.find("Content-Length: ");
      // "Content-Length: " is 16 characters, so cl + 16 is the first digit, and stoull stops at
      // the CR. For example, a head whose blank line starts at offset 40 with length 7 gives need
      // = 40 + 4 + 7 = 51. Only this exact spelling of the name is matched.
      if (cl != std::string::npos && cl < end) length = std::stoull(request.substr(cl + 16));
      need = end + 4 + length;
    }
  }
  std::string answer;
  bool hang;
  {
    std::lock_guard lock(FLock);
    FRequests.push_back(request);
    FChanged.notify_all();
    answer = FAnswer;
    hang = FHang;
  }
  if (hang) {  // until the client closes or the server stops
    for (;;) {
      pollfd fds[2] = {{aClient, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
      if (::poll(fds, 2, 30000) <= 0 || fds[1].revents) return;
      if (::recv(aClient, buf, sizeof buf, 0) <= 0) return;
    }
  }
  // send may accept only part of the buffer, so the loop resends the rest. MSG_NOSIGNAL makes a
  // closed peer return an error instead of raising SIGPIPE.
  std::size_t sent = 0;
  while (sent < answer.size()) {
    const ssize_t n = ::send(aClient, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(aClient, SHUT_WR);
  // Let the client read everything before the close.
  pollfd fd = {aClient, POLLIN, 0};
  while (::poll(&fd, 1, 2000) > 0 && ::recv(aClient, buf, sizeof buf, 0) > 0) {
  }
}

}  // namespace qortest
