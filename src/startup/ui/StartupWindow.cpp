/*
 * Runs the start-up dialog. The constructor builds the status label and a 10 ms timer, loads the
 * settings and language when asked, translates the window and centres it. The first show queues
 * activate() on a zero timer, so the window is painted before the blocking work starts. activate()
 * takes the single-instance lock and runs the programmer check through TransfertFenetre, while the
 * timer copies the shared communication state into the label. It then closes the window and emits
 * finished. Close requests are refused until activate sets m_fermeturePrevue.
 */
#include "StartupWindow.h"

#include "AppliqueLangue.h"
#include "TraductionsQt.h"
#include "startup/DataFolder.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/SingleInstance.h"
#include "startup/Textes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

StartupWindow::StartupWindow(SingleInstance &instance, ProgrammerCheck check, Reglages reglages, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_instance(instance)
    , m_check(std::move(check))
    // A firmware write is never cut short (the programmer would be left
    // without firmware): a close waits for the check's end.
    , m_transfert(*this, [] {})
{
    setObjectName("IP001");
    setWindowTitle(QStringLiteral("IP001 / Initialisation de Dorvane"));
    m_message = new QLabel(this);
    m_message->setObjectName("Message");
    m_message->setFrameShape(QFrame::Panel);
    m_message->setFrameShadow(QFrame::Sunken);
    m_message->setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &StartupWindow::refreshStatus);
    // The size is fixed from the layout at this point, before any text is translated.
    setFixedSize(sizeHint());

    // Load: settings first, then the texts of the chosen language.
    if (reglages == Reglages::ACharger)
        ChargeParametresEtLangue(DataFolder::iniFile());
    TraduitFenetre(this);
    // Qt's own texts follow the language code now in the settings, whether it was read just above
    // or before construction.
    ChargeTraductionsQt(Parametres().codeLangue);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer->start();
}

QString StartupWindow::texteEtat(EtatEchange etat, double fraction)
{
    switch (etat) {
    case EtatEchange::ChargementBase:
        return LitTexte("Dynamique", "ChargFichier", QStringLiteral("Chargement de la base de donnée... Patientez..."));
    case EtatEchange::RechercheProgrammateur:
        return LitTexte(
            "Dynamique", "VerifProg", QStringLiteral("Vérification de l'existence d'un programmateur... Patientez..."));
    case EtatEchange::Ecriture:
        return LitTexte("Dynamique", "MAJProg", QStringLiteral("Mise à jour du programmateur ("))
            + QString::number(int(fraction * 100 + 0.5)) + "%)...";
    case EtatEchange::MajTerminee:
        return LitTexte("Dynamique", "MAJTerminee", QStringLiteral("Mise à jour terminée."));
    default:
        return {};
    }
}

void StartupWindow::refreshStatus()
{
    const EtatCommunication &etat = EtatCom();
    // A zero total shows 0% instead of dividing by zero.
    const double fraction = etat.octetsTotal > 0 ? double(etat.octetsFaits) / etat.octetsTotal : 0.0;
    const QString text = texteEtat(etat.etat, fraction);
    // States without a text give a null string, so the last message stays up.
    if (!text.isNull())
        m_message->setText(text);
}

void StartupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        // m_activated keeps later shows, after a hide, from running the activation again.
        QTimer::singleShot(0, this, &StartupWindow::activate);
    }
}

void StartupWindow::closeEvent(QCloseEvent *event)
{
    if (m_fermeturePrevue)
        event->accept();
    else
        event->ignore();
}

void StartupWindow::activate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lock is held by another copy. finished(false) tells the program to end.
    if (!m_instance.acquire()) {
        QApplication::restoreOverrideCursor();
        Boite().information(LitTexte("MsgBox", "Execution", QStringLiteral("Dorvane est déjà en cours d'exécution !")));
        m_timer->stop();
        m_fermeturePrevue = true;
        close();
        emit finished(false);
        return;
    }

    // Whatever version an older program stored, this one is v1.2.1: the
    // caption shows it and the main window saves it back when it closes.
    setWindowTitle(windowTitle() + " " + VersionTexte);

    EtatCom().etat = EtatEchange::RechercheProgrammateur;
    refreshStatus();
    QApplication::processEvents();
    if (m_check)
        m_transfert.execute(m_check);
    EtatCom().etat = EtatEchange::MajTerminee;
    refreshStatus();
    m_timer->stop();
    QApplication::restoreOverrideCursor();
    m_fermeturePrevue = true;
    close();
    emit finished(true);
}
