#include "tests/support/alloc_probe.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

bool armed = false;
long fail_index = -1;
long seen = 0;
// Blocks handed out while armed; the flow holds only a few dozen at once.
constexpr std::size_t kSlots = 4096;
void* live[kSlots];
std::size_t live_count = 0;

void Forget(void* block) {
  for (std::size_t i = 0; i < live_count; ++i) {
    if (live[i] == block) {
      live[i] = live[--live_count];
      return;
    }
  }
}

void* Allocate(std::size_t size) {
  if (armed) {
    if (seen++ == fail_index) throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (armed && live_count < kSlots) live[live_count++] = block;
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  if (live_count > 0) Forget(block);
  std::free(block);
}

}  // namespace

void ArmAllocProbe(long fail_at) {
  fail_index = fail_at;
  seen = 0;
  live_count = 0;
  armed = true;
}

void DisarmAllocProbe() { armed = false; }
long AllocationsSeen() { return seen; }
long LiveAllocations() { return static_cast<long>(live_count); }

AllocProbePause::AllocProbePause() : was_armed_(armed) { armed = false; }
AllocProbePause::~AllocProbePause() { armed = was_armed_; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

// The nothrow forms (std::stable_sort's buffer takes one) go through the
// probe too, so that each block is freed by the allocator that made it; a
// failure here is a null, as the caller expects.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
