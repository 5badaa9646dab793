// Any bytes as the settings file Dorvane.ini and as a language file: the
// settings reader, the code page it chooses, and the text look-ups with
// their line-break marks and X1, X2 ... placeholders.
#include "startup/CodePage.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>

#include <cstddef>
#include <cstdint>

namespace {
const QTemporaryDir &dossier()
{
    static QTemporaryDir dir;
    return dir;
}

void ecrit(const QString &chemin, const QByteArray &octets)
{
    QFile fichier(chemin);
    if (fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fichier.write(octets);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const QString base = dossier().path();
    DataFolder::set(base);
    QDir(base).mkpath(QStringLiteral("Lang"));

    const QString ini = QDir(base).filePath(QStringLiteral("Dorvane.ini"));
    ecrit(ini, data);
    ChargeParametres(ini);

    // The same bytes as the language file, read through the cache.
    const QString langue = QDir(base).filePath(QStringLiteral("Lang/English.lng"));
    ecrit(langue, data);
    ClearProfileCache();
    DefinitFichierLangue(langue);
    LitTexte(QStringLiteral("MsgBox"), QStringLiteral("BaseEcriture"), QStringLiteral("X1 : X2"));
    LitMessage(QStringLiteral("MsgBox"), QStringLiteral("BaseEcriture"), QStringLiteral("X1 : X2"),
        { QStringLiteral("a"), 2, 2.5 });
    LitTexte(QStringLiteral("P0001"), QStringLiteral("Caption"), QStringLiteral("Dorvane"));
    const ProfileFile profil = ProfileFile::parse(data);
    LitNombre(profil.value(QStringLiteral("System"), QStringLiteral("UseTimeOutFacteur")));
    profil.hasSection(QStringLiteral("Ports"));
    // Every key of the usual sections looked up and expanded, so that the
    // fuzzer reaches the expansion without guessing a key's name.
    for (const char *section : { "MsgBox", "Dynamique", "P0001" }) {
        const QStringList cles = profil.keys(QLatin1String(section));
        for (qsizetype i = 0; i < cles.size() && i < 16; ++i)
            LitMessage(QLatin1String(section), cles.at(i), QStringLiteral("X1 X2"), { QStringLiteral("a"), 7 });
    }

    DefinitFichierLangue({});
    SetCurrentCodePage(1252);
    return 0;
}
