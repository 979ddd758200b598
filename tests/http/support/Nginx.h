#pragma once
// A private nginx on 127.0.0.1 with a test certificate authority made by the openssl command at
// start: plain HTTP, HTTPS with a good certificate, an expired one, one for another host, a
// self-signed one, a TLS 1.3-only server, and an upload location that reads the whole body.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace qortest {

class Nginx {
public:
  Nginx();  // throws std::runtime_error when nginx or openssl cannot be started
  ~Nginx();
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  std::uint16_t HttpPort, HttpsPort, ExpiredPort, OtherHostPort, SelfSignedPort, Tls13Port, BackendPort;

  const std::string& Dir() const { return FDir; }
  std::string CAFile() const { return FDir + "/ca.pem"; }
  std::string ClientCert() const { return FDir + "/client.pem"; }
  std::string ClientKey() const { return FDir + "/client.key"; }  // password "secret"
  static constexpr const char* ClientKeyPassword = "secret";

  std::string Http(const std::string& aPath) const;
  std::string Https(std::uint16_t aPort, const std::string& aPath, const std::string& aHost = "localhost") const;

  static constexpr std::size_t BigSize = 2 * 1024 * 1024;

private:
  void Stop();
  std::string FDir;
  pid_t FPid = -1;
};

// A free TCP port on 127.0.0.1 at the time of the call.
std::uint16_t FreePort();
// Runs a shell command; throws with its output on failure.
void RunShell(const std::string& aCommand);

}  // namespace qortest
