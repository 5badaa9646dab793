#pragma once

// A fuzz target's entry point run as a plain test, with the suite's own
// compiler and sanitizers: on its seeds (fuzz/corpus/<target>), cuts of
// them and random inputs. The test links the target's source file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

inline void Rejoue(const QByteArray &octets)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(octets.constData()), size_t(octets.size()));
}

// The seeds of the target, in name order; the calling test fails when
// there is none or one cannot be read.
inline QList<QByteArray> GrainesFuzz(const char *cible)
{
    QList<QByteArray> graines;
    const QDir dossier(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(cible));
    const QStringList fichiers = dossier.entryList(QDir::Files);
    EXPECT_FALSE(fichiers.isEmpty()) << cible;
    for (const QString &nom : fichiers) {
        QFile fichier(dossier.filePath(nom));
        EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << nom.toStdString();
        graines << fichier.readAll();
    }
    return graines;
}

// nombre random inputs from the generator seeded with graine; input i is
// of a random length below borne(i).
inline void RejoueAleatoire(quint32 graine, int nombre, const std::function<int(int)> &borne)
{
    QRandomGenerator gen(graine);
    for (int i = 0; i < nombre; ++i) {
        QByteArray octets(int(gen.bounded(borne(i))), '\0');
        for (auto &c : octets)
            c = char(gen.bounded(256));
        Rejoue(octets);
    }
}
