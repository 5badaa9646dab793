#pragma once

#include "editing/ui/DialogueEdition.h"
#include "startup/ui/TransfertFenetre.h"

class QLabel;

// P0026: asks the update server how the pending internet update of the
// current unit went (its status file), shows the state, and on a final
// state clears the unit's update number ("Fini" also stamps its journal).
// It closes by itself a moment after; closed during the exchange, it stops it
// and closes once it has ended. Closing clears the main window's wait flag
// (attenteInternet).
class EtatInternetDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit EtatInternetDialog(MainWindow &principale);

    static int delaiFermetureMs; // pause before closing (tests set 0)

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void verifie();
    void message(const QString &texte);

    QLabel *m_message;
    bool m_lance = false;
    TransfertFenetre m_transfert;
};
