/*
 * Runs one HTTP request per call. DoRequest checks the header lines, parses the URL and lets
 * DoRequestHook choose logging and a TLS or plain transport. It then writes the head and body
 * through SendBody, reads the response and closes the connection. Perform collects a 101 or 2xx
 * body and decodes it to UTF-8; any other status is read as well and thrown as
 * EIdHTTPProtocolException carrying the decoded body. TLS handlers come from a process-wide
 * factory map guarded by FactoryLock, which starts with OpenSSL and can be extended through
 * RegisterTLSIOHandlerFactory.
 */
#include "http/qorHTTP_Client.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "http/qorHTTP_Charset.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_OpenSSL.h"
#include "http/qorHTTP_StringBody.h"

namespace qor {

namespace {

// Bodies up to this size (65536 bytes) are merged with the head into one write; larger ones are
// streamed in blocks of this size.
constexpr std::size_t kBodyBlock = 64 * 1024;

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

// Built once on first call; every later lookup or registration takes FactoryLock.
std::map<TwsTLSIOHandler, TqorTLSIOHandlerFactory>& Factories() {
  static std::map<TwsTLSIOHandler, TqorTLSIOHandlerFactory> factories = [] {
    std::map<TwsTLSIOHandler, TqorTLSIOHandlerFactory> m;
    // The handler gets the password callback rather than a copy of the password, so it asks only
    // when it needs one.
    m[TwsTLSIOHandler::iohOpenSSL] = [](const TqorIdHTTPTLS_Options& aOptions, std::function<std::string()> aGetPassword) {
      auto handler = std::make_unique<TqorIdSSLIOHandlerSocketOpenSSL>();
      handler->Configure(aOptions, aOptions.ALPNProtocols());
      handler->SetOnGetPassword(std::move(aGetPassword));
      return std::unique_ptr<TqorIdIOHandlerSocket>(std::move(handler));
    };
    return m;
  }();
  return factories;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Replaces any factory already registered for aKind, including the built-in OpenSSL one.
void RegisterTLSIOHandlerFactory(TwsTLSIOHandler aKind, TqorTLSIOHandlerFactory aFactory) {
  std::lock_guard lock(FactoryLock());
  Factories()[aKind] = std::move(aFactory);
}

TqorIdHTTP::TqorIdHTTP()
    : FLogOptions(std::make_unique<TqorHttpLogFile>()),
      FTLSOptions(std::make_unique<TqorIdHTTPTLS_Options>()),
      FAuthentication(std::make_unique<TqorIdHTTPAuthentication_Options>()),
      FProxy(std::make_unique<TqorHTTPProxy_Options>()),
      FCancel(std::make_shared<TqorIdCancelSignal>()) {}

TqorIdHTTP::~TqorIdHTTP() {
  if (FLog) StopLog();
}

void TqorIdHTTP::SetLog(bool aValue) {
  // Switching on only sets the flag; the log opens in the next request's hook.
  if (!aValue && FLog) StopLog();
  FLog = aValue;
}

// Only fires the signal; DoRequest resets it when a request ends, so a cancel sent while idle
// stays set and stops the next request.
void TqorIdHTTP::Cancel() { FCancel->Fire(); }

void TqorIdHTTP::DoGetTLSPassword(std::string& aPassword) { aPassword = FTLSOptions->Password(); }

void TqorIdHTTP::SetAuthToken(const std::string& aToken, const std::string& aTokenType, double aExpiry) {
  FAuthToken = aToken;
  FAuthTokenType = aTokenType;
  FAuthTokenExpiry = aExpiry;
}

void TqorIdHTTP::DoRequestAuthToken() {}

void TqorIdHTTP::StartLog() {
  // An open log is kept across requests, so a changed file name takes effect only after StopLog.
  if (FLogIntercept) return;
  auto log = std::make_unique<TqorIdLogFileClient>(FLogOptions->FileName());
  log->Activate();
  FLogIntercept = std::move(log);
}

void TqorIdHTTP::StopLog() { FLogIntercept.reset(); }

void TqorIdHTTP::CreateTLSHandler() {
  // Reuses the handler from an earlier HTTPS request; later TLS option changes reach it only after
  // ReleaseIOHandler, run by a plain-http request, drops it.
  if (FTLSHandler) {
    FIOHandler = FTLSHandler.get();
    return;
  }
  // The factory is copied under the lock and called outside it, so building a handler never holds
  // FactoryLock.
  TqorTLSIOHandlerFactory factory;
  {
    std::lock_guard lock(FactoryLock());
    auto it = Factories().find(FTLSOptions->IOHandler());
    if (it != Factories().end()) factory = it->second;
  }
  if (!factory) throw EqorTLSError("Could not load SSL library.\r\nNo TLS provider is available for this choice.");
  // Capturing this is sound because FTLSHandler is owned by this component and dies with it.
  FTLSHandler = factory(*FTLSOptions, [this] {
    std::string password;
    DoGetTLSPassword(password);
    return password;
  });
  FIOHandler = FTLSHandler.get();
}

void TqorIdHTTP::ReleaseIOHandler() {
  FIOHandler = nullptr;
  FTLSHandler.reset();
}

void TqorIdHTTP::DoRequestHook(const std::string& /*aMethod*/, const std::string& aURL) {
  DoRequestAuthToken();
  if (FLog)
    StartLog();
  else
    StopLog();
  if (Upper(aURL.substr(0, 5)) == "HTTPS")
    CreateTLSHandler();
  else
    ReleaseIOHandler();
}

std::string TqorIdHTTP::Get(const std::string& aURL) { return Perform("GET", aURL, nullptr); }
std::string TqorIdHTTP::Head(const std::string& aURL) { return Perform("HEAD", aURL, nullptr); }
std::string TqorIdHTTP::Post(const std::string& aURL, IqorHTTPBody& aBody) { return Perform("POST", aURL, &aBody); }

std::string TqorIdHTTP::Post(const std::string& aURL, const std::string& aBody) {
  TqorHTTPStringBody body(aBody);
  return Perform("POST", aURL, &body);
}

std::string TqorIdHTTP::PostForm(const std::string& aURL, IqorHTTPBody& aForm, const std::string& aBoundary) {
  FRequest.ContentType = "multipart/form-data; boundary=" + aBoundary;
  return Perform("POST", aURL, &aForm);
}

std::string TqorIdHTTP::Put(const std::string& aURL, IqorHTTPBody& aBody) { return Perform("PUT", aURL, &aBody); }
std::string TqorIdHTTP::Patch(const std::string& aURL, IqorHTTPBody& aBody) { return Perform("PATCH", aURL, &aBody); }
std::string TqorIdHTTP::Delete(const std::string& aURL) { return Perform("DELETE", aURL, nullptr); }
std::string TqorIdHTTP::Delete(const std::string& aURL, IqorHTTPBody& aBody) { return Perform("DELETE", aURL, &aBody); }

std::string TqorIdHTTP::Perform(const std::string& aMethod, const std::string& aURL, IqorHTTPBody* aBody) {
  std::string bytes;
  bool first = true;
  DoRequest(aMethod, aURL, aBody, [&](const char* p, std::size_t n) {
    if (first) {
      // One allocation for an announced body of sensible size.
      first = false;
      const std::string length = FResponse.Header("Content-Length");
      // Reserves only for a Content-Length under 10 characters and caps it at 64 MiB: "1000"
      // reserves 1000 bytes, while "999999999" reserves 67108864.
      if (!length.empty() && length.size() < 10) bytes.reserve(std::min<unsigned long>(std::stoul(length), 64ul << 20));
    }
    bytes.append(p, n);
  });
  return DecodeBodyText(std::move(bytes), FResponse.Header("Content-Type"));
}

void TqorIdHTTP::SendBody(IqorIdIOHandler& aHandler, const std::string& aHead, IqorHTTPBody* aBody) {
  // Head and a small body go out in one write: fewer packets, and the log still shows the head
  // on its own.
  std::string out = aHead;
  // The size is read once; readBlock measures every read against it.
  std::uint64_t size = aBody ? aBody->Size() : 0;
  std::uint64_t sent = 0;
  std::string block;
  if (aBody) {
    // Rewinding lets the same body be sent by more than one request.
    aBody->Rewind();
    block.resize(kBodyBlock);
  }
  auto readBlock = [&]() -> std::size_t {
    const std::size_t n = aBody->Read(block.data(), block.size());
    sent += n;
    if (sent > size)
      throw EqorHTTPError("The request body is longer than its announced size of " + std::to_string(size) + " bytes.");
    if (n == 0 && sent < size)
      throw EqorHTTPError("The request body ended after " + std::to_string(sent) + " of its announced " +
                          std::to_string(size) + " bytes.");
    return n;
  };
  if (FLogIntercept) FLogIntercept->LogSent(aHead.data(), aHead.size(), true);
  // A 10 KiB body is appended to the head and sent in one Write; a 100 KiB body sends the head
  // alone, then blocks of 64 KiB and 36 KiB.
  if (aBody && size <= kBodyBlock) {
    std::size_t n;
    // Testing sent < size first means a zero-size body is never read.
    while (sent < size && (n = readBlock()) > 0) {
      if (FLogIntercept) FLogIntercept->LogSent(block.data(), n);
      out.append(block.data(), n);
    }
    aHandler.Write(out.data(), out.size());
  } else {
    aHandler.Write(out.data(), out.size());
    while (aBody && sent < size) {
      const std::size_t n = readBlock();
      if (FLogIntercept) FLogIntercept->LogSent(block.data(), n);
      aHandler.Write(block.data(), n);
    }
  }
  if (aBody) {
    // A body that would deliver more than it announced is caught before it desynchronises the
    // connection.
    char probe;
    // One extra byte after the announced size is enough to prove the body is too long.
    if (aBody->Read(&probe, 1) != 0)
      throw EqorHTTPError("The request body is longer than its announced size of " + std::to_string(size) + " bytes.");
  }
}

void TqorIdHTTP::DoRequest(const std::string& aMethod, const std::string& aURL, IqorHTTPBody* aBody,
                           const TqorIdBodySink& aSink) {
  // Resets the cancel signal on every exit, exceptions included.
  struct TResetCancel {
    TqorIdCancelSignal& S;
    ~TResetCancel() { S.Reset(); }
  } resetCancel{*FCancel};

  // Clearing the response makes ResponseCode 0 until a head is read, which the check after sending
  // depends on.
  FResponse = TqorIdResponse{};
  CheckHeaderLines(FRequest.CustomHeaders);
  const TqorIdURI uri = ParseURI(aURL);
  DoRequestHook(aMethod, aURL);

  TqorIdRequestHead head;
  head.Method = aMethod;
  head.HTTP10 = aMethod == "POST";
  head.ContentType = FRequest.ContentType;
  // A POST without a body still announces Content-Length 0; other methods announce a length only
  // when they carry a body.
  if (aBody || aMethod == "POST") head.ContentLength = aBody ? aBody->Size() : 0;
  head.CacheControl = FRequest.CacheControl;
  head.CustomHeaders = FRequest.CustomHeaders;
  head.Accept = FRequest.Accept;
  head.UserAgent = FRequest.UserAgent;
  const std::string headText = BuildRequestHead(uri, head);

  std::unique_ptr<TqorIdIOHandlerSocket> plain;
  IqorIdIOHandler* handler = FIOHandler;
  // When the hook chose no transport, a plain socket lives for this request only.
  if (!handler) {
    plain = std::make_unique<TqorIdIOHandlerSocket>();
    handler = plain.get();
  }
  handler->SetIOSettings({FConnectTimeout, FReadTimeout, FCancel});

  // Closes the handler on every exit; "Disconnected." is logged only if Open succeeded.
  struct TDisconnect {
    IqorIdIOHandler& H;
    TqorIdLogFileClient* Log;
    bool Connected = false;
    ~TDisconnect() {
      H.Close();
      if (Connected && Log) Log->LogStatus("Disconnected.");
    }
  } disconnect{*handler, FLogIntercept.get()};

  handler->Open(uri.Host, uri.Port);
  disconnect.Connected = true;
  if (FLogIntercept) FLogIntercept->LogStatus("Connected.");

  TqorIdBufferedReader reader(*handler);
  if (FLogIntercept) {
    TqorIdLogFileClient* log = FLogIntercept.get();
    reader.OnReceived = [log](const char* p, std::size_t n) { log->LogReceived(p, n); };
  }
  try {
    SendBody(*handler, headText, aBody);
  } catch (const EqorSocketError&) {
    // A server may answer and close before taking the whole body (a refusal of a large upload);
    // its answer says more than the broken pipe.
    bool answered = false;
    try {
      ReadResponseHead(reader, FResponse);
      answered = true;
    } catch (...) {
    }
    // Without a readable answer, the original socket error propagates.
    if (!answered) throw;
  }
  // Skips reading the head when the send-failure path already read it.
  if (FResponse.ResponseCode == 0) ReadResponseHead(reader, FResponse);

  const int code = FResponse.ResponseCode;
  if (code == 101 || (code >= 200 && code < 300)) {
    ReadResponseBody(reader, FResponse, aMethod == "HEAD", aSink);
    return;
  }
  std::string bytes;
  // A failed request's body is collected so the exception can carry it as text.
  ReadResponseBody(reader, FResponse, aMethod == "HEAD", [&](const char* p, std::size_t n) { bytes.append(p, n); });
  throw EIdHTTPProtocolException(code, FResponse.StatusLine, DecodeBodyText(std::move(bytes), FResponse.Header("Content-Type")));
}

}  // namespace qor
