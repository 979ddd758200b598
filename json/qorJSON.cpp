// Documents and nodes: lookups, adders, handles and lifetimes. The reader and the writer live in
// their own files.

#include "json/qorJSON.h"

#include <algorithm>

#include "json/qorJSON_NodeStore.h"

namespace qor {

EqorListIndexError::EqorListIndexError(int aIndex)
    : EqorJSONError("List index out of bounds (" + std::to_string(aIndex) + ")") {}

EqorInvalidCast::EqorInvalidCast() : EqorJSONError("Invalid class typecast") {}

EqorNodeInUse::EqorNodeInUse() : EqorJSONError("The JSON node already belongs to a document") {}

namespace {

// A node handle given to SetItem or SetNode, as a node of this library that is free to be listed.
std::shared_ptr<TqorObjectJSON> AsFreeNode(const IqorObjectJSONPtr& aValue) {
  auto node = std::dynamic_pointer_cast<TqorObjectJSON>(aValue);
  if (!node) throw EqorInvalidCast();
  return node;
}

bool StartsAsRawJSON(std::string_view aText) {
  return !aText.empty() && (aText.front() == '{' || aText.front() == '[');
}

}  // namespace

// ---- nodes ----

IqorJSONPtr TqorObjectJSON::JSONObject() {
  if (!FJSONObject) {
    FJSONObject = std::make_shared<TqorJSON>();
    if (FJSONType != TqorJSONtype::qorJSONList) FJSONType = TqorJSONtype::qorJSONObject;
  }
  // A child the reader made lives in this node's store and is linked without a count; a handle
  // to it keeps that store alive.
  if (FJSONObject.use_count() == 0 && FStore) return IqorJSONPtr(FStore->shared_from_this(), FJSONObject.get());
  return FJSONObject;
}

void TqorObjectJSON::SetJSONObject(IqorJSONPtr aValue) { FJSONObject = std::move(aValue); }

IqorObjectJSONPtr TqorObjectJSON::GetNode(std::string_view aName) { return JSONObject()->GetNode(aName); }

void TqorObjectJSON::SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) {
  JSONObject()->SetNode(aName, aValue);
}

IqorObjectJSONPtr TqorObjectJSON::GetItem(int i) { return JSONObject()->GetItem(i); }

void TqorObjectJSON::SetItem(int i, const IqorObjectJSONPtr& aValue) { JSONObject()->SetItem(i, aValue); }

TqorVariant TqorObjectJSON::Value() {
  switch (FJSONType) {
    case TqorJSONtype::qorJSONObject:
      return JSONObject()->Text();
    case TqorJSONtype::qorJSONList: {
      IqorJSONPtr child = JSONObject();
      child->SetIsArray(true);
      return child->Text();
    }
    default:
      break;
  }
  using TKind = jsondetail::TqorCompactValue::TKind;
  switch (FValue.Kind()) {
    case TKind::Text:
      return std::string(FValue.Text());
    case TKind::Empty:
      return std::monostate{};
    case TKind::Int32:
      return FValue.Int32();
    case TKind::Int64:
      return FValue.Int64();
    case TKind::Double:
      return FValue.Double();
    case TKind::Boolean:
      return FValue.Boolean();
  }
  return std::monostate{};
}

void TqorObjectJSON::SetValue(const TqorVariant& aValue) {
  struct TSetter {
    jsondetail::TqorCompactValue& FTarget;
    void operator()(std::monostate) { FTarget.SetEmpty(); }
    void operator()(const std::string& v) { FTarget.SetText(v); }
    void operator()(std::int32_t v) { FTarget.SetInt32(v); }
    void operator()(std::int64_t v) { FTarget.SetInt64(v); }
    void operator()(double v) { FTarget.SetDouble(v); }
    void operator()(bool v) { FTarget.SetBoolean(v); }
  };
  std::visit(TSetter{FValue}, aValue);
}

int TqorObjectJSON::Count() const { return FJSONObject ? FJSONObject->Count() : 0; }

void TqorObjectJSON::Clear() { FJSONObject.reset(); }

const IqorObjectJSON* TqorObjectJSON::Find(std::string_view aName) const {
  return FJSONObject ? FJSONObject->Find(aName) : nullptr;
}

const IqorObjectJSON* TqorObjectJSON::At(int i) const { return FJSONObject ? FJSONObject->At(i) : nullptr; }

// ---- documents ----

TqorJSON::TqorJSON() noexcept = default;

// Nodes of a store that nothing else holds go with it, so only they need no unlisting.
TqorJSON::~TqorJSON() {
  if (FKept.empty() && (!FStore || FStore.use_count() == 1)) return;
  Unlist();
}

void TqorJSON::Unlist() noexcept {
  for (auto* node : FData) node->FListed = false;
}

void TqorJSON::Clear() {
  Unlist();
  FData.clear();
  FKept.clear();
  FStore.reset();
}

