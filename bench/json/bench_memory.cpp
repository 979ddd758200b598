#include "bench_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gLive{0};
}  // namespace

namespace qor::bench {
void CountHeap(bool aOn) { gCounting.store(aOn, std::memory_order_relaxed); }
std::size_t LiveHeapBytes() { return gLive.load(); }
}  // namespace qor::bench

// Memory freed while counting is off is not subtracted: measure only what is made and dropped
// inside one counting window.
void* operator new(std::size_t aSize) {
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  if (gCounting.load(std::memory_order_relaxed)) gLive += malloc_usable_size(p);
  return p;
}

void operator delete(void* aPointer) noexcept {
  if (aPointer && gCounting.load(std::memory_order_relaxed)) gLive -= malloc_usable_size(aPointer);
  std::free(aPointer);
}

void operator delete(void* aPointer, std::size_t) noexcept { operator delete(aPointer); }
void* operator new[](std::size_t aSize) { return operator new(aSize); }
void operator delete[](void* aPointer) noexcept { operator delete(aPointer); }
void operator delete[](void* aPointer, std::size_t) noexcept { operator delete(aPointer); }
