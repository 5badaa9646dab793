/*
 * Records two moments on the monotonic clock: the main window's first paint, caught by an event
 * filter, and the baseChargee signal, which also gives the residence count. Whichever of the two
 * comes second prints a single line. It then ends the event loop, with status 3 if the stream
 * prompter reported messages and 0 otherwise.
 */
#include "MesureDemarrage.h"

#include "app/cli/StreamPrompter.h"
#include "editing/ui/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <ctime>

namespace {
double monotoneMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Milliseconds with a fraction: 12 s and 500000 ns give 12000.5.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

MesureDemarrage::MesureDemarrage(MainWindow &fenetre, const StreamPrompter &boite)
    : m_boite(boite)
{
    fenetre.installEventFilter(this);
    connect(&fenetre, &MainWindow::baseChargee, this, [this, &fenetre] {
        m_utilisable = monotoneMs();
        m_residences = fenetre.contexte().residences.Count();
        termineSiComplet();
    });
}

bool MesureDemarrage::eventFilter(QObject *objet, QEvent *event)
{
    // -1 means "not yet", so only the first paint is recorded and later paints pass straight
    // through.
    if (event->type() == QEvent::Paint && m_peinte < 0) {
        m_peinte = monotoneMs();
        // after this paint, not within it
        QMetaObject::invokeMethod(
            this, [this] { termineSiComplet(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(objet, event);
}

void MesureDemarrage::termineSiComplet()
{
    // The signal and the queued call can both arrive after both moments are known. m_fini keeps
    // the line from being printed twice.
    if (m_peinte < 0 || m_utilisable < 0 || m_fini)
        return;
    m_fini = true;
    std::printf("painted at %.3f, usable at %.3f, residences %d\n", m_peinte, m_utilisable, m_residences);
    std::fflush(stdout);
    QCoreApplication::exit(m_boite.messages() ? 3 : 0);
}