IqorObjectJSONPtr TqorJSON::Handle(TqorObjectJSON* aNode) const {
  if (aNode->FStore) return IqorObjectJSONPtr(aNode->FStore->shared_from_this(), aNode);
  for (const auto& kept : FKept)
    if (kept.get() == aNode) return kept;
  return nullptr;  // not reached: a listed node is in a store or kept
}

IqorObjectJSONPtr TqorJSON::GetNode(std::string_view aName) {
  for (auto* node : FData)
    if (node->FName.Text() == aName) return Handle(node);
  return nullptr;
}

const IqorObjectJSON* TqorJSON::Find(std::string_view aName) const {
  for (const auto* node : FData)
    if (node->FName.Text() == aName) return node;
  return nullptr;
}

const IqorObjectJSON* TqorJSON::At(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= FData.size()) return nullptr;
  return FData[static_cast<std::size_t>(i)];
}

IqorObjectJSONPtr TqorJSON::GetItem(int i) {
  if (i < 0) throw EqorListIndexError(i);
  if (static_cast<std::size_t>(i) >= FData.size()) return nullptr;
  return Handle(FData[static_cast<std::size_t>(i)]);
}

void TqorJSON::ReplaceAt(std::size_t aIndex, const IqorObjectJSONPtr& aValue) {
  auto node = AsFreeNode(aValue);
  if (node.get() == FData[aIndex]) return;
  if (node->FListed) throw EqorNodeInUse();
  if (!node->FStore || node->FStore != FStore.get()) FKept.push_back(node);
  FData[aIndex]->FListed = false;
  node->FListed = true;
  FData[aIndex] = node.get();
}

void TqorJSON::SetItem(int i, const IqorObjectJSONPtr& aValue) {
  if (i < 0) throw EqorListIndexError(i);
  AsFreeNode(aValue);
  if (static_cast<std::size_t>(i) < FData.size()) ReplaceAt(static_cast<std::size_t>(i), aValue);
}

void TqorJSON::SetNode(std::string_view aName, const IqorObjectJSONPtr& aValue) {
  AsFreeNode(aValue);
  for (std::size_t i = 0; i < FData.size(); ++i)
    if (FData[i]->FName.Text() == aName) return ReplaceAt(i, aValue);
}

TqorObjectJSON* TqorJSON::NewNode() {
  if (!FStore) FStore = std::make_shared<jsondetail::TqorNodeStore>();
  return FStore->NewNode();
}

// An existing node of that name is updated in place by the same fill a new node gets, so an
// update writes the same text as a fresh add would; its kind and name stay.
template <class Fill>
IqorObjectJSONPtr TqorJSON::DoAddPair(std::string_view aName, TqorJSONtype aKind, Fill&& aFill) {
  for (auto* node : FData)
    if (node->FName.Text() == aName) {
      aFill(*node, false);
      return Handle(node);
    }
  TqorObjectJSON* node = NewNode();
  node->FName.SetText(FEscapeStrings ? std::string_view(EscapeJSONString(aName)) : aName);
  node->FJSONType = aKind;
  aFill(*node, true);
  node->FListed = true;
  FData.push_back(node);
  return Handle(node);
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName, std::string_view aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONString, [&](TqorObjectJSON& node, bool) {
    if (FEscapeStrings)
      node.FValue.SetText(EscapeJSONString(aValue));
    else
      node.FValue.SetText(aValue);
    node.FQuoted = !StartsAsRawJSON(aValue);
  });
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName, std::int32_t aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONNumber,
                   [&](TqorObjectJSON& node, bool) { node.FValue.SetInt32(aValue); });
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName, std::int64_t aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONNumber,
                   [&](TqorObjectJSON& node, bool) { node.FValue.SetInt64(aValue); });
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName, double aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONNumber,
                   [&](TqorObjectJSON& node, bool) { node.FValue.SetDouble(aValue); });
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName, bool aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONBoolean,
                   [&](TqorObjectJSON& node, bool) { node.FValue.SetText(aValue ? "true" : "false"); });
}

IqorObjectJSONPtr TqorJSON::AddPair(std::string_view aName) {
  return DoAddPair(aName, TqorJSONtype::qorJSONNull,
                   [&](TqorObjectJSON& node, bool) { node.FValue.SetText({}); });
}

// A new container is loaded from the text; an existing one only when text is given, since an
// empty text is how callers ask for the container to fill.
IqorObjectJSONPtr TqorJSON::AddObject(std::string_view aName, std::string_view aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONObject, [&](TqorObjectJSON& node, bool aNew) {
    if (aNew || !aValue.empty()) node.JSONObject()->Read(aValue);
  });
}

IqorObjectJSONPtr TqorJSON::AddArray(std::string_view aName, std::string_view aValue) {
  return DoAddPair(aName, TqorJSONtype::qorJSONList, [&](TqorObjectJSON& node, bool aNew) {
    if (aNew || !aValue.empty()) node.JSONObject()->Read(aValue);
  });
}

}  // namespace qor
