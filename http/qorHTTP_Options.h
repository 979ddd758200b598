/*
 * Settings records for the connection code: TLS basics and provider choice, OpenSSL and SChannel
 * settings, proxy, log-file and authentication-token records. Every class here derives from
 * TqorPersistent. Each is copied with a virtual Assign that checks the source's class at run time
 * and throws for classes it does not handle; ClassName names both records in that error. Records
 * that hold other records own them through unique_ptr, delete their copy operations and have
 * setters that copy into the owned object with Assign.
 */
#pragma once
// Connection option records: small settings objects copied with Assign. Record-typed properties
// copy into the owned object instead of replacing it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

// TLS versions in increasing protocol order; tlsUndefined is the zero value and the default of
// FVersion.
enum class TwsTLSVersions : std::uint8_t { tlsUndefined = 0, tls1_0 = 1, tls1_1 = 2, tls1_2 = 3, tls1_3 = 4 };
enum class TwsTLSIOHandler : std::uint8_t { iohOpenSSL = 0, iohSChannel = 1 };
enum class TwsOpenSSLAPI : std::uint8_t { oslAPI_1_0 = 0, oslAPI_1_1 = 1, oslAPI_3_0 = 2 };
enum class TwsOpenSSLLibPath : std::uint8_t { oslpNone = 0, oslpDefaultFolder = 1, oslpCustomPath = 2 };
enum class TwsOpenSSLSymLinks : std::uint8_t {
  oslsSymLinksDefault = 0, oslsSymLinksLoadFirst = 1, oslsSymLinksLoad = 2, oslsSymLinksDontLoad = 3
};
enum class TwsProxy : std::uint8_t { pxyHTTP = 0, pxySocks4 = 1, pxySocks4A = 2, pxySocks5 = 3 };
enum class TqorSChannelCertStoreName : std::uint8_t { scsnMY = 0, scsnRoot = 1, scsnTrust = 2, scsnCA = 3 };
enum class TqorSChannelCertStorePath : std::uint8_t { scspStoreCurrentUser = 0, scspStoreLocalMachine = 1 };

using TqorStringList = std::vector<std::string>;

// Root of the records. Assign from a kind the record does not know fails here.
class TqorPersistent {
public:
  // Virtual, so a record deleted through a TqorPersistent pointer runs its derived destructor.
  virtual ~TqorPersistent() = default;
  // Overridden by QOR_RECORD_CLASS in each record; a record without the macro reports its nearest
  // base's name.
  virtual const char* ClassName() const { return "TqorPersistent"; }
  // The default always throws through AssignError. Overrides copy the sources they recognise and
  // pass anything else up their base chain.
  virtual void Assign(const TqorPersistent& aSource);

protected:
  // Construction and copying are protected, so only record classes create or copy a
  // TqorPersistent; outside code copies through Assign.
  TqorPersistent() = default;
  TqorPersistent(const TqorPersistent&) = default;
  TqorPersistent& operator=(const TqorPersistent&) = default;
  // Always throws EqorAssignError naming the source's class and this record's class.
  [[noreturn]] void AssignError(const TqorPersistent& aSource) const;
};

