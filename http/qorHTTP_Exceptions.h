#pragma once
// Failures of the HTTP layer. Each carries a message and nothing else, except the protocol error,
// which also carries the status code and the response body.

#include <exception>
#include <string>

namespace qor {

// Root of the layer's exceptions. The message can be extended in place, which the API client
// does when it appends the response body to a protocol error.
class EqorException : public std::exception {
public:
  explicit EqorException(std::string aMessage) : FMessage(std::move(aMessage)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string aMessage) { FMessage = std::move(aMessage); }

private:
  std::string FMessage;
};

// "Cannot assign a <source class> to a <target class>".
class EqorAssignError : public EqorException {
public:
  using EqorException::EqorException;
};

// Name resolution, connect, reset: "Socket Error # <n>" CR LF the system's text.
class EqorSocketError : public EqorException {
public:
  EqorSocketError(int aErrorCode, const std::string& aText);
  int LastError() const noexcept { return FLastError; }

private:
  int FLastError;
};

// TLS library, certificate files and handshake failures.
class EqorTLSError : public EqorException {
public:
  using EqorException::EqorException;
};

// A connect or read that waited longer than its time-out.
class EqorTimeoutError : public EqorException {
public:
  using EqorException::EqorException;
};

// A request stopped from another thread.
class EqorCancelledError : public EqorException {
public:
  using EqorException::EqorException;
};

// Anything the server sent that is not HTTP as this client reads it, or a refused request
// (header line breaks, unknown scheme, method/version mismatch).
class EqorHTTPError : public EqorException {
public:
  using EqorException::EqorException;
};

// The server answered with a status outside 2xx. The message is the status line as received.
class EIdHTTPProtocolException : public EqorException {
public:
  EIdHTTPProtocolException(int aErrorCode, std::string aStatusLine, std::string aErrorMessage)
      : EqorException(std::move(aStatusLine)), FErrorCode(aErrorCode),
        FErrorMessage(std::move(aErrorMessage)) {}
  int ErrorCode() const noexcept { return FErrorCode; }
  const std::string& ErrorMessage() const noexcept { return FErrorMessage; }

private:
  int FErrorCode;
  std::string FErrorMessage;
};

}  // namespace qor
