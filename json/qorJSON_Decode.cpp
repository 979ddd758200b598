// From the raw content of a JSON string, as the reader keeps it, to plain UTF-8 text.

#include "json/qorJSON.h"

namespace qor {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX at aRaw[i] (i at the backslash), or -1 when there is none.
long CodeUnitAt(std::string_view aRaw, std::size_t i) {
  if (i + 6 > aRaw.size() || aRaw[i] != '\\' || aRaw[i + 1] != 'u') return -1;
  long value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexValue(aRaw[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendUTF8(std::string& aOut, std::uint32_t aCodePoint) {
  if (aCodePoint < 0x80) {
    aOut += static_cast<char>(aCodePoint);
  } else if (aCodePoint < 0x800) {
    aOut += static_cast<char>(0xC0 | (aCodePoint >> 6));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  } else if (aCodePoint < 0x10000) {
    aOut += static_cast<char>(0xE0 | (aCodePoint >> 12));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  } else {
    aOut += static_cast<char>(0xF0 | (aCodePoint >> 18));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 12) & 0x3F));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  }
}

}  // namespace

std::string DecodeJSONString(std::string_view aRaw) {
  std::string out;
  out.reserve(aRaw.size());
  std::size_t i = 0;
  while (i < aRaw.size()) {
    const std::size_t backslash = aRaw.find('\\', i);
    if (backslash == std::string_view::npos) {
      out.append(aRaw, i);
      break;
    }
    out.append(aRaw, i, backslash - i);
    i = backslash;
    if (i + 1 == aRaw.size()) {  // a lone backslash at the end stays
      out += '\\';
      break;
    }
    const char code = aRaw[i + 1];
    char simple = 0;
    switch (code) {
      case '"': simple = '"'; break;
      case '\\': simple = '\\'; break;
      case '/': simple = '/'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      default: break;
    }
    if (simple) {
      out += simple;
      i += 2;
      continue;
    }
    const long unit = CodeUnitAt(aRaw, i);
    if (unit < 0) {  // not an escape: kept as it stands, the next character read normally
      out += '\\';
      ++i;
      continue;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      const long low = CodeUnitAt(aRaw, i + 6);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUTF8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                            (static_cast<std::uint32_t>(low) - 0xDC00));
        i += 12;
        continue;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) {  // a lone surrogate has no UTF-8 form: kept as it stands
      out.append(aRaw, i, 6);
    } else {
      AppendUTF8(out, static_cast<std::uint32_t>(unit));
    }
    i += 6;
  }
  return out;
}

}  // namespace qor
