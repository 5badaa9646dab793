#pragma once

#include "editing/ui/DialogueEdition.h"
#include "startup/ui/TransfertFenetre.h"

class QLabel;
class QLineEdit;
class QPushButton;

// P0025: sends the internet update of the current telephone-line unit to
// the update server, which calls the unit later. The message panel follows
// the transfer; the unit receives its update number only once every file
// is on the server. cmdQuite closes the window when idle and stops the
// transfer while one runs; a close during the transfer is that stop.
class MajInternetDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit MajInternetDialog(MainWindow &principale);

    // The pause before the window closes after a complete upload (tests
    // set 0).
    static int delaiFermetureMs;

private:
    void lance();
    void quitte();
    void message(const QString &texte);

    QLineEdit *m_nom;
    QLineEdit *m_num;
    QLineEdit *m_passe;
    QLabel *m_message;
    QPushButton *m_maj;
    QPushButton *m_quite;
    TransfertFenetre m_transfert;
};
