#pragma once
// A document's node list: plain pointers in list order. A document read from text borrows its
// list from the store the reader filled, so reading allocates nothing per container; the first
// change that needs more room moves the list onto the heap.

#include <cstddef>
#include <cstring>
#include <utility>

namespace qor {
class TqorObjectJSON;
}

namespace qor::jsondetail {

class TqorNodeList {
public:
  TqorNodeList() noexcept = default;
  ~TqorNodeList() { Release(); }
  TqorNodeList(const TqorNodeList&) = delete;
  TqorNodeList& operator=(const TqorNodeList&) = delete;

  std::size_t size() const noexcept { return FCount; }
  bool empty() const noexcept { return FCount == 0; }
  TqorObjectJSON*& operator[](std::size_t i) noexcept { return FItems[i]; }
  TqorObjectJSON* operator[](std::size_t i) const noexcept { return FItems[i]; }
  TqorObjectJSON* const* begin() const noexcept { return FItems; }
  TqorObjectJSON* const* end() const noexcept { return FItems + FCount; }

  // Takes over storage that outlives the list and that nothing else uses, already filled.
  void Borrow(TqorObjectJSON** aItems, std::size_t aCount) noexcept {
    Release();
    FItems = aItems;
    FCount = FCapacity = aCount;
    FOwned = false;
  }

  void push_back(TqorObjectJSON* aNode) {
    if (FCount == FCapacity) Grow(FCapacity < 4 ? 4 : FCapacity * 2);
    FItems[FCount++] = aNode;
  }

  void clear() noexcept {
    if (FOwned)
      FCount = 0;
    else
      Borrow(nullptr, 0);
  }

  void swap(TqorNodeList& aOther) noexcept {
    std::swap(FItems, aOther.FItems);
    std::swap(FCount, aOther.FCount);
    std::swap(FCapacity, aOther.FCapacity);
    std::swap(FOwned, aOther.FOwned);
  }

private:
  void Grow(std::size_t aCapacity) {
    auto** items = new TqorObjectJSON*[aCapacity];
    if (FCount) std::memcpy(items, FItems, FCount * sizeof *items);
    Release();
    FItems = items;
    FCapacity = aCapacity;
    FOwned = true;
  }
  void Release() noexcept {
    if (FOwned) delete[] FItems;
  }

  TqorObjectJSON** FItems = nullptr;
  std::size_t FCount = 0;
  std::size_t FCapacity = 0;
  bool FOwned = false;
};

}  // namespace qor::jsondetail
