#pragma once
// The arrays held by request and response objects: plain values, or objects that the holder owns.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor {

using TqorArrayOfString = std::vector<std::string>;
using TqorArrayOfDouble = std::vector<double>;

// A growable array of owned objects. Slots may be empty after SetLength grows the array; the
// elements go from the last index down to the first when the array is cleared or destroyed.
template <class T>
class TqorOpenAIArray {
public:
  using value_type = std::unique_ptr<T>;

  TqorOpenAIArray() = default;
  TqorOpenAIArray(const TqorOpenAIArray&) = delete;
  TqorOpenAIArray& operator=(const TqorOpenAIArray&) = delete;
  ~TqorOpenAIArray() { Clear(); }

  std::size_t Length() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  std::size_t size() const { return FItems.size(); }

  // Shrinking frees the dropped elements, last first; growing adds empty slots.
  void SetLength(std::size_t aLength) {
    while (FItems.size() > aLength) FItems.pop_back();
    FItems.resize(aLength);
  }

  void Clear() { SetLength(0); }

  // Takes the element over and returns it for filling in.
  T* Add(std::unique_ptr<T> aItem) {
    FItems.push_back(std::move(aItem));
    return FItems.back().get();
  }

  // A slot; assigning a new element to it frees the one it held.
  std::unique_ptr<T>& operator[](std::size_t aIndex) { return FItems.at(aIndex); }
  const std::unique_ptr<T>& operator[](std::size_t aIndex) const { return FItems.at(aIndex); }

  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace qor
