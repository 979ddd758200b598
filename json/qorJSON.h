#pragma once
// The JSON document: an ordered list of named nodes, each a scalar or a container holding a child
// document of its own. Documents are built with AddPair, AddObject and AddArray, loaded from text
// with the tolerant reader (Read) and written back with Text.
//
// The document keeps every scalar in the form it is written in: numbers read from text keep their
// source text, strings keep their escape sequences, booleans are the texts "true" and "false".
// Nothing is unescaped on reading nor escaped on writing (EscapeStrings escapes at AddPair time);
// DecodeJSONString turns the raw content of a string into plain UTF-8 when a caller needs it.
//
// Nodes and documents are handed out as std::shared_ptr handles: a held node stays usable after
// its document is cleared or destroyed. One document and its nodes belong to one thread at a time.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/qorJSON_CompactText.h"
#include "json/qorJSON_NodeList.h"

namespace qor {

// Node kinds, with their stored values.
enum class TqorJSONtype : std::uint8_t {
  qorJSONUndefined = 0,  // no kind yet; written as nothing
  qorJSONObject = 1,     // container written as an object
  qorJSONList = 2,       // container written as an array
  qorJSONString = 3,
  qorJSONNumber = 4,
  qorJSONBoolean = 5,
  qorJSONNull = 6,
};

// The value of a node: empty, text (UTF-8), 32- or 64-bit integer, double or boolean.
using TqorVariant = std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double, bool>;

// The variant as text: empty, the text itself, integers in decimal, doubles in the writer's
// 15-digit general format, booleans as "true"/"false".
std::string VariantToText(const TqorVariant& aValue);

// The number format of the writer: 15 significant digits, fixed notation for decimal exponents
// from -3 to 15, else d.dddE[-]x; "INF", "-INF", "NAN" for the values JSON lacks.
std::string FloatToJSONText(double aValue);

// Escapes every UTF-16 code unit of the UTF-8 text: \b \t \n \f \r, \u00XX (upper-case hex) for
// other control characters, \" \/ \\, and one \uXXXX per UTF-16 code unit from U+0080 on (two for
// a character beyond U+FFFF). Bytes that are not valid UTF-8 are escaped one by one as U+0080
// to U+00FF.
std::string EscapeJSONString(std::string_view aText);

// The raw content of a JSON string (as the reader keeps it) as plain UTF-8 text: \" \\ \/ \b \f
// \n \r \t and \uXXXX, surrogate pairs joined. An invalid escape (an unknown letter, a \u without
// four hex digits, a lone surrogate) is kept as it stands.
std::string DecodeJSONString(std::string_view aRaw);

// True when the text is exactly one complete JSON value by the strict grammar (blanks around it
// allowed, nothing else), strings being valid UTF-8. Nesting deeper than the reader's limit
// counts as invalid.
bool IsValidJSON(std::string_view aText);

// The reader's nesting limit: a container deeper than this fails like any malformed spot.
inline constexpr int kqorJSONMaxDepth = 512;

// Failures. Lookups that find nothing return an empty handle instead.
class EqorJSONError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A negative index given to GetItem or SetItem.
class EqorListIndexError : public EqorJSONError {
public:
  explicit EqorListIndexError(int aIndex);
};
// A handle given to SetItem or SetNode that is not a node of this library.
class EqorInvalidCast : public EqorJSONError {
public:
  EqorInvalidCast();
};
// A node given to SetItem or SetNode that already is in a document's list.
class EqorNodeInUse : public EqorJSONError {
public:
  EqorNodeInUse();
};

class IqorJSON;
class IqorObjectJSON;
class TqorJSON;
class TqorObjectJSON;
using IqorJSONPtr = std::shared_ptr<IqorJSON>;
using IqorObjectJSONPtr = std::shared_ptr<IqorObjectJSON>;

// A node: a named scalar, or a container whose content is a child document.
class IqorObjectJSON {
public:
  virtual ~IqorObjectJSON() = default;

  // The child document, created on first use; a node that is not a list becomes an object.
  virtual IqorJSONPtr JSONObject() = 0;
  virtual TqorJSONtype JSONType() const = 0;
  // Replaces the child handle; the kind stays.
  virtual void SetJSONObject(IqorJSONPtr aValue) = 0;
  virtual void SetJSONType(TqorJSONtype aValue) = 0;
  // The same operations on the child document (created on first use, as by JSONObject).
  virtual IqorObjectJSONPtr GetNode(std::string_view aName) = 0;
  virtual void SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) = 0;
  virtual IqorObjectJSONPtr GetItem(int i) = 0;
  virtual void SetItem(int i, const IqorObjectJSONPtr& aValue) = 0;
  // Object: the child's Text. List: sets the child's IsArray, then its Text. Else the value.
  virtual TqorVariant Value() = 0;
  virtual void SetValue(const TqorVariant& aValue) = 0;
  // Number of nodes in the child document; 0 without one (none is created).
  virtual int Count() const = 0;
  virtual std::string Name() const = 0;
  virtual void SetName(std::string_view aValue) = 0;
  // Drops the child document; kind and value stay.
  virtual void Clear() = 0;

