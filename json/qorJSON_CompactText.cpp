/*
 * Stores a text in the slot: up to 15 bytes are copied in place, and longer texts get an owned
 * heap copy whose pointer and 32-bit length fill the slot.
 */
#include "json/qorJSON_CompactText.h"

#include <limits>
#include <stdexcept>

namespace qor::jsondetail {

void TqorCompactValue::SetText(std::string_view aText) {
  if (aText.size() <= kMaxInline) {
    Release();
    if (!aText.empty()) std::memcpy(FBytes, aText.data(), aText.size());
    // The last byte is both tag and length, so any value from 0 to 15 marks inline text.
    FBytes[15] = static_cast<std::uint8_t>(aText.size());
    return;
  }
  // Length holds only 32 bits, so a longer text could not be recorded.
  if (aText.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("JSON text beyond 4 GiB");
  // Copy before releasing: aText may be this slot's own text.
  char* copy = new char[aText.size()];
  std::memcpy(copy, aText.data(), aText.size());
  Release();
  SetPointer(copy, static_cast<std::uint32_t>(aText.size()), kOwned);
}

}  // namespace qor::jsondetail
