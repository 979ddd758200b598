#pragma once
// TqorHTTPAPI_client: one HTTP request per call against a complete URL, on a fresh HTTP client
// component each time; returns the response body as text. Errors go to OnHTTPAPIException when
// it is set (the call then returns empty text), or to the caller.

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "http/qorHTTP_Component.h"
#include "http/qorHTTP_Options.h"

namespace qor {

class TqorIdHTTP;
class TqorIdMultiPartFormDataStream;
class TqorHTTPAPI_client;

// Sender is the client; E stays owned by the exception mechanism and must not be kept.
using TqorHTTPAPIExceptionEvent = std::function<void(TqorHTTPAPI_client& Sender, std::exception& E)>;

class TqorHTTPAPI_client : public TqorHTTPComponentClient_Base {
public:
  TqorHTTPAPI_client();
  ~TqorHTTPAPI_client() override;
  TqorHTTPAPI_client(const TqorHTTPAPI_client&) = delete;
  TqorHTTPAPI_client& operator=(const TqorHTTPAPI_client&) = delete;

  // Header lists hold complete lines ("Name: value"); null means none. The caller keeps the
  // list and the form.
  std::string Get(const std::string& aURL, const TqorStringList* aHeaders);
  std::string Post(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders,
                   TqorIdMultiPartFormDataStream* aMultipartFormData);
  std::string Delete(const std::string& aURL, const TqorStringList* aHeader, const std::string& aBody);
  std::string Patch(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders);
  std::string Put(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders);

  // Created on first access; the constructor raises its Version to tls1_2.
  TqorIdHTTPTLS_Options& TLSOptions();
  // Copies into the owned record.
  void SetTLSOptions(const TqorIdHTTPTLS_Options& aValue) { TLSOptions().Assign(aValue); }

  const TqorHTTPAPIExceptionEvent& OnHTTPAPIException() const { return FOnHTTPAPIException; }
  void SetOnHTTPAPIException(TqorHTTPAPIExceptionEvent aHandler) { FOnHTTPAPIException = std::move(aHandler); }

  // Milliseconds; 0 waits without limit.
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int aMilliseconds) { FConnectTimeout = aMilliseconds; }
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int aMilliseconds) { FReadTimeout = aMilliseconds; }

  // Stops the requests running on this client, from any thread; each fails with
  // "Request cancelled." (through the handler when one is set).
  virtual void Cancel();

protected:
  virtual std::string DoGet(const std::string& aURL, const TqorStringList* aHeaders);
  virtual std::string DoPost(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders,
                             TqorIdMultiPartFormDataStream* aMultipartFormData);
  virtual std::string DoDelete(const std::string& aURL, const TqorStringList* aHeader, const std::string& aBody);
  virtual std::string DoPatch(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders);
  virtual std::string DoPut(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders);

  bool Log() const { return FLog; }
  void SetLog(bool aValue) { FLog = aValue; }
  const std::string& LogFileName() const { return FLogFileName; }
  void SetLogFileName(const std::string& aValue) { FLogFileName = aValue; }

  // The request procedure shared by the Do operations: a configured component for aSend, then
  // the error procedure.
  std::string Execute(const TqorStringList* aHeaders, const std::function<std::string(TqorIdHTTP&)>& aSend);

private:
  bool FLog = false;
  std::string FLogFileName;
  std::unique_ptr<TqorIdHTTPTLS_Options> FTLSOptions;
  TqorHTTPAPIExceptionEvent FOnHTTPAPIException;
  int FConnectTimeout;
  int FReadTimeout;
  std::mutex FActiveLock;
  std::set<TqorIdHTTP*> FActive;
};

}  // namespace qor
