// The tolerant reader: one pass of recursive descent over the text. Beyond strict JSON it takes
// "#" comments to the end of a line, members and elements without commas, a trailing comma,
// numbers with a leading "+" or zeros, literals in any letter case and the bare words true and
// false as names. It never fails: what was read before the first malformed spot stays, together
// with every container open at that spot.
//
// Scalars are kept as the exact characters of the text. A container's members are collected on a
// stack shared by all levels and made into nodes when the container ends, in one chunk of the
// right size.

#include <cstring>
#include <limits>
#include <vector>

#include "json/qorJSON.h"
#include "json/qorJSON_NodeStore.h"

namespace qor::jsondetail {

class TqorJSONReader {
public:
  explicit TqorJSONReader(std::string_view aText) : FPos(aText.data()), FEnd(aText.data() + aText.size()) {}

  // Reads the top-level object or array into the document; the outcome does not matter.
  void Run(TqorJSON& aDocument, bool aArray) {
    const std::size_t base = FPending.size();
    try {
      ParseContainer(aDocument, 1, aArray);
    } catch (...) {
      FPending.resize(base);
      throw;
    }
  }

private:
  struct TPending {
    std::string_view FName;
    std::string_view FValue;
    TqorJSONtype FType;
    std::shared_ptr<TqorJSON> FChild;
  };

  bool AtEnd() const { return FPos == FEnd; }
  std::size_t Remaining() const { return static_cast<std::size_t>(FEnd - FPos); }

  void SkipBlanks() {
    while (FPos != FEnd) {
      switch (*FPos) {
        case ' ':
        case '\n':
        case '\r':
        case '\t':
        case '\f':
          ++FPos;
          break;
        case '#': {
          const void* lineFeed = std::memchr(FPos, '\n', Remaining());
          FPos = lineFeed ? static_cast<const char*>(lineFeed) : FEnd;
          break;
        }
        default:
          return;
      }
    }
  }

  // Compares the next characters, in lower case, with a lower-case word.
  bool NextWordIs(std::string_view aWord) const {
    if (Remaining() < aWord.size()) return false;
    for (std::size_t i = 0; i < aWord.size(); ++i) {
      char c = FPos[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != aWord[i]) return false;
    }
    return true;
  }

  bool ParseContainer(TqorJSON& aDocument, int aDepth, bool aArray);
  bool ParseObjectBody(int aDepth);
  bool ParseArrayBody(int aDepth);
  bool ParseValue(std::string_view aName, int aDepth);
  bool ParseName(std::string_view& aName);
  bool ParseStringBody(std::string_view& aContent);
  bool ParseDigits();
  bool ParseNumber();
  void MakeNodes(TqorJSON& aDocument, std::size_t aBase);

