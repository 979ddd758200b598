// The tolerant reader: one pass of recursive descent over the text. Beyond strict JSON it takes
// "#" comments to the end of a line, members and elements without commas, a trailing comma,
// numbers with a leading "+" or zeros, literals in any letter case and the bare words true and
// false as names. It never fails: what was read before the first malformed spot stays, together
// with every container open at that spot.
//
// Scalars are kept as the exact characters of the text. A first pass collects every member of
// every container; then one chunk of exactly the right size receives all the nodes, child
// documents, node lists and long texts, so a read costs two allocations whatever its size.

#include <bit>
#include <cstdint>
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
    const std::size_t pendingBase = FPending.size();
    const std::size_t itemBase = FItems.size();
    const std::size_t containerBase = FContainers.size();
    try {
      ParseContainer(1, aArray);
      Build(aDocument, itemBase, containerBase);
    } catch (...) {
      FPending.resize(pendingBase);
      FItems.resize(itemBase);
      FContainers.resize(containerBase);
      throw;
    }
    FItems.resize(itemBase);
    FContainers.resize(containerBase);
  }

private:
  // A member or element: its name and value as they stand in the text; for a container, the
  // index of its entry in FContainers.
  struct TPending {
    std::string_view FName;
    std::string_view FValue;
    TqorJSONtype FType;
    std::uint32_t FContainer;
  };
  // A finished container: its members, a contiguous range of FItems.
  struct TContainer {
    std::size_t FFirst;
    std::size_t FCount;
  };

  static constexpr std::size_t kInline = 15;  // texts up to this size live in the node itself

  bool AtEnd() const { return FPos == FEnd; }
  std::size_t Remaining() const { return static_cast<std::size_t>(FEnd - FPos); }

  // Scanning loops work on a local copy of the position: the compiler cannot keep a member in a
  // register across reads of characters, which may alias it.
  void SkipBlanks() {
    const char* p = FPos;
    while (p != FEnd) {
      const char c = *p;
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
        ++p;
      } else if (c == '#') {
        const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(FEnd - p));
        p = lineFeed ? static_cast<const char*>(lineFeed) : FEnd;
      } else {
        break;
      }
    }
    FPos = p;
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

  // Returns the outcome; the container's entry is then the last of FContainers.
  bool ParseContainer(int aDepth, bool aArray);
  bool ParseObjectBody(int aDepth);
  bool ParseArrayBody(int aDepth);
  bool ParseValue(std::string_view aName, int aDepth);
  bool ParseName(std::string_view& aName);
  bool ParseStringBody(std::string_view& aContent);
  bool ParseDigits();
  bool ParseNumber();
  void Build(TqorJSON& aRoot, std::size_t aItemBase, std::size_t aContainerBase);
  void Push(std::string_view aName, std::string_view aValue, TqorJSONtype aType, std::uint32_t aContainer = 0) {
    if (aName.size() > kInline) FChars += aName.size();
    if (aValue.size() > kInline) FChars += aValue.size();
    FPending.push_back({aName, aValue, aType, aContainer});
  }

  const char* FPos;
  const char* FEnd;
  std::size_t FChars = 0;  // total size of the texts too long to live in a node
  // Members of the open containers, innermost last; members of the finished ones; the finished
  // containers, innermost first. Kept between reads to spare allocations.
  static thread_local std::vector<TPending> FPending;
  static thread_local std::vector<TPending> FItems;
  static thread_local std::vector<TContainer> FContainers;
};

thread_local std::vector<TqorJSONReader::TPending> TqorJSONReader::FPending;
thread_local std::vector<TqorJSONReader::TPending> TqorJSONReader::FItems;
thread_local std::vector<TqorJSONReader::TContainer> TqorJSONReader::FContainers;

