// The allocation functions of the bench binary, counting the bytes held
// while counting is on. Each block carries its size in front, and whether it
// was counted, so the count stays exact for every form of delete; with
// counting off an allocation costs what malloc costs.
#include <atomic>
#include <cstdlib>
#include <new>

#include "floor_ratio.h"

namespace {

std::atomic<size_t> g_live{0};
std::atomic<bool> g_counting{false};
constexpr size_t kHeader = alignof(std::max_align_t);
constexpr size_t kCounted = size_t{1} << 63;

void* allocate(size_t n) {
  void* block = std::malloc(n + kHeader);
  if (!block) throw std::bad_alloc();
  bool counting = g_counting.load(std::memory_order_relaxed);
  *static_cast<size_t*>(block) = counting ? n | kCounted : n;
  if (counting) g_live.fetch_add(n, std::memory_order_relaxed);
  return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  size_t header = *static_cast<size_t*>(block);
  if (header & kCounted) g_live.fetch_sub(header & ~kCounted, std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

namespace vexmoor::bench {
size_t live_heap_bytes() { return g_live.load(std::memory_order_relaxed); }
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
