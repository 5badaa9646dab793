// The card readers' fuzz target run on its seeds, their cuts and a batch of
// random sector bytes (the sanitizer build checks every access).
#include "support/RejeuFuzz.h"

namespace {
TEST(update_fuzz_replay, SeedsCutsAndRandomSectors)
{
    for (const QByteArray &octets : GrainesFuzz("fuzz_card"))
        for (qsizetype n = 0; n <= octets.size(); ++n)
            Rejoue(octets.left(n));
    RejoueAleatoire(12, 200, [](int i) { return i % 10 == 0 ? 50000 : 400; });
}
} // namespace
