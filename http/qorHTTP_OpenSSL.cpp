/*
 * Adds TLS to the socket handler through OpenSSL. Configure stores the settings and drops the
 * current context. StartTLS then finds or builds a shared SSL_CTX keyed by those settings and the
 * files' stamps. It binds a new SSL to a custom BIO that routes OpenSSL's I/O through RawRead and
 * RawWrite, sets SNI and name checks, and runs the handshake. Read and Write use the SSL object
 * once it exists and the plain socket before that. Exceptions caught in the BIO wait in
 * FTransportError until RaiseSSLError rethrows them.
 */
#include "http/qorHTTP_OpenSSL.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "http/qorHTTP_Exceptions.h"

namespace qor {

// One SSL_CTX per distinct set of TLS settings. Building a context (the system trust store,
// certificate and key files) costs more than the handshake's own client work, so handlers with
// the same settings share it.
class TqorOpenSSLContext {
public:
  // Frees the SSL_CTX when the last shared_ptr lets go, so a context evicted from the cache stays
  // alive for handlers still using it.
  explicit TqorOpenSSLContext(SSL_CTX* aCtx) : Ctx(aCtx) {}
  ~TqorOpenSSLContext() { SSL_CTX_free(Ctx); }
  TqorOpenSSLContext(const TqorOpenSSLContext&) = delete;
  TqorOpenSSLContext& operator=(const TqorOpenSSLContext&) = delete;
  SSL_CTX* Ctx;
};

namespace {

// The path plus its modification time and size, so a rewritten file changes the cache key and a
// new context is built. Gives "-" for no file and the path with "?" when stat fails.
std::string FileStamp(const std::string& aPath) {
  if (aPath.empty()) return "-";
  struct stat st{};
  if (::stat(aPath.c_str(), &st) != 0) return aPath + "?";
  return aPath + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_size);
}

bool IsIPLiteral(const std::string& aHost) {
  // 16 bytes holds an IPv6 address, the larger of the two forms.
  unsigned char buf[16];
  return inet_pton(AF_INET, aHost.c_str(), buf) == 1 || inet_pton(AF_INET6, aHost.c_str(), buf) == 1;
}

// The text of the TLS library's error queue, most specific first; cleared afterwards.
std::string TakeErrorText() {
  std::string text;
  unsigned long code;
  char buf[256];
  while ((code = ERR_get_error()) != 0) {
    ERR_error_string_n(code, buf, sizeof buf);
    if (!text.empty()) text += "\r\n";
    text += buf;
  }
  return text;
}

// aUser points at the std::function set in StartTLS. The answer is cut to aSize bytes. A missing
// function or one that throws yields 0, so the key load fails instead of an exception crossing
// OpenSSL.
int PasswordCallback(char* aBuffer, int aSize, int /*rwflag*/, void* aUser) {
  auto* handler = static_cast<std::function<std::string()>*>(aUser);
  if (!handler || !*handler || aSize <= 0) return 0;
  std::string password;
  try {
    password = (*handler)();
  } catch (...) {
    return 0;
  }
  const int n = static_cast<int>(std::min<std::size_t>(password.size(), static_cast<std::size_t>(aSize)));
  std::memcpy(aBuffer, password.data(), static_cast<std::size_t>(n));
  return n;
}

struct TContextCache {
  std::mutex Lock;
  std::deque<std::pair<std::string, std::shared_ptr<TqorOpenSSLContext>>> Entries;
  // When full, the oldest inserted entry is dropped, however recently it was used.
  static constexpr std::size_t Capacity = 16;
};

TContextCache& Cache() {
  static TContextCache cache;
  return cache;
}

}  // namespace

