// HTTPS against a private nginx with a test certificate authority: verification (on by default,
// host name checked), protocol versions, ALPN, SNI, client certificates and file errors.

#include <gtest/gtest.h>

#include <memory>

#include "http/qorHTTP_API.h"
#include "http/qorHTTP_Client.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_StringBody.h"
#include "support/Nginx.h"

using namespace qor;

namespace {

// One nginx serves the whole suite. It is started in SetUpTestSuite, and its ports and files stay
// valid until TearDownTestSuite resets it.
class Tls : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Server = std::make_unique<qortest::Nginx>(); }
  static void TearDownTestSuite() { Server.reset(); }

  // A component that trusts the test authority.
  static std::unique_ptr<TqorIdHTTP> Trusting() {
    auto http = std::make_unique<TqorIdHTTP>();
    // Without this root file, default verification rejects the test server's chain, as the
    // unknown-authority case below shows.
    http->TLSOptions().SetRootCertFile(Server->CAFile());
    return http;
  }

  // The handshake failure text, or "" when the request went through.
  static std::string HandshakeError(TqorIdHTTP& aHttp, const std::string& aURL) {
    // Only EqorTLSError is caught; any other exception, such as an HTTP error status, escapes to
    // the calling test.
    try {
      aHttp.Get(aURL);
      return "";
    } catch (const EqorTLSError& e) {
      return e.what();
    }
  }

  static std::unique_ptr<qortest::Nginx> Server;
};

std::unique_ptr<qortest::Nginx> Tls::Server;

}  // namespace

TEST_F(Tls, TrustedServerAnswersAndSeesTheServerName) {
  auto http = Trusting();
  // The /tls location answers with pipe-separated fields. Comparing the expected strings across
  // these tests, they are: protocol, negotiated ALPN, server name, client verification result, and
  // client subject.
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/tls")), "TLSv1.3||localhost|NONE|");
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/small.json")),
            "{\"object\":\"list\",\"data\":[{\"id\":\"whisper-1\"}]}");
  // The scheme is recognised in any letter case; an address literal sends no server name and is
  // checked against the certificate's address entry.
  auto literal = Trusting();
  EXPECT_EQ(literal->Get("HtTpS://127.0.0.1:" + std::to_string(Server->HttpsPort) + "/tls"), "TLSv1.3|||NONE|");
}

TEST_F(Tls, VerificationIsOnByDefaultAndChecksChainDateAndHost) {
  struct Case {
    const char* Name;
    std::uint16_t Port;
    bool TrustCA;
    const char* Reason;  // "" for success
  } cases[] = {
      {"unknown authority", Server->HttpsPort, false, "unable to get local issuer certificate"},
      {"expired", Server->ExpiredPort, true, "certificate has expired"},
      {"other host", Server->OtherHostPort, true, "hostname mismatch"},
      {"self-signed", Server->SelfSignedPort, true, "self-signed certificate"},
      {"good", Server->HttpsPort, true, ""},
  };
  // Each case gets a fresh component, so a root file set for one case cannot carry over into the
  // next.
  for (const auto& c : cases) {
    TqorIdHTTP http;
    if (c.TrustCA) http.TLSOptions().SetRootCertFile(Server->CAFile());
    const std::string error = HandshakeError(http, Server->Https(c.Port, "/tls"));
    // An empty Reason marks the one case that must succeed.
    if (*c.Reason == 0) {
      EXPECT_EQ(error, "") << c.Name;
      continue;
    }
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the fixed prefix; the library's reason follows after the CRLF.
    EXPECT_EQ(error.rfind("Error connecting with SSL.\r\n", 0), 0u) << c.Name << ": " << error;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Name << ": " << error;
  }
}

TEST_F(Tls, VerificationSwitchedOffAcceptsAnyCertificate) {
  for (std::uint16_t port : {Server->SelfSignedPort, Server->ExpiredPort, Server->OtherHostPort}) {
    TqorIdHTTP http;
    http.TLSOptions().SetVerifyCertificate(false);
    EXPECT_EQ(HandshakeError(http, Server->Https(port, "/tls")), "") << port;
  }
}

