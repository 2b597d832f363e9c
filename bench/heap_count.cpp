// The allocation functions of the bench binary, counting the bytes held
// while counting is on. The count is of the allocator's own block sizes
// (malloc_usable_size), so a block carries nothing of the count: with
// counting off an allocation costs what the program's own costs, and lands
// in the same size class (a header in front of each block moved a list of
// three script actions from the allocator's fast sizes into its slow ones).
// What counting measures is the difference of the count across the work
// counted: blocks allocated and freed within it cancel out.
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "floor_ratio.h"

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<bool> g_counting{false};

void* allocate(size_t n) {
  void* block = std::malloc(n == 0 ? 1 : n);
  if (!block) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed))
    g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void release(void* p) noexcept {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace vexmoor::bench {
int64_t live_heap_bytes() { return g_live.load(std::memory_order_relaxed); }
HeapCounting::HeapCounting() { g_counting.store(true, std::memory_order_relaxed); }
HeapCounting::~HeapCounting() { g_counting.store(false, std::memory_order_relaxed); }
}  // namespace vexmoor::bench

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