// Glue between OpenSSL and the socket handler: OpenSSL's reads and writes become the handler's
// raw reads and writes, with their waits. Exceptions cannot cross OpenSSL, so they are parked in
// the handler and raised again once the OpenSSL call returns.
struct TqorOpenSSLBio {
  static TqorIdSSLIOHandlerSocketOpenSSL* Handler(BIO* b) {
    return static_cast<TqorIdSSLIOHandlerSocketOpenSSL*>(BIO_get_data(b));
  }
  static int Read(BIO* b, char* buf, int len) {
    // Retry flags are cleared so OpenSSL does not wait and retry; RawRead and RawWrite do the
    // blocking. A RawRead result of 0 reaches OpenSSL as the end of the stream.
    BIO_clear_retry_flags(b);
    auto* h = Handler(b);
    if (!h || len <= 0) return 0;
    try {
      return static_cast<int>(h->RawRead(buf, static_cast<std::size_t>(len)));
    } catch (...) {
      h->FTransportError = std::current_exception();
      return -1;
    }
  }
  static int Write(BIO* b, const char* buf, int len) {
    BIO_clear_retry_flags(b);
    auto* h = Handler(b);
    if (!h || len <= 0) return 0;
    try {
      h->RawWrite(buf, static_cast<std::size_t>(len));
      // RawWrite either takes all of buf or throws, so success reports the full length.
      return len;
    } catch (...) {
      h->FTransportError = std::current_exception();
      return -1;
    }
  }
  // Only flush reports success; every other control request returns 0.
  static long Ctrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }
  static int Create(BIO* b) {
    BIO_set_init(b, 1);
    return 1;
  }
  static BIO_METHOD* Method() {
    static BIO_METHOD* method = [] {
      // Built once on first use and shared by every handler; nothing frees it.
      BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "qor transport");
      BIO_meth_set_read(m, Read);
      BIO_meth_set_write(m, Write);
      BIO_meth_set_ctrl(m, Ctrl);
      BIO_meth_set_create(m, Create);
      return m;
    }();
    return method;
  }
};

TqorIdSSLIOHandlerSocketOpenSSL::TqorIdSSLIOHandlerSocketOpenSSL() = default;

TqorIdSSLIOHandlerSocketOpenSSL::~TqorIdSSLIOHandlerSocketOpenSSL() { Close(); }

void TqorIdSSLIOHandlerSocketOpenSSL::Configure(const TqorSocketTLS_Options_Base& aOptions,
                                                const TqorStringList& aALPNProtocols) {
  FVersion = aOptions.Version();
  FVerify = aOptions.VerifyCertificate();
  FRootCertFile = aOptions.RootCertFile();
  FCertFile = aOptions.CertFile();
  FKeyFile = aOptions.KeyFile();
  FPassword = aOptions.Password();
  FALPN = aALPNProtocols;
  // Dropping the context makes the next StartTLS look up the cache with the new settings.
  FContext.reset();
}

void TqorIdSSLIOHandlerSocketOpenSSL::Close() noexcept {
  if (FSSL) {
    // After a transport failure no close_notify is tried over the failed transport.
    if (!FTransportError) SSL_shutdown(FSSL);  // close_notify, no wait for the answer
    SSL_free(FSSL);
    FSSL = nullptr;
    // Clears the error queue so leftovers do not show up in a later connection's error text.
    ERR_clear_error();
  }
  FTransportError = nullptr;
  TqorIdIOHandlerSocket::Close();
}

