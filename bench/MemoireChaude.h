#pragma once

// The machine of the figures is a virtual machine that gives its free
// memory back to its host in 8 MB blocks a few seconds after it is freed. A process whose large
// pages come from blocks given back waits for the host to back them again:
// the same `db check` of 133 MB takes 0.06 s of system time or 1.0 - 1.3 s
// after four idle seconds. A process started right after memory was freed
// gets that memory instead (the blocks not given back are handed out
// first). So before each measured process the benchmarks touch and free as
// much memory as it will take: it then costs what fresh memory costs on a
// machine of its own (the kernel zeroes every page all the same).
//
// The memory is touched in a child of its own: the peak memory the kernel
// reports for a process spawned later counts the peak of its parent.

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

inline void RechauffeMemoire(std::size_t octets)
{
    if (octets == 0)
        return;
    const pid_t pid = ::fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        void *bloc = ::mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bloc != MAP_FAILED) {
            ::madvise(bloc, octets, MADV_HUGEPAGE);
            auto *p = static_cast<volatile char *>(bloc);
            for (std::size_t i = 0; i < octets; i += 4096)
                p[i] = 1;
        }
        ::_exit(0);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
}

// What a whole read of a database file of that size takes, with room to
// spare: `db check` peaks at 3.4 x the file, the window at 3.8 x.
inline std::size_t MemoireDUneLecture(std::int64_t tailleFichier)
{
    return std::size_t(tailleFichier) * 4 + (std::size_t(64) << 20);
}
