// Loaded with LD_PRELOAD into the real binary: from the N-th call on
// (VEMO_FAIL_NEW_FROM=N, counted from 0), every operator new fails with
// std::bad_alloc, as when memory has run out. Without the variable it only
// passes the calls to malloc.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The variable is read once, at the first allocation, and -1 stands for unset.
long FailFrom() {
  static const long from = [] {
    const char* value = std::getenv("VEMO_FAIL_NEW_FROM");
    return value ? std::atol(value) : -1L;
  }();
  return from;
}

std::atomic<long> calls{0};

bool MemoryHasRunOut() {
  const long from = FailFrom();
  // Calls are counted only when a limit is set. fetch_add gives the count before this call, so
  // with N=2 calls 0 and 1 pass and the third fails, as do those after it. Being atomic, it gives
  // each thread its own number.
  return from >= 0 && calls.fetch_add(1) >= from;
}

void* Allocate(std::size_t size) {
  if (MemoryHasRunOut()) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhausted memory, so an empty request takes
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (MemoryHasRunOut()) throw std::bad_alloc();
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc expects a multiple of the alignment: 20 bytes at 16 become 32. A size of 0 stays
  // 0 here and takes one whole alignment unit below.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
// Going through Allocate keeps these calls in the same count; only the failure changes, from an
// exception to null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}

// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can ignore its size, alignment or tag.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