void TqorIdSSLIOHandlerSocketOpenSSL::StartTLS(const std::string& aHost) {
  if (!FContext) {
    std::string alpnWire;
    for (const auto& p : FALPN)
      if (!p.empty() && p.size() <= 255) alpnWire += static_cast<char>(p.size()) + p;
    std::string key = std::to_string(static_cast<int>(FVersion)) + "|" + (FVerify ? "v" : "n") + "|" +
                      FileStamp(FRootCertFile) + "|" + FileStamp(FCertFile) + "|" + FileStamp(FKeyFile) + "|" +
                      FPassword + "|" + alpnWire;
    auto& cache = Cache();
    {
      std::lock_guard lock(cache.Lock);
      // Every matching entry is assigned in turn, so the last match wins when two threads built
      // the same key.
      for (auto& e : cache.Entries)
        if (e.first == key) FContext = e.second;
    }
    if (!FContext) {
      ERR_clear_error();
      SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
      if (!ctx) throw EqorTLSError("Could not load SSL library.");
      auto holder = std::make_shared<TqorOpenSSLContext>(ctx);
      int version = 0;
      // A named version pins both the minimum and the maximum to it; tlsUndefined allows 1.0
      // through 1.3.
      switch (FVersion) {
        case TwsTLSVersions::tls1_0: version = TLS1_VERSION; break;
        case TwsTLSVersions::tls1_1: version = TLS1_1_VERSION; break;
        case TwsTLSVersions::tls1_2: version = TLS1_2_VERSION; break;
        case TwsTLSVersions::tls1_3: version = TLS1_3_VERSION; break;
        case TwsTLSVersions::tlsUndefined: break;
      }
      if (version) {
        SSL_CTX_set_min_proto_version(ctx, version);
        SSL_CTX_set_max_proto_version(ctx, version);
        // OpenSSL 3 refuses TLS 1.0 and 1.1 above security level 0; a caller who asks for one
        // of them explicitly gets it.
        if (version < TLS1_2_VERSION) SSL_CTX_set_security_level(ctx, 0);
      } else {
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
      }
      // A server closing without close_notify then reads as a clean end rather than an error.
      SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
      SSL_CTX_set_read_ahead(ctx, 1);
      // A given root file is the trust store even with verification off; the system paths are
      // loaded only when verifying without one.
      if (!FRootCertFile.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, FRootCertFile.c_str(), nullptr) != 1)
          throw EqorTLSError("Could not load root certificate.");
      } else if (FVerify) {
        SSL_CTX_set_default_verify_paths(ctx);
      }
      SSL_CTX_set_verify(ctx, FVerify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
      if (!FCertFile.empty() && SSL_CTX_use_certificate_chain_file(ctx, FCertFile.c_str()) != 1)
        throw EqorTLSError("Could not load certificate.");
      if (!FKeyFile.empty()) {
        // ask lives on the stack, and OpenSSL holds its address only until the two resets below,
        // so no pointer to it outlives this block. FOnGetPassword, when set, takes precedence over
        // the stored password.
        std::function<std::string()> ask = FOnGetPassword ? FOnGetPassword : [this] { return FPassword; };
        SSL_CTX_set_default_passwd_cb(ctx, PasswordCallback);
        SSL_CTX_set_default_passwd_cb_userdata(ctx, &ask);
        const int ok = SSL_CTX_use_PrivateKey_file(ctx, FKeyFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_set_default_passwd_cb(ctx, nullptr);
        SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
        if (ok != 1 || (!FCertFile.empty() && SSL_CTX_check_private_key(ctx) != 1))
          throw EqorTLSError("Could not load key, check password.");
      }
      if (!alpnWire.empty())
        SSL_CTX_set_alpn_protos(ctx, reinterpret_cast<const unsigned char*>(alpnWire.data()),
                                static_cast<unsigned>(alpnWire.size()));
      ERR_clear_error();
      // The context enters the cache only after every step succeeded. A throw above drops holder,
      // and the context is freed.
      FContext = holder;
      std::lock_guard lock(cache.Lock);
      cache.Entries.emplace_back(std::move(key), holder);
      if (cache.Entries.size() > TContextCache::Capacity) cache.Entries.pop_front();
    }
  }

  // Each connection gets its own SSL. One BIO serves both directions, and its data points back at
  // this handler, so Close must free the SSL before the handler goes.
  FSSL = SSL_new(FContext->Ctx);
  if (!FSSL) throw EqorTLSError("Could not load SSL library.");
  BIO* bio = BIO_new(TqorOpenSSLBio::Method());
  BIO_set_data(bio, this);
  SSL_set_bio(FSSL, bio, bio);
  const bool ipLiteral = IsIPLiteral(aHost);
  // Server names are host names; RFC 6066 keeps address literals out of SNI.
  if (!ipLiteral) SSL_set_tlsext_host_name(FSSL, aHost.c_str());
  // With verification on, the certificate must match aHost as an IP address for a literal and as a
  // host name otherwise.
  if (FVerify) {
    if (ipLiteral)
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(FSSL), aHost.c_str());
    else
      SSL_set1_host(FSSL, aHost.c_str());
  }
  // Cleared so that an error raised after the handshake comes from this handshake.
  FTransportError = nullptr;
  const int rc = SSL_connect(FSSL);
  if (rc != 1) RaiseSSLError(rc, "Error connecting with SSL.");
}

