/*
 * Holds the process-wide settings and fills them from the System section of the settings file.
 * ChargeParametres resets some defaults and reads the file's bytes once. It parses them first only
 * to get CodePage and installs that code page, then parses again so every other value is decoded
 * with it. ChargeParametresEtLangue then makes the chosen language file the one LitTexte reads.
 */
#include "Parametres.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "FichierExterieur.h"
#include "NomsFichiers.h"
#include "ProfileFile.h"
#include "Textes.h"

#include <QFileInfo>
#include <QRegularExpression>

ParametresSysteme &Parametres()
{
    // A function-local static: built on first call and shared by every caller.
    static ParametresSysteme parametres;
    return parametres;
}

QString FichierLanguePourCode(const QString &code)
{
    static const struct {
        const char *code;
        const char *file;
    } table[] = {
        { "FR", "French.lng" },
        { "ENG", "English.lng" },
        { "E", "Spanish.lng" },
        { "NL", "Dutch.lng" },
        { "CZ", "Czech.lng" },
        { "D", "German.lng" },
        { "NOR", "Norwegian.lng" },
        { "PL", "Polish.lng" },
        { "P", "Portuguese.lng" },
        { "RUS", "Russian.lng" },
        { "SLO", "Slovenian.lng" },
    };
    // Codes are trimmed and upper-cased, so " eng " finds English.lng.
    const QString upper = code.trimmed().toUpper();
    for (const auto &entry : table)
        if (upper == QLatin1String(entry.code))
            return QString::fromLatin1(entry.file);
    return {};
}

double LitNombre(const QString &text)
{
    // Only a leading number counts: "0,5abc" captures "0,5", while "abc" fails the match and gives
    // 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][-+]?\\d+)?)"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return 0;
    QString digits = match.captured(1);
    digits.replace(u',', u'.');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0;
}

float FacteurTimeOutBorne(double facteur)
{
    // The negated comparison sends NaN, as well as anything below 0.05, to 1. For example, 0.01
    // gives 1 and 250 gives 100.
    if (!(facteur >= 0.05)) // NaN included
        return 1.0f;
    return facteur > FacteurTimeOutMax ? float(FacteurTimeOutMax) : float(facteur);
}

void ChargeParametres(const QString &iniPath)
{
    ParametresSysteme &p = Parametres();
    // These values are reset before the file check, so a missing file leaves them. modeDebug,
    // multiSession and codePage keep whatever they held.
    p.progAutoDetect = true;
    p.modeLiaison = 0;
    p.facteurTimeOut = 1.0f;
    p.codeLangue = "FR";
    p.fichierLangue.clear();

    if (!NomExiste(iniPath))
        return;

    // The code page decides how the rest of the file (and every language
    // file) is decoded, so it is read first; its value is plain digits,
    // which every code page reads alike.
    const QByteArray bytes = LitFichierExterieur(iniPath, ProfileFile::MaxFileSize).octets;
    // A number out of every code page's range (4e30, NaN) is no code page;
    // converting it to an integer would be undefined.
    const double lu = LitNombre(ProfileFile::parse(bytes).value("System", "CodePage", "1252"));
    // For example, "850" gives 850, "0" or "70000" gives 1252, and 1252.7 truncates to 1252.
    p.codePage = lu >= 1 && lu <= 65535 ? int(lu) : 1252;
    SetCurrentCodePage(p.codePage);
    // The second parse decodes with the code page just installed; the first parse served only to
    // read CodePage.
    const ProfileFile ini = ProfileFile::parse(bytes);
    auto key = [&](const char *name, const char *fallback) { return ini.value("System", name, fallback).toUpper(); };

    p.modeDebug = key("ModeDebug", "NON") == "OUI";
    p.progAutoDetect = key("ProgAutoDetect", "OUI") == "OUI";
    p.codeLangue = key("Langue", "FR");
    const QString file = FichierLanguePourCode(p.codeLangue);
    if (!file.isEmpty())
        p.fichierLangue = DataFolder::languageFile(file);
    // Any text other than OUI, in any case, selects 0.
    p.modeLiaison = key("UseApiWindows", "NON") == "OUI" ? 1 : 0;
    p.facteurTimeOut = FacteurTimeOutBorne(LitNombre(key("UseTimeOutFacteur", "1")));
    p.multiSession = key("MultiSession", "OUI") == "OUI";
}

void ChargeParametresEtLangue(const QString &iniPath)
{
    ChargeParametres(iniPath);
    DefinitFichierLangue(Parametres().fichierLangue);
}
