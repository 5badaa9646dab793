#pragma once

#include "editing/ui/DialogueEdition.h"
#include "remote/ControleTAPI.h"
#include "startup/ui/TransfertFenetre.h"

#include <memory>

class CMAJRTC;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// P0024: the remote update of the current telephone-line unit through a
// modem. Once the window shows, the voice modems are probed and listed (the
// remembered one chosen); opening fills the number and password from the unit and shows the
// estimate of the pending changes. "Mise à jour totale" resends everything
// (after the question). CmdMAJ checks what is typed and runs the session:
// the window stays served while it calls, Timer1 counts the remaining time
// down while a call is connected, and cmdQuite stops the session at its
// next wait (pressing CmdMAJ again resumes where it stopped); when idle,
// cmdQuite closes. A close during the session is that stop, and the window
// closes once the session has ended. A session that brought the unit up to date stamps its
// journal and closes the window (the main window then saves the database).
class ModemDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ModemDialog(MainWindow &principale);
    ~ModemDialog() override;

    // Opens the dialog and runs its activation once it shows.
    static void Ouvre(MainWindow &principale);
    static void enregistre(MainWindow &principale);

    // Activation: false when the dialog closed (telephony unusable, no unit).
    bool active();
    bool enCours() const { return m_enCours; }
    CMAJRTC *session() const { return m_session.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Probes the modems into the list; false when telephony is unusable (its
    // message shown) or the window closed meanwhile.
    bool listeModems();
    void metAJour();
    void quitte();
    void totale(bool cochee);
    void tic();
    void montre(const QString &texte);
    void saisie(bool active);

    ControleTAPI m_controle;
    std::unique_ptr<CMAJRTC> m_session;
    TransfertFenetre m_transfert;
    bool m_inutilisable = false;
    bool m_enCours = false;
    qint32 m_total = 0;
    QComboBox *m_modem = nullptr;
    QLineEdit *m_num = nullptr;
    QLineEdit *m_passe = nullptr;
    QCheckBox *m_totale = nullptr;
    QLabel *m_message = nullptr;
    QProgressBar *m_barre = nullptr;
    QPushButton *m_maj = nullptr;
    QPushButton *m_quitter = nullptr;
    QTimer *m_timer = nullptr;
};
