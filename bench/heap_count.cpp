// The allocation functions of the bench binary, counting the bytes held.
// Each block carries its size in front, so the count stays exact for every
// form of delete.
#include <atomic>
#include <cstdlib>
#include <new>

#include "floor_ratio.h"

namespace {

std::atomic<size_t> g_live{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* allocate(size_t n) {
  void* block = std::malloc(n + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = n;
  g_live.fetch_add(n, std::memory_order_relaxed);
  return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

namespace vexmoor::bench {
size_t live_heap_bytes() { return g_live.load(std::memory_order_relaxed); }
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