  // Read-only access for walking a parsed document: creates nothing, changes nothing.
  //
  // The stored text of a scalar as the reader keeps it (a string's raw content, a number as
  // written, "true", "false", "null"); empty when the value is not text (empty or native).
  virtual std::string_view ValueView() const = 0;
  // The value as text: what ValueView gives, or the native value converted, or for a container
  // its JSON text (a list always as an array).
  virtual std::string ValueText() const = 0;
  // The child document, or null when the node has none.
  virtual const IqorJSON* Child() const = 0;
  // The first child node with that name / the child node at i; null when there is none.
  virtual const IqorObjectJSON* Find(std::string_view aName) const = 0;
  virtual const IqorObjectJSON* At(int i) const = 0;
};

// A document: an ordered list of nodes, written as an object or, when IsArray, as an array.
class IqorJSON {
public:
  virtual ~IqorJSON() = default;

  virtual int Count() const = 0;
  // The first top-level node named exactly aName, or an empty handle.
  virtual IqorObjectJSONPtr GetNode(std::string_view aName) = 0;
  // Puts aValue in the place of the first node named aName; nothing without such a node.
  virtual void SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) = 0;
  // The node at i, or an empty handle when i >= Count; a negative i throws EqorListIndexError.
  virtual IqorObjectJSONPtr GetItem(int i) = 0;
  virtual void SetItem(int i, const IqorObjectJSONPtr& aValue) = 0;
  virtual bool IsArray() const = 0;
  virtual void SetIsArray(bool aValue) = 0;

  // Adders: a new node at the end, or, when a node of that name exists, its value updated (as a
  // new node's would be) and that node returned.
  virtual IqorObjectJSONPtr AddPair(std::string_view aName, std::string_view aValue) = 0;
  virtual IqorObjectJSONPtr AddPair(std::string_view aName, std::int32_t aValue) = 0;
  virtual IqorObjectJSONPtr AddPair(std::string_view aName, std::int64_t aValue) = 0;
  virtual IqorObjectJSONPtr AddPair(std::string_view aName, double aValue) = 0;
  virtual IqorObjectJSONPtr AddPair(std::string_view aName, bool aValue) = 0;
  // A null.
  virtual IqorObjectJSONPtr AddPair(std::string_view aName) = 0;
  // Without this a string literal would pick the boolean overload.
  IqorObjectJSONPtr AddPair(std::string_view aName, const char* aValue) {
    return AddPair(aName, std::string_view(aValue));
  }
  IqorObjectJSONPtr AddPair(std::string_view aName, const std::string& aValue) {
    return AddPair(aName, std::string_view(aValue));
  }
  // Other integer types go to the 32- or 64-bit form by their range.
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int32_t> && !std::same_as<T, std::int64_t> &&
             !std::same_as<T, char>)
  IqorObjectJSONPtr AddPair(std::string_view aName, T aValue) {
    if constexpr (std::in_range<std::int32_t>(std::numeric_limits<T>::min()) &&
                  std::in_range<std::int32_t>(std::numeric_limits<T>::max()))
      return AddPair(aName, static_cast<std::int32_t>(aValue));
    else {
      if (!std::in_range<std::int64_t>(aValue)) throw std::out_of_range("integer beyond the 64-bit range");
      return AddPair(aName, static_cast<std::int64_t>(aValue));
    }
  }
  // A container node, its child document loaded from aValue (empty: an empty container).
  virtual IqorObjectJSONPtr AddObject(std::string_view aName, std::string_view aValue = {}) = 0;
  virtual IqorObjectJSONPtr AddArray(std::string_view aName, std::string_view aValue = {}) = 0;

  // Drops every node (held handles keep theirs alive); IsArray and EscapeStrings stay.
  virtual void Clear() = 0;
  // Replaces the content with what the text holds (tolerant reader; never fails).
  virtual void Read(std::string_view aText) = 0;
  // The compact JSON text, built afresh on every call.
  virtual std::string Text() const = 0;
  // The text of one node: a bare value in array context, a "name":value member otherwise.
  virtual std::string NodeToText(const IqorObjectJSON& aNode, bool aInArray) const = 0;

  // Escape names and string values given to the adders (off by default).
  virtual bool EscapeStrings() const = 0;
  virtual void SetEscapeStrings(bool aValue) = 0;

  // Read-only access: the first node named aName / the node at i, or null; creates nothing.
  virtual const IqorObjectJSON* Find(std::string_view aName) const = 0;
  virtual const IqorObjectJSON* At(int i) const = 0;
};

namespace jsondetail {
class TqorNodeStore;
class TqorJSONReader;
class TqorJSONWriter;
}  // namespace jsondetail

class TqorObjectJSON final : public IqorObjectJSON {
public:
  TqorObjectJSON() noexcept { FValue.SetEmpty(); }
  ~TqorObjectJSON() override = default;
  TqorObjectJSON(const TqorObjectJSON&) = delete;
  TqorObjectJSON& operator=(const TqorObjectJSON&) = delete;

