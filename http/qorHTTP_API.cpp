/*
 * Sends HTTP requests for the API layer and returns each response body as a string. Each public
 * verb forwards to its Do* method, which wraps the actual call in a lambda and passes it to
 * Execute. For every request, Execute builds a fresh TqorIdHTTP, copies in the client's TLS, log,
 * header and timeout settings, and records it in FActive while it runs, so Cancel on another
 * thread can reach it. Errors either propagate or go to FOnHTTPAPIException, and the handler route
 * returns an empty string.
 */
#include "http/qorHTTP_API.h"

#include "http/qorHTTP_Client.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_StringBody.h"
#include "http/qorMultipartFormData.h"

namespace qor {

// Both timeouts start at the component's defaults, and TLS is set to version 1.2.
TqorHTTPAPI_client::TqorHTTPAPI_client()
    : FConnectTimeout(TqorIdHTTP::DefaultConnectTimeout), FReadTimeout(TqorIdHTTP::DefaultReadTimeout) {
  TLSOptions().SetVersion(TwsTLSVersions::tls1_2);
}

TqorHTTPAPI_client::~TqorHTTPAPI_client() = default;

TqorIdHTTPTLS_Options& TqorHTTPAPI_client::TLSOptions() {
  // The options are created on first use, so the constructor's call creates them.
  if (!FTLSOptions) FTLSOptions = std::make_unique<TqorIdHTTPTLS_Options>();
  return *FTLSOptions;
}

void TqorHTTPAPI_client::Cancel() {
  std::lock_guard lock(FActiveLock);
  // Only requests registered in FActive at this moment are cancelled; one that registers just
  // afterwards is not reached by this call.
  for (TqorIdHTTP* http : FActive) http->Cancel();
}

std::string TqorHTTPAPI_client::Get(const std::string& aURL, const TqorStringList* aHeaders) {
  return DoGet(aURL, aHeaders);
}

std::string TqorHTTPAPI_client::Post(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders,
                                     TqorIdMultiPartFormDataStream* aMultipartFormData) {
  return DoPost(aURL, aBody, aHeaders, aMultipartFormData);
}

std::string TqorHTTPAPI_client::Delete(const std::string& aURL, const TqorStringList* aHeader, const std::string& aBody) {
  return DoDelete(aURL, aHeader, aBody);
}

std::string TqorHTTPAPI_client::Patch(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders) {
  return DoPatch(aURL, aBody, aHeaders);
}

std::string TqorHTTPAPI_client::Put(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders) {
  return DoPut(aURL, aBody, aHeaders);
}

// Text bodies go out as their UTF-8 bytes, so ASCII bodies are sent byte for byte.

std::string TqorHTTPAPI_client::DoGet(const std::string& aURL, const TqorStringList* aHeaders) {
  return Execute(aHeaders, [&](TqorIdHTTP& http) { return http.Get(aURL); });
}

std::string TqorHTTPAPI_client::DoPost(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders,
                                       TqorIdMultiPartFormDataStream* aMultipartFormData) {
  return Execute(aHeaders, [&](TqorIdHTTP& http) {
    // When a multipart form is given, aBody is ignored and the form is sent with its own boundary.
    if (aMultipartFormData) return http.PostForm(aURL, *aMultipartFormData, aMultipartFormData->Boundary());
    TqorHTTPStringBody body(aBody);
    return http.Post(aURL, body);
  });
}

std::string TqorHTTPAPI_client::DoDelete(const std::string& aURL, const TqorStringList* aHeader, const std::string& aBody) {
  return Execute(aHeader, [&](TqorIdHTTP& http) {
    // An empty aBody sends a DELETE with no body at all instead of an empty one.
    if (aBody.empty()) return http.Delete(aURL);
    TqorHTTPStringBody body(aBody);
    return http.Delete(aURL, body);
  });
}

std::string TqorHTTPAPI_client::DoPatch(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders) {
  return Execute(aHeaders, [&](TqorIdHTTP& http) {
    TqorHTTPStringBody body(aBody);
    return http.Patch(aURL, body);
  });
}

std::string TqorHTTPAPI_client::DoPut(const std::string& aURL, const std::string& aBody, const TqorStringList* aHeaders) {
  return Execute(aHeaders, [&](TqorIdHTTP& http) {
    TqorHTTPStringBody body(aBody);
    return http.Put(aURL, body);
  });
}

std::string TqorHTTPAPI_client::Execute(const TqorStringList* aHeaders,
                                        const std::function<std::string(TqorIdHTTP&)>& aSend) {
  std::string result;
  try {
    // The component lives only inside this block, so it is gone (and its connection closed)
    // before the error procedure below runs.
    TqorIdHTTP http;
    // Settings are copied into each new component, so a change between calls affects only later
    // requests.
    http.SetTLSOptions(TLSOptions());
    http.SetLog(FLog);
    http.LogOptions().SetFileName(FLogFileName);
    // With headers given, they replace the request's custom headers; with null, the component
    // keeps its own.
    if (aHeaders) http.Request().CustomHeaders = *aHeaders;
    http.SetConnectTimeout(FConnectTimeout);
    http.SetReadTimeout(FReadTimeout);
    {
      std::lock_guard lock(FActiveLock);
      FActive.insert(&http);
    }
    // The guard removes the component from FActive on any exit, exceptions included. It is
    // declared after http, so it is destroyed first, and Cancel can never reach a component
    // already destroyed.
    struct TUnregister {
      TqorHTTPAPI_client& C;
      TqorIdHTTP* H;
      ~TUnregister() {
        std::lock_guard lock(C.FActiveLock);
        C.FActive.erase(H);
      }
    } unregister{*this, &http};
    result = aSend(http);
  } catch (std::exception& e) {
    if (auto* protocol = dynamic_cast<EIdHTTPProtocolException*>(&e))
      protocol->SetMessage(protocol->Message() + ". " + protocol->ErrorMessage());
    // With no handler, the same exception is rethrown unchanged. With one, the handler runs and
    // the caller gets an empty string.
    if (!FOnHTTPAPIException) throw;
    FOnHTTPAPIException(*this, e);
    return std::string();
  }
  return result;
}

}  // namespace qor