// A transport exception parked by the BIO is rethrown unchanged and the queue cleared. Otherwise
// the text is built from the error queue plus the verify result in parentheses when it is not
// X509_V_OK. When both are empty, SSL_get_error decides: syscall or zero-return reads as the
// server closing.
void TqorIdSSLIOHandlerSocketOpenSSL::RaiseSSLError(int aResult, const char* aWhat) {
  if (FTransportError) {
    auto e = FTransportError;
    FTransportError = nullptr;
    ERR_clear_error();
    std::rethrow_exception(e);
  }
  std::string text = TakeErrorText();
  if (FSSL) {
    const long verify = SSL_get_verify_result(FSSL);
    if (verify != X509_V_OK) text += std::string(text.empty() ? "" : " ") + "(" + X509_verify_cert_error_string(verify) + ")";
    if (text.empty()) {
      const int err = SSL_get_error(FSSL, aResult);
      text = err == SSL_ERROR_SYSCALL || err == SSL_ERROR_ZERO_RETURN ? "Connection closed by the server."
                                                                        : "SSL error " + std::to_string(err) + ".";
    }
  }
  throw EqorTLSError(std::string(aWhat) + "\r\n" + text);
}

std::size_t TqorIdSSLIOHandlerSocketOpenSSL::Read(char* aBuffer, std::size_t aCapacity) {
  if (!FSSL) return TqorIdIOHandlerSocket::Read(aBuffer, aCapacity);
  std::size_t got = 0;
  // Success returns the bytes read. A close_notify, or under the ignore-EOF option an unannounced
  // close, gives SSL_ERROR_ZERO_RETURN and so 0.
  if (SSL_read_ex(FSSL, aBuffer, aCapacity, &got) == 1) return got;
  const int err = SSL_get_error(FSSL, 0);
  if (err == SSL_ERROR_ZERO_RETURN) return 0;
  // A syscall error with an empty queue and no parked exception is also treated as the end of the
  // stream.
  if (!FTransportError && err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return 0;  // plain EOF
  RaiseSSLError(0, "Error reading with SSL.");
}

void TqorIdSSLIOHandlerSocketOpenSSL::Write(const char* aData, std::size_t aSize) {
  if (!FSSL) return TqorIdIOHandlerSocket::Write(aData, aSize);
  while (aSize > 0) {
    std::size_t done = 0;
    // SSL_write_ex may report fewer bytes than asked, so the loop moves past the written part and
    // sends the rest.
    if (SSL_write_ex(FSSL, aData, aSize, &done) != 1) RaiseSSLError(0, "Error writing with SSL.");
    aData += done;
    aSize -= done;
  }
}

std::string TqorIdSSLIOHandlerSocketOpenSSL::NegotiatedVersion() const {
  // Empty before StartTLS; afterwards the protocol name OpenSSL reports, such as "TLSv1.3".
  return FSSL ? SSL_get_version(FSSL) : std::string();
}

std::string TqorIdSSLIOHandlerSocketOpenSSL::NegotiatedALPN() const {
  if (!FSSL) return {};
  const unsigned char* data = nullptr;
  unsigned len = 0;
  SSL_get0_alpn_selected(FSSL, &data, &len);
  // Empty when no TLS is running or the server picked no protocol.
  return data ? std::string(reinterpret_cast<const char*>(data), len) : std::string();
}

}  // namespace qor