TEST_F(Tls, VersionsMapToTheHandshake) {
  struct Case {
    TwsTLSVersions Version;
    std::uint16_t Port;
    const char* Protocol;  // null: the handshake fails
  } cases[] = {
      {TwsTLSVersions::tls1_2, Server->HttpsPort, "TLSv1.2"},
      {TwsTLSVersions::tls1_3, Server->HttpsPort, "TLSv1.3"},
      {TwsTLSVersions::tlsUndefined, Server->HttpsPort, "TLSv1.3"},
      {TwsTLSVersions::tls1_2, Server->Tls13Port, nullptr},
      {TwsTLSVersions::tls1_1, Server->HttpsPort, nullptr},
      {TwsTLSVersions::tlsUndefined, Server->Tls13Port, "TLSv1.3"},
  };
  // tlsUndefined lets both servers settle on 1.3. Forcing 1.2 against the 1.3-only server, or
  // asking for 1.1, must fail the handshake.
  for (const auto& c : cases) {
    auto http = Trusting();
    http->TLSOptions().SetVersion(c.Version);
    const std::string url = Server->Https(c.Port, "/tls");
    if (c.Protocol) {
      // The first 8 characters hold the 7-letter protocol name and its separator, for example
      // "TLSv1.2|".
      EXPECT_EQ(http->Get(url).substr(0, 8), std::string(c.Protocol) + "|") << static_cast<int>(c.Version);
    } else {
      const std::string error = HandshakeError(*http, url);
      EXPECT_EQ(error.rfind("Error connecting with SSL.\r\n", 0), 0u) << static_cast<int>(c.Version) << ": " << error;
    }
  }
}

TEST_F(Tls, AlpnIsOfferedOnlyWhenListed) {
  auto offered = Trusting();
  offered->TLSOptions().SetALPNProtocols({"http/1.1"});
  // The second field is the ALPN protocol the server picked; it stays empty when the client offers
  // none.
  EXPECT_EQ(offered->Get(Server->Https(Server->HttpsPort, "/tls")), "TLSv1.3|http/1.1|localhost|NONE|");
  auto none = Trusting();
  EXPECT_EQ(none->Get(Server->Https(Server->HttpsPort, "/tls")), "TLSv1.3||localhost|NONE|");
}

TEST_F(Tls, ClientCertificateWithAPasswordProtectedKey) {
  auto http = Trusting();
  http->TLSOptions().SetCertFile(Server->ClientCert());
  http->TLSOptions().SetKeyFile(Server->ClientKey());
  http->TLSOptions().SetPassword(qortest::Nginx::ClientKeyPassword);
  // SUCCESS and the subject show that the server accepted the client certificate, whose key was
  // opened with the password.
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/tls")), "TLSv1.3||localhost|SUCCESS|CN=qor test client");
}

TEST_F(Tls, UnreadableFilesFailWithTheirMessages) {
  struct Case {
    std::string Cert, Key, Password, Root;
    const char* Message;
  } cases[] = {
      {Server->ClientCert(), Server->ClientKey(), "wrong", Server->CAFile(), "Could not load key, check password."},
      {Server->ClientCert(), Server->ClientKey(), "", Server->CAFile(), "Could not load key, check password."},
      {Server->Dir() + "/missing.pem", "", "", Server->CAFile(), "Could not load certificate."},
      {Server->ClientKey(), "", "", Server->CAFile(), "Could not load certificate."},
      {"", "", "", Server->Dir() + "/missing-ca.pem", "Could not load root certificate."},
  };
  // Each message is compared whole. A wrong or empty password fails at the key; a missing file, or
  // a key file given as the certificate, fails at the certificate; a missing root file fails on
  // its own.
  for (const auto& c : cases) {
    TqorIdHTTP http;
    http.TLSOptions().SetCertFile(c.Cert);
    http.TLSOptions().SetKeyFile(c.Key);
    http.TLSOptions().SetPassword(c.Password);
    http.TLSOptions().SetRootCertFile(c.Root);
    EXPECT_EQ(HandshakeError(http, Server->Https(Server->HttpsPort, "/tls")), c.Message);
  }
}

