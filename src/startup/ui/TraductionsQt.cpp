/*
 * Maps the program's language codes to Qt locale names and installs the matching Qt translation
 * catalogue. At most one catalogue is installed at a time, held in a function-static translator.
 */
#include "TraductionsQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QString LocaleQtPourCode(const QString &codeLangue)
{
    static const struct {
        const char *code;
        const char *locale;
    } table[] = {
        { "FR", "fr" },
        { "E", "es" },
        { "NL", "nl" },
        { "CZ", "cs" },
        { "D", "de" },
        { "NOR", "nn" },
        { "PL", "pl" },
        { "P", "pt_BR" },
        { "RUS", "ru" },
        { "SLO", "sl" },
    };
    // Matching ignores surrounding spaces and case: " rus " finds "ru". A code missing from the
    // table, English included, gives an empty name.
    const QString code = codeLangue.trimmed().toUpper();
    for (const auto &entree : table)
        if (code == QLatin1String(entree.code))
            return QString::fromLatin1(entree.locale);
    return {};
}

bool ChargeTraductionsQt(const QString &codeLangue)
{
    static std::unique_ptr<QTranslator> courant;
    // The previous catalogue is removed first, so a failed load leaves Qt in English rather than
    // in the old language.
    if (courant) {
        QCoreApplication::removeTranslator(courant.get());
        courant.reset();
    }
    const QString locale = LocaleQtPourCode(codeLangue);
    if (locale.isEmpty())
        return false;
    auto traducteur = std::make_unique<QTranslator>();
    // "qt_<locale>" gathers the Qt modules' catalogues (qtbase …).
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traducteur->load(QStringLiteral("qt_") + locale, dossier)
        && !traducteur->load(QStringLiteral("qtbase_") + locale, dossier))
        return false;
    QCoreApplication::installTranslator(traducteur.get());
    courant = std::move(traducteur);
    return true;
}
