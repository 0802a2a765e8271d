/*
 * Replaces the program's ordinary operator new and delete with versions that count the bytes held.
 * Allocate writes the size in front of the block, raises held and lifts peak; Release reads that
 * size back and lowers held. A test calls ResetPeak, does its work and then asks PeakSinceReset.
 * The counters are shared by all threads, so what other threads allocate meanwhile counts too.
 */
#include "AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvard::fuzz::AllocationMeter {
namespace {

// Each block carries its size in front, so the unsized deletes know it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so a higher peak from another thread is kept: with now at 150
  // and seen turning into 180, the loop ends.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  held.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void ResetPeak() {
  const std::size_t now = held.load();
  base.store(now);
  peak.store(now);
}

// Held at 1000 on reset and 1500 at the most gives 500, even if everything has been freed since.
std::size_t PeakSinceReset() { return peak.load() - base.load(); }

}  // namespace kelvard::fuzz::AllocationMeter

using kelvard::fuzz::AllocationMeter::AllocateOrThrow;

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kelvard::fuzz::AllocationMeter::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kelvard::fuzz::AllocationMeter::Allocate(size);
}
void operator delete(void* p) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
void operator delete[](void* p) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
void operator delete(void* p, std::size_t) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { kelvard::fuzz::AllocationMeter::Release(p); }
