// Documents and nodes: adders, lookups, replacement, values, clearing and handle lifetimes.

#include <gtest/gtest.h>

#include "json/qorJSON.h"

using namespace qor;

namespace {

// A node of another library, for the checks that only this library's nodes are taken.
class TForeignNode final : public IqorObjectJSON {
public:
  // Each getter returns null, empty or zero, except that Name returns "a", and each setter ignores
  // its arguments. The tests rely only on its dynamic type not being TqorObjectJSON.
  IqorJSONPtr JSONObject() override { return nullptr; }
  TqorJSONtype JSONType() const override { return TqorJSONtype::qorJSONNull; }
  void SetJSONObject(IqorJSONPtr) override {}
  void SetJSONType(TqorJSONtype) override {}
  IqorObjectJSONPtr GetNode(std::string_view) override { return nullptr; }
  void SetNode(std::string_view, const IqorObjectJSONPtr&) override {}
  IqorObjectJSONPtr GetItem(int) override { return nullptr; }
  void SetItem(int, const IqorObjectJSONPtr&) override {}
  TqorVariant Value() override { return {}; }
  void SetValue(const TqorVariant&) override {}
  int Count() const override { return 0; }
  std::string Name() const override { return "a"; }
  void SetName(std::string_view) override {}
  void Clear() override {}
  std::string_view ValueView() const override { return {}; }
  std::string ValueText() const override { return {}; }
  const IqorJSON* Child() const override { return nullptr; }
  const IqorObjectJSON* Find(std::string_view) const override { return nullptr; }
  const IqorObjectJSON* At(int) const override { return nullptr; }
};

// Each AddPair overload maps its C++ argument type to a node kind and a variant alternative.
// Booleans are stored as the text "true" or "false", and a name-only AddPair makes a null node
// whose value is an empty string.
TEST(Document, AddersMakeTheDocumentedKindsAndValues) {
  TqorJSON document;
  // Pairs the node returned by an adder with the kind and value that adder should have produced.
  struct TExpected {
    IqorObjectJSONPtr FNode;
    TqorJSONtype FType;
    TqorVariant FValue;
  };
  // A braced initializer list is evaluated left to right, so the seven AddPair calls run in this
  // order and set the member order that Text writes.
  const TExpected expected[] = {
      {document.AddPair("s", "text"), TqorJSONtype::qorJSONString, std::string("text")},
      {document.AddPair("i", 7), TqorJSONtype::qorJSONNumber, std::int32_t{7}},
      {document.AddPair("l", std::int64_t{1} << 40), TqorJSONtype::qorJSONNumber, std::int64_t{1} << 40},
      {document.AddPair("d", 0.5), TqorJSONtype::qorJSONNumber, 0.5},
      {document.AddPair("b", true), TqorJSONtype::qorJSONBoolean, std::string("true")},
      {document.AddPair("f", false), TqorJSONtype::qorJSONBoolean, std::string("false")},
      {document.AddPair("z"), TqorJSONtype::qorJSONNull, std::string()},
  };
  // Streaming the node's name labels a failing row with the pair that went wrong.
  for (const auto& e : expected) {
    EXPECT_EQ(e.FNode->JSONType(), e.FType) << e.FNode->Name();
    EXPECT_EQ(e.FNode->Value(), e.FValue) << e.FNode->Name();
  }
  EXPECT_EQ(document.Count(), 7);
  // Text writes members in insertion order with no whitespace. The 64-bit value 1 << 40 is written
  // in full as 1099511627776.
  EXPECT_EQ(document.Text(), R"({"s":"text","i":7,"l":1099511627776,"d":0.5,"b":true,"f":false,"z":null})");
}

// Unsigned int and size_t become int64, short becomes int32, and a value above the int64 maximum
// throws instead of wrapping.
TEST(Document, OtherIntegerTypesPickTheirWidth) {
  TqorJSON document;
  EXPECT_EQ(document.AddPair("u", 5u)->Value(), TqorVariant(std::int64_t{5}));
  EXPECT_EQ(document.AddPair("s", short{-3})->Value(), TqorVariant(std::int32_t{-3}));
  EXPECT_EQ(document.AddPair("z", std::size_t{9})->Value(), TqorVariant(std::int64_t{9}));
  // The uint64 maximum 2^64-1 is greater than the int64 maximum 2^63-1, so it has no int64 form
  // and AddPair throws std::out_of_range.
  EXPECT_THROW(document.AddPair("big", std::numeric_limits<std::uint64_t>::max()), std::out_of_range);
}

// A second AddPair with a name already present returns the same node, so Count stays 1. The node
// keeps the kind it was first given (Number) while its value becomes the string "x".
TEST(Document, AddingAnExistingNameUpdatesThatNode) {
  TqorJSON document;
  auto first = document.AddPair("a", 1);
  auto second = document.AddPair("a", "x");
  EXPECT_EQ(first, second);
  EXPECT_EQ(document.Count(), 1);
  EXPECT_EQ(second->JSONType(), TqorJSONtype::qorJSONNumber);
  EXPECT_EQ(second->Value(), TqorVariant(std::string("x")));

  // An empty name is matched like any other name, so the second AddObject("", "") returns the
  // first one and Count ends at 2.
  auto object = document.AddObject("", "");
  EXPECT_EQ(document.AddObject("", ""), object);
  EXPECT_EQ(document.Count(), 2);
}

// An update converts its value as a new node would.
TEST(Document, UpdatesConvertLikeNewNodes) {
  // Updating the boolean rewrites its stored text from "false" to "true", as a new boolean node
  // would be stored.
  TqorJSON document;
  document.AddPair("flag", false);
  document.AddPair("flag", true);
  EXPECT_EQ(document.Text(), R"({"flag":true})");

  // With escaping on, an update escapes the new text, so the quote and the newline are stored as
  // backslash sequences, as ValueView shows.
  document.SetEscapeStrings(true);
  document.AddPair("s", "plain");
  document.AddPair("s", "a\"b\n");
  EXPECT_EQ(document.GetNode("s")->ValueView(), R"(a\"b\n)");

  document.SetEscapeStrings(false);
  // With escaping off, Quoted is recomputed on each update. Plain text is quoted and text that
  // looks like a JSON array is not, so the flag goes true, false, true across the three calls.
  auto raw = document.AddPair("r", "text");
  EXPECT_TRUE(std::dynamic_pointer_cast<TqorObjectJSON>(raw)->Quoted());
  document.AddPair("r", "[1,2]");
  EXPECT_FALSE(std::dynamic_pointer_cast<TqorObjectJSON>(raw)->Quoted());
  document.AddPair("r", "again text");
  EXPECT_TRUE(std::dynamic_pointer_cast<TqorObjectJSON>(raw)->Quoted());

  // Re-adding a null pair finds the existing node, so only one "n" appears in Text.
  document.AddPair("n");
  document.AddPair("n");
  EXPECT_EQ(document.Text(), R"({"flag":true,"s":"a\"b\n","r":"again text","n":null})");
}

