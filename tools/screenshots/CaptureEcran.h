#pragma once

// What the picture tools share: a scratch data folder, the interface's
// language, the main window with every window registered and its database
// read, a choice in its lists, the device simulator of this build on COM1,
// and the picture of a window. Each failure says why on standard error.
#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/ui/MainWindow.h"
#include "programmer/PortTable.h"
#include "programmer/SimulatorProcess.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Textes.h"
#include "startup/ui/TraductionsQt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

// A scratch data folder made the program's folder: the user's own files
// are never touched.
class DossierCapture {
public:
    DossierCapture() { DataFolder::set(m_dir.path()); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &nom) const { return m_dir.filePath(nom); }

    // The demo installation's Base.sgbd in the folder.
    bool demo() const
    {
        QString erreur;
        if (PrepareDemoInstallation(m_dir.path(), &erreur))
            return true;
        std::fprintf(stderr, "demo installation: %s\n", qPrintable(erreur));
        return false;
    }

private:
    QTemporaryDir m_dir;
};

// Shows the main window with every window registered, once its first
// activation read the database.
inline bool MontreFenetrePrincipale(MainWindow &fenetre)
{
    EnregistreFenetres(fenetre);
    fenetre.show();
    if (QTest::qWaitFor([&] { return !fenetre.contexte().premiereActivation; }, 5000))
        return true;
    std::fputs("the database was not read\n", stderr);
    return false;
}

// The interface in the language of `code` (FR, ENG ...): the shipped
// language file of the source tree and Qt's own texts.
inline void ChoisitLangue(const QString &code)
{
    DataFolder::setShippedLanguageFolder(QStringLiteral(DORVANE_SOURCE_DIR "/lang"));
    Parametres().codeLangue = code;
    DefinitFichierLangue(DataFolder::languageFile(FichierLanguePourCode(code)));
    ChargeTraductionsQt(code);
}

// Chooses `texte` in the main window's list `combo` as a click would.
inline void ChoisitDansListe(MainWindow &fenetre, const char *combo, const QString &texte)
{
    auto *c = fenetre.findChild<QComboBox *>(combo);
    c->setCurrentIndex(c->findText(texte));
    emit c->activated(c->currentIndex());
}

// dorvane-sim of this build, sharing the folder's settings, as COM1 (no
// other port detected); `options` first on its command line (--modem).
inline bool DemarreSimulateur(SimulatorProcess &sim, const QString &dossier, const QStringList &options = {})
{
    PortTable::setDetection(false);
    if (!sim.start(SimulatorProcess::programIn(QCoreApplication::applicationDirPath()),
            options + QStringList { QStringLiteral("--data-dir"), dossier })) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return false;
    }
    PortTable::setEntry(1, sim.ptyPath());
    return true;
}

// Waits at most `ms` for `condition`; false after saying on standard error
// what was not seen, so that the tool ends in failure.
template <typename Condition> bool AttendCapture(Condition condition, int ms, const char *quoi)
{
    if (QTest::qWaitFor(condition, ms))
        return true;
    std::fprintf(stderr, "timed out waiting for %s\n", quoi);
    return false;
}

// The window's picture once pending paints are done; false without a
// window or when the file could not be written.
inline bool EnregistreCapture(QWidget *fenetre, const QString &chemin, int attenteMs = 150)
{
    QTest::qWait(attenteMs);
    return fenetre && fenetre->grab().save(chemin);
}
