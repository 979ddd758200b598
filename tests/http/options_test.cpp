// Option records: defaults, enumeration numbers, the copy rules and the assignment error.

#include <gtest/gtest.h>

#include <functional>

#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_Options.h"

using namespace qor;

namespace {

// A record filled with values that differ from every default.
void Fill(TqorIdHTTPTLS_Options& o) {
  o.SetCertFile("c.pem");
  o.SetKeyFile("k.pem");
  o.SetPassword("pw");
  o.SetRootCertFile("root.pem");
  o.SetVerifyCertificate(false);
  o.SetVerifyDepth(5);
  o.SetVersion(TwsTLSVersions::tls1_3);
  o.SetALPNProtocols({"h2", "http/1.1", "x"});
  o.SetIOHandler(TwsTLSIOHandler::iohSChannel);
  // The nested OpenSSL and SChannel records are reached through mutable accessors and filled in
  // place.
  o.OpenSSL_Options().SetAPIVersion(TwsOpenSSLAPI::oslAPI_3_0);
  o.OpenSSL_Options().SetLibPath(TwsOpenSSLLibPath::oslpCustomPath);
  o.OpenSSL_Options().SetLibPathCustom("/opt/ssl");
  o.OpenSSL_Options().SetUnixSymLinks(TwsOpenSSLSymLinks::oslsSymLinksLoad);
  o.SChannel_Options().SetCertHash("abc");
  o.SChannel_Options().SetCertStoreName(TqorSChannelCertStoreName::scsnCA);
  o.SChannel_Options().SetCertStorePath(TqorSChannelCertStorePath::scspStoreLocalMachine);
  o.SChannel_Options().SetCipherList("CALG_AES_256");
}

}  // namespace

// These checks confirm that the enumerations take one byte and that selected enumerators keep
// fixed numbers. Reordering or inserting enumerators shifts these numbers and fails here.
TEST(OptionRecords, EnumerationsHaveTheirNumbersAndOneByte) {
  EXPECT_EQ(sizeof(TwsTLSVersions), 1u);
  EXPECT_EQ(sizeof(TwsProxy), 1u);
  EXPECT_EQ(static_cast<int>(TwsTLSVersions::tls1_3), 4);
  EXPECT_EQ(static_cast<int>(TwsTLSIOHandler::iohSChannel), 1);
  EXPECT_EQ(static_cast<int>(TwsOpenSSLAPI::oslAPI_3_0), 2);
  EXPECT_EQ(static_cast<int>(TwsOpenSSLLibPath::oslpCustomPath), 2);
  EXPECT_EQ(static_cast<int>(TwsOpenSSLSymLinks::oslsSymLinksDontLoad), 3);
  EXPECT_EQ(static_cast<int>(TwsProxy::pxySocks5), 3);
  EXPECT_EQ(static_cast<int>(TqorSChannelCertStoreName::scsnCA), 3);
  EXPECT_EQ(static_cast<int>(TqorSChannelCertStorePath::scspStoreLocalMachine), 1);
}

TEST(OptionRecords, FreshRecordsHoldTheirDefaults) {
  TqorIdHTTPTLS_Options tls;
  EXPECT_EQ(tls.Version(), TwsTLSVersions::tlsUndefined);
  EXPECT_EQ(tls.IOHandler(), TwsTLSIOHandler::iohOpenSSL);
  EXPECT_TRUE(tls.ALPNProtocols().empty());
  EXPECT_EQ(tls.OpenSSL_Options().APIVersion(), TwsOpenSSLAPI::oslAPI_1_0);
  EXPECT_EQ(tls.OpenSSL_Options().LibPath(), TwsOpenSSLLibPath::oslpNone);
  EXPECT_EQ(tls.OpenSSL_Options().UnixSymLinks(), TwsOpenSSLSymLinks::oslsSymLinksDefault);
  EXPECT_EQ(tls.SChannel_Options().CertStoreName(), TqorSChannelCertStoreName::scsnMY);
  EXPECT_EQ(tls.VerifyDepth(), 0);
  EXPECT_TRUE(tls.CertFile().empty() && tls.KeyFile().empty() && tls.Password().empty() && tls.RootCertFile().empty());
  // Verification is on unless switched off.
  EXPECT_TRUE(tls.VerifyCertificate());

  TqorHTTPProxy_Options proxy;
  EXPECT_FALSE(proxy.Enabled());
  EXPECT_EQ(proxy.ProxyType(), TwsProxy::pxyHTTP);
  EXPECT_EQ(proxy.Port(), 0);

  TqorIdHTTPAuthentication_Options auth;
  // A fresh authentication record has a token read timeout of 60000 and no OAuth or JWT object
  // attached.
  EXPECT_EQ(auth.Token().ReadTimeout(), 60000);
  EXPECT_EQ(auth.Token().OAuth(), nullptr);
  EXPECT_EQ(auth.Token().JWT(), nullptr);

  TqorSocketLogFile socketLog;
  EXPECT_FALSE(socketLog.Enabled());
  EXPECT_TRUE(TqorHttpLogFile().FileName().empty());
}