// AddArray on an existing name with empty text keeps the old two elements. With text, it reloads
// the child from that text, so "[3]" replaces "[1,2]".
TEST(Document, UpdatingAContainerLoadsGivenTextAndKeepsContentOtherwise) {
  TqorJSON document;
  auto list = document.AddArray("l", "[1,2]");
  EXPECT_EQ(document.AddArray("l", "")->Count(), 2);
  document.AddArray("l", "[3]");
  EXPECT_EQ(list->ValueText(), "[3]");
  // The object is reloaded, not merged: after the second call only "b" remains and "a" is gone.
  document.AddObject("o", R"({"a":1})");
  document.AddObject("o", R"({"b":2})");
  EXPECT_EQ(document.Text(), R"({"l":[3],"o":{"b":2}})");
}

// With escaping on, the name is stored escaped as a\"b while the lookup compares the name as
// given. The two differ, so the second AddPair adds a second node and Count is 2.
TEST(Document, EscapedNameIsLookedUpUnescaped) {
  TqorJSON document;
  document.SetEscapeStrings(true);
  document.AddPair("a\"b", 1);
  document.AddPair("a\"b", 2);
  EXPECT_EQ(document.Count(), 2);
  EXPECT_EQ(document.GetItem(0)->Name(), R"(a\"b)");
}

