/*
 * Implements Assign for the option records. Each override copies fields only when the source
 * passes a dynamic_cast to its own class, which also accepts derived classes. Any other source
 * goes up the base chain and ends in TqorPersistent::Assign, which throws. Record-typed members
 * are copied through Assign on the owned object, so references to that object stay valid.
 */
#include "http/qorHTTP_Options.h"

#include "http/qorHTTP_Exceptions.h"

namespace qor {

void TqorPersistent::Assign(const TqorPersistent& aSource) { AssignError(aSource); }

void TqorPersistent::AssignError(const TqorPersistent& aSource) const {
  // Both names come from the virtual ClassName, so the most derived names appear. For example,
  // assigning a TqorHttpLogFile to a TqorSocketLogFile gives "Cannot assign a TqorHttpLogFile to a
  // TqorSocketLogFile".
  throw EqorAssignError(std::string("Cannot assign a ") + aSource.ClassName() + " to a " + ClassName());
}

// Copies the TLS fields shared by all TLS records except FVerifyDepth, which each caller copies or
// leaves as it needs.
void TqorSocketTLS_Options_Base::AssignBasics(const TqorSocketTLS_Options_Base& s) {
  FCertFile = s.FCertFile;
  FKeyFile = s.FKeyFile;
  FPassword = s.FPassword;
  FRootCertFile = s.FRootCertFile;
  FVersion = s.FVersion;
  FVerifyCertificate = s.FVerifyCertificate;
}

void TqorSocketTLS_Options_Base::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorSocketTLS_Options_Base*>(&aSource)) {
    AssignBasics(*s);
    // VerifyDepth is copied on this path only, not by AssignBasics.
    FVerifyDepth = s->FVerifyDepth;
    return;
  }
  TqorPersistent::Assign(aSource);
}

TqorSocketTLS_Options::TqorSocketTLS_Options()
    : FALPNProtocols(std::make_unique<TqorStringList>()),
      FOpenSSL_Options(std::make_unique<TqorOpenSSLClient_Options>()),
      FSChannel_Options(std::make_unique<TqorSChannelClient_Options>()) {}

TqorSocketTLS_Options::~TqorSocketTLS_Options() = default;

void TqorSocketTLS_Options::Assign(const TqorPersistent& aSource) {
  // Every TqorSocketTLS_Options source, subclasses included, stops here. The base call below
  // therefore sees only sources that are not TqorSocketTLS_Options.
  if (auto* s = dynamic_cast<const TqorSocketTLS_Options*>(&aSource)) {
    // Provider settings only; the basics and the SChannel settings stay as they were.
    FIOHandler = s->FIOHandler;
    *FALPNProtocols = *s->FALPNProtocols;
    FOpenSSL_Options->Assign(*s->FOpenSSL_Options);
    return;
  }
  TqorSocketTLS_Options_Base::Assign(aSource);
}

void TqorIdHTTPTLS_Options::Assign(const TqorPersistent& aSource) {
  // TqorIdHTTPTLS_Options derives from TqorTCPTLS_Options, so sources of either class take this
  // branch and copy basics, provider and SChannel settings together. A plain TqorSocketTLS_Options
  // source falls through to the inherited Assign.
  if (auto* s = dynamic_cast<const TqorTCPTLS_Options*>(&aSource)) {
    AssignBasics(*s);  // everything but VerifyDepth
    FIOHandler = s->IOHandler();
    *FALPNProtocols = s->ALPNProtocols();
    FOpenSSL_Options->Assign(s->OpenSSL_Options());
    FSChannel_Options->Assign(s->SChannel_Options());
    return;
  }
  TqorSocketTLS_Options::Assign(aSource);
}

void TqorSocketOpenSSL_Options::Assign(const TqorPersistent& aSource) {
  // TqorOpenSSLClient_Options also passes this cast, so client and base OpenSSL records copy into
  // each other.
  if (auto* s = dynamic_cast<const TqorSocketOpenSSL_Options*>(&aSource)) {
    FAPIVersion = s->FAPIVersion;
    FLibPath = s->FLibPath;
    FLibPathCustom = s->FLibPathCustom;
    return;
  }
  TqorPersistent::Assign(aSource);
}

void TqorSocketSChannel_Options::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorSocketSChannel_Options*>(&aSource)) {
    FCertHash = s->FCertHash;
    FCertStoreName = s->FCertStoreName;
    FCertStorePath = s->FCertStorePath;
    FCipherList = s->FCipherList;
    return;
  }
  TqorPersistent::Assign(aSource);
}

void TqorSocketProxy_Options::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorSocketProxy_Options*>(&aSource)) {
    FEnabled = s->FEnabled;
    FHost = s->FHost;
    FPort = s->FPort;
    FUsername = s->FUsername;
    FPassword = s->FPassword;
    FProxyType = s->FProxyType;
    return;
  }
  TqorPersistent::Assign(aSource);
}

void TqorSocketLogFile::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorSocketLogFile*>(&aSource)) {
    FEnabled = s->FEnabled;
    FFileName = s->FFileName;
    return;
  }
  TqorPersistent::Assign(aSource);
}

void TqorHttpLogFile::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorHttpLogFile*>(&aSource)) {
    FFileName = s->FFileName;
    return;
  }
  TqorPersistent::Assign(aSource);
}

void TqorHTTPAuthentication_Token::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorHTTPAuthentication_Token*>(&aSource)) {
    // Only the pointers are copied; afterwards both records point at the same token components.
    FOAuth = s->FOAuth;
    FJWT = s->FJWT;
    FReadTimeout = s->FReadTimeout;
    return;
  }
  TqorPersistent::Assign(aSource);
}

TqorIdHTTPAuthentication_Options::TqorIdHTTPAuthentication_Options()
    : FToken(std::make_unique<TqorHTTPAuthentication_Token>()) {}

TqorIdHTTPAuthentication_Options::~TqorIdHTTPAuthentication_Options() = default;

void TqorIdHTTPAuthentication_Options::Assign(const TqorPersistent& aSource) {
  if (auto* s = dynamic_cast<const TqorIdHTTPAuthentication_Options*>(&aSource)) {
    // Copies into the owned token rather than swapping the pointer, so references obtained from
    // Token() stay valid.
    FToken->Assign(*s->FToken);
    return;
  }
  TqorPersistent::Assign(aSource);
}

}  // namespace qor
