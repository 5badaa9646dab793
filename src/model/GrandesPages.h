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
// (glibc), where the texts and arrays of a tree read from a file go: for a
// program that reads a large file and ends. The heap's top is then no
// longer given back to the system, so a program that runs on keeps the
// heap as it is.
void tasEnGrandesPages(std::size_t octets) noexcept;

} // namespace pool_objets
