/*
 * Keeps the JSON form of each request or response object in a document and moves values between it
 * and the object's fields. Reading loads text, or takes over a holder's child node through
 * ReadNodeInto, and then runs DoRead, whose Read* calls convert members and give zero values for
 * absent or null ones. Writing runs DoWrite, whose Write* calls add or replace members, and
 * AsString returns the document's text. A taken-over document is marked by FShared, so GetJSON
 * copies it and Read replaces it before any change reaches the holder's tree.
 */
#include "openai/qorOpenAI_Class.h"

#include <cctype>
#include <string>
#include <unordered_set>

#include "openai/qorOpenAI_TextToNumber.h"

namespace qor {

using openaidetail::TextToDouble;
using openaidetail::TextToInteger;

namespace {

[[noreturn]] void ConversionFailed(std::string_view aName, std::string_view aText, const char* aType) {
  throw EqorConvertError("member \"" + std::string(aName) + "\": \"" + std::string(aText) + "\" is not a valid " +
                         aType);
}

// Only aText is lowered, so aWord must be written in lowercase: "TRUE" and "True" both match
// "true".
bool EqualsIgnoringCase(std::string_view aText, std::string_view aWord) {
  if (aText.size() != aWord.size()) return false;
  for (std::size_t i = 0; i < aText.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(aText[i])) != aWord[i]) return false;
  return true;
}

// The text a scalar or container node reads as: a string decoded, a container as its JSON text.
std::string NodeText(const IqorObjectJSON& aNode) {
  switch (aNode.JSONType()) {
    case TqorJSONtype::qorJSONString:
      // A string node's raw view is decoded from its escaped form; when the view is empty, the
      // node's ValueText is used instead.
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
  // A number node converts straight from its view, without building a string. A number that fails
  // there, or a string such as "1.5", goes through NodeText, and text that still fails, e.g.
  // "abc", throws.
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
  // The writers set kind and quoting on the concrete node class, so a node of any other class is
  // refused with EqorJSONError.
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
  // A shared document is copied by reading its text into a new one, so later writes stay with this
  // object. FShared is cleared on every path because the document returned is then owned.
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
  // A shared document is replaced rather than read into, so loading text leaves the holder's node
  // unchanged; an owned document is reused.
  if (FShared || !FJSON) {
    FJSON = std::make_shared<TqorJSON>();
    FShared = false;
  }
  FJSON->Read(aJSON);
  DoRead();
}

std::string TqorOpenAIClass::AsString() {
  DoWrite();
  // DoWrite runs first so the fields are in the document. When nothing was written and no document
  // exists, GetJSON creates an empty one whose text is returned.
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
  // Case does not matter for the two words. Any other text that converts as a number gives true
  // when nonzero, e.g. "0" gives false and "2.5" gives true; the rest throws, and ConversionFailed
  // never returns.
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
  // Leaves aArray as it was when the member is absent, null, has no child document or has no
  // items. Otherwise aArray is resized to the item count and every slot is overwritten.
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
    // This path takes items that are not numbers, that fail the fast conversion, or that come from
    // another document class; NodeToDouble may throw for them.
    value = NodeToDouble(aName, *items->At(i));
  }
}

void TqorOpenAIClass::ReadNodeInto(TqorOpenAIClass& aTarget, const IqorObjectJSON& aNode) {
  // An object's child document is taken over as it stands; other members are read from their
  // text, as their JSON text would be.
  if (aNode.JSONType() == TqorJSONtype::qorJSONObject && aNode.Child()) {
    // The holder's own parsed node: the const view exists only to keep reading from changing it.
    aTarget.FJSON = const_cast<IqorObjectJSON&>(aNode).JSONObject();
    // Both objects now hold the document; the flag makes GetJSON and Read stop using it before
    // anything in it changes.
    aTarget.FShared = true;
    aTarget.DoRead();
  } else {
    aTarget.Read(aNode.ValueText());
  }
}

IqorJSON& TqorOpenAIClass::WriteContainer(IqorJSON& aDocument, std::string_view aName, TqorJSONtype aKind) {
  IqorObjectJSONPtr handle = aDocument.GetNode(aName);
  // A present member is reused in its place: its kind is forced and its child emptied, so a list
  // written twice holds only the second set of items.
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
  // Raw text is passed unchanged and unquoted, so "[1,2]" goes out as an array. "[1,2" fails
  // IsValidJSON and goes out as an escaped, quoted string.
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
