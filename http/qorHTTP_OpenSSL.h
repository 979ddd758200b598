#pragma once
// TLS over OpenSSL as a transport handler. The handshake runs over the socket handler's own reads
// and writes, so tunnels below and time-outs and cancellation apply to it unchanged.
//
// The library generation and library folder of the OpenSSL options have no effect here: on
// Linux the system's OpenSSL 3 is linked when the program is built.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "http/qorHTTP_Options.h"
#include "http/qorHTTP_Socket.h"

typedef struct ssl_st SSL;
typedef struct bio_st BIO;

namespace qor {

class TqorOpenSSLContext;

class TqorIdSSLIOHandlerSocketOpenSSL : public TqorIdIOHandlerSocket {
public:
  TqorIdSSLIOHandlerSocketOpenSSL();
  ~TqorIdSSLIOHandlerSocketOpenSSL() override;

  // Reads what the handshake needs from the options: versions, verification, files, ALPN.
  // Contexts are shared between handlers with equal settings; each connection still does a
  // full handshake.
  void Configure(const TqorSocketTLS_Options_Base& aOptions, const TqorStringList& aALPNProtocols);
  // Asked for the private-key password when the key file is loaded.
  void SetOnGetPassword(std::function<std::string()> aHandler) { FOnGetPassword = std::move(aHandler); }

  std::size_t Read(char* aBuffer, std::size_t aCapacity) override;
  void Write(const char* aData, std::size_t aSize) override;
  void Close() noexcept override;

  // Negotiated after Open: "TLSv1.2", "TLSv1.3"; and the ALPN protocol, empty when none.
  std::string NegotiatedVersion() const;
  std::string NegotiatedALPN() const;

protected:
  void StartTLS(const std::string& aHost) override;

private:
  friend struct TqorOpenSSLBio;
  [[noreturn]] void RaiseSSLError(int aResult, const char* aWhat);

  TwsTLSVersions FVersion = TwsTLSVersions::tlsUndefined;
  bool FVerify = true;
  std::string FRootCertFile, FCertFile, FKeyFile, FPassword;
  TqorStringList FALPN;
  std::function<std::string()> FOnGetPassword;

  std::shared_ptr<TqorOpenSSLContext> FContext;
  SSL* FSSL = nullptr;
  std::exception_ptr FTransportError;  // what the socket under OpenSSL threw
};

}  // namespace qor
