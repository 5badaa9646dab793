// The start-up window IP001: caption, status line, single instance and
// hand-over to the main window.
#include "startup/ui/StartupWindow.h"
#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "startup/EtatCom.h"
#include "startup/SingleInstance.h"
#include "startup/UserSettings.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// What one start-up run leaves: whether finished fired, the flag it carried, the caption and
// status line seen during the check, and the main window created when it may continue.
struct StartupRun {
    bool finished = false;
    bool mayContinue = false;
    QString captionAtCheck;
    QString statusAtCheck;
    std::unique_ptr<MainWindow> mainWindow;
};

// Runs IP001 the way the program does and waits for it to hand over.
void runStartup(SingleInstance &instance, StartupRun &run)
{
    StartupWindow *window = nullptr;
    // Captures the caption and the label named Message at the moment the check runs, when the
    // search text is on screen.
    auto check = [&] {
        run.captionAtCheck = window->windowTitle();
        run.statusAtCheck = window->findChild<QLabel *>("Message")->text();
        return false;
    };
    StartupWindow startup(instance, check);
    window = &startup;
    // The main window is created in the finished handler, as the program hands over, and is stored
    // in run so it outlives the StartupWindow destroyed when this function returns.
    QObject::connect(&startup, &StartupWindow::finished, [&](bool mayContinue) {
        run.finished = true;
        run.mayContinue = mayContinue;
        if (mayContinue) {
            run.mainWindow = std::make_unique<MainWindow>();
            run.mainWindow->show();
        }
    });
    startup.show();
    // Waits at most 5000 ms for finished; after that the start-up window goes out of scope.
    ATTEND_QUE(run.finished, 5000);
}
} // namespace

TEST(StartupWindow, DefaultCaptionThenMainWindow)
{
    TestEnvironment env;
    ScriptedPrompter prompter;
    SingleInstance instance(env.path());
    StartupRun run;
    runStartup(instance, run);
    EXPECT_TRUE(run.mayContinue);
    // With no settings file the French defaults apply, and the version v1.2.1 is appended to the
    // caption.
    EXPECT_EQ(run.captionAtCheck, "IP001 / Initialisation de Dorvane v1.2.1");
    EXPECT_EQ(run.statusAtCheck, QString::fromUtf8("Vérification de l'existence d'un programmateur... Patientez..."));
    ASSERT_TRUE(run.mainWindow);
    EXPECT_TRUE(run.mainWindow->isVisible());
    EXPECT_EQ(run.mainWindow->objectName(), "P0001");
    // A normal start shows no message box.
    EXPECT_TRUE(prompter.affiches().isEmpty());
}

TEST(StartupWindow, TranslatedCaptionFromLanguageFile)
{
    TestEnvironment env;
    ScriptedPrompter prompter;
    env.write("Dorvane.ini", "[System]\r\nLangue=ENG\r\n");
    env.write("Lang/English.lng",
        QByteArray("[IP001]\r\nIP001 / Initialisation de Dorvane=IP001 / D\xE9marrage\r\n"
                   "[Dynamique]\r\nVerifProg=Looking for a programmer...\r\n"));
    SingleInstance instance(env.path());
    StartupRun run;
    runStartup(instance, run);
    EXPECT_EQ(run.captionAtCheck, QString::fromUtf8("IP001 / Démarrage v1.2.1"));
    EXPECT_EQ(run.statusAtCheck, "Looking for a programmer...");
}

TEST(StartupWindow, SecondCopyIsRefusedAndTouchesNoFile)
{
    TestEnvironment env;
    ScriptedPrompter prompter;
    SingleInstance first(env.path());
    ASSERT_TRUE(first.acquire());

    // The folder listing taken before the second start must be unchanged after it, so the refused
    // copy creates no file.
    const QStringList before = QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    SingleInstance second(env.path());
    StartupRun run;
    runStartup(second, run);
    EXPECT_FALSE(run.mayContinue);
    EXPECT_FALSE(run.mainWindow);
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_EQ(prompter.dernier(), QString::fromUtf8("Dorvane est déjà en cours d'exécution !"));
    EXPECT_EQ(prompter.affiches().first().icone, Prompter::Icone::Information);
    EXPECT_EQ(QDir(env.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// texteEtat turns the progress into a percentage, 0.5 giving 50%, and returns a null string for
// Repos.
TEST(StartupWindow, StatusTexts)
{
    TestEnvironment env;
    EXPECT_EQ(StartupWindow::texteEtat(EtatEchange::Ecriture, 0.5),
        QString::fromUtf8("Mise à jour du programmateur (50%)..."));
    EXPECT_EQ(StartupWindow::texteEtat(EtatEchange::MajTerminee, 0), QString::fromUtf8("Mise à jour terminée."));
    EXPECT_EQ(StartupWindow::texteEtat(EtatEchange::ChargementBase, 0),
        QString::fromUtf8("Chargement de la base de donnée... Patientez..."));
    EXPECT_TRUE(StartupWindow::texteEtat(EtatEchange::Repos, 0).isNull());
}

// Closing stores the running version over the older v1.0.8; the test waits for the first
// activation to be over before closing.
TEST(MainWindow, ClosingSavesTheCurrentVersion)
{
    TestEnvironment env;
    UserSettings::set("Version", "v1.0.8");
    {
        MainWindow window;
        window.show();
        ATTEND_QUE(!window.contexte().premiereActivation, 5000);
        window.close();
    }
    EXPECT_EQ(UserSettings::get("Version", ""), "v1.2.1");
}
