/*
 * Runs the P0019 window, which sends the current autonomous unit's keys to the unit over the
 * direct cable. The constructor lays out the shared frames, a progress bar and two commands, then
 * fills the fields from the current unit. Valider runs valide inside m_transfert.execute, so that
 * Annuler can stop it while it runs. valide checks the fields, opens the port, drives
 * MetAJourCentraleDirecte and reports the outcome. It uses EtatCom().etat as the exchange state:
 * Lecture while the transfer runs, Repos otherwise, and a Stop found after a failure chooses the
 * interruption message.
 */
#include "MajCableDialog.h"

#include "BarreTransfert.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/LigneEtat.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/CentraleDirecte.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MajCableDialog::MajCableDialog(MainWindow &principale)
    : DialogueCable(principale, "P0019", true)
{
    m_barre = new BarreTransfert(this);
    m_ok = new QPushButton(QStringLiteral("Valider"), this);
    m_ok->setObjectName("Cmdok");
    m_ok->setToolTip(QStringLiteral("Valider le choix"));
    m_annule = new QPushButton(QStringLiteral("Annuler"), this);
    m_annule->setObjectName("Cmdannuler");
    m_annule->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    auto *commandes = new QHBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_ok);
    commandes->addWidget(m_annule);

    auto *haut = new QHBoxLayout;
    haut->addWidget(m_cadres.centrale);
    haut->addWidget(m_cadres.communication, 0, Qt::AlignTop);
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(m_barre);
    l->addLayout(commandes);

    // Running valide through execute lets quitteOuArrete see the transfer as running and stop it
    // instead of closing the window.
    connect(m_ok, &QPushButton::clicked, this, [this] { m_transfert.execute([this] { valide(); }); });
    connect(m_annule, &QPushButton::clicked, this, &MajCableDialog::quitteOuArrete);

    // termine sets the window title, so it must come before retientLegende, which keeps that title
    // as the base of every later caption.
    termine({}, {});
    retientLegende();
    legende(LitTexte("P0019", "Titre", QStringLiteral("/ Mise à jour d'une centrale Virdel")));
    // The saved port is shown, or Com1 when none was stored yet.
    m_cadres.com->setCurrentText(UserSettings::get("ComCentrale", "Com1"));
    EtatCom().etat = EtatEchange::Repos;

    // Without a current unit the fields stay empty, and valide returns without any message.
    if (const CCentrale *unite = ctx().centraleCourante) {
        m_cadres.nom->setText(unite->GetNom());
        m_cadres.nom->setCursorPosition(0);
        m_cadres.adresse->setText(unite->GetAdresse());
        m_cadres.mdp->setText(unite->GetMotdepasse());
    }
}

void MajCableDialog::enregistre(MainWindow &principale)
{
    // Each opening of "P0019" builds a new dialog through this factory.
    principale.enregistreFenetre("P0019", [](MainWindow &m) { (new MajCableDialog(m))->ouvre(); });
}

void MajCableDialog::valide()
{
    const CCentrale *unite = ctx().centraleCourante;
    if (!unite)
        return;
    int adresse = 0;
    int port = 0;
    // false: this window does not store the port it used as ComCentrale.
    if (!m_cadres.verifie(adresse, port, false))
        return;

    EtatCommunication &etat = EtatCom();
    etat.etat = EtatEchange::Lecture; // a stop while the cable opens is kept
    SerialControl control;
    // Any nonzero result from OuvreCableDirect means the port could not be opened; the state goes
    // back to Repos so that a later attempt starts clean.
    if (OuvreCableDirect(control, port) != 0) {
        MessagePortUtilise(port);
        etat.etat = EtatEchange::Repos;
        return;
    }
    // The wait cursor and the disabled Valider are both undone below, on success and on failure
    // alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ok->setEnabled(false);
    legende(LitTexte("P0019", "ConnexionCentrale", QStringLiteral("/ Connexion à la Centrale")));
    m_barre->demarre();
    int ecrites = 0;
    // ecrites receives the number of keys written, which the announcement shows; the callback
    // switches the caption from the connection step to the update step.
    const int resultat = MetAJourCentraleDirecte(control, adresse, m_cadres.mdp->text(), *unite, &ecrites,
        [this] { legende(LitTexte("P0019", "MAJCen", QStringLiteral("/ Mise à jour d'une centrale Virdel"))); });
    // The port is closed before the result is judged, so every outcome leaves it free.
    ClosePort(control);
    m_barre->arrete(resultat == 0);
    QApplication::restoreOverrideCursor();
    m_ok->setEnabled(true);
    // On success the status line gets the unit's name and key count, and the window closes through
    // m_transfert.
    if (resultat == 0) {
        etat.etat = EtatEchange::Repos;
        principale().ligneEtat().annonce(LitMessage("P0001", "AnnonceMajCable",
            QStringLiteral("Centrale mise à jour par câble : X1, X2 clés"), { unite->GetNom(), ecrites }));
        m_transfert.ferme();
        return;
    }
    // The state is read before it is reset, so a stop made during the transfer still picks the
    // interruption message.
    MessageEchecCable(etat.etat == EtatEchange::Stop);
    etat.etat = EtatEchange::Repos;
}
