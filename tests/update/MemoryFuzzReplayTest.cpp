// The memory images' fuzz target run on its seeds, their cuts and random
// images (the sanitizer build checks every access).
#include "support/RejeuFuzz.h"

namespace {
TEST(update_memory_fuzz_replay, SeedsCutsAndRandomImages)
{
    for (const QByteArray &octets : GrainesFuzz("fuzz_memory")) {
        // Cuts around the edges of the key and record tables.
        for (qsizetype n : { qsizetype(0), qsizetype(1), qsizetype(255), qsizetype(256), qsizetype(400),
                 qsizetype(18271), qsizetype(18272), qsizetype(18289), qsizetype(18290), octets.size() })
            Rejoue(octets.left(n));
    }
    RejoueAleatoire(15, 40, [](int i) { return i % 4 == 0 ? 66000 : 20000; });
}
} // namespace
