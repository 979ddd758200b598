#pragma once
// Member texts to numbers for the member readers: exactly what the text says or nothing, never
// the longest convertible prefix.

#include <cstdint>
#include <string_view>

namespace qor::openaidetail {

// A decimal integer with an optional sign, within the 32-bit range.
bool TextToInteger(std::string_view aText, std::int32_t& aResult);

// A number in JSON syntax, also with a leading "+" or leading zeros; not the words for infinity
// or not-a-number. Correctly rounded.
bool TextToDouble(std::string_view aText, double& aResult);

}  // namespace qor::openaidetail
