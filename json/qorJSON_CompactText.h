#pragma once
// A 16-byte value slot for node names and scalar values. Short texts (up to 15 bytes) live in
// place; longer ones either point into the character arena of the node store that made them
// (borrowed, freed with the store) or own a heap copy. Numbers and booleans added by callers keep
// their native form until they are written.
//
// Most nodes of a parsed document are small numbers and short names, so keeping them in place
// saves an allocation per node and keeps a parsed document within a few times its text's size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qor::jsondetail {

class TqorCompactValue {
public:
  enum class TKind : std::uint8_t { Text, Empty, Int32, Int64, Double, Boolean };

  TqorCompactValue() noexcept { MakeEmptyText(); }
  ~TqorCompactValue() { Release(); }
  TqorCompactValue(const TqorCompactValue&) = delete;
  TqorCompactValue& operator=(const TqorCompactValue&) = delete;

  TKind Kind() const noexcept {
    const std::uint8_t tag = Tag();
    if (tag <= kMaxInline || tag == kBorrowed || tag == kOwned) return TKind::Text;
    return static_cast<TKind>(tag - kEmpty + static_cast<std::uint8_t>(TKind::Empty));
  }
  bool IsText() const noexcept { return Kind() == TKind::Text; }

  // The text when the slot holds text; an empty view otherwise.
  std::string_view Text() const noexcept {
    const std::uint8_t tag = Tag();
    if (tag <= kMaxInline) return {reinterpret_cast<const char*>(FBytes), tag};
    if (tag == kBorrowed || tag == kOwned) return {Pointer(), Length()};
    return {};
  }

  // Copies the text (in place when short, else onto the heap).
  void SetText(std::string_view aText);
  // Points at text that outlives this slot (the store's arena); short texts are still copied.
  void SetBorrowedText(std::string_view aText) noexcept {
    Release();
    if (aText.size() <= kMaxInline) {
      if (!aText.empty()) std::memcpy(FBytes, aText.data(), aText.size());
      FBytes[15] = static_cast<std::uint8_t>(aText.size());
    } else {
      SetPointer(aText.data(), static_cast<std::uint32_t>(aText.size()), kBorrowed);
    }
  }
  void SetEmpty() noexcept { Release(); FBytes[15] = kEmpty; }
  void SetInt32(std::int32_t aValue) noexcept { SetNative(aValue, kEmpty + 1); }
  void SetInt64(std::int64_t aValue) noexcept { SetNative(aValue, kEmpty + 2); }
  void SetDouble(double aValue) noexcept { SetNative(aValue, kEmpty + 3); }
  void SetBoolean(bool aValue) noexcept { SetNative(aValue, kEmpty + 4); }

  std::int32_t Int32() const noexcept { return Native<std::int32_t>(); }
  std::int64_t Int64() const noexcept { return Native<std::int64_t>(); }
  double Double() const noexcept { return Native<double>(); }
  bool Boolean() const noexcept { return Native<bool>(); }

private:
  static constexpr std::uint8_t kMaxInline = 15;
  static constexpr std::uint8_t kBorrowed = 0x40;
  static constexpr std::uint8_t kOwned = 0x41;
  static constexpr std::uint8_t kEmpty = 0x20;

  std::uint8_t Tag() const noexcept { return FBytes[15]; }
  const char* Pointer() const noexcept {
    const char* p;
    std::memcpy(&p, FBytes, sizeof p);
    return p;
  }
  std::uint32_t Length() const noexcept {
    std::uint32_t n;
    std::memcpy(&n, FBytes + 8, sizeof n);
    return n;
  }
  void SetPointer(const char* aPointer, std::uint32_t aLength, std::uint8_t aTag) noexcept {
    std::memcpy(FBytes, &aPointer, sizeof aPointer);
    std::memcpy(FBytes + 8, &aLength, sizeof aLength);
    FBytes[15] = aTag;
  }
  void MakeEmptyText() noexcept { std::memset(FBytes, 0, sizeof FBytes); }
  void Release() noexcept {
    if (Tag() == kOwned) delete[] Pointer();
  }
  template <class T>
  void SetNative(T aValue, int aTag) noexcept {
    Release();
    std::memcpy(FBytes, &aValue, sizeof aValue);
    FBytes[15] = static_cast<std::uint8_t>(aTag);
  }
  template <class T>
  T Native() const noexcept {
    T value;
    std::memcpy(&value, FBytes, sizeof value);
    return value;
  }

  alignas(8) unsigned char FBytes[16];
};

static_assert(sizeof(TqorCompactValue) == 16);

}  // namespace qor::jsondetail
