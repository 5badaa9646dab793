// The import's fuzz target run over its seeds and a few hostile inputs with
// the suite's own compiler (sanitizers included).
#include "support/RejeuFuzz.h"

namespace {
TEST(FuzzImport, GrainesEtCoupures)
{
    for (const QByteArray &octets : GrainesFuzz("fuzz_import")) {
        for (qsizetype n = 0; n <= octets.size(); n += 5)
            Rejoue(octets.left(n));
        for (int code = 0; code < 5; ++code) { // each seed against every family
            QByteArray autre = octets;
            autre[0] = char(code);
            Rejoue(autre);
        }
    }
    QByteArray tout(23, '\x01');
    tout.append(QByteArray(70000, '\xFF'));
    Rejoue(tout);
}
} // namespace
