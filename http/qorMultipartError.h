#pragma once
// The failure raised by the multipart form body: a file that cannot be opened or that changed
// size while it was being sent, an unknown character set, an unsupported operation.

#include <stdexcept>
#include <string>

namespace qor {

class EqorMultipartError : public std::runtime_error {
public:
  explicit EqorMultipartError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qor
