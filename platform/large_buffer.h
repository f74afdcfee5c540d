// Memory for large buffers that live long: the decoded skin images and the
// window's back buffer, about 1.9 MB each. Where the kernel offers
// transparent huge pages, such a buffer is one page: filling it costs one
// page fault instead of about 460, which on a virtual machine is most of the
// cost of decoding an image.
#pragma once

#include <cstddef>

namespace velmora {

// A buffer of at least bytes bytes, aligned for any pixel format, or nullptr
// when none could be had (the caller then allocates as usual). Any thread.
void* AllocateLargeBuffer(std::size_t bytes);

// Gives back a buffer of AllocateLargeBuffer, with the same size.
void FreeLargeBuffer(void* buffer, std::size_t bytes);

// Makes the pages of memory someone else allocated present now, in one call,
// without writing to them: the first writes then cost no page faults. Only
// advice: nothing happens on a kernel that cannot do it. Any thread.
void PrefaultMemory(const void* start, std::size_t bytes);

}  // namespace velmora
