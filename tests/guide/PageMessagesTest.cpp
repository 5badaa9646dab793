// The guide's page of messages is made from the language files: it must
// list every message of the French file, which holds every key the program
// uses. The messages are the keys of MsgBox (message boxes) less the
// buttons' captions (Bouton...) and the title TitreErreur, of Doublon
// (refusals of an imported line) less the column title Erreur, of Fichier
// (refusals of a file name), and in every other section the keys whose
// name starts with "Err". Each entry's anchor is Section-Key.
#include "startup/ProfileFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <string>

namespace {

const QString Guide = QStringLiteral(DORVANE_BINARY_DIR "/share/doc/dorvane/guide");
const QString Langues = QStringLiteral(DORVANE_SOURCE_DIR "/lang");

QSet<QString> MessagesDuFichier(const QString &chemin)
{
    const ProfileFile langue = ProfileFile::load(chemin);
    QSet<QString> cles;
    for (const QString &cle : langue.keys("MsgBox"))
        if (!cle.startsWith("Bouton") && cle != "TitreErreur")
            cles << "MsgBox-" + cle;
    for (const QString &cle : langue.keys("Doublon"))
        if (cle != "Erreur")
            cles << "Doublon-" + cle;
    for (const QString &cle : langue.keys("Fichier"))
        cles << "Fichier-" + cle;
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &ligne : f.readAll().split('\n')) {
        const QString section = QString::fromLatin1(ligne.trimmed()).remove('[').remove(']');
        if (!ligne.startsWith('[') || section == "MsgBox" || section == "Doublon" || section == "Fichier")
            continue;
        for (const QString &cle : langue.keys(section))
            if (cle.startsWith("Err"))
                cles << section + "-" + cle;
    }
    return cles;
}

QString Page(const QString &langue)
{
    QFile f(Guide + "/" + langue + "/messages.html");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    return QString::fromUtf8(f.readAll())
        .replace("&#39;", "'")
        .replace("&quot;", "\"")
        .replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&amp;", "&");
}

QSet<QString> EntreesDeLaPage(const QString &page)
{
    // The entries are the headings of class "message"; their id is the key.
    QSet<QString> cles;
    static const QRegularExpression titre(QStringLiteral(R"(<h[1-6]([^>]*)>)"));
    static const QRegularExpression ancre(QStringLiteral(R"re(\bid="([^"]+)")re"));
    for (const QRegularExpressionMatch &m : titre.globalMatch(page)) {
        const QString attributs = m.captured(1);
        if (attributs.contains(QLatin1String("class=\"message\"")))
            cles << ancre.match(attributs).captured(1);
    }
    return cles;
}

// The keys of `a` that `b` lacks, sorted, on one line.
std::string Difference(const QSet<QString> &a, const QSet<QString> &b)
{
    QStringList d = (a - b).values();
    d.sort();
    return d.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(guide_messages, the_page_lists_every_message_of_the_french_file)
{
#ifndef DORVANE_GUIDE_CONSTRUIT
    GTEST_SKIP() << "the guide is not built (pandoc missing)";
#endif
    const ProfileFile francais = ProfileFile::load(Langues + "/French.lng");
    const ProfileFile anglais = ProfileFile::load(Langues + "/English.lng");
    const QSet<QString> attendues = MessagesDuFichier(Langues + "/French.lng");
    ASSERT_GT(attendues.size(), 150);
    struct Cas {
        const char *langue;
        const ProfileFile &textes;
    };
    for (const Cas &cas : { Cas { "fr", francais }, Cas { "en", anglais } }) {
        const QString page = Page(cas.langue);
        const QSet<QString> entrees = EntreesDeLaPage(page);
        EXPECT_EQ(Difference(attendues, entrees), "") << cas.langue << ": keys missing from the page";
        EXPECT_EQ(Difference(entrees, attendues), "") << cas.langue << ": entries that are no message";
        // Each text as the installer reads it, in the page's language when
        // its file has it (its first line: "*/*" breaks the line).
        for (const char *cle : { "NomAppVide", "ErrNumTel", "PortDroits" }) {
            const QString texte = cas.textes.value("MsgBox", cle, francais.value("MsgBox", cle));
            EXPECT_TRUE(page.contains(texte.section("*/*", 0, 0).trimmed())) << cas.langue << " " << cle;
        }
        EXPECT_TRUE(page.contains(cas.textes.value("Doublon", "ErrPlage2"))) << cas.langue;
    }
}

TEST(guide_messages, explanations_name_keys_the_french_file_has)
{
    // A key renamed or dropped in the code leaves its explanation behind:
    // the page would no longer show it.
    const ProfileFile francais = ProfileFile::load(Langues + "/French.lng");
    for (const char *langue : { "fr", "en" }) {
        QFile table(QStringLiteral(DORVANE_SOURCE_DIR "/docs/guide/%1/messages.tsv").arg(langue));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(table.fileName());
        int expliquees = 0;
        while (!table.atEnd()) {
            const QString ligne = QString::fromUtf8(table.readLine()).trimmed();
            if (ligne.isEmpty() || ligne.startsWith('#'))
                continue;
            const QStringList champs = ligne.split('\t');
            ASSERT_EQ(champs.size(), 4) << langue << ": " << qPrintable(ligne);
            EXPECT_TRUE(francais.contains(champs[0], champs[1])) << langue << ": " << qPrintable(champs[1]);
            EXPECT_FALSE(champs[2].isEmpty() || champs[3].isEmpty()) << langue << ": " << qPrintable(champs[1]);
            ++expliquees;
        }
        EXPECT_GT(expliquees, 40) << langue;
    }
}
