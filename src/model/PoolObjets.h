#pragma once

#include <cstddef>
#include <new>

// Storage of the model's small objects (keys, apartments, records), which
// are counted in hundreds of thousands: carved from large blocks, one free
// list per size, so that no object pays a malloc call nor a malloc header.
// Each thread has its own free lists; blocks are never given back, so an
// object may be freed by any thread. The classes use it through
// MODEL_STOCKAGE_EN_POOL; sanitizer builds keep the plain heap, so that
// use after free stays detected.
namespace pool_objets {

void *alloue(std::size_t taille);
void libere(void *objet, std::size_t taille) noexcept;

} // namespace pool_objets

#if defined(__SANITIZE_ADDRESS__)
#define DORVANE_POOL_DESACTIVE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVANE_POOL_DESACTIVE 1
#endif
#endif

#ifdef DORVANE_POOL_DESACTIVE
#define MODEL_STOCKAGE_EN_POOL
#else
#define MODEL_STOCKAGE_EN_POOL                                                                                         \
    static void *operator new(std::size_t taille)                                                                      \
    {                                                                                                                  \
        return pool_objets::alloue(taille);                                                                            \
    }                                                                                                                  \
    static void operator delete(void *objet, std::size_t taille) noexcept                                              \
    {                                                                                                                  \
        pool_objets::libere(objet, taille);                                                                            \
    }
#endif
