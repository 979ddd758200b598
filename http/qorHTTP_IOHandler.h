#pragma once
// Transport handlers: what the HTTP engine reads from and writes to. The engine only sees
// IqorIdIOHandler; a plain socket, TLS over it, a proxy tunnel below it or another TLS provider
// are all handlers, so none of them touches the engine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qor {

// Lets another thread stop a request that is waiting on the network. Every wait of a handler
// also watches this signal's descriptor.
class TqorIdCancelSignal {
public:
  TqorIdCancelSignal();
  ~TqorIdCancelSignal();
  TqorIdCancelSignal(const TqorIdCancelSignal&) = delete;
  TqorIdCancelSignal& operator=(const TqorIdCancelSignal&) = delete;

  void Fire() noexcept;   // safe from any thread
  void Reset() noexcept;
  bool Fired() const noexcept { return FFired.load(); }
  int Handle() const noexcept { return FEventFd; }

private:
  int FEventFd = -1;
  std::atomic<bool> FFired{false};
};

// Limits shared by a handler and whatever it sits on. 0 means wait without limit.
struct TqorIdIOSettings {
  int ConnectTimeout = 0;  // milliseconds for name resolution aside, connect and TLS handshake
  int ReadTimeout = 0;     // milliseconds any single read or write may wait
  std::shared_ptr<TqorIdCancelSignal> Cancel;
};

class IqorIdIOHandler {
public:
  virtual ~IqorIdIOHandler() = default;

  // Connects to the destination (through whatever tunnel the handler has) and, for a TLS
  // handler, completes the handshake for aHost.
  virtual void Open(const std::string& aHost, std::uint16_t aPort) = 0;
  virtual void Close() noexcept = 0;
  virtual bool Connected() const = 0;

  // Up to aCapacity bytes; 0 when the peer closed the connection. Waits at most ReadTimeout.
  virtual std::size_t Read(char* aBuffer, std::size_t aCapacity) = 0;
  // All of the bytes, or an exception.
  virtual void Write(const char* aData, std::size_t aSize) = 0;

  virtual void SetIOSettings(const TqorIdIOSettings& aSettings) = 0;
};

class TqorIdIOHandlerSocket;

// A tunnel set up on the freshly connected socket before anything else runs over it (HTTP
// CONNECT, SOCKS). The socket handler connects to ProxyHost:ProxyPort and then calls Negotiate.
class IqorIdTransparentProxy {
public:
  virtual ~IqorIdTransparentProxy() = default;
  virtual std::string ProxyHost() const = 0;
  virtual std::uint16_t ProxyPort() const = 0;
  virtual void Negotiate(TqorIdIOHandlerSocket& aSocket, const std::string& aHost, std::uint16_t aPort) = 0;
};

}  // namespace qor
