#pragma once
// TqorIdHTTP: the suite's HTTP/1.1 client component. One request at a time on the calling
// thread; each request opens its own connection and closes it when the response has been read.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "http/qorHTTP_Body.h"
#include "http/qorHTTP_Component.h"
#include "http/qorHTTP_IOHandler.h"
#include "http/qorHTTP_Log.h"
#include "http/qorHTTP_Message.h"
#include "http/qorHTTP_Options.h"
#include "http/qorHTTP_Socket.h"

namespace qor {

// Builds the TLS transport for a provider choice. OpenSSL is built in; another provider
// registers itself here, so the component never names it.
using TqorTLSIOHandlerFactory = std::function<std::unique_ptr<TqorIdIOHandlerSocket>(
    const TqorIdHTTPTLS_Options& aOptions, std::function<std::string()> aGetPassword)>;
void RegisterTLSIOHandlerFactory(TwsTLSIOHandler aKind, TqorTLSIOHandlerFactory aFactory);

// The request settings a caller may touch before a request.
struct TqorIdHTTPRequest {
  TqorStringList CustomHeaders;
  std::string UserAgent = "Mozilla/5.0 (Corvane 2023.3.0)";
  std::string Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
  std::string CacheControl;
  std::string ContentType;
};

class TqorIdHTTP : public TqorHTTPComponentClient_Base {
public:
  static constexpr int DefaultConnectTimeout = 30000;
  static constexpr int DefaultReadTimeout = 600000;

  TqorIdHTTP();
  ~TqorIdHTTP() override;
  TqorIdHTTP(const TqorIdHTTP&) = delete;
  TqorIdHTTP& operator=(const TqorIdHTTP&) = delete;

  // Each returns the response body as UTF-8 text; a status outside 2xx raises
  // EIdHTTPProtocolException.
  std::string Get(const std::string& aURL);
  std::string Head(const std::string& aURL);
  std::string Post(const std::string& aURL, IqorHTTPBody& aBody);
  std::string Post(const std::string& aURL, const std::string& aBody);
  // A form body: the request's Content-Type becomes "multipart/form-data; boundary=" + aBoundary.
  std::string PostForm(const std::string& aURL, IqorHTTPBody& aForm, const std::string& aBoundary);
  std::string Put(const std::string& aURL, IqorHTTPBody& aBody);
  std::string Patch(const std::string& aURL, IqorHTTPBody& aBody);
  std::string Delete(const std::string& aURL);
  std::string Delete(const std::string& aURL, IqorHTTPBody& aBody);

  // Any method; the body bytes go to aSink as they arrive instead of into the result.
  void DoRequest(const std::string& aMethod, const std::string& aURL, IqorHTTPBody* aBody,
                 const TqorIdBodySink& aSink);

  TqorIdHTTPRequest& Request() { return FRequest; }
  const TqorIdResponse& Response() const { return FResponse; }
  int ResponseCode() const { return FResponse.ResponseCode; }
  const std::string& ResponseText() const { return FResponse.StatusLine; }

  bool Log() const { return FLog; }
  void SetLog(bool aValue);
  TqorHttpLogFile& LogOptions() { return *FLogOptions; }
  void SetLogOptions(const TqorHttpLogFile& v) { FLogOptions->Assign(v); }
  TqorIdHTTPTLS_Options& TLSOptions() { return *FTLSOptions; }
  void SetTLSOptions(const TqorIdHTTPTLS_Options& v) { FTLSOptions->Assign(v); }
  TqorIdHTTPAuthentication_Options& Authentication() { return *FAuthentication; }
  void SetAuthentication(const TqorIdHTTPAuthentication_Options& v) { FAuthentication->Assign(v); }
  TqorHTTPProxy_Options& Proxy() { return *FProxy; }
  void SetProxy(const TqorHTTPProxy_Options& v) { FProxy->Assign(v); }

  // Milliseconds; 0 waits without limit. The connect time-out covers the TCP connect and the
  // TLS handshake, the read time-out each wait for the server in between.
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int aMilliseconds) { FConnectTimeout = aMilliseconds; }
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int aMilliseconds) { FReadTimeout = aMilliseconds; }

  // Stops the running request from any thread; it fails with "Request cancelled.". A cancel
  // that arrives while no request runs stops the next one.
  void Cancel();

protected:
  // Runs before every request, after the header lines were checked.
  virtual void DoRequestHook(const std::string& aMethod, const std::string& aURL);
  virtual void DoGetTLSPassword(std::string& aPassword);
  virtual void SetAuthToken(const std::string& aToken, const std::string& aTokenType, double aExpiry);
  // Puts a token from the token components into the Authorization line; no token source is
  // named on the component's default road, so this does nothing then.
  virtual void DoRequestAuthToken();

  // The transport the next request uses; null means a plain socket created for the request.
  IqorIdIOHandler* IOHandler() const { return FIOHandler; }

private:
  void CreateTLSHandler();
  void ReleaseIOHandler();
  void StartLog();
  void StopLog();
  void SendBody(IqorIdIOHandler& aHandler, const std::string& aHead, IqorHTTPBody* aBody);
  std::string Perform(const std::string& aMethod, const std::string& aURL, IqorHTTPBody* aBody);

  std::unique_ptr<TqorIdIOHandlerSocket> FTLSHandler;
  IqorIdIOHandler* FIOHandler = nullptr;
  std::unique_ptr<TqorIdLogFileClient> FLogIntercept;
  bool FLog = false;
  std::unique_ptr<TqorHttpLogFile> FLogOptions;
  std::unique_ptr<TqorIdHTTPTLS_Options> FTLSOptions;
  std::string FAuthToken;
  std::string FAuthTokenType;
  double FAuthTokenExpiry = 0;
  std::unique_ptr<TqorIdHTTPAuthentication_Options> FAuthentication;
  std::unique_ptr<TqorHTTPProxy_Options> FProxy;

  TqorIdHTTPRequest FRequest;
  TqorIdResponse FResponse;
  int FConnectTimeout = DefaultConnectTimeout;
  int FReadTimeout = DefaultReadTimeout;
  std::shared_ptr<TqorIdCancelSignal> FCancel;
};

}  // namespace qor
