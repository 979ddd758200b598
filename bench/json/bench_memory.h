#pragma once
// Counts the heap bytes (as the allocator hands them out) that operator new holds, while
// counting is switched on; off, operator new costs what malloc costs, so speed runs are fair to
// the libraries that allocate with malloc directly.

#include <cstddef>

namespace qor::bench {

void CountHeap(bool aOn);
std::size_t LiveHeapBytes();

}  // namespace qor::bench
