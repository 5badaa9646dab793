#pragma once

#include <cstddef>

namespace pool_objets {

// Asks the system to map the whole large pages inside [debut, debut +
// taille) at once (Linux: transparent huge pages): a large buffer written
// once then costs a page fault per 2 MiB instead of one per 4 KiB, a large
// share of reading a big installation on a virtual machine.
inline constexpr std::size_t GrandePage = 2 * 1024 * 1024;
void grandesPages(void *debut, std::size_t taille) noexcept;

} // namespace pool_objets