TEST(OptionRecords, HttpTlsCopyTakesEverythingButVerifyDepth) {
  TqorIdHTTPTLS_Options source, target;
  Fill(source);
  // These three target values are set beforehand so the test can tell which fields Assign
  // overwrites and which it leaves.
  target.SetVerifyDepth(9);
  target.SetALPNProtocols({"old"});
  target.OpenSSL_Options().SetUnixSymLinks(TwsOpenSSLSymLinks::oslsSymLinksLoadFirst);
  target.Assign(source);

  EXPECT_EQ(target.CertFile(), "c.pem");
  EXPECT_EQ(target.KeyFile(), "k.pem");
  EXPECT_EQ(target.Password(), "pw");
  EXPECT_EQ(target.RootCertFile(), "root.pem");
  EXPECT_FALSE(target.VerifyCertificate());
  EXPECT_EQ(target.Version(), TwsTLSVersions::tls1_3);
  EXPECT_EQ(target.IOHandler(), TwsTLSIOHandler::iohSChannel);
  // The target's former list, {"old"}, is replaced, not extended.
  EXPECT_EQ(target.ALPNProtocols(), (TqorStringList{"h2", "http/1.1", "x"}));
  EXPECT_EQ(target.OpenSSL_Options().APIVersion(), TwsOpenSSLAPI::oslAPI_3_0);
  EXPECT_EQ(target.OpenSSL_Options().LibPath(), TwsOpenSSLLibPath::oslpCustomPath);
  EXPECT_EQ(target.OpenSSL_Options().LibPathCustom(), "/opt/ssl");
  EXPECT_EQ(target.SChannel_Options().CertHash(), "abc");
  EXPECT_EQ(target.SChannel_Options().CertStorePath(), TqorSChannelCertStorePath::scspStoreLocalMachine);
  EXPECT_EQ(target.SChannel_Options().CipherList(), "CALG_AES_256");
  // Not copied.
  EXPECT_EQ(target.VerifyDepth(), 9);
  // UnixSymLinks is kept as well, although the rest of the nested OpenSSL record comes from the
  // source.
  EXPECT_EQ(target.OpenSSL_Options().UnixSymLinks(), TwsOpenSSLSymLinks::oslsSymLinksLoadFirst);

  // The copy owns its contents: changing the source afterwards leaves it alone.
  source.ALPNProtocols().push_back("late");
  source.OpenSSL_Options().SetLibPathCustom("/changed");
  // The list still holds the three copied entries even though the source now has four.
  EXPECT_EQ(target.ALPNProtocols().size(), 3u);
  EXPECT_EQ(target.OpenSSL_Options().LibPathCustom(), "/opt/ssl");
}

