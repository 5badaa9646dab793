// The shipped language files and the translator's check against the keys
// the program uses: the sources' look-ups and what the windows look up when
// they are built and walked (captions, tool tips), registered windows
// included.
#include "app/Fenetres.h"
#include "lang/ClesLangue.h"
#include "lang/ParcoursFenetres.h"
#include "startup/CodePage.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {
ClesDuProgramme clesDuProgramme()
{
    SetCurrentCodePage(1252);
    return CollecteClesDuProgramme(QStringLiteral(DORVANE_SOURCE_DIR "/src"), EnregistreFenetres);
}
} // namespace

TEST(FichiersLangue, LeFichierFrancaisLivreAChaqueCleDuProgramme)
{
    TestEnvironment env;
    const ClesDuProgramme programme = clesDuProgramme();
    EXPECT_TRUE(programme.nonResolues.isEmpty()) << qPrintable(programme.nonResolues.join("\n"));

    bool lu = false;
    const FichierLangueLu francais = LitFichierLangue(QStringLiteral(DORVANE_SOURCE_DIR "/lang/French.lng"), &lu);
    ASSERT_TRUE(lu);
    EXPECT_TRUE(francais.sectionsRepetees.isEmpty()) << qPrintable(francais.sectionsRepetees.join("\n"));
    const ComparaisonLangue r = CompareLangue(programme.cles, francais.sections);
    QStringList manquantes;
    for (const CleLangue &c : r.manquantes)
        manquantes << "[" + c.section + "] " + c.cle + " (" + c.origine + ")";
    EXPECT_TRUE(manquantes.isEmpty()) << "keys missing from lang/French.lng (run scripts/lang-sync.sh):\n"
                                      << qPrintable(manquantes.join("\n"));
    QStringList longues;
    for (const CleLangue &c : r.tropLongues)
        longues << "[" + c.section + "] " + c.cle;
    EXPECT_TRUE(longues.isEmpty()) << qPrintable(longues.join("\n"));
}

// The check knows every window the program shows, and fails on a file that
// lacks one's section or that the program would read only in part.
TEST(FichiersLangue, LaVerificationConnaitChaqueFenetre)
{
    TestEnvironment env;
    const ClesDuProgramme programme = clesDuProgramme();
    QSet<QString> sections;
    QSet<QString> cles;
    for (const CleLangue &c : programme.cles) {
        sections.insert(c.section.toUpper());
        cles.insert(c.section.toUpper() + '|' + c.cle.toUpper());
    }
    for (const char *s : { "IP001", "P0001", "MSGBOX", "DYNAMIQUE" })
        EXPECT_TRUE(sections.contains(s)) << s;
    // Each dialog's title is its form, looked up when its controls are
    // translated: the walk built the window and met every control.
    for (const char *s : { "P0002", "P0003", "P0004", "P0005", "P0006", "P0007", "P0008", "P0009", "P0010", "P0011",
             "P0013", "P0014", "P0016", "P0017", "P0018", "P0019", "P0020", "P0021", "P0022", "P0023", "P0024", "P0025",
             "P0026", "P0027", "P0028" })
        EXPECT_TRUE(cles.contains(QString::fromLatin1(s) + '|' + s)) << s;

    // A file with every key, then the same without [P0006], then with its
    // [MsgBox] split in two.
    const QList<SectionLangue> complet = RangeCles(programme.cles);
    QList<SectionLangue> sansP0006 = complet;
    sansP0006.removeIf([](const SectionLangue &s) { return s.nom == "P0006"; });
    QList<SectionLangue> coupe = complet;
    const auto msgBox
        = std::find_if(coupe.begin(), coupe.end(), [](const SectionLangue &s) { return s.nom == "MsgBox"; });
    ASSERT_NE(msgBox, coupe.end());
    SectionLangue suite { "MsgBox", msgBox->cles.mid(msgBox->cles.size() / 2) };
    msgBox->cles.resize(msgBox->cles.size() / 2);
    coupe.append(suite);

    struct Cas {
        const char *nom;
        const QList<SectionLangue> &sections;
        int statut;
        const char *ligne;
    };
    const Cas cas[] = {
        { "complet.lng", complet, 0, "complet.lng: 0 repeated, 0 missing, 0 unknown" },
        { "sans-P0006.lng", sansP0006, 1, "missing [P0006] " },
        { "coupe.lng", coupe, 1, "repeated [MsgBox]: the program reads only its first block" },
    };
    for (const Cas &c : cas) {
        env.write(c.nom, EcritFichierLangue(c.sections, {}));
        QString sortie, erreurs;
        QTextStream out(&sortie), err(&erreurs);
        EXPECT_EQ(VerifieFichierLangue(programme.cles, env.file(c.nom), out, err), c.statut) << c.nom;
        out.flush();
        EXPECT_TRUE(sortie.contains(QString::fromLatin1(c.ligne))) << c.nom << "\n" << qPrintable(sortie.left(2000));
    }
}