// Text that is itself a JSON object or array still gives a String node, but with Quoted false, and
// the value is kept verbatim. The same text is used as the name here.
TEST(Document, RawJSONTextIsAStringNodeNotQuoted) {
  TqorJSON document;
  for (const char* text : {R"({"a":1})", "[1]"}) {
    auto node = std::dynamic_pointer_cast<TqorObjectJSON>(document.AddPair(text, text));
    EXPECT_EQ(node->JSONType(), TqorJSONtype::qorJSONString);
    EXPECT_FALSE(node->Quoted());
    EXPECT_EQ(node->Value(), TqorVariant(std::string(text)));
  }
}

// An empty AddArray gives a List node whose child starts with IsArray false. Reading Value
// produces "[]" and sets the child's IsArray flag as a side effect, so the second check sees true.
TEST(Document, EmptyArrayNodeValueSetsTheChildFlag) {
  TqorJSON document;
  auto list = document.AddArray("l", "");
  EXPECT_EQ(list->JSONType(), TqorJSONtype::qorJSONList);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->JSONObject()->IsArray());
  EXPECT_EQ(list->Value(), TqorVariant(std::string("[]")));
  EXPECT_TRUE(list->JSONObject()->IsArray());
}

// A container's Value is the compact JSON text of its child, nested values included. The const
// Find path gives the same text through ValueText.
TEST(Document, ContainerValuesAreTheirJSONText) {
  TqorJSON document;
  document.Read(R"({"o":{"a":[1,{"b":null}]},"l":[true,"x"]})");
  EXPECT_EQ(document.GetNode("o")->Value(), TqorVariant(std::string(R"({"a":[1,{"b":null}]})")));
  EXPECT_EQ(document.GetNode("l")->Value(), TqorVariant(std::string(R"([true,"x"])")));
  EXPECT_EQ(document.Find("l")->ValueText(), R"([true,"x"])");
}

// Calling JSONObject on a scalar creates a child and turns the node into an Object, so its value
// then reads "{}".
TEST(Document, AskingAScalarForItsChildMakesItAnObject) {
  TqorJSON document;
  auto node = document.AddPair("s", "x");
  node->JSONObject();
  EXPECT_EQ(node->JSONType(), TqorJSONtype::qorJSONObject);
  EXPECT_EQ(node->Value(), TqorVariant(std::string("{}")));

  // A List node keeps its kind when JSONObject makes a new child after Clear has dropped the old
  // one.
  auto list = document.AddArray("l");
  list->Clear();
  list->JSONObject();
  EXPECT_EQ(list->JSONType(), TqorJSONtype::qorJSONList) << "a list stays a list";
}

// Count, GetNode and GetItem on a node forward to its child. GetItem past the last element returns
// an empty pointer instead of throwing.
TEST(Document, NodeOperationsGoToTheChild) {
  TqorJSON document;
  auto object = document.AddObject("o");
  object->JSONObject()->AddPair("a", 1);
  EXPECT_EQ(object->Count(), 1);
  EXPECT_EQ(object->GetNode("a")->Value(), TqorVariant(std::int32_t{1}));
  EXPECT_EQ(object->GetItem(0), object->GetNode("a"));
  EXPECT_FALSE(object->GetItem(1));

  // Count on a scalar answers 0 without creating a child, but GetNode goes through JSONObject and
  // so turns the scalar into an Object.
  auto scalar = document.AddPair("s", 1);
  EXPECT_EQ(scalar->Count(), 0);
  EXPECT_EQ(scalar->Child(), nullptr) << "Count creates no child";
  EXPECT_FALSE(scalar->GetNode("x"));
  EXPECT_EQ(scalar->JSONType(), TqorJSONtype::qorJSONObject) << "GetNode goes through the child";
}

