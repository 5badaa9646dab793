#pragma once

#include "startup/EtatCom.h"
#include "startup/ui/TransfertFenetre.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;
class SingleInstance;

// IP001: the start-up window. Loading reads the settings (unless the
// program has read them already) and translates the window; the first activation refuses a second copy, checks for the
// programmer with a live status line, then closes and reports whether the
// main window may follow.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    using ProgrammerCheck = std::function<bool()>;

    // DejaCharges: the program read the settings and chose the language
    // file before (ChargeParametresEtLangue); they are not read again, as a
    // database read may already be looking texts up on another thread.
    enum class Reglages { ACharger, DejaCharges };

    StartupWindow(SingleInstance &instance, ProgrammerCheck check, Reglages reglages = Reglages::ACharger,
        QWidget *parent = nullptr);

    // Text the status line shows for a communication state; a null string
    // leaves the line unchanged.
    static QString texteEtat(EtatEchange etat, double fraction);

signals:
    // mayContinue is false when another copy runs: the program must end.
    void finished(bool mayContinue);

protected:
    void showEvent(QShowEvent *event) override;
    // The window has no close box: a close request of the window manager
    // (Alt+F4 …) is refused; only the window itself ends its work.
    void closeEvent(QCloseEvent *event) override;

private:
    void activate();
    void refreshStatus();

    SingleInstance &m_instance;
    ProgrammerCheck m_check;
    TransfertFenetre m_transfert;
    QLabel *m_message;
    QTimer *m_timer;
    bool m_activated = false;
    bool m_fermeturePrevue = false;
};
