// dorvane-fenetres: the desktop program's windows, opened by `dorvane` once
// the database read has begun.
#include "app/ModuleFenetres.h"

#include "app/Fenetres.h"
#include "app/cli/StreamPrompter.h"
#include "demo/DemoCentrale.h"
#include "demo/DemoModem.h"
#include "demo/DemoProgrammer.h"
#include "editing/ui/MainWindow.h"
#include "programmer/SerialLine.h"
#include "programmer/VerifieProgrammateur.h"
#include "startup/Prompter.h"
#include "startup/UserSettings.h"
#include "startup/ui/QtPrompter.h"
#include "startup/ui/StartupWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// CLOCK_MONOTONIC in milliseconds: one clock for every process of the
// machine, so a benchmark can set the moments against its own.
double monotoneMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// --measure-start: notes the main window's first paint and the moment the
// tree is usable, prints both (and the tree's residences) once both came
// and ends the program (status 3 when a box came).
class MesureDemarrage : public QObject {
public:
    MesureDemarrage(MainWindow &fenetre, const StreamPrompter &boite)
        : m_boite(boite)
    {
        fenetre.installEventFilter(this);
        connect(&fenetre, &MainWindow::baseChargee, this, [this, &fenetre] {
            m_utilisable = monotoneMs();
            m_residences = fenetre.contexte().residences.Count();
            termineSiComplet();
        });
    }

    bool eventFilter(QObject *objet, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_peinte < 0) {
            m_peinte = monotoneMs();
            // after this paint, not within it
            QMetaObject::invokeMethod(
                this, [this] { termineSiComplet(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(objet, event);
    }

private:
    void termineSiComplet()
    {
        if (m_peinte < 0 || m_utilisable < 0 || m_fini)
            return;
        m_fini = true;
        std::printf("painted at %.3f, usable at %.3f, residences %d\n", m_peinte, m_utilisable, m_residences);
        std::fflush(stdout);
        QCoreApplication::exit(m_boite.messages() ? 3 : 0);
    }

    const StreamPrompter &m_boite;
    double m_peinte = -1;
    double m_utilisable = -1;
    int m_residences = 0;
    bool m_fini = false;
};

} // namespace

extern "C" Q_DECL_EXPORT const char *dorvane_fenetres_version()
{
    return DORVANE_VERSION;
}

extern "C" Q_DECL_EXPORT int dorvane_lance_fenetres(DemarrageFenetres &d)
{
    QApplication app(*d.argc, d.argv);
    QApplication::setApplicationName("Dorvane");

    // Serial waits let window events through (progress repaints, cancel).
    SetSerialPump([] { QCoreApplication::processEvents(); });
    DemoProgrammer demoProgrammer; // the simulator it starts stops with it
    DemoCentrale demoUnit; // the demo's autonomous unit on a second port
    DemoModem demoModem; // a voice modem with the demo's telephone-line unit
    if (d.demo) {
        const QString &exeDir = d.dossierProgramme;
        if (!demoProgrammer.start(exeDir))
            std::fprintf(stderr, "dorvane: demo programmer not started: %s\n", qPrintable(demoProgrammer.error()));
        if (!demoUnit.start(exeDir, demoProgrammer.port()))
            std::fprintf(stderr, "dorvane: demo unit not started: %s\n", qPrintable(demoUnit.error()));
        else if (UserSettings::get("ComCentrale", "").isEmpty())
            UserSettings::set("ComCentrale", QStringLiteral("Com%1").arg(demoUnit.port()));
        if (!demoModem.start(exeDir, qMax(demoUnit.port(), demoProgrammer.port())))
            std::fprintf(stderr, "dorvane: demo modem not started: %s\n", qPrintable(demoModem.error()));
        else if (UserSettings::get("Modem", "").isEmpty())
            UserSettings::set("Modem", demoModem.modem());
    }
    QtPrompter prompter;
    InstalleBoite(&prompter);
    // A measured start shows no box: they go to standard error.
    QTextStream erreurs(stderr);
    std::optional<StreamPrompter> boiteMesure;
    if (d.mesureDemarrage)
        boiteMesure.emplace(erreurs);
    std::unique_ptr<MesureDemarrage> mesure;

    std::unique_ptr<MainWindow> mainWindow;
    StartupWindow::ProgrammerCheck verification = VerifieProgrammateur;
    if (d.mesureDemarrage)
        verification = [] { return false; }; // no device wait in a measured start
    StartupWindow startup(*d.instance, verification, StartupWindow::Reglages::DejaCharges);
    QObject::connect(&startup, &StartupWindow::finished, [&](bool mayContinue) {
        if (!mayContinue) {
            QApplication::exit(0);
            return;
        }
        if (FinProgrammeDemandee()) { // the programmer's firmware write failed
            QApplication::exit(1);
            return;
        }
        mainWindow = std::make_unique<MainWindow>(std::move(d.lecture));
        EnregistreFenetres(*mainWindow);
        if (d.mesureDemarrage)
            mesure = std::make_unique<MesureDemarrage>(*mainWindow, *boiteMesure);
        mainWindow->show();
    });
    startup.show();
    const int status = app.exec();
    mainWindow.reset();
    InstalleBoite(nullptr);
    return status;
}
