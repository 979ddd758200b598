#include "openai/qorOpenAI_Class.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_set>

namespace qor {

namespace {

[[noreturn]] void ConversionFailed(std::string_view aName, std::string_view aText, const char* aType) {
  throw EqorConvertError("member \"" + std::string(aName) + "\": \"" + std::string(aText) + "\" is not a valid " +
                         aType);
}

bool EqualsIgnoringCase(std::string_view aText, std::string_view aWord) {
  if (aText.size() != aWord.size()) return false;
  for (std::size_t i = 0; i < aText.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(aText[i])) != aWord[i]) return false;
  return true;
}

// Decimal integer with an optional sign; nothing else around it.
bool TextToInteger(std::string_view aText, std::int32_t& aResult) {
  if (!aText.empty() && aText.front() == '+' && aText.size() > 1 && aText[1] != '-') aText.remove_prefix(1);
  if (aText.empty()) return false;
  const auto [end, ec] = std::from_chars(aText.data(), aText.data() + aText.size(), aResult);
  return ec == std::errc() && end == aText.data() + aText.size();
}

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
    for (; p != end && static_cast<unsigned>(*p - '0') < 10 && p - exponentStart < 4; ++p) value = value * 10 + (*p - '0');
    if (p == exponentStart) return false;
    exponent += minus ? -value : value;
  }
  if (p != end || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  double value = static_cast<double>(mantissa);
  value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
  aResult = negative ? -value : value;
  return true;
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

// The text a scalar or container node reads as: a string decoded, a container as its JSON text.
std::string NodeText(const IqorObjectJSON& aNode) {
  switch (aNode.JSONType()) {
    case TqorJSONtype::qorJSONString:
      return aNode.ValueView().empty() ? aNode.ValueText() : DecodeJSONString(aNode.ValueView());
    case TqorJSONtype::qorJSONNull:
      return {};
    default:
      return aNode.ValueView().empty() ? aNode.ValueText() : std::string(aNode.ValueView());
  }
}

double NodeToDouble(std::string_view aName, const IqorObjectJSON& aNode) {
  if (aNode.JSONType() == TqorJSONtype::qorJSONNull) return 0.0;
  double result = 0.0;
  if (aNode.JSONType() == TqorJSONtype::qorJSONNumber && TextToDouble(aNode.ValueView(), result)) return result;
  const std::string text = NodeText(aNode);
  if (!TextToDouble(text, result)) ConversionFailed(aName, text, "floating point value");
  return result;
}

// The escaped form of a string value, with the slash left as it is: JSON does not need it
// escaped, and paths and addresses stay readable.
std::string EscapeValue(std::string_view aText) {
  const std::string escaped = EscapeJSONString(aText);
  std::string result;
  result.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\\' && i + 1 < escaped.size()) {
      if (escaped[i + 1] != '/') result += '\\';
      result += escaped[++i];
    } else {
      result += escaped[i];
    }
  }
  return result;
}

std::shared_ptr<TqorObjectJSON> AsNode(const IqorObjectJSONPtr& aNode) {
  auto node = std::dynamic_pointer_cast<TqorObjectJSON>(aNode);
  if (!node) throw EqorJSONError("a request document holds a node of another kind");
  return node;
}

// Puts aKind in place on a node that may have been read from text as something else.
void MakeKind(TqorObjectJSON& aNode, TqorJSONtype aKind) {
  if (aNode.JSONType() == aKind) return;
  aNode.Clear();
  aNode.SetJSONType(aKind);
}

}  // namespace

TqorOpenAIClass::TqorOpenAIClass() = default;
TqorOpenAIClass::TqorOpenAIClass(TqorNoDefaults) {}
TqorOpenAIClass::~TqorOpenAIClass() = default;

IqorJSON& TqorOpenAIClass::GetJSON() {
  if (!FJSON) {
    FJSON = std::make_shared<TqorJSON>();
  } else if (FShared) {
    auto own = std::make_shared<TqorJSON>();
    own->Read(FJSON->Text());
    FJSON = std::move(own);
  }
  FShared = false;
  return *FJSON;
}

void TqorOpenAIClass::Read(std::string_view aJSON) {
  if (FShared || !FJSON) {
    FJSON = std::make_shared<TqorJSON>();
    FShared = false;
  }
  FJSON->Read(aJSON);
  DoRead();
}

std::string TqorOpenAIClass::AsString() {
  DoWrite();
  return FJSON ? FJSON->Text() : GetJSON().Text();
}

const IqorObjectJSON* TqorOpenAIClass::PresentNode(std::string_view aName) const {
  const IqorJSON* document = Document();
  const IqorObjectJSON* node = document ? document->Find(aName) : nullptr;
  if (node && node->JSONType() == TqorJSONtype::qorJSONNull) return nullptr;
  return node;
}

std::string TqorOpenAIClass::ReadString(std::string_view aName) {
  const IqorObjectJSON* node = PresentNode(aName);
  return node ? NodeText(*node) : std::string();
}

std::int32_t TqorOpenAIClass::ReadInteger(std::string_view aName) {
  const IqorObjectJSON* node = PresentNode(aName);
  if (!node) return 0;
  std::int32_t result = 0;
  if (node->JSONType() == TqorJSONtype::qorJSONNumber && TextToInteger(node->ValueView(), result)) return result;
  const std::string text = NodeText(*node);
  if (!TextToInteger(text, result)) ConversionFailed(aName, text, "integer value");
  return result;
}

