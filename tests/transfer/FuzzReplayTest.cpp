// The import's fuzz target run over its seeds and a few hostile inputs with
// the suite's own compiler (sanitizers included).
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
void rejoue(const QByteArray &octets)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(octets.constData()), size_t(octets.size()));
}

TEST(FuzzImport, GrainesEtCoupures)
{
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_import"));
    const QStringList fichiers = graines.entryList(QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        QFile fichier(graines.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        for (qsizetype n = 0; n <= octets.size(); n += 5)
            rejoue(octets.left(n));
        for (int code = 0; code < 5; ++code) { // each seed against every family
            QByteArray autre = octets;
            autre[0] = char(code);
            rejoue(autre);
        }
    }
    QByteArray tout(23, '\x01');
    tout.append(QByteArray(70000, '\xFF'));
    rejoue(tout);
}
} // namespace