TEST(OptionRecords, PlainTlsCopyTakesOnlyTheProviderSettings) {
  TqorIdHTTPTLS_Options source;
  Fill(source);
  TqorSocketTLS_Options target;
  target.SetCertFile("mine.pem");
  target.SetVersion(TwsTLSVersions::tls1_1);
  // Assigning the HTTP TLS record into a plain socket TLS record takes only the I/O handler, the
  // ALPN list and the OpenSSL settings.
  target.Assign(source);
  EXPECT_EQ(target.IOHandler(), TwsTLSIOHandler::iohSChannel);
  EXPECT_EQ(target.ALPNProtocols().size(), 3u);
  EXPECT_EQ(target.OpenSSL_Options().APIVersion(), TwsOpenSSLAPI::oslAPI_3_0);
  // The basic fields and the SChannel settings keep the target's own values: mine.pem, tls1_1,
  // verification still on and an empty certificate hash.
  EXPECT_EQ(target.CertFile(), "mine.pem");
  EXPECT_EQ(target.Version(), TwsTLSVersions::tls1_1);
  EXPECT_TRUE(target.VerifyCertificate());
  EXPECT_TRUE(target.SChannel_Options().CertHash().empty());

  // From a record of the basic kind only: the seven basic fields, VerifyDepth included.
  TqorSocketTLS_Options_Base basics;
  basics.SetKeyFile("k2.pem");
  basics.SetVerifyDepth(7);
  target.Assign(basics);
  EXPECT_EQ(target.KeyFile(), "k2.pem");
  EXPECT_EQ(target.VerifyDepth(), 7);
  // CertFile comes back empty because the basic source's default overwrites mine.pem.
  EXPECT_TRUE(target.CertFile().empty());
}

TEST(OptionRecords, OtherRecordsCopyTheirFields) {
  TqorHTTPProxy_Options proxy;
  proxy.SetEnabled(true);
  proxy.SetHost("proxy.local");
  proxy.SetPort(3128);
  proxy.SetUsername("u");
  proxy.SetPassword("p");
  proxy.SetProxyType(TwsProxy::pxySocks4A);
  TqorSocketProxy_Options proxyCopy;
  // A socket proxy record accepts the HTTP proxy record as its source and takes all six fields.
  proxyCopy.Assign(proxy);
  EXPECT_TRUE(proxyCopy.Enabled());
  EXPECT_EQ(proxyCopy.Host(), "proxy.local");
  EXPECT_EQ(proxyCopy.Port(), 3128);
  EXPECT_EQ(proxyCopy.Username(), "u");
  EXPECT_EQ(proxyCopy.Password(), "p");
  EXPECT_EQ(proxyCopy.ProxyType(), TwsProxy::pxySocks4A);

  TqorTCPLogFile tcpLog;
  tcpLog.SetEnabled(true);
  tcpLog.SetFileName("a.log");
  TqorSocketLogFile socketLog;
  // A TCP log record copies into a socket log record with both its switch and its file name.
  socketLog.Assign(tcpLog);
  EXPECT_TRUE(socketLog.Enabled());
  EXPECT_EQ(socketLog.FileName(), "a.log");

  TqorIdHTTPAuthentication_Options auth, authCopy;
  auth.Token().SetReadTimeout(5);
  authCopy.Assign(auth);
  EXPECT_EQ(authCopy.Token().ReadTimeout(), 5);
}

TEST(OptionRecords, UnrelatedSourcesFailNamingBothClasses) {
  struct Case {
    std::function<void()> Copy;
    const char* Message;
  } cases[] = {
      {[] { TqorSocketLogFile t; t.Assign(TqorHttpLogFile()); }, "Cannot assign a TqorHttpLogFile to a TqorSocketLogFile"},
      {[] { TqorHttpLogFile t; t.Assign(TqorTCPLogFile()); }, "Cannot assign a TqorTCPLogFile to a TqorHttpLogFile"},
      {[] { TqorIdHTTPTLS_Options t; t.Assign(TqorHTTPProxy_Options()); },
       "Cannot assign a TqorHTTPProxy_Options to a TqorIdHTTPTLS_Options"},
      {[] { TqorSocketOpenSSL_Options t; t.Assign(TqorSChannelClient_Options()); },
       "Cannot assign a TqorSChannelClient_Options to a TqorSocketOpenSSL_Options"},
      // A derived source is accepted, a base source is not.
      {[] { TqorOpenSSLClient_Options t; t.Assign(TqorSocketProxy_Options()); },
       "Cannot assign a TqorSocketProxy_Options to a TqorOpenSSLClient_Options"},
  };
  // A case that does not throw is reported by its message. An exception of any type other than
  // EqorAssignError escapes the loop and fails the whole test.
  for (const auto& c : cases) {
    try {
      c.Copy();
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const EqorAssignError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}
