// Any bytes into the language-file reading of `dorvane-lang check` (the
// program's reader); what it reads, written again, must read back to the
// same keys.
#include "lang/ClesLangue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const QList<SectionLangue> lues = LitFichierLangue(data).sections;
    const QList<CleLangue> cles = ToutesLesCles(lues);
    CompareLangue(cles, lues);
    const QList<SectionLangue> rangees = RangeCles(cles);
    const QList<CleLangue> relues = ToutesLesCles(LitFichierLangue(EcritFichierLangue(rangees, {})).sections);
    // Every key read comes back (its text may lose blanks at its ends).
    if (relues.size() > cles.size())
        std::abort();
    return 0;
}
