#include "ImportCentraleDialog.h"

#include "editing/ui/MainWindow.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/CentraleDirecte.h"
#include "update/ui/BarreTransfert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
constexpr qint16 Repos = 4;
constexpr qint16 Stop = 6;
constexpr qint16 Lecture = 10;

QString titreFichier()
{
    return QStringLiteral("Fichiers de texte (*.txt)");
}
} // namespace

ImportCentraleDialog::ImportCentraleDialog(MainWindow &principale)
    : DialogueEdition(principale, "P0018")
{
    auto *centrale = new QGroupBox(QStringLiteral("Paramètres de la centrale"), this);
    centrale->setObjectName("FraCentrale");
    m_adresse = new QLineEdit(centrale);
    m_adresse->setObjectName("TxtAdresse");
    m_adresse->setMaxLength(3);
    m_mdp = new QLineEdit(centrale);
    m_mdp->setObjectName("TxtMdp");
    m_mdp->setMaxLength(8);
    auto *lblAdresse = new QLabel(QStringLiteral("Adresse :"), centrale);
    lblAdresse->setObjectName("LblAdresse");
    auto *lblMdp = new QLabel(QStringLiteral("Mdp :"), centrale);
    lblMdp->setObjectName("LblMdp");
    auto *fc = new QFormLayout(centrale);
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

    auto *cadreFichier = new QGroupBox(QStringLiteral("Chemin du fichier vers lequel on sauve les données"), this);
    cadreFichier->setObjectName("Frmfichier");
    m_fichier = new QLineEdit(cadreFichier);
    m_fichier->setObjectName("Txtfichier");
    m_fichier->setMinimumWidth(320);
    m_parcourir = new QPushButton(QStringLiteral("Parcourir ..."), cadreFichier);
    m_parcourir->setObjectName("cmdParcourir");
    m_parcourir->setToolTip(QStringLiteral("Sélectionner le chemin du fichier à créer"));
    auto *lf = new QHBoxLayout(cadreFichier);
    lf->addWidget(m_fichier);
    lf->addWidget(m_parcourir);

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
    haut->addWidget(centrale);
    haut->addWidget(comm);
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(cadreFichier);
    l->addWidget(m_barre);
    l->addLayout(commandes);

    connect(m_parcourir, &QPushButton::clicked, this, &ImportCentraleDialog::parcourir);
    connect(m_importe, &QPushButton::clicked, this, &ImportCentraleDialog::importe);
    connect(m_quitte, &QPushButton::clicked, this, &ImportCentraleDialog::quitte);

    termine({}, {});
    m_legende = windowTitle();
    legende(LitTexte("P0018", "Titre", QStringLiteral("/ Importation des données d'une centrale Virdel")));
    m_com->setCurrentText(UserSettings::get("ComCentrale", "Com1"));
    EtatCom().etat = Repos;
}

void ImportCentraleDialog::enregistre(MainWindow &principale)
{
    principale.enregistreFenetre("P0018", [](MainWindow &m) { (new ImportCentraleDialog(m))->ouvre(); });
}

void ImportCentraleDialog::legende(const QString &etape)
{
    setWindowTitle(m_legende + QLatin1Char(' ') + etape);
}

void ImportCentraleDialog::parcourir()
{
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!dossier.isEmpty())
        dossier = QDir(dossier).filePath(QString());
    const QString choisi = Boite().fichierAEnregistrer(windowTitle(), dossier, titreFichier());
    if (!choisi.isEmpty())
        m_fichier->setText(choisi);
}

void ImportCentraleDialog::importe()
{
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
    UserSettings::set("ComCentrale", sauve);
    if (!CodeCentraleValide(m_mdp->text())) {
        Boite().avertissement(
            LitTexte("MsgBox", "ErrMDPCen", QStringLiteral("Le mot de passe de la centrale est incorrect !")));
        m_mdp->clear();
        m_mdp->setFocus();
        return;
    }
    if (m_fichier->text().trimmed().isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "NomFicVide", QStringLiteral("Veuillez entrer un nom de fichier avec son chemin !")));
        m_fichier->setFocus();
        return;
    }

    EtatCommunication &etat = EtatCom();
    etat.etat = Lecture;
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
    m_importe->setEnabled(false);
    m_parcourir->setEnabled(false);
    legende(LitMessage("P0018", "LecFlash", QStringLiteral("/ Lecture flash sur le port série COMX1"), {port}));
    m_barre->demarre();
    QByteArray image;
    const int resultat = LitCentraleDirecte(control, adresse, m_mdp->text(), image);
    ClosePort(control);
    m_barre->arrete(resultat == 0);
    QApplication::restoreOverrideCursor();
    m_importe->setEnabled(true);
    m_parcourir->setEnabled(true);
    legende(LitTexte("P0018", "ImportData", QStringLiteral("/ Importation des données d'une centrale Virdel")));

    if (resultat != 0) {
        if (etat.etat == Stop)
            Boite().avertissement(LitTexte("MsgBox", "ComInterrompue",
                                           QStringLiteral("Communication interrompue par l'utilisateur !")));
        else
            Boite().avertissement(LitTexte("MsgBox", "ErrComVirdel",
                                           QStringLiteral("Erreur de communication : vérifier les paramètres de "
                                                          "connection*/*(N° Com, Mot de passe, Adresse) !")));
        etat.etat = Repos;
        return;
    }
    etat.etat = Repos;
    QSaveFile fichier(m_fichier->text());
    const QByteArray texte = TexteClesVirdel(image);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit()) {
        Boite().avertissement(LitMessage("MsgBox", "ErrEcritureFichier",
                                         QStringLiteral("Le fichier X1 n'a pas pu être écrit !"),
                                         {m_fichier->text()}));
        return;
    }
    close();
}

void ImportCentraleDialog::quitte()
{
    if (EtatCom().etat == Repos)
        close();
    else
        EtatCom().etat = Stop; // the transfer stops before its next frame
}

void ImportCentraleDialog::closeEvent(QCloseEvent *event)
{
    // While a transfer runs, closing asks it to stop instead.
    if (EtatCom().etat != Repos) {
        EtatCom().etat = Stop;
        event->ignore();
        return;
    }
    DialogueEdition::closeEvent(event);
}
