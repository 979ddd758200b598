#pragma once
// The plain TCP transport: name resolution, connect and socket reads and writes, each wait
// bounded by the time-outs and interruptible by the cancel signal.

#include <memory>
#include <string>

#include "http/qorHTTP_IOHandler.h"

namespace qor {

class TqorIdIOHandlerSocket : public IqorIdIOHandler {
public:
  TqorIdIOHandlerSocket();
  ~TqorIdIOHandlerSocket() override;
  TqorIdIOHandlerSocket(const TqorIdIOHandlerSocket&) = delete;
  TqorIdIOHandlerSocket& operator=(const TqorIdIOHandlerSocket&) = delete;

  void Open(const std::string& aHost, std::uint16_t aPort) override;
  void Close() noexcept override;
  bool Connected() const override { return FSocket >= 0; }
  std::size_t Read(char* aBuffer, std::size_t aCapacity) override { return RawRead(aBuffer, aCapacity); }
  void Write(const char* aData, std::size_t aSize) override { RawWrite(aData, aSize); }
  void SetIOSettings(const TqorIdIOSettings& aSettings) override { FSettings = aSettings; }
  const TqorIdIOSettings& IOSettings() const { return FSettings; }

  // Not owned by the handler's caller once set; replaced or removed with nullptr.
  void SetTransparentProxy(std::shared_ptr<IqorIdTransparentProxy> aProxy) { FProxy = std::move(aProxy); }
  IqorIdTransparentProxy* TransparentProxy() const { return FProxy.get(); }

  // The socket as such, for tunnels and TLS layers: plain bytes, same waits and errors.
  std::size_t RawRead(char* aBuffer, std::size_t aCapacity);
  void RawWrite(const char* aData, std::size_t aSize);
  int Socket() const { return FSocket; }

protected:
  // Runs once the socket (and any tunnel) is up; TLS handlers do their handshake here.
  virtual void StartTLS(const std::string& /*aHost*/) {}

  enum class TWait { Connect, Read, Write };
  void WaitFor(TWait aWait);

private:
  void ConnectSocket(const std::string& aHost, std::uint16_t aPort);

  int FSocket = -1;
  TqorIdIOSettings FSettings;
  std::shared_ptr<IqorIdTransparentProxy> FProxy;
  long long FConnectDeadline = 0;  // monotonic ms while connecting, 0 otherwise
};

}  // namespace qor