// Clear on a node releases its child and keeps the kind. The next JSONObject call makes a fresh
// empty child.
TEST(Document, NodeClearDropsTheChildKeepingKindAndValue) {
  TqorJSON document;
  auto object = document.AddObject("o", R"({"a":1})");
  IqorJSONPtr oldChild = object->JSONObject();
  object->Clear();
  EXPECT_EQ(object->JSONType(), TqorJSONtype::qorJSONObject);
  EXPECT_EQ(object->Count(), 0);
  EXPECT_EQ(object->JSONObject()->Count(), 0);
  // The child is shared, so the handle in oldChild keeps the old content alive after the node has
  // let it go.
  EXPECT_EQ(oldChild->Text(), R"({"a":1})") << "a held child lives on";
}

// SetJSONObject swaps the child but leaves the kind Number, even though Count now reports the new
// child's one member. Only after SetJSONType(Object) does Text write the node as an object.
TEST(Document, SetJSONObjectReplacesTheChildKeepingTheKind) {
  TqorJSON document;
  auto node = document.AddPair("n", 1);
  auto child = std::make_shared<TqorJSON>();
  child->AddPair("x", 1);
  node->SetJSONObject(child);
  EXPECT_EQ(node->JSONType(), TqorJSONtype::qorJSONNumber);
  EXPECT_EQ(node->Count(), 1);
  node->SetJSONType(TqorJSONtype::qorJSONObject);
  EXPECT_EQ(document.Text(), R"({"n":{"x":1}})");
}

// Lookup is exact and case-sensitive and matches whole names only. Among the duplicates "key":2
// and "key":4, the first wins. The empty name is a valid key, and the const Find follows the same
// rules.
TEST(Document, GetNodeIsExactAndFirstMatch) {
  TqorJSON document;
  document.Read(R"({"Key":1,"key":2,"":3,"key":4})");
  EXPECT_EQ(document.GetNode("key")->ValueView(), "2");
  EXPECT_EQ(document.GetNode("")->ValueView(), "3");
  EXPECT_FALSE(document.GetNode("KEY"));
  EXPECT_FALSE(document.GetNode("ke"));
  EXPECT_EQ(document.Find("Key")->ValueView(), "1");
  EXPECT_EQ(document.Find("none"), nullptr);
}

// Index 1 in a one-member document is past the end, so GetItem returns empty and At returns
// nullptr. A negative index makes GetItem and SetItem throw EqorListIndexError, while At returns
// nullptr for it.
TEST(Document, IndexesBeyondTheEndAreEmptyAndNegativeOnesThrow) {
  TqorJSON document;
  document.AddPair("a", 1);
  EXPECT_FALSE(document.GetItem(document.Count()));
  EXPECT_EQ(document.At(1), nullptr);
  EXPECT_EQ(document.At(-1), nullptr);
  EXPECT_THROW(document.GetItem(-1), EqorListIndexError);
  EXPECT_THROW(document.SetItem(-1, std::make_shared<TqorObjectJSON>()), EqorListIndexError);
  // The message carries the offending index, so -2 gives "List index out of bounds (-2)". If
  // nothing is thrown here, the EXPECT_THROW above already fails.
  try {
    document.GetItem(-2);
  } catch (const EqorListIndexError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (-2)");
  }
  document.SetItem(5, std::make_shared<TqorObjectJSON>());  // beyond the end: nothing
  EXPECT_EQ(document.Count(), 1);
}

// SetItem puts the new node at the old node's position, so "x" ends up between "a" and "c". The
// node comes from another document, so source.Clear must free it first, or SetItem throws
// EqorNodeInUse.
TEST(Document, SetItemAndSetNodeReplaceInPlace) {
  TqorJSON document;
  document.Read(R"({"a":1,"b":2,"c":3})");
  auto replaced = document.GetNode("b");

  TqorJSON source;
  auto x = source.AddPair("x", "X");
  source.Clear();  // x leaves its document and may be placed elsewhere
  document.SetItem(1, x);
  EXPECT_EQ(document.Text(), R"({"a":1,"x":"X","c":3})");
  EXPECT_EQ(replaced->ValueView(), "2") << "the replaced node stays alive while held";

  // SetNode finds "c" by name and puts y in that slot, writing y's own name. A name with no match
  // changes nothing.
  auto y = std::make_shared<TqorObjectJSON>();
  y->SetName("y");
  y->SetJSONType(TqorJSONtype::qorJSONBoolean);
  y->SetValue(std::string("true"));
  document.SetNode("c", y);
  document.SetNode("missing", std::make_shared<TqorObjectJSON>());
  EXPECT_EQ(document.Text(), R"({"a":1,"x":"X","y":true})");

  // Placing a node into the slot it already occupies is a no-op, not an EqorNodeInUse error.
  document.SetItem(1, x);  // the node already there: nothing changes
  EXPECT_EQ(document.Count(), 3);
}

