// The reading thread's heap prepared for a large read.
#include "model/GrandesPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AllocateurGlibc = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AllocateurGlibc = false;
#else
constexpr bool AllocateurGlibc = true;
#endif
#else
constexpr bool AllocateurGlibc = true;
#endif

// The room is in the thread's heap (not mapped and unmapped beside it),
// and nothing of it stays allocated. Should glibc stop serving such blocks
// from the heap, this fails: the read would silently lose its large pages.
TEST(TasDuFil, LaPlaceEstDansLeTasEtRendue)
{
#if defined(__GLIBC__) && defined(__linux__)
    if (!AllocateurGlibc)
        GTEST_SKIP() << "AddressSanitizer's allocator: nothing is prepared";
    struct mallinfo2 avant {
    }, apres {};
    std::thread([&] {
        void *volatile premier = std::malloc(64); // the thread takes its heap
        std::free(premier);
        avant = mallinfo2();
        pool_objets::prepareTasDuFil(std::size_t(20) << 20);
        apres = mallinfo2();
    }).join();
    EXPECT_GE(apres.arena, avant.arena + (std::size_t(19) << 20)) << "the heap did not grow by the room";
    EXPECT_LE(apres.uordblks, avant.uordblks + 4096) << "part of the room is still allocated";
#else
    GTEST_SKIP() << "glibc only";
#endif
}

// Too little to matter, or nothing: the heap is left as it is.
TEST(TasDuFil, PeuDeChoseNeFaitRien)
{
#if defined(__GLIBC__) && defined(__linux__)
    struct mallinfo2 avant {
    }, apres {};
    std::thread([&] {
        void *volatile premier = std::malloc(64);
        std::free(premier);
        avant = mallinfo2();
        pool_objets::prepareTasDuFil(0);
        pool_objets::prepareTasDuFil(pool_objets::GrandePage - 1);
        apres = mallinfo2();
    }).join();
    EXPECT_EQ(apres.arena, avant.arena);
#else
    GTEST_SKIP() << "glibc only";
#endif
}

} // namespace
