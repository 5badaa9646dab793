// The shipped language files against the keys the program uses: the
// sources' look-ups and what the windows look up when they are built and
// walked (captions, tool tips), registered windows included.
#include "app/Fenetres.h"
#include "editing/ui/ParcoursFenetres.h"
#include "startup/ClesLangue.h"
#include "startup/CodePage.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(FichiersLangue, LeFichierFrancaisLivreAChaqueCleDuProgramme)
{
    TestEnvironment env;
    SetCurrentCodePage(1252);
    const ClesDuProgramme programme
        = CollecteClesDuProgramme(QStringLiteral(DORVANE_SOURCE_DIR "/src"), EnregistreFenetres);
    EXPECT_TRUE(programme.nonResolues.isEmpty()) << qPrintable(programme.nonResolues.join("\n"));
    // the walk reached the dialogs of the main window
    QSet<QString> sections;
    for (const CleLangue &c : programme.cles)
        sections.insert(c.section.toUpper());
    for (const char *s : { "IP001", "P0001", "P0002", "P0003", "P0004", "MSGBOX", "DYNAMIQUE" })
        EXPECT_TRUE(sections.contains(s)) << s;

    bool lu = false;
    const QList<SectionLangue> francais
        = LitFichierLangueOrdonne(QStringLiteral(DORVANE_SOURCE_DIR "/lang/French.lng"), &lu);
    ASSERT_TRUE(lu);
    const ComparaisonLangue r = CompareLangue(programme.cles, francais);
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
