// Qt's texts and the message buttons in the program's language, system
// error texts in the program's words, and the start-up window refusing a
// close request.
#include "startup/DataFolder.h"
#include "startup/ErreursSysteme.h"
#include "startup/Parametres.h"
#include "startup/SingleInstance.h"
#include "startup/Textes.h"
#include "startup/ui/QtPrompter.h"
#include "startup/ui/StartupWindow.h"
#include "startup/ui/TraductionsQt.h"
#include "support/Attente.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {
// The buttons of the question QtPrompter shows, read while it is open;
// answers No.
QStringList boutonsDeLaQuestion()
{
    QStringList textes;
    bool vu = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        vu = true;
        for (QAbstractButton *b : box->buttons())
            textes << b->text().remove(u'&');
        textes.sort();
        box->button(QMessageBox::No)->click();
    });
    QtPrompter prompter;
    const Prompter::Reponse r
        = prompter.message("Question ?", Prompter::Icone::Question, Prompter::Boutons::OuiNon, {});
    EXPECT_TRUE(vu);
    EXPECT_EQ(r, Prompter::Reponse::Non);
    return textes;
}

// The settings of the program with Langue set, the shipped language files.
void demarreAvecLangue(TestEnvironment &env, const char *langue)
{
    env.write("Dorvane.ini", QByteArray("[System]\r\nLangue=") + langue + "\r\n");
    DataFolder::setShippedLanguageFolder(QStringLiteral(DORVANE_SOURCE_DIR "/lang"));
    SingleInstance instance(env.path());
    StartupWindow demarrage(instance, {}); // loads settings, language, Qt's texts
}
} // namespace

TEST(LangueMessages, OuiNonEnFrancaisYesNoEnAnglais)
{
    struct Cas {
        const char *langue;
        QStringList boutons;
    };
    for (const Cas &c : { Cas { "FR", { "Non", "Oui" } }, Cas { "ENG", { "No", "Yes" } } }) {
        TestEnvironment env;
        demarreAvecLangue(env, c.langue);
        EXPECT_EQ(boutonsDeLaQuestion(), c.boutons) << c.langue;
    }
    DataFolder::setShippedLanguageFolder({});
    DefinitFichierLangue({});
    ChargeTraductionsQt("ENG");
}

TEST(LangueMessages, TextesDeQtDansLaLangueChoisie)
{
    EXPECT_EQ(LocaleQtPourCode("fr"), "fr");
    EXPECT_EQ(LocaleQtPourCode("RUS"), "ru");
    EXPECT_EQ(LocaleQtPourCode("ENG"), "");
    EXPECT_EQ(LocaleQtPourCode("XX"), "");
    // The file dialogs' and context menus' texts come from Qt's catalogue,
    // installed with the program (qt6-translations-l10n).
    ASSERT_TRUE(ChargeTraductionsQt("FR"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    ASSERT_TRUE(ChargeTraductionsQt("D"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_FALSE(ChargeTraductionsQt("ENG")); // English: Qt's own texts, the previous language gone
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(LangueMessages, ErreursSystemeEnMotsDuProgramme)
{
    DefinitFichierLangue({});
    struct Cas {
        int numero;
        const char *attendu;
    };
    for (const Cas &c : { Cas { ENOSPC, "il n'y a plus de place sur le disque" },
             Cas { EACCES, "vous n'avez pas les droits sur ce fichier ou ce dossier" },
             Cas { EPERM, "vous n'avez pas les droits sur ce fichier ou ce dossier" },
             Cas { EROFS, "le disque est en lecture seule" },
             Cas { ENOENT, "le fichier ou le dossier n'existe pas" } }) {
        EXPECT_EQ(TexteErreurSysteme(c.numero), QString::fromUtf8(c.attendu)) << c.numero;
        // the same from the system's text, as a Qt file reports it
        EXPECT_EQ(TexteErreurSysteme(QString::fromLocal8Bit(strerror(c.numero))), QString::fromUtf8(c.attendu));
    }
    // other reasons keep the system's text
    EXPECT_EQ(TexteErreurSysteme(EMFILE), QString::fromLocal8Bit(strerror(EMFILE)));
    EXPECT_EQ(TexteErreurSysteme(QStringLiteral("Unknown error")), "Unknown error");

    TestEnvironment env;
    QFile absent(env.file("pas/de/dossier/Base.sgbd"));
    EXPECT_FALSE(absent.open(QIODevice::WriteOnly));
    EXPECT_EQ(TexteErreurFichier(absent), QStringLiteral("le fichier ou le dossier n'existe pas"));

    // a language file words them too
    env.write("Lang/English.lng", "[MsgBox]\r\nErrDisquePlein=the disk is full\r\n");
    DefinitFichierLangue(env.file("Lang/English.lng"));
    EXPECT_EQ(TexteErreurSysteme(ENOSPC), "the disk is full");
    DefinitFichierLangue({});
}

TEST(LangueMessages, DemarrageRefuseLaFermetureDuGestionnaireDeFenetres)
{
    TestEnvironment env;
    SingleInstance instance(env.path());
    StartupWindow *fenetre = nullptr;
    bool refusee = false;
    bool fini = false;
    StartupWindow demarrage(instance, [&] {
        // Alt+F4 during the programmer search: the window stays.
        refusee = !fenetre->close() && fenetre->isVisible();
        return true;
    });
    fenetre = &demarrage;
    QObject::connect(&demarrage, &StartupWindow::finished, [&](bool) { fini = true; });
    demarrage.show();
    ATTEND_QUE(fini, 5000);
    EXPECT_TRUE(refusee);
    EXPECT_FALSE(demarrage.isVisible()); // it closes itself when done
}
