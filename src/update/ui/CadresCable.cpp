/*
 * Builds the two frames that the direct-cable windows share, checks what is typed in them, shows
 * the messages for a busy port and a failed transfer, and gives those windows a common base,
 * DialogueCable. CadresCable only creates the widgets under the given parent, and the window
 * places them in its own layout. DialogueCable builds its frames with itself as the parent and
 * keeps one TransfertFenetre, whose running state decides what the cancel command does. The
 * caption is a title kept once by retientLegende, followed by whichever step legende is given
 * later.
 */
#include "CadresCable.h"

#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/CentraleDirecte.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// The two group boxes are parented to parent but not laid out, so the window that owns this object
// must add centrale and communication to its own layout. The object itself is not a widget; the
// widgets belong to parent.
CadresCable::CadresCable(QWidget *parent, bool avecNom)
{
    centrale = new QGroupBox(QStringLiteral("Paramètres de la centrale"), parent);
    centrale->setObjectName("FraCentrale");
    auto *fc = new QFormLayout(centrale);
    // Without avecNom the name box is never created and nom stays nullptr, so only callers that
    // passed true may use it.
    if (avecNom) {
        nom = new QLineEdit(centrale);
        nom->setObjectName("TxtNom");
        nom->setReadOnly(true);
        nom->setMinimumWidth(240);
        auto *lblNom = new QLabel(QStringLiteral("Nom :"), centrale);
        lblNom->setObjectName("LblNom");
        fc->addRow(lblNom, nom);
    }
    adresse = new QLineEdit(centrale);
    adresse->setObjectName("TxtAdresse");
    // Three characters hold any address up to 250, the highest one verifie accepts.
    adresse->setMaxLength(3);
    mdp = new QLineEdit(centrale);
    mdp->setObjectName("TxtMdp");
    mdp->setMaxLength(8);
    auto *lblAdresse = new QLabel(QStringLiteral("Adresse :"), centrale);
    lblAdresse->setObjectName("LblAdresse");
    auto *lblMdp = new QLabel(QStringLiteral("Mdp :"), centrale);
    lblMdp->setObjectName("LblMdp");
    fc->addRow(lblAdresse, adresse);
    fc->addRow(lblMdp, mdp);

    communication = new QGroupBox(QStringLiteral("Paramètres de communication"), parent);
    communication->setObjectName("FraComm");
    com = new QComboBox(communication);
    com->setObjectName("CboCom");
    // The box is editable, so a port outside Com1 to Com10 can also be typed; LitPortSaisi parses
    // whatever text it holds.
    com->setEditable(true);
    for (int n = 1; n <= 10; ++n)
        com->addItem(QStringLiteral("Com%1").arg(n));
    auto *lblCom = new QLabel(QStringLiteral("Numéro du port Com :"), communication);
    lblCom->setObjectName("LblCom");
    auto *fm = new QFormLayout(communication);
    fm->addRow(lblCom, com);
}

bool CadresCable::verifie(int &adresseLue, int &port, bool enregistrePort) const
{
    // AdresseCentraleValide both checks the text and writes the number into adresseLue; after a
    // refusal the caller must not use adresseLue.
    if (!AdresseCentraleValide(adresse->text(), adresseLue)) {
        Boite().avertissement(LitTexte(
            "MsgBox", "InterAdresse", QStringLiteral("L'adresse doit être un entier compris en 1 et 250 inclus !")));
        adresse->setFocus();
        return false;
    }
    // LitPortSaisi fills sauve with the form of the port to store, apart from the number it puts
    // in port.
    QString sauve;
    if (!LitPortSaisi(com->currentText(), port, sauve)) {
        Boite().information(LitTexte("MsgBox", "ErrNumPortCom",
            QStringLiteral("Le numéro du port Com doit être un entier numérique, (Ex : Com4 ou 4)")));
        com->setFocus();
        return false;
    }
    // The port is stored before the code is checked, so a port that passed is remembered even when
    // the code is refused next.
    if (enregistrePort)
        UserSettings::set("ComCentrale", sauve);
    // The code is checked last and, when refused, the box is emptied so that the installer types
    // it again from scratch.
    if (!CodeCentraleValide(mdp->text())) {
        Boite().avertissement(
            LitTexte("MsgBox", "ErrMDPCen", QStringLiteral("Le mot de passe de la centrale est incorrect !")));
        mdp->clear();
        mdp->setFocus();
        return false;
    }
    return true;
}

void MessagePortUtilise(int port)
{
    // The port number is the message's single argument, filling the X1 place in the default text.
    Boite().message(LitMessage("MsgBox", "ErrPortComUtilise",
                        QStringLiteral("Le port série (COMX1) est utilisé par un autre programme.*/*"
                                       "Changer de port série !"),
                        { port }),
        Prompter::Icone::Avertissement, Prompter::Boutons::Ok,
        LitTexte("MsgBox", "TitreErreur", QStringLiteral("Erreur")));
}

void MessageEchecCable(bool arrete)
{
    // arrete chooses between the "stopped by the installer" text and the connection-error text
    // that names the port, code and address to check.
    if (arrete)
        Boite().avertissement(
            LitTexte("MsgBox", "ComInterrompue", QStringLiteral("Communication interrompue par l'utilisateur !")));
    else
        Boite().avertissement(LitTexte("MsgBox", "ErrComVirdel",
            QStringLiteral("Erreur de communication : vérifier les paramètres de "
                           "connection*/*(N° Com, Mot de passe, Adresse) !")));
}

// m_cadres is built with this dialog as its parent, so its frames live and die with the window;
// m_transfert is bound to the same window.
DialogueCable::DialogueCable(MainWindow &principale, const QString &formulaire, bool avecNom)
    : DialogueEdition(principale, formulaire)
    , m_cadres(this, avecNom)
    , m_transfert(*this)
{
}

void DialogueCable::legende(const QString &etape)
{
    // The caption is the kept title, a blank and the step; until retientLegende has run, m_legende
    // is empty and the caption starts with a blank.
    setWindowTitle(m_legende + QLatin1Char(' ') + etape);
}

void DialogueCable::quitteOuArrete()
{
    if (m_transfert.enCours())
        m_transfert.arrete(); // the transfer stops before its next frame
    else
        close();
}
