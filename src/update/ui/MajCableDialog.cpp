#include "MajCableDialog.h"

#include "BarreTransfert.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/CentraleDirecte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr qint16 Repos = 4;
constexpr qint16 Stop = 6;
} // namespace

MajCableDialog::MajCableDialog(MainWindow &principale)
    : DialogueEdition(principale, "P0019")
{
    auto *centrale = new QGroupBox(QStringLiteral("Paramètres de la centrale"), this);
    centrale->setObjectName("FraCentrale");
    m_nom = new QLineEdit(centrale);
    m_nom->setObjectName("TxtNom");
    m_nom->setReadOnly(true);
    m_nom->setMinimumWidth(240);
    m_adresse = new QLineEdit(centrale);
    m_adresse->setObjectName("TxtAdresse");
    m_adresse->setMaxLength(3);
    m_mdp = new QLineEdit(centrale);
    m_mdp->setObjectName("TxtMdp");
    m_mdp->setMaxLength(8);
    auto *lblNom = new QLabel(QStringLiteral("Nom :"), centrale);
    lblNom->setObjectName("LblNom");
    auto *lblAdresse = new QLabel(QStringLiteral("Adresse :"), centrale);
    lblAdresse->setObjectName("LblAdresse");
    auto *lblMdp = new QLabel(QStringLiteral("Mdp :"), centrale);
    lblMdp->setObjectName("LblMdp");
    auto *fc = new QFormLayout(centrale);
    fc->addRow(lblNom, m_nom);
    fc->addRow(lblAdresse, m_adresse);
    fc->addRow(lblMdp, m_mdp);

    auto *comm = new QGroupBox(QStringLiteral("Paramètres de communication"), this);
    comm->setObjectName("FraComm");
    m_com = new QComboBox(comm);
    m_com->setObjectName("CboCom");
    m_com->setEditable(true);
    for (int n = 1; n <= 10; ++n)
        m_com->addItem(QStringLiteral("Com%1").arg(n));
    auto *lblCom = new QLabel(QStringLiteral("Numéro du port Com :"), comm);
    lblCom->setObjectName("LblCom");
    auto *fm = new QFormLayout(comm);
    fm->addRow(lblCom, m_com);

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
    haut->addWidget(centrale);
    haut->addWidget(comm, 0, Qt::AlignTop);
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(m_barre);
    l->addLayout(commandes);

    connect(m_ok, &QPushButton::clicked, this, &MajCableDialog::valide);
    connect(m_annule, &QPushButton::clicked, this, &MajCableDialog::annule);

    termine({}, {});
    m_legende = windowTitle();
    legende(LitTexte("P0019", "Titre", QStringLiteral("/ Mise à jour d'une centrale Virdel")));
    m_com->setCurrentText(UserSettings::get("ComCentrale", "Com1"));
    EtatCom().etat = Repos;

    if (const CCentrale *unite = ctx().centraleCourante) {
        m_nom->setText(unite->GetNom());
        m_nom->setCursorPosition(0);
        m_adresse->setText(unite->GetAdresse());
        m_mdp->setText(unite->GetMotdepasse());
    }
}

void MajCableDialog::enregistre(MainWindow &principale)
{
    principale.enregistreFenetre("P0019", [](MainWindow &m) { (new MajCableDialog(m))->ouvre(); });
}

void MajCableDialog::legende(const QString &etape)
{
    setWindowTitle(m_legende + QLatin1Char(' ') + etape);
}

void MajCableDialog::valide()
{
    const CCentrale *unite = ctx().centraleCourante;
    if (!unite)
        return;
    int adresse = 0;
    if (!AdresseCentraleValide(m_adresse->text(), adresse)) {
        Boite().avertissement(LitTexte("MsgBox", "InterAdresse",
                                       QStringLiteral("L'adresse doit être un entier compris en 1 et 250 inclus !")));
        m_adresse->setFocus();
        return;
    }
    int port = 0;
    QString sauve;
    if (!LitPortSaisi(m_com->currentText(), port, sauve)) {
        Boite().information(LitTexte("MsgBox", "ErrNumPortCom",
                                     QStringLiteral("Le numéro du port Com doit être un entier numérique, (Ex : Com4 ou 4)")));
        m_com->setFocus();
        return;
    }
    if (!CodeCentraleValide(m_mdp->text())) {
        Boite().avertissement(
            LitTexte("MsgBox", "ErrMDPCen", QStringLiteral("Le mot de passe de la centrale est incorrect !")));
        m_mdp->clear();
        m_mdp->setFocus();
        return;
    }

    EtatCommunication &etat = EtatCom();
    SerialControl control;
    if (OuvreCableDirect(control, port) != 0) {
        Boite().message(LitMessage("MsgBox", "ErrPortComUtilise",
                                   QStringLiteral("Le port série (COMX1) est utilisé par un autre programme.*/*"
                                                  "Changer de port série !"),
                                   {port}),
                        Prompter::Icone::Avertissement, Prompter::Boutons::Ok,
                        LitTexte("MsgBox", "TitreErreur", QStringLiteral("Erreur")));
        etat.etat = Repos;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ok->setEnabled(false);
    legende(LitTexte("P0019", "ConnexionCentrale", QStringLiteral("/ Connexion à la Centrale")));
    etat.etat = 10;
    m_barre->demarre();
    const int resultat = MetAJourCentraleDirecte(control, adresse, m_mdp->text(), *unite, nullptr, [this] {
        legende(LitTexte("P0019", "MAJCen", QStringLiteral("/ Mise à jour d'une centrale Virdel")));
    });
    ClosePort(control);
    m_barre->arrete(resultat == 0);
    QApplication::restoreOverrideCursor();
    m_ok->setEnabled(true);
    if (resultat == 0) {
        etat.etat = Repos;
        close();
        return;
    }
    if (etat.etat == Stop)
        Boite().avertissement(
            LitTexte("MsgBox", "ComInterrompue", QStringLiteral("Communication interrompue par l'utilisateur !")));
    else
        Boite().avertissement(LitTexte("MsgBox", "ErrComVirdel",
                                       QStringLiteral("Erreur de communication : vérifier les paramètres de "
                                                      "connection*/*(N° Com, Mot de passe, Adresse) !")));
    etat.etat = Repos;
}

void MajCableDialog::annule()
{
    if (EtatCom().etat == Repos)
        close();
    else
        EtatCom().etat = Stop;
}

void MajCableDialog::closeEvent(QCloseEvent *event)
{
    if (EtatCom().etat != Repos) {
        EtatCom().etat = Stop;
        event->ignore();
        return;
    }
    DialogueEdition::closeEvent(event);
}
