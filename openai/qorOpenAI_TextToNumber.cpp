#include "openai/qorOpenAI_TextToNumber.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>

namespace qor::openaidetail {

namespace {

// Eight characters read as one little-endian word. The lowest set bit marks the first byte that
// is not an ASCII digit (carries and borrows only move upwards); no bit set means eight digits.
std::uint64_t NonDigitBytes(std::uint64_t aWord) {
  return ((aWord + 0x4646464646464646) | (aWord - 0x3030303030303030)) & 0x8080808080808080;
}

constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

std::uint32_t EightDigitsValue(std::uint64_t aWord) {
  aWord -= 0x3030303030303030;
  aWord = aWord * 10 + (aWord >> 8);
  aWord = ((aWord & 0x000000FF000000FF) * 0x000F424000000064 +
           ((aWord >> 16) & 0x000000FF000000FF) * 0x0000271000000001) >> 32;
  return static_cast<std::uint32_t>(aWord);
}

// Numbers whose digits form an integer of at most 2^53 and whose decimal exponent lies within 22:
// the digits and the power of ten are both exact doubles, so one multiplication or division
// rounds correctly. Covers the numbers the service sends (embeddings, scores); anything else is
// left to from_chars.
bool ShortDecimalToDouble(std::string_view aText, double& aResult) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = aText.data();
  const char* const end = p + aText.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  // A run of fraction digits, eight bytes at a time: a run shorter than eight is found and taken
  // from the same word without a loop per digit. The last word of the text is loaded ending at
  // its end, so a fraction of up to sixteen digits takes two loads that do not wait on each other.
  auto takeDigitsFrom = [&](std::uint64_t aWord) {
    const std::uint64_t stops = NonDigitBytes(aWord);
    const int run = stops == 0 ? 8 : std::countr_zero(stops) / 8;
    if (run == 8) {
      mantissa = mantissa * 100000000 + EightDigitsValue(aWord);
    } else if (run > 0) {
      // The run's digits moved to the top of the word, '0' bytes below them.
      const std::uint64_t aligned = (aWord << (8 * (8 - run))) | (0x3030303030303030 >> (8 * run));
      mantissa = mantissa * kTens[run] + EightDigitsValue(aligned);
    }
    p += run;
    return run;
  };
  // The bytes from p to the end of the text, at most eight, in the low end of a word; zeros above.
  auto lastWord = [&](std::ptrdiff_t aLeft) {
    std::uint64_t word;
    std::memcpy(&word, end - 8, 8);
    return aLeft >= 8 ? word : word >> (8 * (8 - aLeft));
  };
  auto takeDigits = [&] {
    if constexpr (std::endian::native == std::endian::little) {
      if (aText.size() >= 8) {
        for (std::ptrdiff_t left = end - p; left > 0; left = end - p) {
          if (left > 8) {
            std::uint64_t first;
            std::memcpy(&first, p, 8);
            const std::uint64_t last = lastWord(left - 8);
            if (takeDigitsFrom(first) < 8) return;
            if (left <= 16) {
              takeDigitsFrom(last);
              return;
            }
          } else {
            takeDigitsFrom(lastWord(left));
            return;
          }
        }
        return;
      }
    }
    for (; p != end && static_cast<unsigned>(*p - '0') < 10; ++p)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  };
  // The integer part is short in the numbers that matter ("0", "-0", "12"): one digit at a time.
  const char* const integerStart = p;
  for (; p != end && static_cast<unsigned>(*p - '0') < 10; ++p)
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  std::ptrdiff_t digits = p - integerStart;
  int exponent = 0;
  if (p != end && *p == '.') {
    const char* const fractionStart = ++p;
    takeDigits();
    if (p == fractionStart) return false;
    digits += p - fractionStart;
    exponent = -static_cast<int>(p - fractionStart);
  }
  // More than 19 digits may have wrapped around; from_chars takes those.
  if (digits == 0 || digits > 19) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool minus = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    const char* const exponentStart = p;
    int value = 0;
    for (; p != end && static_cast<unsigned>(*p - '0') < 10 && p - exponentStart < 4; ++p)
      value = value * 10 + (*p - '0');
    if (p == exponentStart) return false;
    exponent += minus ? -value : value;
  }
  if (p != end || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  double value = static_cast<double>(mantissa);
  value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
  aResult = negative ? -value : value;
  return true;
}

}  // namespace

// Decimal integer with an optional sign; nothing else around it.
bool TextToInteger(std::string_view aText, std::int32_t& aResult) {
  if (!aText.empty() && aText.front() == '+' && aText.size() > 1 && aText[1] != '-') aText.remove_prefix(1);
  if (aText.empty()) return false;
  const auto [end, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), aResult);
  return ec == std::errc() && end == aText.data() + aText.size();
}

// A number in JSON syntax, also with a leading "+" or leading zeros; not the words for infinity
// or not-a-number.
bool TextToDouble(std::string_view aText, double& aResult) {
  if (!aText.empty() && aText.front() == '+' && aText.size() > 1 && aText[1] != '-') aText.remove_prefix(1);
  if (aText.empty()) return false;
  if (ShortDecimalToDouble(aText, aResult)) return true;
  const char first = aText.front() == '-' && aText.size() > 1 ? aText[1] : aText.front();
  if (!(first >= '0' && first <= '9') && first != '.') return false;
  const auto [end, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), aResult);
  return ec == std::errc() && end == aText.data() + aText.size();
}

}  // namespace qor::openaidetail
