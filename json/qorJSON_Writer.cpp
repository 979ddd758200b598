// The writer: compact JSON text of a document, members and elements in list order. Names and
// string values are written as stored; only numbers given as native values are formatted.

#include <algorithm>
#include <charconv>
#include <cstring>

#include "json/qorJSON.h"

namespace qor::jsondetail {

class TqorJSONWriter {
public:
  static void WriteDocument(const IqorJSON& aDocument, std::string& aOut);
  static void WriteNode(const TqorObjectJSON& aNode, bool aInArray, std::string& aOut);
  static void WriteItems(const IqorJSON* aChild, std::string& aOut);
  static void AppendValueText(const TqorCompactValue& aValue, std::string& aOut);

private:
  static void WriteMemberName(const TqorObjectJSON& aNode, std::string& aOut) {
    aOut += '"';
    aOut += aNode.FName.Text();
    aOut += "\":";
  }
};

// Nodes that write nothing (undefined ones) are skipped with their separator, so no stray comma
// is left at either end or between neighbours.
template <class WriteOne>
static void WriteJoined(std::size_t aCount, std::string& aOut, WriteOne&& aWriteOne) {
  bool first = true;
  for (std::size_t i = 0; i < aCount; ++i) {
    const std::size_t mark = aOut.size();
    if (!first) aOut += ',';
    const std::size_t start = aOut.size();
    aWriteOne(i);
    if (aOut.size() == start)
      aOut.resize(mark);
    else
      first = false;
  }
}

void TqorJSONWriter::WriteDocument(const IqorJSON& aDocument, std::string& aOut) {
  const auto* document = dynamic_cast<const TqorJSON*>(&aDocument);
  if (!document) {  // another implementation of the interface writes itself
    aOut += aDocument.Text();
    return;
  }
  const bool inArray = document->FIsArray;
  aOut += inArray ? '[' : '{';
  const auto& nodes = document->FData;
  WriteJoined(nodes.size(), aOut, [&](std::size_t i) { WriteNode(*nodes[i], inArray, aOut); });
  aOut += inArray ? ']' : '}';
}

// A list's items are always bare values, whatever the child's IsArray says.
void TqorJSONWriter::WriteItems(const IqorJSON* aChild, std::string& aOut) {
  aOut += '[';
  if (aChild) {
    if (const auto* child = dynamic_cast<const TqorJSON*>(aChild)) {
      const auto& nodes = child->FData;
      WriteJoined(nodes.size(), aOut, [&](std::size_t i) { WriteNode(*nodes[i], true, aOut); });
    } else {
      const int count = aChild->Count();
      WriteJoined(static_cast<std::size_t>(std::max(count, 0)), aOut, [&](std::size_t i) {
        if (const auto* node = dynamic_cast<const TqorObjectJSON*>(aChild->At(static_cast<int>(i))))
          WriteNode(*node, true, aOut);
      });
    }
  }
  aOut += ']';
}

void TqorJSONWriter::AppendValueText(const TqorCompactValue& aValue, std::string& aOut) {
  using TKind = TqorCompactValue::TKind;
  char buffer[24];
  switch (aValue.Kind()) {
    case TKind::Text:
      aOut += aValue.Text();
      break;
    case TKind::Empty:
      break;
    case TKind::Int32:
      aOut.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, aValue.Int32()).ptr);
      break;
    case TKind::Int64:
      aOut.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, aValue.Int64()).ptr);
      break;
    case TKind::Double:
      aOut += FloatToJSONText(aValue.Double());
      break;
    case TKind::Boolean:
      aOut += aValue.Boolean() ? "true" : "false";
      break;
  }
}

void TqorJSONWriter::WriteNode(const TqorObjectJSON& aNode, bool aInArray, std::string& aOut) {
  switch (aNode.FJSONType) {
    case TqorJSONtype::qorJSONUndefined:
      return;
    case TqorJSONtype::qorJSONObject:
      if (!aInArray) WriteMemberName(aNode, aOut);
      if (aNode.FJSONObject)
        WriteDocument(*aNode.FJSONObject, aOut);
      else
        aOut += "{}";
      return;
    case TqorJSONtype::qorJSONList:
      // A named list carries its name even where it stands as a bare value; as a member it
      // always does, so a list named "" still makes a valid member.
      if (!aInArray || !aNode.FName.Text().empty()) WriteMemberName(aNode, aOut);
      WriteItems(aNode.FJSONObject.get(), aOut);
      return;
    case TqorJSONtype::qorJSONString: {
      if (!aInArray) WriteMemberName(aNode, aOut);
      const std::size_t start = aOut.size();
      AppendValueText(aNode.FValue, aOut);
      // A value already beginning with a quote, or added as raw JSON, gets no quotes added.
      if (aNode.FQuoted && (aOut.size() == start || aOut[start] != '"')) {
        aOut.insert(aOut.begin() + static_cast<std::ptrdiff_t>(start), '"');
        aOut += '"';
      }
      return;
    }
    case TqorJSONtype::qorJSONNumber: {
      if (!aInArray) WriteMemberName(aNode, aOut);
      const std::size_t start = aOut.size();
      AppendValueText(aNode.FValue, aOut);
      std::replace(aOut.begin() + static_cast<std::ptrdiff_t>(start), aOut.end(), ',', '.');
      return;
    }
    case TqorJSONtype::qorJSONBoolean:
      if (!aInArray) WriteMemberName(aNode, aOut);
      AppendValueText(aNode.FValue, aOut);
      return;
    case TqorJSONtype::qorJSONNull:
      if (!aInArray) {
        WriteMemberName(aNode, aOut);
        aOut += "null";
        return;
      }
      {
        // A null added without text (AddPair with a name only) still writes null.
        const std::size_t start = aOut.size();
        AppendValueText(aNode.FValue, aOut);
        if (aOut.size() == start) aOut += "null";
      }
      return;
  }
}

}  // namespace qor::jsondetail

namespace qor {

using jsondetail::TqorJSONWriter;

std::string TqorJSON::Text() const {
  std::string out;
  TqorJSONWriter::WriteDocument(*this, out);
  return out;
}

std::string TqorJSON::NodeToText(const IqorObjectJSON& aNode, bool aInArray) const {
  const auto* node = dynamic_cast<const TqorObjectJSON*>(&aNode);
  if (!node) throw EqorInvalidCast();
  std::string out;
  TqorJSONWriter::WriteNode(*node, aInArray, out);
  return out;
}

std::string TqorObjectJSON::ValueText() const {
  std::string out;
  switch (FJSONType) {
    case TqorJSONtype::qorJSONObject:
      if (FJSONObject)
        TqorJSONWriter::WriteDocument(*FJSONObject, out);
      else
        out = "{}";
      break;
    case TqorJSONtype::qorJSONList:
      TqorJSONWriter::WriteItems(FJSONObject.get(), out);
      break;
    default:
      TqorJSONWriter::AppendValueText(FValue, out);
  }
  return out;
}

}  // namespace qor
