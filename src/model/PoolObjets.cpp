#include "PoolObjets.h"
#include "GrandesPages.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdlib>

namespace pool_objets {

void grandesPages(void *debut, std::size_t taille) noexcept
{
#ifdef __linux__
    const auto a = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t premier = (a + GrandePage - 1) & ~std::uintptr_t(GrandePage - 1);
    const std::uintptr_t fin = (a + taille) & ~std::uintptr_t(GrandePage - 1);
    if (fin > premier)
        ::madvise(reinterpret_cast<void *>(premier), fin - premier, MADV_HUGEPAGE);
#else
    (void)debut;
    (void)taille;
#endif
}

void tasEnGrandesPages(std::size_t octets) noexcept
{
#if defined(__GLIBC__) && defined(__linux__) && !defined(DORVANE_POOL_DESACTIVE)
    // glibc's malloc takes a block below its mmap threshold from the heap
    // and keeps a free top below its trim threshold: blocks taken, marked
    // and given back stay the heap's top, from which the next small
    // allocations are carved. Its mmap threshold stops at 32 MiB, hence
    // blocks of at most 24 MiB.
    constexpr std::size_t Morceau = 24 * 1024 * 1024;
    constexpr std::size_t MaxMorceaux = 16;
    if (octets < 2 * GrandePage)
        return;
    const std::size_t morceaux = std::min((octets + Morceau - 1) / Morceau, MaxMorceaux);
    const std::size_t taille = std::min(octets, Morceau);
    if (!mallopt(M_MMAP_THRESHOLD, int(Morceau + GrandePage))
        || !mallopt(M_TRIM_THRESHOLD, int(morceaux * taille + Morceau)))
        return;
    char *blocs[MaxMorceaux] = {};
    std::size_t pris = 0;
    while (pris < morceaux && (blocs[pris] = static_cast<char *>(std::malloc(taille))))
        ++pris;
    // One range over the blocks when they follow one another in the heap
    // (the main heap), else each block alone (a thread's heaps are apart).
    const auto [premier, dernier] = std::minmax_element(blocs, blocs + pris);
    if (pris > 0 && std::size_t(*dernier - *premier) <= (pris - 1) * (taille + 4096))
        grandesPages(*premier, std::size_t(*dernier - *premier) + taille);
    else
        for (std::size_t i = 0; i < pris; ++i)
            grandesPages(blocs[i], taille);
    for (std::size_t i = pris; i-- > 0;)
        std::free(blocs[i]);
#else
    (void)octets;
#endif
}

namespace {
constexpr std::size_t Pas = 8; // sizes are rounded up to a multiple of it
constexpr std::size_t TailleMax = 256; // larger objects go to the heap
// One large page: the kernel maps a block at its first touch instead of
// page by page (hundreds of thousands of objects would otherwise cost a
// page fault every 4 KiB, a large share of reading a big installation).
constexpr std::size_t TailleBloc = GrandePage;

char *nouveauBloc()
{
#ifdef __linux__
    // Aligned on its size, so that the whole block can be one large page.
    void *zone = ::mmap(nullptr, 2 * TailleBloc, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zone != MAP_FAILED) {
        const auto a = reinterpret_cast<std::uintptr_t>(zone);
        const std::uintptr_t bloc = (a + TailleBloc - 1) & ~std::uintptr_t(TailleBloc - 1);
        if (bloc > a)
            ::munmap(zone, bloc - a);
        if (a + 2 * TailleBloc > bloc + TailleBloc)
            ::munmap(reinterpret_cast<void *>(bloc + TailleBloc), a + 2 * TailleBloc - (bloc + TailleBloc));
        grandesPages(reinterpret_cast<void *>(bloc), TailleBloc);
        return reinterpret_cast<char *>(bloc);
    }
#endif
    return static_cast<char *>(::operator new(TailleBloc));
}

struct Libre {
    Libre *suivant;
};

// Trivially destructible, so it is usable until the very end of the thread
// (a model object may be freed by a static destructor).
struct Pools {
    Libre *libres[TailleMax / Pas];
    char *cur;
    char *fin;
};
thread_local Pools t_pools {};
} // namespace

void *alloue(std::size_t taille)
{
    if (taille == 0 || taille > TailleMax)
        return ::operator new(taille);
    Pools &p = t_pools;
    const std::size_t classe = (taille - 1) / Pas;
    if (Libre *l = p.libres[classe]) {
        p.libres[classe] = l->suivant;
        return l;
    }
    const std::size_t arrondie = (classe + 1) * Pas;
    if (std::size_t(p.fin - p.cur) < arrondie) {
        // The rest of the old block is left unused; blocks are never given
        // back (their objects may be freed later, by any thread).
        p.cur = nouveauBloc();
        p.fin = p.cur + TailleBloc;
    }
    void *objet = p.cur;
    p.cur += arrondie;
    return objet;
}

void libere(void *objet, std::size_t taille) noexcept
{
    if (!objet)
        return;
    if (taille == 0 || taille > TailleMax)
        return ::operator delete(objet);
    Pools &p = t_pools;
    const std::size_t classe = (taille - 1) / Pas;
    auto *l = static_cast<Libre *>(objet);
    l->suivant = p.libres[classe];
    p.libres[classe] = l;
}
} // namespace pool_objets
