#pragma once

#include "editing/ui/DialogueEdition.h"
#include "programmer/SerialControl.h"
#include "startup/ui/TransfertFenetre.h"

#include <QByteArray>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// P0014: the update of a mini unit's backup card through the programmer.
// Opening finds the programmer and checks the card in its slot; then the
// card's header and sector are read ("Recherche de la sauvegarde" …
// "En attente"). CmdMAJ builds the image from the current unit and writes
// it back, the header last. The dialog has no close box: cmdQuite leaves.
// Closed while it reads or writes, it stops the transfer and closes once the
// transfer has ended; a write stopped leaves the card's former header.
class MajCarteDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit MajCarteDialog(MainWindow &principale);
    ~MajCarteDialog() override;

    // Opens the dialog and runs its loading and reading once it shows.
    static void Ouvre(MainWindow &principale);

    // Loading and reading: false when the dialog closed.
    bool demarre();
    void metAJour();

private:
    bool litCarte();
    void ecritCarte();
    void message(const QString &cle, const QString &defaut);
    void commandes(bool actives);
    void progression(int faits, int total);

    SerialControl m_control;
    TransfertFenetre m_transfert;
    QByteArray m_entete;
    QByteArray m_secteur;
    QLineEdit *m_message = nullptr;
    QLabel *m_residence = nullptr;
    QLabel *m_centrale = nullptr;
    QLabel *m_type = nullptr;
    QProgressBar *m_barre = nullptr;
    QPushButton *m_maj = nullptr;
    QPushButton *m_quitter = nullptr;
};

// P0023: programmer, modem or internet for a telephone-line unit. The modem
// and internet choices stay disabled while their windows ("P0024",
// "P0025") are not registered.
class ChoixTransfertDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ChoixTransfertDialog(MainWindow &principale);

private:
    void valide();
};

// The main window's "MàJ Centrale" gate, by the current unit's family:
// code 0 opens "P0019" (direct cable), code 3 the choice P0023, the others
// P0014 when the programmer's firmware is "81.07" or later (compared as
// text; an unknown version lets it through).
void PorteMajCentrale(MainWindow &principale);
