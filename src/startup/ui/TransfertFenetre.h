#pragma once

#include <QObject>
#include <functional>

class QWidget;

// How a window runs a device transfer (serial line, telephone call,
// internet exchange). The transfer runs on the user-interface thread and
// lets events through while it waits, so the window stays served and could
// be closed, and deleted, under the running code. While an operation runs,
// a close of the window (close box, Alt+F4, QWidget::close, Escape) is a
// stop: the close is refused, the transfer is asked to stop, and the window
// closes once the operation has returned. The window's stop command calls
// arrete(); code inside an operation closes the window through ferme().
//
// An operation is the transfer and what the window does with its result: it
// checks arretDemande() after each step of its own (identification, read,
// write) and reports a stop as a stop, never as a failure of the device.
class TransfertFenetre : public QObject {
    Q_OBJECT
public:
    using Arret = std::function<void()>;

    // arret: what stops the window's transfer, beyond arretDemande(); by
    // default the communication state becomes Stop, which the memory
    // transfers check before every frame.
    explicit TransfertFenetre(QWidget &fenetre, Arret arret = {});

    // Runs the operation. False when it could not start (one runs already)
    // or when the window closed at its end.
    bool execute(const std::function<void()> &operation);

    bool enCours() const { return m_enCours; }
    // A stop was asked during the running (or last) operation.
    bool arretDemande() const { return m_arret; }
    // The window closes when the running operation returns.
    bool fermetureDemandee() const { return m_fermer; }

    // The window's stop command: the running transfer stops (nothing when idle).
    void arrete();
    // Closes the window: at once when idle, else when the operation returns
    // (without a stop: the operation ends as it would).
    void ferme();

    // Progress of a block transfer: shown, and false once a stop was asked
    // (the transfer then ends before its next block).
    std::function<bool(int, int)> suivi(std::function<void(int faits, int total)> affiche) const;

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    QWidget &m_fenetre;
    Arret m_arretTransfert;
    bool m_enCours = false;
    bool m_arret = false;
    bool m_fermer = false;
};
