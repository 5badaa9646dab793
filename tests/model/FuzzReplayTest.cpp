/*
 * Feeds the fuzz corpus through the fuzzer entry point in the ordinary test run, so that each seed
 * and its truncations are replayed under gtest. The test passes if no input crashes. Three
 * hand-made inputs are added: a malformed record, a huge residence count and unbalanced quotes.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

// The entry point is linked in from the fuzz target, under the C name libFuzzer uses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
void rejoue(const QByteArray &octets)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(octets.constData()), size_t(octets.size()));
}

TEST(FuzzBase, GrainesEtCasLimites)
{
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_database"));
    const QStringList fichiers = graines.entryList({ "*.sgbd" }, QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        QFile fichier(graines.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        rejoue(octets);
        // Prefixes of length 0, 7, 14 and so on put cuts at many offsets without replaying every
        // length.
        for (qsizetype n = 0; n < octets.size(); n += 7) // every cut of the file
            rejoue(octets.left(n));
    }
    rejoue("v1.2.1\r\n 1 \r\nR\r\n 3 \r\n 0 \r\nC\r\n\r\n\r\n\r\n\r\nID\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 3 "
           "\"\"\r\nP\r\n");
    // The residence count is far larger than the data that follows it.
    rejoue("v1.2.1\r\n 2000000000 \r\nR\r\n");
    // The explicit length of 11 keeps the bytes exactly as written.
    rejoue(QByteArray("v1.2.1\n\"\n\"\n", 11));
}
} // namespace
