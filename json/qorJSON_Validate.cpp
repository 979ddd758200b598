// Whether a text is exactly one complete JSON value by the strict grammar. Iterative, with an
// explicit stack of open containers, so no input can exhaust the call stack.

#include <cctype>
#include <vector>

#include "json/qorJSON.h"

namespace qor {

namespace {

class TValidator {
public:
  explicit TValidator(std::string_view aText) : FPos(aText.data()), FEnd(aText.data() + aText.size()) {}

  bool Run() {
    SkipBlanks();
    if (!Value()) return false;
    SkipBlanks();
    return FPos == FEnd;
  }

private:
  void SkipBlanks() {
    while (FPos != FEnd && (*FPos == ' ' || *FPos == '\t' || *FPos == '\n' || *FPos == '\r')) ++FPos;
  }
  bool Take(char c) {
    if (FPos == FEnd || *FPos != c) return false;
    ++FPos;
    return true;
  }
  bool Word(std::string_view aWord) {
    if (static_cast<std::size_t>(FEnd - FPos) < aWord.size() || std::string_view(FPos, aWord.size()) != aWord)
      return false;
    FPos += aWord.size();
    return true;
  }
  bool Digit() const { return FPos != FEnd && *FPos >= '0' && *FPos <= '9'; }

  bool Number() {
    Take('-');
    if (Take('0')) {
      if (Digit()) return false;
    } else {
      if (!Digit()) return false;
      while (Digit()) ++FPos;
    }
    if (Take('.')) {
      if (!Digit()) return false;
      while (Digit()) ++FPos;
    }
    if (FPos != FEnd && (*FPos == 'e' || *FPos == 'E')) {
      ++FPos;
      if (!Take('+')) Take('-');
      if (!Digit()) return false;
      while (Digit()) ++FPos;
    }
    return true;
  }

  // One UTF-8 character that is not ASCII: the lead byte at FPos.
  bool MultiByte() {
    const auto lead = static_cast<unsigned char>(*FPos);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(FEnd - FPos) < length) return false;
    const auto second = static_cast<unsigned char>(FPos[1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((static_cast<unsigned char>(FPos[k]) & 0xC0) != 0x80) return false;
    FPos += length;
    return true;
  }

  bool String() {
    if (!Take('"')) return false;
    while (FPos != FEnd) {
      const auto c = static_cast<unsigned char>(*FPos);
      if (c == '"') {
        ++FPos;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!MultiByte()) return false;
        continue;
      }
      ++FPos;
      if (c != '\\') continue;
      if (FPos == FEnd) return false;
      const char e = *FPos++;
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++FPos)
          if (FPos == FEnd || !std::isxdigit(static_cast<unsigned char>(*FPos))) return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool Scalar() {
    if (FPos == FEnd) return false;
    switch (*FPos) {
      case '"': return String();
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number();
    }
  }

  bool Value() {
    std::vector<char> open;  // the closing bracket of each open container
    for (;;) {
      // A value: open containers until a scalar or an empty container is met.
      SkipBlanks();
      if (FPos != FEnd && (*FPos == '{' || *FPos == '[')) {
        const char close = *FPos == '{' ? '}' : ']';
        ++FPos;
        if (open.size() >= static_cast<std::size_t>(kqorJSONMaxDepth)) return false;
        open.push_back(close);
        SkipBlanks();
        if (Take(close)) {
          open.pop_back();
        } else {
          if (close == '}' && !Member()) return false;
          continue;
        }
      } else if (!Scalar()) {
        return false;
      }
      // After a value: a comma starts the next one, or containers close.
      for (;;) {
        if (open.empty()) return true;
        SkipBlanks();
        if (Take(',')) {
          if (open.back() == '}') {
            SkipBlanks();
            if (!Member()) return false;
          }
          break;
        }
        if (!Take(open.back())) return false;
        open.pop_back();
      }
    }
  }

  // A member name and its colon.
  bool Member() {
    if (!String()) return false;
    SkipBlanks();
    return Take(':');
  }

  const char* FPos;
  const char* FEnd;
};

}  // namespace

bool IsValidJSON(std::string_view aText) { return TValidator(aText).Run(); }

}  // namespace qor