// Expands to a ClassName override that returns the class name as written. It is undefined at the
// end of the header so the macro does not reach includers.
#define QOR_RECORD_CLASS(name) \
  const char* ClassName() const override { return #name; }

// TLS settings shared by every TLS record: certificate, key and root files, the key password,
// verification and version.
class TqorSocketTLS_Options_Base : public TqorPersistent {
public:
  TqorSocketTLS_Options_Base() = default;
  QOR_RECORD_CLASS(TqorSocketTLS_Options_Base)
  void Assign(const TqorPersistent& aSource) override;

  const std::string& CertFile() const { return FCertFile; }
  void SetCertFile(const std::string& v) { FCertFile = v; }
  const std::string& KeyFile() const { return FKeyFile; }
  void SetKeyFile(const std::string& v) { FKeyFile = v; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& v) { FPassword = v; }
  const std::string& RootCertFile() const { return FRootCertFile; }
  void SetRootCertFile(const std::string& v) { FRootCertFile = v; }
  bool VerifyCertificate() const { return FVerifyCertificate; }
  void SetVerifyCertificate(bool v) { FVerifyCertificate = v; }
  std::int32_t VerifyDepth() const { return FVerifyDepth; }
  void SetVerifyDepth(std::int32_t v) { FVerifyDepth = v; }
  TwsTLSVersions Version() const { return FVersion; }
  void SetVersion(TwsTLSVersions v) { FVersion = v; }

protected:
  // Copies every field below except FVerifyDepth.
  void AssignBasics(const TqorSocketTLS_Options_Base& aSource);

  std::string FCertFile;
  std::string FKeyFile;
  std::string FPassword;
  std::string FRootCertFile;
  // On by default: a client that accepts any certificate cannot tell the service from an
  // impostor. Callers who need the old behaviour switch it off.
  bool FVerifyCertificate = true;
  // Copied by TqorSocketTLS_Options_Base::Assign but not by AssignBasics. TqorIdHTTPTLS_Options
  // therefore keeps its own value when assigned from a TCP record.
  std::int32_t FVerifyDepth = 0;
  TwsTLSVersions FVersion = TwsTLSVersions::tlsUndefined;
};

// OpenSSL loading settings. On Linux the system's OpenSSL 3 is linked at build time, so the
// library generation and folder are kept for the records' sake and have no effect.
class TqorSocketOpenSSL_Options : public TqorPersistent {
public:
  TqorSocketOpenSSL_Options() = default;
  QOR_RECORD_CLASS(TqorSocketOpenSSL_Options)
  void Assign(const TqorPersistent& aSource) override;

  TwsOpenSSLAPI APIVersion() const { return FAPIVersion; }
  void SetAPIVersion(TwsOpenSSLAPI v) { FAPIVersion = v; }
  const std::string& LibPathCustom() const { return FLibPathCustom; }
  void SetLibPathCustom(const std::string& v) { FLibPathCustom = v; }
  TwsOpenSSLLibPath LibPath() const { return FLibPath; }
  void SetLibPath(TwsOpenSSLLibPath v) { FLibPath = v; }
  TwsOpenSSLSymLinks UnixSymLinks() const { return FUnixSymLinks; }
  void SetUnixSymLinks(TwsOpenSSLSymLinks v) { FUnixSymLinks = v; }

private:
  TwsOpenSSLAPI FAPIVersion = TwsOpenSSLAPI::oslAPI_1_0;
  std::string FLibPathCustom;
  TwsOpenSSLLibPath FLibPath = TwsOpenSSLLibPath::oslpNone;
  TwsOpenSSLSymLinks FUnixSymLinks = TwsOpenSSLSymLinks::oslsSymLinksDefault;
};

// Adds only a class name. The inherited Assign accepts any TqorSocketOpenSSL_Options source.
class TqorOpenSSLClient_Options : public TqorSocketOpenSSL_Options {
public:
  QOR_RECORD_CLASS(TqorOpenSSLClient_Options)
};

// SChannel settings, held next to the OpenSSL ones in TqorSocketTLS_Options.
// TqorIdHTTPTLS_Options::Assign copies them from a TCP record.
class TqorSocketSChannel_Options : public TqorPersistent {
public:
  TqorSocketSChannel_Options() = default;
  QOR_RECORD_CLASS(TqorSocketSChannel_Options)
  void Assign(const TqorPersistent& aSource) override;

  const std::string& CertHash() const { return FCertHash; }
  void SetCertHash(const std::string& v) { FCertHash = v; }
  TqorSChannelCertStoreName CertStoreName() const { return FCertStoreName; }
  void SetCertStoreName(TqorSChannelCertStoreName v) { FCertStoreName = v; }
  TqorSChannelCertStorePath CertStorePath() const { return FCertStorePath; }
  void SetCertStorePath(TqorSChannelCertStorePath v) { FCertStorePath = v; }
  const std::string& CipherList() const { return FCipherList; }
  void SetCipherList(const std::string& v) { FCipherList = v; }

private:
  std::string FCertHash;
  TqorSChannelCertStoreName FCertStoreName = TqorSChannelCertStoreName::scsnMY;
  TqorSChannelCertStorePath FCertStorePath = TqorSChannelCertStorePath::scspStoreCurrentUser;
  std::string FCipherList;
};

// Adds only a class name over TqorSocketSChannel_Options.
class TqorSChannelClient_Options : public TqorSocketSChannel_Options {
public:
  QOR_RECORD_CLASS(TqorSChannelClient_Options)
};

// Adds the provider choice, the ALPN list and both provider records to the TLS basics.
class TqorSocketTLS_Options : public TqorSocketTLS_Options_Base {
public:
  TqorSocketTLS_Options();
  // Copying is deleted because the owned records sit behind unique_ptr; copy settings with Assign
  // instead.
  TqorSocketTLS_Options(const TqorSocketTLS_Options&) = delete;
  TqorSocketTLS_Options& operator=(const TqorSocketTLS_Options&) = delete;
  ~TqorSocketTLS_Options() override;
  QOR_RECORD_CLASS(TqorSocketTLS_Options)
  void Assign(const TqorPersistent& aSource) override;

  // The non-const overload lets callers edit the owned list in place.
  TqorStringList& ALPNProtocols() { return *FALPNProtocols; }
  const TqorStringList& ALPNProtocols() const { return *FALPNProtocols; }
  // Copies into the owned list, so references obtained earlier from ALPNProtocols() see the new
  // contents.
  void SetALPNProtocols(const TqorStringList& v) { *FALPNProtocols = v; }
  TwsTLSIOHandler IOHandler() const { return FIOHandler; }
  void SetIOHandler(TwsTLSIOHandler v) { FIOHandler = v; }
  TqorOpenSSLClient_Options& OpenSSL_Options() { return *FOpenSSL_Options; }
  const TqorOpenSSLClient_Options& OpenSSL_Options() const { return *FOpenSSL_Options; }
  // Copies through Assign into the owned record instead of replacing it, keeping references from
  // OpenSSL_Options() valid.
  void SetOpenSSL_Options(const TqorOpenSSLClient_Options& v) { FOpenSSL_Options->Assign(v); }
  TqorSChannelClient_Options& SChannel_Options() { return *FSChannel_Options; }
  const TqorSChannelClient_Options& SChannel_Options() const { return *FSChannel_Options; }
  void SetSChannel_Options(const TqorSChannelClient_Options& v) { FSChannel_Options->Assign(v); }

protected:
  // Created in the constructor and never reset here; the getters dereference these pointers
  // without checking.
  std::unique_ptr<TqorStringList> FALPNProtocols;
  // OpenSSL is the default provider.
  TwsTLSIOHandler FIOHandler = TwsTLSIOHandler::iohOpenSSL;
  std::unique_ptr<TqorOpenSSLClient_Options> FOpenSSL_Options;
  std::unique_ptr<TqorSChannelClient_Options> FSChannel_Options;
};

// Only a new class name; Assign is inherited from TqorSocketTLS_Options.
class TqorTCPTLS_Options : public TqorSocketTLS_Options {
public:
  QOR_RECORD_CLASS(TqorTCPTLS_Options)
};

// Overrides Assign so that a TqorTCPTLS_Options source copies the basics and both provider records
// in one call.
class TqorIdHTTPTLS_Options : public TqorTCPTLS_Options {
public:
  QOR_RECORD_CLASS(TqorIdHTTPTLS_Options)
  void Assign(const TqorPersistent& aSource) override;
};

// Proxy endpoint, credentials and protocol. Disabled by default, with port 0 and HTTP as the type.
class TqorSocketProxy_Options : public TqorPersistent {
public:
  TqorSocketProxy_Options() = default;
  QOR_RECORD_CLASS(TqorSocketProxy_Options)
  void Assign(const TqorPersistent& aSource) override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  const std::string& Host() const { return FHost; }
  void SetHost(const std::string& v) { FHost = v; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& v) { FPassword = v; }
  std::int32_t Port() const { return FPort; }
  void SetPort(std::int32_t v) { FPort = v; }
  TwsProxy ProxyType() const { return FProxyType; }
  void SetProxyType(TwsProxy v) { FProxyType = v; }
  const std::string& Username() const { return FUsername; }
  void SetUsername(const std::string& v) { FUsername = v; }

private:
  bool FEnabled = false;
  std::string FHost;
  std::string FPassword;
  std::int32_t FPort = 0;
  TwsProxy FProxyType = TwsProxy::pxyHTTP;
  std::string FUsername;
};

// Adds only a class name. Assign from any TqorSocketProxy_Options source copies all six fields.
class TqorTCPProxy_Options : public TqorSocketProxy_Options {
public:
  QOR_RECORD_CLASS(TqorTCPProxy_Options)
};

class TqorHTTPProxy_Options : public TqorTCPProxy_Options {
public:
  QOR_RECORD_CLASS(TqorHTTPProxy_Options)
};

// Socket log target: an on/off switch and a file name, off by default.
class TqorSocketLogFile : public TqorPersistent {
public:
  TqorSocketLogFile() = default;
  QOR_RECORD_CLASS(TqorSocketLogFile)
  void Assign(const TqorPersistent& aSource) override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v) { FFileName = v; }

private:
  bool FEnabled = false;
  std::string FFileName;
};