TEST_F(Tls, PasswordRequestIsAnsweredByTheOverridableHook) {
  struct Asking : TqorIdHTTP {
    int Asked = 0;
    void DoGetTLSPassword(std::string& aPassword) override {
      ++Asked;
      aPassword = qortest::Nginx::ClientKeyPassword;
    }
  } http;
  http.TLSOptions().SetRootCertFile(Server->CAFile());
  http.TLSOptions().SetCertFile(Server->ClientCert());
  http.TLSOptions().SetKeyFile(Server->ClientKey());
  // This password does not open the key, so a successful request shows the hook's answer was used.
  // Asked equal to 1 shows the hook ran once for this request.
  http.TLSOptions().SetPassword("not this one");
  EXPECT_NE(http.Get(Server->Https(Server->HttpsPort, "/tls")).find("SUCCESS"), std::string::npos);
  EXPECT_EQ(http.Asked, 1);
}

TEST_F(Tls, BodiesAndErrorsOverTls) {
  auto http = Trusting();
  const std::string big = http->Get(Server->Https(Server->HttpsPort, "/big.bin"));
  ASSERT_EQ(big.size(), qortest::Nginx::BigSize);
  EXPECT_EQ(big[0], 'a');
  // 64 * 1024 * 27 is offset 1769472, inside the 2097152-byte body. The byte there must be 'b'
  // while the first byte is 'a', so a body cut short before that point or reassembled in the wrong
  // order fails.
  EXPECT_EQ(big[64 * 1024 * 27], 'b');
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/latin1.txt")), "caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/utf8.txt")), "caf\xC3\xA9");

  try {
    http->Get(Server->Https(Server->HttpsPort, "/notfound"));
    ADD_FAILURE() << "no error";
  } catch (const EIdHTTPProtocolException& e) {
    EXPECT_EQ(e.ErrorCode(), 404);
    EXPECT_EQ(e.Message(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(e.ErrorMessage(), "{\"error\":{\"message\":\"no such model\"}}");
  }

  // The upload location reads the whole body before it answers with its length.
  TqorHTTPStringBody body(std::string(3 * 1024 * 1024 + 17, 'u'));
  // 3 * 1024 * 1024 + 17 is 3145745 bytes. The location answers with the decimal length it
  // received, so the whole body must have arrived.
  EXPECT_EQ(http->Post(Server->Https(Server->HttpsPort, "/upload"), body), std::to_string(3 * 1024 * 1024 + 17));
}

TEST_F(Tls, PlainAndTlsRequestsAlternateOnOneComponent) {
  auto http = Trusting();
  // The /headers location echoes Host, Accept and User-Agent separated by pipes. Host carries the
  // port because the test port is not the HTTPS default.
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/headers")),
            "localhost:" + std::to_string(Server->HttpsPort) +
                "|text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8|Mozilla/5.0 (Corvane 2023.3.0)");
  // Plain HTTP leaves every TLS field empty, and the next HTTPS call on the same component still
  // negotiates TLS.
  EXPECT_EQ(http->Get(Server->Http("/tls")), "||||");
  EXPECT_EQ(http->Get(Server->Https(Server->HttpsPort, "/tls")).substr(0, 8), "TLSv1.3|");
}

TEST_F(Tls, ApiClientSendsWithTls12Only) {
  TqorHTTPAPI_client client;
  client.TLSOptions().SetRootCertFile(Server->CAFile());
  // The API client gets TLS 1.2 even from a server that offers 1.3, which shows it sets the
  // version itself.
  EXPECT_EQ(client.Get(Server->Https(Server->HttpsPort, "/tls"), nullptr), "TLSv1.2||localhost|NONE|");
  try {
    client.Get(Server->Https(Server->Tls13Port, "/tls"), nullptr);
    ADD_FAILURE() << "a TLS 1.3-only server accepted TLS 1.2";
  } catch (const EqorTLSError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Error connecting with SSL.\r\n", 0), 0u) << e.what();
  }
  // Two calls, two handshakes: nothing survives between them.
  EXPECT_EQ(client.Get(Server->Https(Server->HttpsPort, "/tls"), nullptr), "TLSv1.2||localhost|NONE|");
}
