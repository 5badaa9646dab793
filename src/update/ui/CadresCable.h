#pragma once

#include "editing/ui/DialogueEdition.h"
#include "startup/ui/TransfertFenetre.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

// What the two direct-cable windows share (P0018 reads an autonomous unit,
// P0019 updates one): the frame "Paramètres de la centrale" (FraCentrale:
// the address TxtAdresse, the code TxtMdp and, in P0019, the unit's name
// TxtNom), the frame "Paramètres de communication" (FraComm: the port
// CboCom, Com1 to Com10 or typed), their
// checks, and the messages of the cable's opening and of a failed transfer.
class CadresCable {
public:
    CadresCable(QWidget *parent, bool avecNom);

    QGroupBox *centrale = nullptr;
    QGroupBox *communication = nullptr;
    QLineEdit *nom = nullptr; // P0019 only
    QLineEdit *adresse = nullptr;
    QLineEdit *mdp = nullptr;
    QComboBox *com = nullptr;

    // Address, port, then code, stopping at the first refusal, which is
    // shown; its field gets the focus (the code box is emptied). The port
    // typed is kept as ComCentrale once it passed when enregistrePort.
    bool verifie(int &adresseLue, int &port, bool enregistrePort) const;
};

// "ErrPortComUtilise": the cable's port could not be opened.
void MessagePortUtilise(int port);
// "ComInterrompue" when the installer stopped the transfer, else "ErrComVirdel".
void MessageEchecCable(bool arrete);

// A window that drives the direct cable (P0018, P0019): its two frames, its
// caption (the window's title, a blank and the current step) and its way
// out: the cancel command closes it while the line is idle and stops the
// running transfer otherwise (it ends before its next frame); a close
// during a transfer is that stop, and the window closes once it ended.
class DialogueCable : public DialogueEdition {
    Q_OBJECT
protected:
    DialogueCable(MainWindow &principale, const QString &formulaire, bool avecNom);

    // After termine(): the title the steps follow.
    void retientLegende() { m_legende = windowTitle(); }
    void legende(const QString &etape);
    void quitteOuArrete();

    CadresCable m_cadres;
    TransfertFenetre m_transfert;

private:
    QString m_legende;
};