  const char* FPos;
  const char* FEnd;
  // Members of every open container, innermost last; kept between reads to spare allocations.
  static thread_local std::vector<TPending> FPending;
};

thread_local std::vector<TqorJSONReader::TPending> TqorJSONReader::FPending;

bool TqorJSONReader::ParseContainer(TqorJSON& aDocument, int aDepth, bool aArray) {
  const std::size_t base = FPending.size();
  const bool ok = aArray ? ParseArrayBody(aDepth) : ParseObjectBody(aDepth);
  MakeNodes(aDocument, base);
  return ok;
}

bool TqorJSONReader::ParseObjectBody(int aDepth) {
  SkipBlanks();
  if (AtEnd() || *FPos != '{') return false;
  ++FPos;
  for (;;) {
    SkipBlanks();
    if (AtEnd()) return false;
    if (*FPos == '}') {
      ++FPos;
      return true;
    }
    std::string_view name;
    if (!ParseName(name)) return false;
    SkipBlanks();
    if (AtEnd() || *FPos != ':') return false;
    ++FPos;
    SkipBlanks();
    if (!ParseValue(name, aDepth)) return false;
    SkipBlanks();
    if (!AtEnd() && *FPos == ',') ++FPos;  // a missing comma is accepted
  }
}

bool TqorJSONReader::ParseArrayBody(int aDepth) {
  SkipBlanks();
  if (AtEnd() || *FPos != '[') return false;
  ++FPos;
  for (;;) {
    SkipBlanks();
    if (AtEnd()) return false;
    if (*FPos == ']') {
      ++FPos;
      return true;
    }
    if (!ParseValue({}, aDepth)) return false;
    SkipBlanks();
    if (!AtEnd() && *FPos == ',') ++FPos;
  }
}

bool TqorJSONReader::ParseValue(std::string_view aName, int aDepth) {
  SkipBlanks();
  if (AtEnd()) return false;
  const char* start = FPos;
  switch (*FPos) {
    case '"': {
      ++FPos;
      std::string_view content;
      if (!ParseStringBody(content)) return false;
      FPending.push_back({aName, content, TqorJSONtype::qorJSONString, nullptr});
      return true;
    }
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      if (!ParseNumber()) return false;
      FPending.push_back({aName, {start, static_cast<std::size_t>(FPos - start)}, TqorJSONtype::qorJSONNumber, nullptr});
      return true;
    case 't':
    case 'T':
      if (!NextWordIs("true")) return false;
      FPos += 4;
      FPending.push_back({aName, "true", TqorJSONtype::qorJSONBoolean, nullptr});
      return true;
    case 'f':
    case 'F':
      if (!NextWordIs("false")) return false;
      FPos += 5;
      FPending.push_back({aName, "false", TqorJSONtype::qorJSONBoolean, nullptr});
      return true;
    case 'n':
    case 'N':
      if (!NextWordIs("null")) return false;
      FPos += 4;
      FPending.push_back({aName, "null", TqorJSONtype::qorJSONNull, nullptr});
      return true;
    case '[':
    case '{': {
      // Past the depth limit the container is a malformed spot: it is not added.
      if (aDepth >= kqorJSONMaxDepth) return false;
      const bool array = *FPos == '[';
      auto child = std::make_shared<TqorJSON>();
      const bool ok = ParseContainer(*child, aDepth + 1, array);
      // The container is added whatever the outcome, with what it could read.
      FPending.push_back({aName, {}, array ? TqorJSONtype::qorJSONList : TqorJSONtype::qorJSONObject, std::move(child)});
      return ok;
    }
    default:
      return false;
  }
}

// A quoted name, or one of the bare words true and false (any letter case), which names the
// member after the word's inner letters.
bool TqorJSONReader::ParseName(std::string_view& aName) {
  if (AtEnd()) return false;
  if (*FPos == '"') {
    ++FPos;
    return ParseStringBody(aName);
  }
  if (NextWordIs("true")) {
    aName = {FPos + 1, 2};
    FPos += 4;
    return true;
  }
  if (NextWordIs("false")) {
    aName = {FPos + 1, 3};
    FPos += 5;
    return true;
  }
  return false;
}

// From after the opening quote to after the closing one: the first quote not escaped by a
// backslash closes the string. Escapes are skipped, not checked (a \u takes four characters).
bool TqorJSONReader::ParseStringBody(std::string_view& aContent) {
  const char* start = FPos;
  for (;;) {
    while (FPos != FEnd && *FPos != '"' && *FPos != '\\') ++FPos;
    if (AtEnd()) return false;
    if (*FPos == '"') {
      aContent = {start, static_cast<std::size_t>(FPos - start)};
      ++FPos;
      return aContent.size() <= std::numeric_limits<std::uint32_t>::max();
    }
    ++FPos;  // the backslash
    if (AtEnd()) return false;
    if (*FPos == 'u') {
      if (Remaining() < 5) return false;
      FPos += 5;
    } else {
      ++FPos;
    }
  }
}

bool TqorJSONReader::ParseDigits() {
  const char* start = FPos;
  while (FPos != FEnd && *FPos >= '0' && *FPos <= '9') ++FPos;
  return FPos != start;
}

bool TqorJSONReader::ParseNumber() {
  const char* start = FPos;
  if (*FPos == '+' || *FPos == '-') ++FPos;
  if (!ParseDigits()) return false;
  if (!AtEnd() && *FPos == '.') {
    ++FPos;
    if (!ParseDigits()) return false;
  }
  if (!AtEnd() && (*FPos == 'e' || *FPos == 'E')) {
    ++FPos;
    if (!AtEnd() && (*FPos == '+' || *FPos == '-')) ++FPos;
    if (!ParseDigits()) return false;
  }
  return static_cast<std::size_t>(FPos - start) <= std::numeric_limits<std::uint32_t>::max();
}

void TqorJSONReader::MakeNodes(TqorJSON& aDocument, std::size_t aBase) {
  const std::size_t count = FPending.size() - aBase;
  if (count == 0) return;
  constexpr std::size_t kInline = 15;
  std::size_t chars = 0;
  for (std::size_t i = aBase; i < FPending.size(); ++i) {
    const TPending& pending = FPending[i];
    if (pending.FName.size() > kInline) chars += pending.FName.size();
    if (pending.FValue.size() > kInline) chars += pending.FValue.size();
  }
  auto store = std::make_shared<TqorNodeStore>();
  store->Reserve(count, chars);
  aDocument.FData.reserve(aDocument.FData.size() + count);
  for (std::size_t i = aBase; i < FPending.size(); ++i) {
    TPending& pending = FPending[i];
    TqorObjectJSON* node = store->NewNode();
    node->FJSONType = pending.FType;
    if (!pending.FName.empty())
      node->FName.SetBorrowedText(pending.FName.size() > kInline ? store->CopyText(pending.FName) : pending.FName);
    if (pending.FChild)
      node->FJSONObject = std::move(pending.FChild);
    else
      node->FValue.SetBorrowedText(pending.FValue.size() > kInline ? store->CopyText(pending.FValue) : pending.FValue);
    node->FListed = true;
    aDocument.FData.emplace_back(store, node);
  }
  aDocument.FStore = std::move(store);
  FPending.resize(aBase);
}

}  // namespace qor::jsondetail

namespace qor {

void TqorJSON::Read(std::string_view aText) {
  Clear();
  FIsArray = false;
  jsondetail::TqorJSONReader reader(aText);
  // Only a "[" at the very first character makes an array; anything else must be an object.
  FIsArray = !aText.empty() && aText.front() == '[';
  reader.Run(*this, FIsArray);
}

}  // namespace qor