double TqorOpenAIClass::ReadDouble(std::string_view aName) {
  const IqorObjectJSON* node = PresentNode(aName);
  return node ? NodeToDouble(aName, *node) : 0.0;
}

bool TqorOpenAIClass::ReadBoolean(std::string_view aName) {
  const IqorObjectJSON* node = PresentNode(aName);
  if (!node) return false;
  const std::string text = NodeText(*node);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  double number = 0.0;
  if (TextToDouble(text, number)) return number != 0.0;
  ConversionFailed(aName, text, "boolean value");
}

void TqorOpenAIClass::ReadDoubleArray(std::string_view aName, TqorArrayOfDouble& aArray) {
  const IqorObjectJSON* node = PresentNode(aName);
  const IqorJSON* items = node ? node->Child() : nullptr;
  const int count = items ? items->Count() : 0;
  if (count <= 0) return;
  aArray.resize(static_cast<std::size_t>(count));
  // The library's own documents hold only its own final node class, so numbers are read from them
  // without a virtual call per item.
  const auto* document = dynamic_cast<const TqorJSON*>(items);
  for (int i = 0; i < count; ++i) {
    double& value = aArray[static_cast<std::size_t>(i)];
    if (document) {
      const auto& item = static_cast<const TqorObjectJSON&>(*document->TqorJSON::At(i));
      if (item.JSONType() == TqorJSONtype::qorJSONNumber && TextToDouble(item.ValueView(), value)) continue;
    }
    value = NodeToDouble(aName, *items->At(i));
  }
}

void TqorOpenAIClass::ReadNodeInto(TqorOpenAIClass& aTarget, const IqorObjectJSON& aNode) {
  // An object's child document is taken over as it stands; other members are read from their
  // text, as their JSON text would be.
  if (aNode.JSONType() == TqorJSONtype::qorJSONObject && aNode.Child()) {
    // The holder's own parsed node: the const view exists only to keep reading from changing it.
    aTarget.FJSON = const_cast<IqorObjectJSON&>(aNode).JSONObject();
    aTarget.FShared = true;
    aTarget.DoRead();
  } else {
    aTarget.Read(aNode.ValueText());
  }
}

IqorJSON& TqorOpenAIClass::WriteContainer(IqorJSON& aDocument, std::string_view aName, TqorJSONtype aKind) {
  IqorObjectJSONPtr handle = aDocument.GetNode(aName);
  if (!handle) handle = aKind == TqorJSONtype::qorJSONList ? aDocument.AddArray(aName) : aDocument.AddObject(aName);
  auto node = AsNode(handle);
  MakeKind(*node, aKind);
  IqorJSONPtr child = node->JSONObject();
  child->Clear();
  child->SetIsArray(aKind == TqorJSONtype::qorJSONList);
  return *child;
}

void TqorOpenAIClass::WriteString(IqorJSON& aDocument, std::string_view aName, std::string_view aValue,
                                  bool aAllowRaw) {
  // Raw JSON only when it is one whole value; anything else goes out as an escaped string, even
  // when it starts with a bracket.
  const bool raw = aAllowRaw && !aValue.empty() && (aValue.front() == '{' || aValue.front() == '[') &&
                   IsValidJSON(aValue);
  auto node = AsNode(aDocument.AddPair(aName, raw ? std::string(aValue) : EscapeValue(aValue)));
  MakeKind(*node, TqorJSONtype::qorJSONString);
  node->SetQuoted(!raw);
}

void TqorOpenAIClass::WriteString(std::string_view aName, std::string_view aValue) {
  WriteString(GetJSON(), aName, aValue, true);
}

void TqorOpenAIClass::WriteText(std::string_view aName, std::string_view aValue) {
  WriteString(GetJSON(), aName, aValue, false);
}

void TqorOpenAIClass::WriteInteger(std::string_view aName, std::int32_t aValue) {
  auto node = AsNode(GetJSON().AddPair(aName, aValue));
  MakeKind(*node, TqorJSONtype::qorJSONNumber);
}

void TqorOpenAIClass::WriteDouble(std::string_view aName, double aValue) {
  auto node = AsNode(GetJSON().AddPair(aName, aValue));
  MakeKind(*node, TqorJSONtype::qorJSONNumber);
}

void TqorOpenAIClass::WriteBoolean(std::string_view aName, bool aValue) {
  auto node = AsNode(GetJSON().AddPair(aName, aValue));
  MakeKind(*node, TqorJSONtype::qorJSONBoolean);
}

void TqorOpenAIClass::WriteStringArray(std::string_view aName, const TqorArrayOfString& aValues) {
  IqorJSON& items = WriteContainer(GetJSON(), aName, TqorJSONtype::qorJSONList);
  std::unordered_set<std::string_view> written;
  for (const std::string& value : aValues)
    if (written.insert(value).second) WriteString(items, std::to_string(written.size()), value, true);
}

void TqorOpenAIClass::WriteDoubleArray(std::string_view aName, const TqorArrayOfDouble& aValues) {
  IqorJSON& items = WriteContainer(GetJSON(), aName, TqorJSONtype::qorJSONList);
  for (std::size_t i = 0; i < aValues.size(); ++i) items.AddPair(std::to_string(i), aValues[i]);
}

}  // namespace qor
