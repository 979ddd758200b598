#pragma once
// Base of every OpenAI request and response object: a private JSON document holding the object's
// JSON form, the member readers and reading patterns of the response classes, and the writers of
// the request classes.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/qorJSON.h"
#include "openai/qorOpenAI_Arrays.h"

namespace qor {

// A member's text does not convert to the type of the field it is read into.
class EqorConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Selects the constructor that leaves every field at its zero value, for objects made from text.
struct TqorNoDefaults {
  explicit TqorNoDefaults() = default;
};

class TqorOpenAIClass {
public:
  // The class's defaults. Derived classes set theirs in their own default constructor.
  TqorOpenAIClass();
  // Every field at its zero value; the defaults of the class are not applied.
  explicit TqorOpenAIClass(TqorNoDefaults);
  virtual ~TqorOpenAIClass();

  TqorOpenAIClass(const TqorOpenAIClass&) = delete;
  TqorOpenAIClass& operator=(const TqorOpenAIClass&) = delete;

  // Loads aJSON into the document, replacing what it held, then copies members into fields.
  virtual void Read(std::string_view aJSON);

  // Adds the fields to the document, then returns the document's JSON text.
  std::string AsString();

protected:
  virtual void DoRead() {}
  virtual void DoWrite() {}

  // The document, created on first use. A document shared with the holder's node is copied
  // first, so that changes stay with this object.
  IqorJSON& GetJSON();

  // Top-level member readers. An absent member and JSON null give the zero value; a text that
  // does not convert raises EqorConvertError.
  std::string ReadString(std::string_view aName);
  std::int32_t ReadInteger(std::string_view aName);
  double ReadDouble(std::string_view aName);
  bool ReadBoolean(std::string_view aName);

  // An object member read into a sub-object, which is created first when there is none.
  // An absent member leaves the sub-object as it is.
  template <class T>
  void ReadObject(std::string_view aName, std::unique_ptr<T>& aObject) {
    const IqorObjectJSON* node = PresentNode(aName);
    if (!node) return;
    ReadNodeInto(CreatedOnDemand(aObject), *node);
  }

  // A sub-object that reading its property creates when there is none.
  template <class T>
  static T& CreatedOnDemand(std::unique_ptr<T>& aObject) {
    if (!aObject) aObject = std::make_unique<T>(TqorNoDefaults{});
    return *aObject;
  }

  // An array member read into new elements, one per item, built in index order. An absent member,
  // an empty array or a scalar leaves the array as it was.
  template <class T>
  void ReadObjectArray(std::string_view aName, TqorOpenAIArray<T>& aArray) {
    const IqorObjectJSON* node = PresentNode(aName);
    const int count = node ? node->Count() : 0;
    if (count <= 0) return;
    aArray.SetLength(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto& slot = aArray[static_cast<std::size_t>(i)];
      slot = std::make_unique<T>(TqorNoDefaults{});
      ReadNodeInto(*slot, *node->At(i));
    }
  }

  // An array member whose items are converted to doubles.
  void ReadDoubleArray(std::string_view aName, TqorArrayOfDouble& aArray);

  // Member writers. Writing a member that the document holds already replaces its value in place.
  // Strings go out escaped; a text that begins with "{" or "[" and is one complete JSON value goes
  // out as that value.
  void WriteString(std::string_view aName, std::string_view aValue);
  // Always a JSON string, whatever it begins with: file paths and other descriptor values.
  void WriteText(std::string_view aName, std::string_view aValue);
  void WriteInteger(std::string_view aName, std::int32_t aValue);
  void WriteDouble(std::string_view aName, double aValue);
  void WriteBoolean(std::string_view aName, bool aValue);
  // An array of strings, each distinct string once, in the order of first appearance.
  void WriteStringArray(std::string_view aName, const TqorArrayOfString& aValues);
  // An array of numbers, every element written.
  void WriteDoubleArray(std::string_view aName, const TqorArrayOfDouble& aValues);

  // The same writers on any document, for classes that build nested members themselves.
  static void WriteString(IqorJSON& aDocument, std::string_view aName, std::string_view aValue, bool aAllowRaw);
  // The member as an empty array or object, added at the end or, when present, emptied in place.
  static IqorJSON& WriteContainer(IqorJSON& aDocument, std::string_view aName, TqorJSONtype aKind);

private:
  // The document to read from; null before anything was loaded.
  const IqorJSON* Document() const { return FJSON.get(); }
  // The member when it is present and not JSON null.
  const IqorObjectJSON* PresentNode(std::string_view aName) const;
  // Gives aTarget a document with the node's content, then runs its reading step.
  static void ReadNodeInto(TqorOpenAIClass& aTarget, const IqorObjectJSON& aNode);

  IqorJSONPtr FJSON;
  // FJSON is the child document of a node of the holder's document, taken over without
  // copying; it is copied before the first change.
  bool FShared = false;
};

// The text constructor: an object of class T with zero values, then Read(aJSON). A conversion
// error leaves this function and frees what was built.
template <class T>
std::unique_ptr<T> CreateFromJSON(std::string_view aJSON) {
  auto result = std::make_unique<T>(TqorNoDefaults{});
  result->Read(aJSON);
  return result;
}

}  // namespace qor
