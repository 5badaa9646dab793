// The memory images' fuzz target run on its seeds, their cuts and random
// images (the sanitizer build checks every access).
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

TEST(update_memory_fuzz_replay, SeedsCutsAndRandomImages)
{
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_memory"));
    const QStringList fichiers = graines.entryList(QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        QFile fichier(graines.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        // Cuts around the edges of the key and record tables.
        for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(255), qsizetype(256), qsizetype(400),
                            qsizetype(18271), qsizetype(18272), qsizetype(18289), qsizetype(18290), octets.size()})
            rejoue(octets.left(n));
    }
    QRandomGenerator gen(15);
    for (int i = 0; i < 40; ++i) {
        QByteArray octets(int(gen.bounded(i % 4 == 0 ? 66000 : 20000)), '\0');
        for (auto &c : octets)
            c = char(gen.bounded(256));
        rejoue(octets);
    }
}
} // namespace
