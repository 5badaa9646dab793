#pragma once

#include <cstddef>

namespace pool_objets {

// Asks the system to map the whole large pages inside [debut, debut +
// taille) at once (Linux: transparent huge pages): a large buffer written
// once then costs a page fault per 2 MiB instead of one per 4 KiB, a large
// share of reading a big installation on a virtual machine.
inline constexpr std::size_t GrandePage = 2 * 1024 * 1024;
void grandesPages(void *debut, std::size_t taille) noexcept;

// Prepares the calling thread's heap for about `octets` of allocations
// about to come (the texts and lists of a database read on a thread of its
// own). glibc gives a thread other than the main one a heap of its own,
// which grows past its end one 4 KiB page at a time (an mprotect each,
// under the process's memory-map lock, which the window's thread loading
// the toolkit holds in turn) and faults 4 KiB at a time. Up to 56 MiB of
// it is grown at once and marked for large pages, as the model's pools
// are, then given back to it: the read's allocations land there. Virtual
// room only: nothing is touched here. Nothing is done for less than one
// large page, outside glibc on Linux, or under AddressSanitizer (its own
// allocator).
void prepareTasDuFil(std::size_t octets) noexcept;

} // namespace pool_objets