// SetItem and SetNode accept only free TqorObjectJSON nodes. A foreign type or nullptr throws
// EqorInvalidCast, and a node already listed in any document throws EqorNodeInUse. Every rejected
// call leaves both documents unchanged.
TEST(Document, OnlyFreeNodesOfThisLibraryAreTaken) {
  TqorJSON document;
  document.Read(R"({"a":1,"b":2})");
  const std::string before = document.Text();

  EXPECT_THROW(document.SetItem(0, std::make_shared<TForeignNode>()), EqorInvalidCast);
  EXPECT_THROW(document.SetNode("a", std::make_shared<TForeignNode>()), EqorInvalidCast);
  EXPECT_THROW(document.SetItem(0, nullptr), EqorInvalidCast);

  TqorJSON other;
  auto listed = other.AddPair("c", 3);
  EXPECT_THROW(document.SetItem(0, listed), EqorNodeInUse) << "a node is never in two lists";
  EXPECT_THROW(document.SetNode("a", document.GetNode("b")), EqorNodeInUse);
  EXPECT_EQ(document.Text(), before);
  EXPECT_EQ(other.Text(), R"({"c":3})");
}

// Replacing item 0 frees its old node, so the same node can then be placed at index 1. Text shows
// only the moved value.
TEST(Document, ReplacedNodeCanBeListedAgain) {
  TqorJSON document;
  document.Read(R"([1,2])");
  auto first = document.GetItem(0);
  document.SetItem(0, std::make_shared<TqorObjectJSON>());
  document.SetItem(1, first);
  EXPECT_EQ(document.Text(), "[1]");
}

// Clear empties the member list but keeps the IsArray and EscapeStrings flags. A node held outside
// keeps its value.
TEST(Document, ClearKeepsFlagsAndHeldNodes) {
  TqorJSON document;
  document.SetIsArray(true);
  document.SetEscapeStrings(true);
  auto held = document.AddPair("a", "a value longer than fifteen bytes");
  document.Clear();
  EXPECT_EQ(document.Count(), 0);
  EXPECT_TRUE(document.IsArray());
  EXPECT_TRUE(document.EscapeStrings());
  EXPECT_EQ(document.Text(), "[]");
  EXPECT_EQ(held->ValueView(), "a value longer than fifteen bytes");
  // IsArray is still set after Clear, so the new pair is written without its name, as "[1]".
  document.AddPair("b", 1);
  EXPECT_EQ(document.Text(), "[1]");
}

// The weak pointers watch a node and its child without keeping them alive. The node outlives its
// document because held owns it, and the child lives on through the node.
TEST(Document, HeldNodeOutlivesItsDocumentAndGoesWithTheLastHandle) {
  std::weak_ptr<IqorObjectJSON> watch;
  std::weak_ptr<IqorJSON> watchChild;
  {
    IqorObjectJSONPtr held;
    {
      auto document = std::make_shared<TqorJSON>();
      document->Read(R"({"o":{"deep":[1,2,3]}})");
      held = document->GetNode("o");
      watchChild = held->JSONObject();
    }
    watch = held;
    EXPECT_EQ(held->ValueText(), R"({"deep":[1,2,3]})");
    EXPECT_FALSE(watchChild.expired());
  }
  // Once held goes out of scope, no handle is left, so the node and the child it owned are both
  // gone.
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(watchChild.expired());
}

