#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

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

// The same storage for the element arrays of small containers (an
// apartment's keys, a key's ranges and doors): most are a few elements
// long, and hundreds of thousands of them are made when a file is read.
template <class T> struct AllocateurPool {
    using value_type = T;
    static_assert(alignof(T) <= 8, "the pool aligns on 8 bytes");
    AllocateurPool() noexcept = default;
    template <class U> AllocateurPool(const AllocateurPool<U> &) noexcept { }

    T *allocate(std::size_t n)
    {
#ifdef DORVANE_POOL_DESACTIVE
        return static_cast<T *>(::operator new(n * sizeof(T)));
#else
        return static_cast<T *>(pool_objets::alloue(n * sizeof(T)));
#endif
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
#ifdef DORVANE_POOL_DESACTIVE
        ::operator delete(p);
#else
        pool_objets::libere(p, n * sizeof(T));
#endif
    }
    template <class U> bool operator==(const AllocateurPool<U> &) const noexcept
    {
        return true;
    }
};

// A list of owned model objects whose array lives in the pool.
template <class T> using ListeEnPool = std::vector<std::unique_ptr<T>, AllocateurPool<std::unique_ptr<T>>>;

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
