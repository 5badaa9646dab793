// dorvane-guide-messages: makes the guide's page of messages from the
// language files, so that it follows them. The messages are the keys of
// the sections MsgBox (message boxes), Doublon (refusals of an imported
// line) and Fichier (refusals of a file name), less the buttons' and
// titles' captions (MsgBox Bouton..., MsgBox TitreErreur, Doublon Erreur),
// and in every other section the keys whose name starts with "Err".
// The keys come from the French file, which holds every key the program
// uses; each text from the page's language file when it has the key, else
// the French one. Causes and remedies come from a table of the guide's own
// (Section TAB Key TAB Cause TAB Remedy, UTF-8); a key without one still
// appears with its text.
//
//   dorvane-guide-messages --keys French.lng [--texts English.lng]
//       --explanations messages.tsv --template messages.md
//       --cause LABEL --remedy LABEL --out messages.md
// The template's lines {{MsgBox}}, {{Doublon}}, {{Fichier}} become the
// entries of that section, {{Autres}} those of the other sections.
#include "startup/ProfileFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

const QStringList Sections { "MsgBox", "Doublon", "Fichier" };

bool EstMessage(const QString &section, const QString &cle)
{
    if (section == QLatin1String("MsgBox"))
        return !cle.startsWith(QLatin1String("Bouton")) && cle != QLatin1String("TitreErreur");
    if (section == QLatin1String("Doublon"))
        return cle != QLatin1String("Erreur");
    if (section == QLatin1String("Fichier"))
        return true;
    return cle.startsWith(QLatin1String("Err"));
}

// Section names of a profile file, in file order.
QStringList NomsSections(const QString &chemin)
{
    QStringList noms;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return noms;
    for (const QByteArray &ligne : f.readAll().split('\n')) {
        const QByteArray l = ligne.trimmed();
        if (l.startsWith('[') && l.endsWith(']'))
            noms << QString::fromLatin1(l.mid(1, l.size() - 2)).trimmed();
    }
    return noms;
}

struct Explication {
    QString cause;
    QString remede;
};

// Every ASCII sign escaped: a message is shown as written, never read as
// Markdown.
QString Litteral(const QString &texte)
{
    QString sortie;
    for (const QChar c : texte) {
        if (c.unicode() < 128 && (c.isPunct() || c.isSymbol()))
            sortie += QLatin1Char('\\');
        sortie += c;
    }
    return sortie;
}

bool LitExplications(const QString &chemin, QHash<QString, Explication> &explications, QTextStream &err)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << chemin << ": " << f.errorString() << '\n';
        return false;
    }
    int numero = 0;
    while (!f.atEnd()) {
        const QString ligne = QString::fromUtf8(f.readLine()).trimmed();
        ++numero;
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char('#')))
            continue;
        const QStringList champs = ligne.split(QLatin1Char('\t'));
        if (champs.size() != 4) {
            err << chemin << ':' << numero << ": Section, Key, Cause and Remedy separated by tabs expected\n";
            return false;
        }
        explications.insert(champs[0] + QLatin1Char('/') + champs[1], { champs[2], champs[3] });
    }
    return true;
}

QString Entrees(const QString &section, const ProfileFile &cles, const ProfileFile &textes,
    const QHash<QString, Explication> &explications, const QString &libelleCause, const QString &libelleRemede)
{
    QString md;
    for (const QString &cle : cles.keys(section)) {
        if (!EstMessage(section, cle))
            continue;
        const QString texte = textes.value(section, cle, cles.value(section, cle));
        const QString titre = Sections.contains(section) ? cle : section + QStringLiteral(" · ") + cle;
        md += QStringLiteral("### %1 {#%2-%3 .message}\n\n").arg(titre, section, cle);
        if (!texte.isEmpty()) {
            QStringList lignes;
            for (const QString &l : texte.split(QStringLiteral("*/*")))
                if (!l.trimmed().isEmpty())
                    lignes << QStringLiteral("> ") + Litteral(l.trimmed());
            md += lignes.join(QStringLiteral("\\\n")) + QStringLiteral("\n\n");
        }
        const auto e = explications.constFind(section + QLatin1Char('/') + cle);
        if (e != explications.cend()) {
            md += QStringLiteral("**%1** %2\n\n").arg(libelleCause, e->cause);
            md += QStringLiteral("**%1** %2\n\n").arg(libelleRemede, e->remede);
        }
    }
    return md;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QHash<QString, QString> options;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2)
        options.insert(args.at(i), args.at(i + 1));
    for (const char *o : { "--keys", "--explanations", "--template", "--cause", "--remedy", "--out" }) {
        if (!options.contains(QLatin1String(o)) || args.size() % 2) {
            err << "usage: dorvane-guide-messages --keys French.lng [--texts LANG.lng] --explanations TSV"
                   " --template MD --cause LABEL --remedy LABEL --out MD\n";
            return 2;
        }
    }
    const ProfileFile cles = ProfileFile::load(options.value("--keys"));
    if (!cles.hasSection("MsgBox")) {
        err << options.value("--keys") << ": no [MsgBox] section\n";
        return 1;
    }
    const ProfileFile textes = options.contains("--texts") ? ProfileFile::load(options.value("--texts")) : cles;
    QHash<QString, Explication> explications;
    if (!LitExplications(options.value("--explanations"), explications, err))
        return 1;
    for (auto it = explications.cbegin(); it != explications.cend(); ++it) {
        const QString section = it.key().section(QLatin1Char('/'), 0, 0);
        const QString cle = it.key().section(QLatin1Char('/'), 1);
        if (!cles.contains(section, cle))
            err << options.value("--explanations") << ": [" << section << "] " << cle
                << " is not a key of the language file; its explanation is not shown\n";
    }

    QFile modele(options.value("--template"));
    if (!modele.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << modele.fileName() << ": " << modele.errorString() << '\n';
        return 1;
    }
    QString page;
    for (const QString &ligne : QString::fromUtf8(modele.readAll()).split(QLatin1Char('\n'))) {
        const QString marque = ligne.trimmed();
        const QString section = marque.startsWith(QLatin1String("{{")) && marque.endsWith(QLatin1String("}}"))
            ? marque.mid(2, marque.size() - 4)
            : QString();
        const QString cause = options.value("--cause");
        const QString remede = options.value("--remedy");
        if (Sections.contains(section)) {
            page += Entrees(section, cles, textes, explications, cause, remede);
        } else if (section == QLatin1String("Autres")) {
            for (const QString &autre : NomsSections(options.value("--keys")))
                if (!Sections.contains(autre))
                    page += Entrees(autre, cles, textes, explications, cause, remede);
        } else
            page += ligne + QLatin1Char('\n');
    }
    QSaveFile sortie(options.value("--out"));
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(page.toUtf8()) < 0 || !sortie.commit()) {
        err << sortie.fileName() << ": " << sortie.errorString() << '\n';
        return 1;
    }
    return 0;
}