// Containers of a read document change like built ones and outlive it while held.
TEST(Document, ReadContainersChangeAndOutliveTheirDocument) {
  // This is the first item's expected text once the extra pair has been added to it.
  const std::string object = R"({"id":"one with a long text value","extra":"a text long enough to leave the node"})";
  IqorJSONPtr items;
  IqorObjectJSONPtr first;
  {
    auto document = std::make_shared<TqorJSON>();
    document->Read(R"({"items":[{"id":"one with a long text value"},2],"o":{"a":1}})");
    // items is the child of the "items" list node and first is that child's element 0. Both
    // handles outlive the document block below.
    items = document->GetNode("items")->JSONObject();
    first = items->GetItem(0);
    first->JSONObject()->AddPair("extra", "a text long enough to leave the node");
    auto o = document->GetNode("o");
    // The same container is cleared, read into and added to. Its Text reflects only the read and
    // the added array, with the earlier "a" gone.
    o->JSONObject()->Clear();
    o->JSONObject()->Read(R"({"b":[true]})");
    o->JSONObject()->AddArray("c", "[1]");
    EXPECT_EQ(document->Text(), R"({"items":[)" + object + R"(,2],"o":{"b":[true],"c":[1]}})");
    // The number 2 is replaced with an empty node and a named pair is appended. Setting IsArray
    // afterwards makes Text write the members without names.
    items->SetItem(1, std::make_shared<TqorObjectJSON>());
    items->AddPair("x", "y");
    items->SetIsArray(true);
  }
  // After the document is destroyed, the list child still writes all of its content, and the first
  // element still reports its changed JSON text.
  EXPECT_EQ(items->Text(), "[" + object + R"(,"y"])");
  EXPECT_EQ(first->Value(), TqorVariant(object));
}

// The const path of Find, At and Child only reads. The number node keeps a null Child and its
// Number kind, and At or Find on it return nullptr.
TEST(Document, ReadOnlyWalkCreatesNothing) {
  TqorJSON document;
  document.Read(R"({"data":[{"id":"a"},{"id":"b"}],"n":3})");
  const IqorObjectJSON* data = document.Find("data");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->Count(), 2);
  EXPECT_EQ(data->At(1)->Find("id")->ValueView(), "b");
  EXPECT_EQ(data->At(2), nullptr);
  // The list's elements have no names, so Find("id") on the list itself finds nothing.
  EXPECT_EQ(data->Find("id"), nullptr);
  const IqorObjectJSON* n = document.Find("n");
  EXPECT_EQ(n->Child(), nullptr);
  EXPECT_EQ(n->Find("x"), nullptr);
  EXPECT_EQ(n->At(0), nullptr);
  EXPECT_EQ(n->JSONType(), TqorJSONtype::qorJSONNumber);
  EXPECT_EQ(data->Child()->Count(), 2);
}

// SetValue stores a native double without changing the kind, so the node stays String. ValueView
// is then empty, while ValueText formats the double as "2.5".
TEST(Document, ValueWriteKeepsKindNameAndChild) {
  TqorJSON document;
  auto node = document.AddPair("a", "x");
  node->SetValue(2.5);
  EXPECT_EQ(node->JSONType(), TqorJSONtype::qorJSONString);
  EXPECT_EQ(node->ValueView(), "") << "a native value has no stored text";
  EXPECT_EQ(node->ValueText(), "2.5");
  // A std::monostate value leaves an empty variant, and SetName renames in place. The String node
  // with no value is written as "".
  node->SetValue(std::monostate{});
  EXPECT_EQ(node->Value(), TqorVariant());
  node->SetName("b");
  EXPECT_EQ(document.Text(), R"({"b":""})");
}

// VariantToText writes an empty variant as "", integers in decimal and bools as "true" or "false".
// A double is written with 15 significant digits, so 1.0/3 becomes "0.333333333333333".
TEST(Document, VariantToTextOfEachAlternative) {
  EXPECT_EQ(VariantToText({}), "");
  EXPECT_EQ(VariantToText(std::string("t")), "t");
  EXPECT_EQ(VariantToText(std::int32_t{-5}), "-5");
  EXPECT_EQ(VariantToText(std::int64_t{-9000000000}), "-9000000000");
  EXPECT_EQ(VariantToText(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(VariantToText(true), "true");
}

}  // namespace
