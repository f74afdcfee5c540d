#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>

namespace velmora {
namespace {

// The size of a transparent huge page on x86-64 and most 64-bit ARM kernels.
// Elsewhere the advice is harmless: the buffer is then made of small pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// value rounded up to a whole number of units.
std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

void* AllocateLargeBuffer(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const std::size_t size = RoundUp(bytes, kHugePage);
  // One huge page more than needed, so that an aligned run of them lies
  // inside; the ends outside it are given back at once.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + size + kHugePage - (aligned + size); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: a kernel without transparent huge pages (or with them
  // switched off) gives small pages, and the buffer works the same.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBuffer(void* buffer, std::size_t bytes) {
  if (buffer != nullptr) munmap(buffer, RoundUp(bytes, kHugePage));
}

void PrefaultMemory(const void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const long page = sysconf(_SC_PAGESIZE);
  if (start == nullptr || page <= 0) return;
  const auto size = static_cast<std::uintptr_t>(page);
  // Whole pages inside the range only: a page it shares with other memory
  // is left to fault as usual.
  const std::uintptr_t first = RoundUp(reinterpret_cast<std::uintptr_t>(start), size);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) / size * size;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace velmora