  IqorJSONPtr JSONObject() override;
  TqorJSONtype JSONType() const override { return FJSONType; }
  void SetJSONObject(IqorJSONPtr aValue) override;
  void SetJSONType(TqorJSONtype aValue) override { FJSONType = aValue; }
  IqorObjectJSONPtr GetNode(std::string_view aName) override;
  void SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) override;
  IqorObjectJSONPtr GetItem(int i) override;
  void SetItem(int i, const IqorObjectJSONPtr& aValue) override;
  TqorVariant Value() override;
  void SetValue(const TqorVariant& aValue) override;
  int Count() const override;
  std::string Name() const override { return std::string(FName.Text()); }
  void SetName(std::string_view aValue) override { FName.SetText(aValue); }
  void Clear() override;

  std::string_view ValueView() const override { return FValue.Text(); }
  std::string ValueText() const override;
  const IqorJSON* Child() const override { return FJSONObject.get(); }
  const IqorObjectJSON* Find(std::string_view aName) const override;
  const IqorObjectJSON* At(int i) const override;

  // False when a string value is written without added quotes (raw JSON).
  bool Quoted() const { return FQuoted; }
  void SetQuoted(bool aValue) { FQuoted = aValue; }
  std::string_view NameView() const { return FName.Text(); }

private:
  friend class TqorJSON;
  friend class jsondetail::TqorNodeStore;
  friend class jsondetail::TqorJSONReader;
  friend class jsondetail::TqorJSONWriter;

  bool FQuoted = true;
  TqorJSONtype FJSONType = TqorJSONtype::qorJSONUndefined;
  bool FListed = false;  // in a document's node list; a node is never in two
  jsondetail::TqorCompactValue FValue{};
  jsondetail::TqorCompactValue FName{};
  IqorJSONPtr FJSONObject;
  jsondetail::TqorNodeStore* FStore = nullptr;  // the store that holds this node, if any
};

class TqorJSON final : public IqorJSON {
public:
  TqorJSON() noexcept;
  ~TqorJSON() override;
  TqorJSON(const TqorJSON&) = delete;
  TqorJSON& operator=(const TqorJSON&) = delete;

  int Count() const override { return static_cast<int>(FData.size()); }
  IqorObjectJSONPtr GetNode(std::string_view aName) override;
  void SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) override;
  IqorObjectJSONPtr GetItem(int i) override;
  void SetItem(int i, const IqorObjectJSONPtr& aValue) override;
  bool IsArray() const override { return FIsArray; }
  void SetIsArray(bool aValue) override { FIsArray = aValue; }

  using IqorJSON::AddPair;
  IqorObjectJSONPtr AddPair(std::string_view aName, std::string_view aValue) override;
  IqorObjectJSONPtr AddPair(std::string_view aName, std::int32_t aValue) override;
  IqorObjectJSONPtr AddPair(std::string_view aName, std::int64_t aValue) override;
  IqorObjectJSONPtr AddPair(std::string_view aName, double aValue) override;
  IqorObjectJSONPtr AddPair(std::string_view aName, bool aValue) override;
  IqorObjectJSONPtr AddPair(std::string_view aName) override;
  IqorObjectJSONPtr AddObject(std::string_view aName, std::string_view aValue = {}) override;
  IqorObjectJSONPtr AddArray(std::string_view aName, std::string_view aValue = {}) override;

  void Clear() override;
  void Read(std::string_view aText) override;
  std::string Text() const override;
  std::string NodeToText(const IqorObjectJSON& aNode, bool aInArray) const override;

  bool EscapeStrings() const override { return FEscapeStrings; }
  void SetEscapeStrings(bool aValue) override { FEscapeStrings = aValue; }

  const IqorObjectJSON* Find(std::string_view aName) const override;
  const IqorObjectJSON* At(int i) const override;

private:
  friend class jsondetail::TqorJSONReader;
  friend class jsondetail::TqorJSONWriter;
  friend class TqorObjectJSON;

  template <class Fill>
  IqorObjectJSONPtr DoAddPair(std::string_view aName, TqorJSONtype aKind, Fill&& aFill);
  TqorObjectJSON* NewNode();
  // A counted handle to a node of the list: it keeps the node's store (or the node) alive.
  IqorObjectJSONPtr Handle(TqorObjectJSON* aNode) const;
  void ReplaceAt(std::size_t aIndex, const IqorObjectJSONPtr& aValue);
  void Unlist() noexcept;

  bool FIsArray = false;
  bool FEscapeStrings = false;
  // Nodes in list order. Those made here live in FStore (or, for a document made by the reader
  // inside a store, in that store); nodes placed from elsewhere are kept alive by FKept.
  jsondetail::TqorNodeList FData;
  std::vector<std::shared_ptr<TqorObjectJSON>> FKept;
  // Where this document's new nodes are made; replaced nodes stay there until it goes.
  std::shared_ptr<jsondetail::TqorNodeStore> FStore;
};

// Document factory: a document held by a unit-level, locked list of holders until released.
IqorJSONPtr CreateJSONDocument();
// Drops the holder of that document (it lives on while other handles are held); a document the
// factory does not hold is left to its handles.
void ReleaseJSONDocument(const IqorJSONPtr& aHandle);

}  // namespace qor
