// The text transforms of the writer: the number format and the escape transform.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "json/qorJSON.h"

namespace qor {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& aOut, std::uint32_t aCodeUnit) {
  aOut += "\\u";
  aOut += kHexDigits[(aCodeUnit >> 12) & 0xF];
  aOut += kHexDigits[(aCodeUnit >> 8) & 0xF];
  aOut += kHexDigits[(aCodeUnit >> 4) & 0xF];
  aOut += kHexDigits[aCodeUnit & 0xF];
}

// Decodes one UTF-8 sequence at aText[i]; returns its length, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t DecodeUTF8(std::string_view aText, std::size_t i, std::uint32_t& aCodePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(aText[i + k]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  std::uint32_t min;
  // Lead bytes below 0xC0 (ASCII or continuation bytes) and above 0xF4 reach the last branch and
  // yield 0. 0xC0 and 0xC1 pass here but fail the minimum check as overlong.
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2, aCodePoint = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, aCodePoint = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, aCodePoint = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > aText.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    aCodePoint = (aCodePoint << 6) | (byte(k) & 0x3F);
  }
  // For example C0 80 decodes to 0, below the minimum 0x80, so it is rejected as overlong.
  if (aCodePoint < min || aCodePoint > 0x10FFFF || (aCodePoint >= 0xD800 && aCodePoint < 0xE000)) return 0;
  return length;
}

}  // namespace

// NaN and infinities get the bare words NAN, INF and -INF, which are not JSON numbers.
std::string FloatToJSONText(double aValue) {
  if (std::isnan(aValue)) return "NAN";
  if (std::isinf(aValue)) return aValue < 0 ? "-INF" : "INF";
  if (aValue == 0) return "0";

  // d.dddddddddddddde±x: the value rounded to 15 significant digits.
  std::array<char, 40> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), aValue,
                                    std::chars_format::scientific, 14);
  std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const bool negative = scientific.front() == '-';
  if (negative) scientific.remove_prefix(1);
  const std::size_t e = scientific.find('e');
  std::string digits;
  digits += scientific[0];
  // The digits are the leading digit plus the fraction, with trailing zeros trimmed. For example
  // 123.45 gives 1.23450000000000e+02, so digits are 12345, the exponent is 2, E is 3 and k is 5.
  digits.append(scientific.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  // from_chars does not accept a leading '+', so it is skipped.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                  exponent);
  // The value is 0.d1d2...dk times ten to the power of E.
  const int E = exponent + 1;
  const int k = static_cast<int>(digits.size());

  std::string out;
  if (negative) out += '-';
  // From E = -3 to 15 the number is written plainly. For 123.45 this gives 123 from the first E
  // digits, then .45 from the rest.
  if (E >= -3 && E <= 15) {
    if (E > 0) {
      out.append(digits, 0, static_cast<std::size_t>(std::min(E, k)));
      if (k < E) out.append(static_cast<std::size_t>(E - k), '0');
      if (k > E) {
        out += '.';
        out.append(digits, static_cast<std::size_t>(E));
      }
    } else {
      // For example 0.00123 has E = -2, so the output is 0. followed by 00 and then 123.
      out += "0.";
      out.append(static_cast<std::size_t>(-E), '0');
      out += digits;
    }
  } else {
    // Outside that range the form is d.ddd followed by E and the exponent, for example 1e20 has
    // digits 1 and E 21, and is written 1E20.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(E - 1);
  }
  return out;
}

// An empty variant gives an empty string. Doubles go through FloatToJSONText.
std::string VariantToText(const TqorVariant& aValue) {
  struct TConvert {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return FloatToJSONText(v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
  };
  return std::visit(TConvert{}, aValue);
}

std::string EscapeJSONString(std::string_view aText) {
  std::string out;
  out.reserve(aText.size() + aText.size() / 8);
  for (std::size_t i = 0; i < aText.size();) {
    const unsigned char c = static_cast<unsigned char>(aText[i]);
    if (c >= 0x80) {
      std::uint32_t codePoint;
      std::size_t length = DecodeUTF8(aText, i, codePoint);
      if (length == 0) {  // a stray byte stands for the character of that number
        codePoint = c;
        length = 1;
      }
      if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        AppendUnicodeEscape(out, 0xD800 + (codePoint >> 10));
        AppendUnicodeEscape(out, 0xDC00 + (codePoint & 0x3FF));
      } else {
        AppendUnicodeEscape(out, codePoint);
      }
      i += length;
      continue;
    }
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      // The forward slash is escaped too, although JSON allows it unescaped.
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20)
          AppendUnicodeEscape(out, c);
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

}  // namespace qor
