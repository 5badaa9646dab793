// The card readers' fuzz target run on its seeds, their cuts and a batch of
// random sector bytes (the sanitizer build checks every access).
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
void rejoue(const QByteArray &octets)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(octets.constData()), size_t(octets.size()));
}

TEST(update_fuzz_replay, SeedsCutsAndRandomSectors)
{
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_card"));
    const QStringList fichiers = graines.entryList(QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        QFile fichier(graines.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        for (qsizetype n = 0; n <= octets.size(); ++n)
            rejoue(octets.left(n));
    }
    QRandomGenerator gen(12);
    for (int i = 0; i < 200; ++i) {
        QByteArray octets(int(gen.bounded(i % 10 == 0 ? 50000 : 400)), '\0');
        for (auto &c : octets)
            c = char(gen.bounded(256));
        rejoue(octets);
    }
}
} // namespace
