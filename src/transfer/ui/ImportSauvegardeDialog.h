#pragma once

#include "editing/ui/DialogueEdition.h"
#include "programmer/SerialControl.h"
#include "startup/ui/TransfertFenetre.h"
#include "transfer/LectureSauvegarde.h"

class CadreFichierTexte;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;

// P0016: reads the backup card in the programmer's slot and writes the
// unit's keys and intercom records to a text file that the text import
// reads back. Loading finds the programmer and checks the card; the first
// activation reads it (or shows why it cannot and closes). Closed while it
// reads, it stops the reading and closes once the transfer has ended.
class ImportSauvegardeDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ImportSauvegardeDialog(MainWindow &principale);
    ~ImportSauvegardeDialog() override;

    static void Ouvre(MainWindow &principale);
    static void enregistre(MainWindow &principale);

private:
    // Loading and activation; false when the window closed.
    bool charge();
    bool lit();
    void progres(const char *cle, const QString &defaut);
    void ecrit();

    SerialControl m_control;
    TransfertFenetre m_transfert;
    QLineEdit *m_message;
    QGroupBox *m_principal;
    CadreFichierTexte *m_cadreFichier;
    QPushButton *m_ecrit;
    QPushButton *m_quitte;
    QProgressBar *m_barre;
    ContenuSauvegarde m_contenu;
};
