#pragma once
// A request body that is sent in pieces. Its exact size is known before the first byte goes out,
// so the client can write Content-Length and stream the rest without holding it in memory.

#include <cstddef>
#include <cstdint>

namespace qor {

class IqorHTTPBody {
public:
  virtual ~IqorHTTPBody() = default;

  // The exact number of bytes Read will deliver from the start.
  virtual std::uint64_t Size() = 0;

  // Back to the first byte, so a body can be sent again.
  virtual void Rewind() = 0;

  // Copies up to `capacity` bytes into `buffer`; 0 at the end. Throws when the body cannot
  // deliver what Size promised (a file that shrank or grew since).
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

}  // namespace qor
