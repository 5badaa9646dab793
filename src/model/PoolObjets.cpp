#include "PoolObjets.h"

namespace pool_objets {
namespace {
constexpr std::size_t Pas = 8; // sizes are rounded up to a multiple of it
constexpr std::size_t TailleMax = 256; // larger objects go to the heap
constexpr std::size_t TailleBloc = 256 * 1024;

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
        p.cur = static_cast<char *>(::operator new(TailleBloc));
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
