// Any bytes through the reader and back out through the writer; the helpers on the same bytes.
// The writer's output of a read document, read again, must write the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/qorJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string_view text(reinterpret_cast<const char*>(aData), aSize);
  qor::TqorJSON document;
  document.Read(text);
  const std::string written = document.Text();

  qor::TqorJSON again;
  again.Read(written);
  if (again.Text() != written) std::abort();

  (void)qor::IsValidJSON(text);
  (void)qor::DecodeJSONString(text);
  (void)qor::EscapeJSONString(text);
  return 0;
}
