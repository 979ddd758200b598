#include "bench_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gLive{0};
}

namespace qor::bench {
std::size_t LiveHeapBytes() { return gLive.load(); }
}  // namespace qor::bench

void* operator new(std::size_t aSize) {
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  gLive += malloc_usable_size(p);
  return p;
}

void operator delete(void* aPointer) noexcept {
  if (!aPointer) return;
  gLive -= malloc_usable_size(aPointer);
  std::free(aPointer);
}

void operator delete(void* aPointer, std::size_t) noexcept { operator delete(aPointer); }
void* operator new[](std::size_t aSize) { return operator new(aSize); }
void operator delete[](void* aPointer) noexcept { operator delete(aPointer); }
void operator delete[](void* aPointer, std::size_t) noexcept { operator delete(aPointer); }
