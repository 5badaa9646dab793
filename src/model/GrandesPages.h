#pragma once

#include <cstddef>

namespace pool_objets {

// Asks the system to map the whole large pages inside [debut, debut +
// taille) at once (Linux: transparent huge pages): a large buffer written
// once then costs a page fault per 2 MiB instead of one per 4 KiB, a large
// share of reading a big installation on a virtual machine.
inline constexpr std::size_t GrandePage = 2 * 1024 * 1024;
void grandesPages(void *debut, std::size_t taille) noexcept;

// The same for the next octets bytes of the calling thread's malloc heap
// (glibc), where the texts and arrays of a tree read from a file go. It
// fixes malloc's mmap threshold at 26 MiB and its trim threshold above
// octets, as glibc does on its own once a program has freed a large block:
// a free top below that size is kept, not given back to the system.
void tasEnGrandesPages(std::size_t octets) noexcept;

} // namespace pool_objets
