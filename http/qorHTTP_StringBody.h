/*
 * Serves an owned string as a rewindable request body. Read copies forward from a cursor and
 * returns 0 once every byte has been read; Rewind moves the cursor back to the start.
 */
#pragma once
// A request body held in memory.

#include <algorithm>
#include <cstring>
#include <string>

#include "http/qorHTTP_Body.h"

namespace qor {

class TqorHTTPStringBody : public IqorHTTPBody {
public:
  explicit TqorHTTPStringBody(std::string aBytes) : FBytes(std::move(aBytes)) {}
  std::uint64_t Size() override { return FBytes.size(); }
  void Rewind() override { FPos = 0; }
  std::size_t Read(char* aBuffer, std::size_t aCapacity) override {
    const std::size_t n = std::min(aCapacity, FBytes.size() - FPos);
    std::memcpy(aBuffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  const std::string& Bytes() const { return FBytes; }

private:
  std::string FBytes;
  std::size_t FPos = 0;
};

}  // namespace qor