class TqorTCPLogFile : public TqorSocketLogFile {
public:
  QOR_RECORD_CLASS(TqorTCPLogFile)
};

// Not derived from TqorSocketLogFile, so Assign between the two log records throws in either
// direction.
class TqorHttpLogFile : public TqorPersistent {
public:
  TqorHttpLogFile() = default;
  QOR_RECORD_CLASS(TqorHttpLogFile)
  void Assign(const TqorPersistent& aSource) override;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v) { FFileName = v; }

private:
  std::string FFileName;
};

// Token sources; their components plug in with the proxy and token features.
class TqorHTTPComponentClientAuthToken_Base;

class TqorHTTPAuthentication_Token : public TqorPersistent {
public:
  TqorHTTPAuthentication_Token() = default;
  QOR_RECORD_CLASS(TqorHTTPAuthentication_Token)
  // Copies the two references and the time-out, so that copying an authentication record works
  // instead of failing on its own token.
  void Assign(const TqorPersistent& aSource) override;

  // The token components are not owned: this record never creates or deletes them, and they may be
  // null.
  TqorHTTPComponentClientAuthToken_Base* OAuth() const { return FOAuth; }
  void SetOAuth(TqorHTTPComponentClientAuthToken_Base* v) { FOAuth = v; }
  TqorHTTPComponentClientAuthToken_Base* JWT() const { return FJWT; }
  void SetJWT(TqorHTTPComponentClientAuthToken_Base* v) { FJWT = v; }
  std::int32_t ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(std::int32_t v) { FReadTimeout = v; }

private:
  TqorHTTPComponentClientAuthToken_Base* FOAuth = nullptr;
  TqorHTTPComponentClientAuthToken_Base* FJWT = nullptr;
  std::int32_t FReadTimeout = 60000;
};

// Holds one owned token record. Copying is deleted; Assign copies the token's fields instead.
class TqorIdHTTPAuthentication_Options : public TqorPersistent {
public:
  TqorIdHTTPAuthentication_Options();
  TqorIdHTTPAuthentication_Options(const TqorIdHTTPAuthentication_Options&) = delete;
  TqorIdHTTPAuthentication_Options& operator=(const TqorIdHTTPAuthentication_Options&) = delete;
  ~TqorIdHTTPAuthentication_Options() override;
  QOR_RECORD_CLASS(TqorIdHTTPAuthentication_Options)
  void Assign(const TqorPersistent& aSource) override;

  TqorHTTPAuthentication_Token& Token() { return *FToken; }
  const TqorHTTPAuthentication_Token& Token() const { return *FToken; }
  // Copies into the owned token, so references from Token() stay valid.
  void SetToken(const TqorHTTPAuthentication_Token& v) { FToken->Assign(v); }

private:
  // Created in the constructor and never null afterwards.
  std::unique_ptr<TqorHTTPAuthentication_Token> FToken;
};

#undef QOR_RECORD_CLASS

}  // namespace qor
