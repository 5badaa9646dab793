/*
 * Implements the P0018 window, which reads a unit's memory over the direct serial cable and writes
 * its keys as text. The unit and port frames inherited from DialogueCable sit above a file frame,
 * a progress bar and the buttons. Valider runs importe inside m_transfert, and Quitter goes to
 * quitteOuArrete. importe checks the input, opens the port, reads the image, closes the port,
 * converts the image to text and writes it through the file frame. After importe sets the shared
 * EtatCom state to Lecture, every exit path puts it back to Repos.
 */
#include "ImportCentraleDialog.h"

#include "CadreFichierTexte.h"

#include "editing/ui/LigneEtat.h"
#include "editing/ui/MainWindow.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/CentraleDirecte.h"
#include "update/ui/BarreTransfert.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImportCentraleDialog::ImportCentraleDialog(MainWindow &principale)
    : DialogueCable(principale, "P0018", false)
{
    m_cadreFichier = new CadreFichierTexte(this, 320);

    m_barre = new BarreTransfert(this);

    m_importe = new QPushButton(QStringLiteral("Valider"), this);
    m_importe->setObjectName("cmdfichier");
    m_importe->setToolTip(QStringLiteral("Valider l'importation des données vers le fichier"));
    m_quitte = new QPushButton(QStringLiteral("Quitter"), this);
    m_quitte->setObjectName("cmdQuitter");
    m_quitte->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    auto *commandes = new QHBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_importe);
    commandes->addWidget(m_quitte);

    auto *haut = new QHBoxLayout;
    haut->addWidget(m_cadres.centrale);
    haut->addWidget(m_cadres.communication);
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(m_cadreFichier);
    l->addWidget(m_barre);
    l->addLayout(commandes);

    // The import runs through m_transfert.execute rather than being called directly, so
    // quitteOuArrete has a running transfer it can stop.
    connect(m_importe, &QPushButton::clicked, this, [this] { m_transfert.execute([this] { importe(); }); });
    connect(m_quitte, &QPushButton::clicked, this, &ImportCentraleDialog::quitteOuArrete);

    termine({}, {});
    retientLegende();
    legende(LitTexte("P0018", "Titre", QStringLiteral("/ Importation des données d'une centrale Virdel")));
    // The port list starts from the saved ComCentrale setting, with Com1 as the default.
    m_cadres.com->setCurrentText(UserSettings::get("ComCentrale", "Com1"));
    // The shared exchange state is reset to idle, so a Stop or Lecture left by an earlier exchange
    // does not carry into this window.
    EtatCom().etat = EtatEchange::Repos;
}

void ImportCentraleDialog::enregistre(MainWindow &principale)
{
    // Registers a factory under "P0018", which is what enables this choice in the import-source
    // window. Each call allocates a new window and shows it with ouvre.
    principale.enregistreFenetre("P0018", [](MainWindow &m) { (new ImportCentraleDialog(m))->ouvre(); });
}

void ImportCentraleDialog::importe()
{
    int adresse = 0;
    int port = 0;
    // verifie fills adresse and port. Invalid input, or no file name, returns before the port is
    // touched or EtatCom changes.
    if (!m_cadres.verifie(adresse, port, true) || !m_cadreFichier->nomDonne())
        return;

    EtatCommunication &etat = EtatCom();
    etat.etat = EtatEchange::Lecture;
    SerialControl control;
    // A nonzero return means the port did not open. The state goes back to idle and nothing else
    // has changed yet.
    if (OuvreCableDirect(control, port) != 0) {
        MessagePortUtilise(port);
        etat.etat = EtatEchange::Repos;
        return;
    }
    // The wait cursor and the disabled buttons last only for the read. They are undone before the
    // result is checked, so every outcome gets them back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_importe->setEnabled(false);
    m_cadreFichier->parcourir()->setEnabled(false);
    legende(LitMessage("P0018", "LecFlash", QStringLiteral("/ Lecture flash sur le port série COMX1"), { port }));
    m_barre->demarre();
    QByteArray image;
    const int resultat = LitCentraleDirecte(control, adresse, m_cadres.mdp->text(), image);
    // The port is closed before the result is examined, so it is released on both failure and
    // success.
    ClosePort(control);
    m_barre->arrete(resultat == 0);
    QApplication::restoreOverrideCursor();
    m_importe->setEnabled(true);
    m_cadreFichier->parcourir()->setEnabled(true);
    legende(LitTexte("P0018", "ImportData", QStringLiteral("/ Importation des données d'une centrale Virdel")));

    if (resultat != 0) {
        // A Stop state means the read was stopped by the user rather than failed.
        // MessageEchecCable gets that flag to choose its message.
        MessageEchecCable(etat.etat == EtatEchange::Stop);
        etat.etat = EtatEchange::Repos;
        return;
    }
    etat.etat = EtatEchange::Repos;
    // Each key becomes one CRLF-terminated line, so counting '\n' gives the key count; three keys
    // announce "(3 clés)".
    const QByteArray texte = TexteClesVirdel(image);
    // If writing fails the window stays open and the same image is not kept; a retry reads the
    // unit again.
    if (!m_cadreFichier->ecrit(texte))
        return;
    principale().ligneEtat().annonce(
        LitMessage("P0001", "AnnonceImportCable", QStringLiteral("Clés de la centrale écrites dans X1 (X2 clés)"),
            { QDir::toNativeSeparators(m_cadreFichier->nom()->text()), int(texte.count('\n')) }));
    // Only a successful write closes the window through m_transfert.ferme.
    m_transfert.ferme();
}
