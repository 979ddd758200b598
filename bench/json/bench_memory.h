#pragma once
// Counts the heap bytes (as the allocator hands them out) that operator new holds at a time.

#include <cstddef>

namespace qor::bench {

std::size_t LiveHeapBytes();

}  // namespace qor::bench
