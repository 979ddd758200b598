// Feeds arbitrary bytes as a server's answer through an in-memory transport into the response
// reader: status line, headers, informational answers, chunked, Content-Length and
// close-delimited bodies, and the charset decoding of the body text.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "http/qorHTTP_Charset.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_Message.h"

namespace {

// Hands out the input in pieces whose sizes come from the first byte, so reads that end in the
// middle of a line or a chunk are exercised too.
class MemoryTransport : public qor::IqorIdIOHandler {
public:
  MemoryTransport(const std::uint8_t* aData, std::size_t aSize, std::size_t aStep)
      : FData(aData), FSize(aSize), FStep(aStep) {}
  void Open(const std::string&, std::uint16_t) override {}
  void Close() noexcept override {}
  bool Connected() const override { return FPos < FSize; }
  std::size_t Read(char* aBuffer, std::size_t aCapacity) override {
    const std::size_t n = std::min({aCapacity, FSize - FPos, FStep});
    std::memcpy(aBuffer, FData + FPos, n);
    FPos += n;
    return n;
  }
  void Write(const char*, std::size_t) override {}
  void SetIOSettings(const qor::TqorIdIOSettings&) override {}

private:
  const std::uint8_t* FData;
  std::size_t FSize, FPos = 0, FStep;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  if (aSize < 1) return 0;
  const std::size_t step = aData[0] < 128 ? aData[0] + 1 : 65536;
  const bool isHead = aData[0] % 7 == 0;
  MemoryTransport transport(aData + 1, aSize - 1, step);
  qor::TqorIdBufferedReader reader(transport);
  qor::TqorIdResponse response;
  std::string body;
  try {
    qor::ReadResponseHead(reader, response);
    qor::ReadResponseBody(reader, response, isHead, [&](const char* p, std::size_t n) {
      if (body.size() < (1u << 20)) body.append(p, std::min<std::size_t>(n, (1u << 20) - body.size()));
    });
    if (response.ResponseCode < 100 || response.ResponseCode > 999) __builtin_trap();
    (void)qor::DecodeBodyText(body, response.Header("Content-Type"));
  } catch (const qor::EqorException&) {
    // A clear error is the expected outcome for a bad answer.
  }
  return 0;
}
