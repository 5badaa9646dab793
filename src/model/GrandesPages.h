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
// about to come (the texts and lists of a database read), with large
// pages: the heap otherwise faults 4 KiB at a time (a third of reading a
// large file on a virtual machine), and a thread other than the main one
// has a glibc heap of its own that grows past its end one page at a time
// (an mprotect each, under the process's memory-map lock). Up to 56 MiB of
// the heap is grown at once and marked for large pages, then given back to
// it: the read's allocations land there. Virtual room only: nothing is
// touched here. Nothing is done for less than one large page, outside
// glibc on Linux, or under AddressSanitizer (its own allocator).
void prepareTasDuFil(std::size_t octets) noexcept;

} // namespace pool_objets