bool TqorJSONReader::ParseContainer(int aDepth, bool aArray) {
  const std::size_t base = FPending.size();
  const bool ok = aArray ? ParseArrayBody(aDepth) : ParseObjectBody(aDepth);
  FContainers.push_back({FItems.size(), FPending.size() - base});
  FItems.insert(FItems.end(), FPending.begin() + static_cast<std::ptrdiff_t>(base), FPending.end());
  FPending.resize(base);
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
      Push(aName, content, TqorJSONtype::qorJSONString);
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
      Push(aName, {start, static_cast<std::size_t>(FPos - start)}, TqorJSONtype::qorJSONNumber);
      return true;
    case 't':
    case 'T':
      if (!NextWordIs("true")) return false;
      FPos += 4;
      Push(aName, "true", TqorJSONtype::qorJSONBoolean);
      return true;
    case 'f':
    case 'F':
      if (!NextWordIs("false")) return false;
      FPos += 5;
      Push(aName, "false", TqorJSONtype::qorJSONBoolean);
      return true;
    case 'n':
    case 'N':
      if (!NextWordIs("null")) return false;
      FPos += 4;
      Push(aName, "null", TqorJSONtype::qorJSONNull);
      return true;
    case '[':
    case '{': {
      // Past the depth limit the container is a malformed spot: it is not added.
      if (aDepth >= kqorJSONMaxDepth) return false;
      const bool array = *FPos == '[';
      const bool ok = ParseContainer(aDepth + 1, array);
      // The container is added whatever the outcome, with what it could read.
      Push(aName, {}, array ? TqorJSONtype::qorJSONList : TqorJSONtype::qorJSONObject,
           static_cast<std::uint32_t>(FContainers.size() - 1));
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
  const char* const start = FPos;
  const char* p = FPos;
  const char* const end = FEnd;
  for (;;) {
    while (p != end && *p != '"' && *p != '\\') ++p;
    if (p == end) return false;
    if (*p == '"') {
      aContent = {start, static_cast<std::size_t>(p - start)};
      FPos = p + 1;
      return aContent.size() <= std::numeric_limits<std::uint32_t>::max();
    }
    ++p;  // the backslash
    if (p == end) return false;
    if (*p == 'u') {
      if (end - p < 5) return false;
      p += 5;
    } else {
      ++p;
    }
  }
}

// Eight characters at a time while eight remain: a byte is a digit when its high nibble is 3 and
// its low nibble plus 6 stays below 16; neither test carries into the next byte.
bool TqorJSONReader::ParseDigits() {
  const char* const start = FPos;
  const char* p = start;
  while (FEnd - p >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    const std::uint64_t notDigit = ((chunk & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                                   (((chunk & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & 0x1010101010101010u);
    if (notDigit) {
      if constexpr (std::endian::native == std::endian::little)
        p += std::countr_zero(notDigit) / 8;
      else
        p += std::countl_zero(notDigit) / 8;
      FPos = p;
      return p != start;
    }
    p += 8;
  }
  while (p != FEnd && static_cast<unsigned char>(*p - '0') < 10) ++p;
  FPos = p;
  return p != start;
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

// Containers finish innermost first, so each child document exists before the node that holds
// it; the last container is the top level, which goes into the document being read.
void TqorJSONReader::Build(TqorJSON& aRoot, std::size_t aItemBase, std::size_t aContainerBase) {
  const std::size_t nodes = FItems.size() - aItemBase;
  const std::size_t documents = FContainers.size() - aContainerBase - 1;
  if (nodes == 0) return;

  auto store = std::make_shared<TqorNodeStore>();
  const TqorNodeStore::TReadBlock block = store->ReserveRead(nodes, documents, FChars);
  for (std::size_t d = 0; d < documents; ++d) std::construct_at(block.FDocuments + d);
  char* chars = block.FChars;
  const auto place = [&chars](std::string_view aText) -> std::string_view {
    if (aText.size() <= kInline) return aText;
    std::memcpy(chars, aText.data(), aText.size());
    chars += aText.size();
    return {chars - aText.size(), aText.size()};
  };
  for (std::size_t i = 0; i < nodes; ++i) {
    const TPending& item = FItems[aItemBase + i];
    TqorObjectJSON* node = std::construct_at(block.FNodes + i);
    node->FStore = store.get();
    node->FJSONType = item.FType;
    node->FListed = true;
    if (!item.FName.empty()) node->FName.SetBorrowedText(place(item.FName));
    if (item.FType == TqorJSONtype::qorJSONObject || item.FType == TqorJSONtype::qorJSONList) {
      // Linked without a count: the child lives in the same store as the node.
      IqorJSON* child = block.FDocuments + (item.FContainer - aContainerBase);
      node->FJSONObject = IqorJSONPtr(std::shared_ptr<void>(), child);
    } else {
      node->FValue.SetBorrowedText(place(item.FValue));
    }
    block.FSlots[i] = node;
  }
  for (std::size_t c = aContainerBase; c < FContainers.size(); ++c) {
    const TContainer& container = FContainers[c];
    TqorJSON& document = c + 1 == FContainers.size() ? aRoot : block.FDocuments[c - aContainerBase];
    if (container.FCount) document.FData.Borrow(block.FSlots + (container.FFirst - aItemBase), container.FCount);
  }
  store->Adopt();
  aRoot.FStore = std::move(store);
}

}  // namespace qor::jsondetail

namespace qor {

void TqorJSON::Read(std::string_view aText) {
  // The earlier content goes only after reading: the text may be a value of this very document.
  Unlist();
  jsondetail::TqorNodeList earlier;
  earlier.swap(FData);
  std::vector<std::shared_ptr<TqorObjectJSON>> earlierKept;
  earlierKept.swap(FKept);
  std::shared_ptr<jsondetail::TqorNodeStore> earlierStore = std::move(FStore);
  FIsArray = false;
  jsondetail::TqorJSONReader reader(aText);
  // Only a "[" at the very first character makes an array; anything else must be an object.
  FIsArray = !aText.empty() && aText.front() == '[';
  reader.Run(*this, FIsArray);
}

}  // namespace qor
