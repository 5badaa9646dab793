// The main window P0001 and its residence and unit dialogs, driven as an
// installer drives them: commands clicked, fields typed, answers scripted.
#include "editing/ui/MainWindow.h"
#include "demo/DemoInstallation.h"
#include "editing/GrilleModele.h"
#include "editing/ui/FinImportDialog.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "startup/ui/ClavierDialogue.h"
#include "support/FenetrePrincipaleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {
class FenetrePrincipale : public FenetrePrincipaleTest {
protected:
    // The main window alone: no other window registered.
    void demarre() { FenetrePrincipaleTest::demarre(false); }

    // The program closes and starts again on the same data folder.
    void redemarre()
    {
        ASSERT_TRUE(w->close());
        w.reset();
        demarre();
    }

    bool actif(const QString &nom) { return ici(nom)->isEnabled(); }
    bool visible(const QString &nom) { return ici(nom)->isVisible(); }

    // A command of the main window that opens a dialog.
    QWidget *ouvre(const QString &commande)
    {
        QWidget *d = FenetrePrincipaleTest::ouvre(commande);
        EXPECT_FALSE(w->isEnabled()); // disabled while the dialog is open
        return d;
    }

    // The dialog has closed: the main window is back, refreshed and saved.
    void attendsRetour()
    {
        ATTEND_QUE(!dialogue() && w->isEnabled(), 5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(ctx().modeOperation, ModeAucun);
    }

    void saisit(QWidget *d, const QString &champ, const QString &texte) { dans<QLineEdit>(d, champ)->setText(texte); }

    void creeResidence(const QString &nom)
    {
        QWidget *d = ouvre("cmdcreres");
        saisit(d, "Txtresidence", nom);
        clique(d, "Cmdok");
        attendsRetour();
    }

    // P0003 in creation: name, family boxes ticked in order, fields, then Créer.
    QWidget *remplitCentrale(const QString &nom, const QStringList &cases, const QHash<QString, QString> &champs = {})
    {
        QWidget *d = ouvre("cmdcentrale");
        saisit(d, "Txtcentrale", nom);
        for (const QString &c : cases)
            dans<QCheckBox>(d, c)->click();
        for (auto it = champs.cbegin(); it != champs.cend(); ++it)
            saisit(d, it.key(), it.value());
        clique(d, "cmdcentrale");
        return d;
    }

    GrilleModele &grille() { return w->grille(); }
    QStringList colonne(int c)
    {
        QStringList textes;
        for (int l = 1; l <= grille().nombreLignes(); ++l)
            textes << grille().litCellule(c, l);
        return textes;
    }
    void cliqueLigne(int ligne)
    {
        QTableView *vue = w->vueGrille();
        const QModelIndex index = grille().index(ligne - 1, 0);
        vue->scrollTo(index);
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(index).center());
    }
    void cliqueEntete(int colonne)
    {
        QHeaderView *entete = w->vueGrille()->horizontalHeader();
        QTest::mouseClick(entete->viewport(), Qt::LeftButton, {},
            QPoint(entete->sectionViewportPosition(colonne) + 5, entete->height() / 2));
    }
    // The file once the writes handed over so far are done.
    QByteArray base()
    {
        if (w)
            w->attendsEcriture();
        return env.read("Base.sgbd");
    }
    Residences relue()
    {
        if (w)
            w->attendsEcriture();
        Residences r;
        EXPECT_TRUE(LitBase(env.file("Base.sgbd"), r).ok);
        return r;
    }
};

TEST_F(FenetrePrincipale, EtatAuChargement)
{
    demarre();
    EXPECT_EQ(w->windowTitle(), "P0001 / Dorvane v1.2.1");
    EXPECT_TRUE(actif("cmdcreres"));
    EXPECT_TRUE(actif("cmdQuite"));
    for (const char *inactif : { "cmdmodres", "cmdsupres", "cmdcentrale", "cmdmodcen", "cmdsupcen", "cmdMajCen",
             "CmdMotpasse", "Cmdcreer", "Cmdmodifier", "Cmdsupprimer", "CmdDupliquer" })
        EXPECT_FALSE(actif(inactif)) << inactif;
    // windows of later work: present with their captions, disabled until they exist
    EXPECT_EQ(ici<QPushButton>("cmdEvts")->text(), QStringLiteral("Evènements"));
    EXPECT_FALSE(actif("cmdEvts"));
    // (its window is not there yet: the tool tip says so after its own text)
    EXPECT_TRUE(ici<QPushButton>("Cmdsauver")
                    ->toolTip()
                    .startsWith(QStringLiteral("Restaurer ou sauvegarder une base de donnée")));
    for (const char *cache :
        { "cmdLecteur(4)", "cmdPlatine(2)", "cmdVuPlatine", "Txtappart", "TxtCombine", "chkplatine" })
        EXPECT_FALSE(visible(cache)) << cache;
    EXPECT_TRUE(boite.affiches().isEmpty());
    // a window registered later enables its command
    w->enregistreFenetre("P0027", [](MainWindow &) {});
    EXPECT_TRUE(actif("cmdEvts"));
}

TEST_F(FenetrePrincipale, FermerAvantLectureNEcritRien)
{
    w = std::make_unique<MainWindow>();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(QFileInfo::exists(env.file("Base.sgbd")));
    EXPECT_EQ(UserSettings::get("Version", "aucune"), "aucune");
}

TEST_F(FenetrePrincipale, Residences)
{
    demarre();
    QWidget *d = ouvre("cmdcreres");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0002 / Création d'une résidence"));
    clique(d, "Cmdok");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Veuillez entrer un nom de résidence !"));
    EXPECT_EQ(dialogue(), d); // stays open
    saisit(d, "Txtresidence", "Les Tilleuls, bât. 2");
    clique(d, "Cmdok");
    attendsRetour();
    // the comma became a blank; the residence is current and saved
    EXPECT_EQ(ici<QComboBox>("cboresidence")->currentText(), "Les Tilleuls  bât. 2");
    EXPECT_TRUE(base().contains("Les Tilleuls  b\xe2t. 2"));
    EXPECT_TRUE(actif("cmdcentrale"));

    // the same name in other letter case is refused, the box emptied
    d = ouvre("cmdcreres");
    saisit(d, "Txtresidence", "LES TILLEULS  BÂT. 2");
    boite.efface();
    clique(d, "Cmdok");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Ce nom de résidence existe déjà, veuillez en trouver un autre !"));
    EXPECT_EQ(boite.affiches().last().icone, Prompter::Icone::Avertissement);
    EXPECT_TRUE(dans<QLineEdit>(d, "Txtresidence")->text().isEmpty());
    clique(d, "Cmdannuler");
    attendsRetour();
    EXPECT_EQ(ctx().residences.Count(), 1);

    // renamed to its own name in capitals
    d = ouvre("cmdmodres");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0002 / Modification de la résidence"));
    EXPECT_EQ(dans<QLineEdit>(d, "Txtresidence")->text(), "Les Tilleuls  bât. 2");
    saisit(d, "Txtresidence", "LES TILLEULS");
    clique(d, "Cmdok");
    EXPECT_EQ(dialogue(), nullptr);
    attendsRetour();
    EXPECT_EQ(ici<QComboBox>("cboresidence")->currentText(), "LES TILLEULS");
    EXPECT_EQ(relue().Item(1)->GetNom(), "LES TILLEULS");
}

TEST_F(FenetrePrincipale, CentralesDeChaqueFamilleEtVerifications)
{
    demarre();
    creeResidence("R1");

    // code 0: addresses 0 and 251 refused, 250 accepted; a three-digit password refused
    QWidget *d = remplitCentrale("Hall A", { "chkvirdel" }, { { "Txtcanon", "0" } });
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0003 / Création d'une centrale"));
    EXPECT_EQ(dans<QLabel>(d, "Lblcanon")->text(), "Adresse");
    EXPECT_TRUE(dans(d, "Txtporte4")->isVisible());
    EXPECT_EQ(boite.dernier(), QStringLiteral("L'adresse doit être un entier compris en 1 et 250 inclus !"));
    saisit(d, "Txtcanon", "251");
    clique(d, "cmdcentrale");
    EXPECT_EQ(boite.affiches().size(), 2);
    saisit(d, "Txtcanon", "250");
    saisit(d, "Txtpasse", "123");
    clique(d, "cmdcentrale");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Le mot de passe de la centrale est incorrect !"));
    EXPECT_TRUE(dans<QLineEdit>(d, "Txtpasse")->text().isEmpty());
    saisit(d, "Txtpasse", "1234");
    saisit(d, "Txtporte3", "Cave");
    clique(d, "cmdcentrale");
    attendsRetour();
    EXPECT_EQ(ici<QComboBox>("cbocentrale")->currentText(), "Hall A");
    EXPECT_TRUE(ici<QCheckBox>("chkvirdel")->isChecked());
    EXPECT_EQ(ici<QLineEdit>("Txtporte3")->text(), "Cave");
    EXPECT_EQ(ctx().vueGrille, VueClesVirdel);
    EXPECT_TRUE(actif("CmdMotpasse"));
    EXPECT_TRUE(visible("Txtserie"));

    // code 4: 30 boxes + 30 tables refused, 59 + 0 accepted
    d = remplitCentrale(
        "Boîtes", { "chkvirdelpro", "ChkBoite" }, { { "TxtNbBoite", "30" }, { "TxtNbTableaux", "30" } });
    EXPECT_EQ(
        boite.dernier(), QStringLiteral("La somme du nombre de boîtes et de tableaux ne doit pas dépasser 59 inclus!"));
    EXPECT_TRUE(dans<QLineEdit>(d, "TxtNbTableaux")->text().isEmpty());
    saisit(d, "TxtNbBoite", "59");
    saisit(d, "TxtNbTableaux", "0");
    clique(d, "cmdcentrale");
    attendsRetour();
    EXPECT_EQ(ctx().vueGrille, VueClesBoite);
    EXPECT_TRUE(ici<QCheckBox>("Chkboite")->isChecked());
    EXPECT_FALSE(visible("Txtporte2"));

    // codes 1, 2, 3; code 2 and 3 start in the keys view with the view switch shown
    remplitCentrale("Mini", { "chkvirdelpro" });
    attendsRetour();
    EXPECT_FALSE(visible("cmdPlatine(2)"));
    remplitCentrale("Interphone", { "chkvirdelpro", "chkplatine" });
    attendsRetour();
    EXPECT_EQ(ctx().vueGrille, VueCles);
    EXPECT_TRUE(visible("cmdPlatine(2)") && actif("cmdPlatine(2)") && !actif("cmdLecteur(4)"));
    remplitCentrale("Téléphone", { "chkvirdelpro", "chkPlatineRTC" }, { { "Txtcanon", "00ABCDEF" } });
    attendsRetour();
    EXPECT_TRUE(ici<QCheckBox>("chkPlatineRTC")->isChecked());

    // unit names are compared exactly: another case is a different unit
    remplitCentrale("MINI", { "chkvirdelpro" });
    attendsRetour();
    remplitCentrale("Mini", { "chkvirdelpro" });
    EXPECT_EQ(boite.dernier(), QStringLiteral("Ce nom de centrale existe déjà, veuillez en trouver un autre !"));
    // cancelling after ticking another family leaves the view as it was
    dans<QCheckBox>(dialogue(), "chkvirdel")->click();
    EXPECT_EQ(ctx().vueGrille, VueClesVirdel);
    clique(dialogue(), "cmdQuite");
    attendsRetour();
    EXPECT_EQ(ctx().vueGrille, VueCles);

    const Residences r = relue();
    const CResidence *r1 = r.Item(1);
    ASSERT_EQ(r1->Get_QteCentrales(), 6);
    QList<int> codes;
    for (int i = 1; i <= 6; ++i)
        codes << r1->GetCentrale(i)->GetCentrale();
    EXPECT_EQ(codes, (QList<int> { 0, 4, 1, 2, 3, 1 }));
    EXPECT_EQ(r1->GetCentrale(1)->GetAdresse(), "250");
    EXPECT_EQ(r1->GetCentrale(1)->GetNomPorte(3), "Cave");
    EXPECT_EQ(r1->GetCentrale(2)->GetNbBoite(), 59);
    EXPECT_EQ(r1->GetCentrale(5)->GetNumCanon(), "00ABCDEF");

    // modification keeps the family; P0004 shows what identifies the unit
    choisit("cbocentrale", "Hall A");
    d = ouvre("cmdmodcen");
    EXPECT_FALSE(dans(d, "chkvirdel")->isEnabled());
    EXPECT_FALSE(dans(d, "cmdcentrale")->isVisible());
    saisit(d, "Txtcentrale", "Hall A, nord");
    clique(d, "cmdmodcen");
    attendsRetour();
    EXPECT_EQ(ici<QComboBox>("cbocentrale")->currentText(), "Hall A  nord");
    d = ouvre("CmdMotpasse");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0004 / Centrale : Hall A  nord"));
    EXPECT_EQ(dans<QLabel>(d, "LblSerie")->text(), "Adresse");
    EXPECT_EQ(dans<QLineEdit>(d, "Txtserie")->text(), "250");
    EXPECT_EQ(dans<QLineEdit>(d, "Txtpasse")->text(), "1234");
    clique(d, "Cmdquitter");
    attendsRetour();
}

// The demo installation in the data folder.
class FenetreDemo : public FenetrePrincipale {
protected:
    void SetUp() override
    {
        QString erreur;
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << qPrintable(erreur);
        demarre();
    }
};

TEST_F(FenetreDemo, ClesPuisFichesPuisClesEtFiltres)
{
    EXPECT_GE(ici<QComboBox>("cboresidence")->count(), 3);
    choisit("cboresidence", QStringLiteral("Parc des Érables"));
    EXPECT_EQ(ici<QComboBox>("cbocentrale")->count(), 2);
    choisit("cbocentrale", "Portail");
    EXPECT_EQ(ctx().vueGrille, VueCles);
    EXPECT_EQ(grille().nombreLignes(), 20);
    EXPECT_EQ(grille().nombreColonnes(), 8);
    EXPECT_TRUE(visible("Txtserie"));

    clique(w.get(), "cmdPlatine(2)");
    EXPECT_EQ(ctx().vueGrille, VuePlatineCom);
    EXPECT_EQ(grille().nombreLignes(), 10);
    EXPECT_EQ(grille().litCellule(4, 0), QStringLiteral("N°Combiné"));
    EXPECT_TRUE(visible("cmdVuPlatine"));
    EXPECT_TRUE(visible("TxtCombine") && !visible("Txtserie"));
    ici<QLineEdit>("TxtCombine")->setText("000");
    EXPECT_EQ(grille().nombreLignes(), 9); // handsets 0001 - 0009
    ici<QLineEdit>("TxtCombine")->setText("0000000");
    EXPECT_EQ(grille().nombreLignes(), 0); // longer than the field

    clique(w.get(), "cmdLecteur(4)");
    EXPECT_EQ(ctx().vueGrille, VueCles);
    EXPECT_EQ(grille().nombreLignes(), 20); // a new view starts unfiltered
    EXPECT_FALSE(visible("cmdVuPlatine"));
    ici<QLineEdit>("Txtappart")->setText("apt 1");
    EXPECT_EQ(grille().nombreLignes(), 4); // Apt 1 and Apt 10
    const QString serie = grille().litCellule(2, 3);
    ici<QLineEdit>("Txtserie")->setText(serie.left(6).toLower());
    EXPECT_EQ(colonne(2), QStringList { serie });
}

TEST_F(FenetreDemo, TriParClicsDEntete)
{
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall A");
    EXPECT_EQ(grille().nombreColonnes(), 11);
    QStringList labels = colonne(1);
    cliqueEntete(1);
    QStringList croissant = labels;
    std::stable_sort(croissant.begin(), croissant.end());
    EXPECT_EQ(colonne(1), croissant);
    cliqueEntete(1);
    QStringList decroissant = croissant;
    std::reverse(decroissant.begin(), decroissant.end());
    EXPECT_EQ(colonne(1), decroissant);
    cliqueEntete(2);
    EXPECT_EQ(ctx().triGrille, TriCroissant);
}

TEST_F(FenetreDemo, SelectionEtDuplicationJusquALaLimite)
{
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall B");
    cliqueLigne(3);
    EXPECT_EQ(ctx().ligneSel, 3);
    EXPECT_EQ(grille().couleur(3), GrilleModele::Couleur::Jaune);
    ASSERT_TRUE(ctx().cleCourante);
    EXPECT_EQ(ctx().cleCourante->GetSerie(), grille().litCellule(2, 3));
    EXPECT_EQ(ctx().appartCourant->GetNom(), grille().litCellule(0, 3));
    cliqueLigne(1);
    EXPECT_EQ(grille().couleur(3), GrilleModele::Couleur::Blanc);
    EXPECT_TRUE(actif("CmdDupliquer"));

    // No: nothing; Yes: a copy with an empty serial number, saved
    const int avant = ctx().centraleCourante->GetNbCle();
    boite.repondra(Prompter::Reponse::Non);
    clique(w.get(), "CmdDupliquer");
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), avant);
    clique(w.get(), "CmdDupliquer");
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("Voulez-vous dupliquer la clé '")));
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), avant + 1);
    EXPECT_EQ(grille().nombreLignes(), avant + 1);
    EXPECT_EQ(grille().litCellule(2, 3), ""); // after its source, in model order
    EXPECT_EQ(relue().Item(1)->GetCentrale(2)->GetNbCle(), avant + 1);

    // up to the limit of a mini unit (1500 keys)
    CAppart *appart = ctx().appartCourant;
    while (ctx().centraleCourante->GetNbCle() < 1499)
        appart->AjouteVirdel(CCleVirdel());
    clique(w.get(), "CmdDupliquer");
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), 1500);
    boite.efface();
    clique(w.get(), "CmdDupliquer");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Vous ne pouvez plus ajouter de clés dans cette centrale !"));
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), 1500);
}

TEST_F(FenetreDemo, SupprimerUneResidenceQuiADesCentrales)
{
    choisit("cboresidence", "Les Tilleuls");
    QWidget *d = ouvre("cmdsupres");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0002 / Suppression de la résidence"));
    boite.repondra(Prompter::Reponse::Non);
    clique(d, "Cmdok");
    attendsRetour();
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("La résidence comprend plusieurs centrales !")));
    EXPECT_EQ(relue().Position("Les Tilleuls"), 1);

    d = ouvre("cmdsupres");
    clique(d, "Cmdok");
    attendsRetour();
    EXPECT_EQ(ici<QComboBox>("cboresidence")->findText("Les Tilleuls"), -1);
    EXPECT_EQ(ctx().residenceCourante, nullptr);
    EXPECT_FALSE(actif("cmdmodres"));
    EXPECT_EQ(relue().Position("Les Tilleuls"), 0);

    // and a unit that holds apartments, the same way
    choisit("cboresidence", QStringLiteral("Parc des Érables"));
    choisit("cbocentrale", "Portail");
    d = ouvre("cmdsupcen");
    clique(d, "cmdsupcen");
    attendsRetour();
    EXPECT_EQ(ici<QComboBox>("cbocentrale")->count(), 1);
    EXPECT_EQ(grille().nombreLignes(), 0);
}

TEST_F(FenetreDemo, MiseAJourInternetEnAttenteVerrouille)
{
    choisit("cboresidence", QStringLiteral("Parc des Érables"));
    ctx().residenceCourante->GetCentrale(2)->SetNumMAJ("M123");
    choisit("cbocentrale", "Interphone rue");
    for (const char *verrouille : { "cmdmodcen", "cmdsupcen", "cmdimporter" })
        EXPECT_FALSE(actif(verrouille)) << verrouille;
    cliqueLigne(1);
    EXPECT_FALSE(actif("CmdDupliquer"));
    EXPECT_FALSE(actif("CmdMotpasse"));
    choisit("cbocentrale", "Portail");
    EXPECT_TRUE(actif("cmdmodcen"));
}

TEST_F(FenetreDemo, TrouverToutApresRedemarrage)
{
    creeResidence("Nouvelle");
    remplitCentrale("C1", { "chkvirdelpro", "chkplatine" }, { { "Txtporte1", "Grille" } });
    attendsRetour();
    const QByteArray avant = base();
    redemarre();
    EXPECT_EQ(base(), avant);
    choisit("cboresidence", "Nouvelle");
    choisit("cbocentrale", "C1");
    EXPECT_EQ(ici<QLineEdit>("Txtporte1")->text(), "Grille");
    EXPECT_TRUE(ici<QCheckBox>("chkplatine")->isChecked());
    choisit("cboresidence", QStringLiteral("Parc des Érables"));
    choisit("cbocentrale", "Interphone rue");
    ASSERT_TRUE(ctx().centraleCourante->GetJournal());
    EXPECT_EQ(ctx().centraleCourante->GetJournal()->GetNBOperations(), 5);
    EXPECT_EQ(UserSettings::get("Version", ""), "v1.2.1");
}

TEST_F(FenetrePrincipale, EcritureEnEchecMontreeEtFermetureRetenue)
{
    demarre();
    // the file's place is taken by a folder: every write fails
    ASSERT_TRUE(QDir().mkpath(env.file("Base.sgbd")));
    creeResidence("R");
    // the write fails on the writer's thread; the window tells it then
    ATTEND_QUE(!boite.affiches().isEmpty(), 5000);
    EXPECT_TRUE(boite.dernier().startsWith(
        QStringLiteral("Les modifications n'ont pas pu être enregistrées dans la base de données")));
    EXPECT_EQ(boite.affiches().last().icone, Prompter::Icone::Erreur);

    // closing asks; No keeps the program open with its data
    boite.repondra(Prompter::Reponse::Non);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(boite.dernier().contains(QStringLiteral("Voulez-vous tout de même quitter ?")));
    // the folder goes: the next close saves
    ASSERT_TRUE(QDir(env.file("Base.sgbd")).removeRecursively());
    EXPECT_TRUE(w->close());
    EXPECT_EQ(relue().Position("R"), 1);
}

// Which file a path names now, and when it was last written: an atomic
// write always gives the file a new inode.
struct Empreinte {
    ino_t inode = 0;
    qint64 modifie = 0;
    bool operator==(const Empreinte &) const = default;
};
Empreinte empreinte(const QString &chemin)
{
    struct stat st { };
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0)
        return {};
    return { st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
}

TEST_F(FenetrePrincipale, ActivationSansChangementNeReecritPas)
{
    demarre();
    creeResidence("R");
    // Two states handed over quickly may be written once (coalesced): R is
    // on disk before S, so that S's write keeps it as the backup.
    w->attendsEcriture();
    creeResidence("S");
    w->attendsEcriture();
    const Empreinte fichier = empreinte(env.file("Base.sgbd"));
    const Empreinte sauvegarde = empreinte(env.file("Base.sgbd.bak"));
    ASSERT_NE(fichier.inode, 0u);
    ASSERT_NE(sauvegarde.inode, 0u);

    // activations after a dialog that changed nothing (a dialog cancelled)
    w->active();
    QWidget *d = ouvre("cmdcreres");
    clique(d, "Cmdannuler");
    attendsRetour();
    w->attendsEcriture();
    EXPECT_EQ(empreinte(env.file("Base.sgbd")), fichier);
    EXPECT_EQ(empreinte(env.file("Base.sgbd.bak")), sauvegarde);
    EXPECT_TRUE(boite.affiches().isEmpty());

    // a change is written, the previous file becomes the backup
    creeResidence("T");
    EXPECT_TRUE(base().contains("\r\nT\r\n"));
    EXPECT_NE(empreinte(env.file("Base.sgbd")), fichier);
    EXPECT_EQ(empreinte(env.file("Base.sgbd.bak")).inode, fichier.inode);

    // the file as read at the next start is the state: nothing to write
    redemarre();
    const Empreinte relu = empreinte(env.file("Base.sgbd"));
    w->active();
    w->attendsEcriture();
    EXPECT_EQ(empreinte(env.file("Base.sgbd")), relu);
}

TEST_F(FenetrePrincipale, FichierDUneVersionAnterieureReecritALaPremiereActivation)
{
    env.write("Base.sgbd", "v1.1.0\r\n 0 \r\nR\r\n");
    demarre();
    EXPECT_EQ(ctx().residences.Count(), 1);
    w->active();
    EXPECT_TRUE(base().startsWith("v1.2.1\r\n"));
    EXPECT_EQ(relue().Position("R"), 1);
}

// Two changes handed over at once: the newest state ends on disk.
TEST_F(FenetrePrincipale, DeuxChangementsRapidesLaissentLeDernier)
{
    demarre();
    creeResidence("R");
    ctx().residences.Ajoute(CResidence("Premier"));
    w->active();
    ctx().residences.Ajoute(CResidence("Second"));
    w->active();
    const Residences r = relue();
    EXPECT_EQ(r.Count(), 3);
    EXPECT_GT(r.Position("Second"), 0);
}

TEST_F(FenetrePrincipale, FichierEndommageSignale)
{
    env.write("Base.sgbd", "v1.2.1\r\n 1 \r\nR\r\n 9 \r\n");
    demarre();
    ASSERT_FALSE(boite.affiches().isEmpty());
    EXPECT_EQ(boite.affiches().first().icone, Prompter::Icone::Erreur);
    EXPECT_EQ(ctx().residences.Count(), 1);
}

TEST_F(FenetrePrincipale, FinDImportRendLaMain)
{
    demarre();
    auto *fin = new FinImportDialog(*w, 42);
    w->setEnabled(false);
    fin->show();
    EXPECT_EQ(fin->windowTitle(), QStringLiteral("P0012 / Importation Terminée"));
    EXPECT_EQ(dans<QLabel>(fin, "LblNbEnr")->text(), QStringLiteral("Nombre d'enregistrements crées : 42"));
    EXPECT_FALSE(fin->close()); // no close box: only OK ends it
    QPointer<QWidget> garde(fin);
    clique(fin, "cmdok");
    ATTEND_QUE(garde.isNull(), 5000);
    EXPECT_TRUE(w->isEnabled());
    ATTEND_QUE(QFileInfo::exists(env.file("Base.sgbd")), 5000);
}

TEST(DemoInstallation, EcriteSeulementQuandAbsente)
{
    TestEnvironment env;
    QString erreur;
    ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur));
    Residences r;
    ASSERT_TRUE(LitBase(env.file("Base.sgbd"), r).ok);
    QSet<int> codes;
    for (const auto &residence : r)
        for (int i = 1; i <= residence->Get_QteCentrales(); ++i)
            codes.insert(residence->GetCentrale(i)->GetCentrale());
    EXPECT_EQ(codes, (QSet<int> { 0, 1, 2, 3, 4 }));
    env.write("Base.sgbd", "v1.2.1\r\n");
    ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur));
    EXPECT_EQ(env.read("Base.sgbd"), "v1.2.1\r\n"); // an installer's database is never replaced
}
} // namespace

// ---------------------------------------------------------------------------
// The windows as an installer meets them: screen, captions, keyboard.

TEST_F(FenetreDemo, FiltreQuiCacheLaLigneChoisieLaDeselectionne)
{
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall B");
    cliqueLigne(2);
    ASSERT_TRUE(ctx().cleCourante);
    const QString appart = grille().litCellule(0, 2);
    EXPECT_TRUE(actif("CmdDupliquer"));

    // a filter that keeps the row keeps the choice
    ici<QLineEdit>("Txtappart")->setText(appart);
    EXPECT_GT(ctx().ligneSel, 0);
    EXPECT_TRUE(actif("CmdDupliquer"));

    // one that hides it: nothing selected, nothing to duplicate
    ici<QLineEdit>("Txtappart")->setText("zzz-aucun");
    EXPECT_EQ(grille().nombreLignes(), 0);
    EXPECT_EQ(ctx().ligneSel, 0);
    EXPECT_EQ(ctx().cleCourante, nullptr);
    EXPECT_EQ(ctx().appartCourant, nullptr);
    EXPECT_FALSE(actif("CmdDupliquer"));
    EXPECT_FALSE(actif("cmdLireCle"));
    boite.efface();
    ici<QPushButton>("CmdDupliquer")->click(); // disabled: nothing happens
    EXPECT_TRUE(boite.affiches().isEmpty());

    // the row shown again stays unselected until clicked
    ici<QLineEdit>("Txtappart")->clear();
    EXPECT_EQ(ctx().ligneSel, 0);
    EXPECT_FALSE(actif("CmdDupliquer"));
}

TEST_F(FenetrePrincipale, TientSurUnEcranDe1024Sur768)
{
    demarre();
    // The layout's minimum leaves room for the window manager's frame.
    const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(minimum.width() + 2 * MainWindow::MargeCadre, 1024);
    EXPECT_LE(minimum.height() + MainWindow::MargeCadre + MainWindow::HauteurTitre, 768);

    // Placed on the screens an installer has: whole, never off screen, at
    // the designed size when it fits.
    const QSize voulue = w->sizeHint();
    for (const QRect &zone : { QRect(0, 0, 1024, 768), QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 740),
             QRect(1920, 0, 1024, 768), QRect(0, 0, 1920, 1080) }) {
        const QRect g = MainWindow::GeometrieInitiale(voulue, minimum, zone);
        const QRect avecCadre = g.adjusted(
            -MainWindow::MargeCadre, -MainWindow::HauteurTitre, MainWindow::MargeCadre, MainWindow::MargeCadre);
        EXPECT_TRUE(zone.contains(avecCadre)) << zone.width() << "x" << zone.height();
        EXPECT_GE(g.width(), minimum.width());
        EXPECT_GE(g.height(), minimum.height());
        if (voulue.width() + 2 * MainWindow::MargeCadre <= zone.width()
            && voulue.height() + MainWindow::MargeCadre + MainWindow::HauteurTitre <= zone.height()) {
            EXPECT_EQ(g.size(), voulue) << zone.width() << "x" << zone.height();
        }
    }

    // On this screen (the test platform's may be smaller than any real
    // one): where GeometrieInitiale puts it, its corner on the screen; the
    // grid takes the room of a larger window.
    const QRect ecran = w->screen()->availableGeometry();
    EXPECT_TRUE(ecran.contains(w->geometry().topLeft()));
    if (minimum.width() <= ecran.width() && minimum.height() <= ecran.height()) {
        EXPECT_TRUE(ecran.contains(w->geometry()));
    }
    const int grille = w->vueGrille()->width();
    w->resize(w->width() + 200, w->height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->vueGrille()->width(), grille + 200);
}

TEST_F(FenetrePrincipale, CommandeSansFenetreLeDitDansSaBulle)
{
    demarre();
    const QString bulle = ici("cmdEvts")->toolTip();
    EXPECT_FALSE(actif("cmdEvts"));
    EXPECT_TRUE(bulle.contains(QStringLiteral("pas encore disponible"))) << qPrintable(bulle);
    EXPECT_EQ(ici("cmdcreres")->toolTip(), QStringLiteral("Créer une nouvelle résidence"));
    w->enregistreFenetre("P0027", [](MainWindow &) {});
    EXPECT_TRUE(actif("cmdEvts"));
    EXPECT_TRUE(w->estEnregistree("P0027"));
    EXPECT_FALSE(ici("cmdEvts")->toolTip().contains(QStringLiteral("pas encore disponible")));
}

TEST_F(FenetrePrincipale, TitreDesDialoguesLisibleEnEntier)
{
    demarre();
    creeResidence("Résidence des Grands Chênes du Val");
    const QString nom = QStringLiteral("Bâtiment principal Entrée B");
    QWidget *d = remplitCentrale(nom, { "chkvirdel" }, { { "Txtcanon", "12" }, { "Txtpasse", "1234" } });
    (void)d;
    attendsRetour();
    for (const char *commande : { "CmdMotpasse", "cmdmodcen", "cmdcentrale", "cmdmodres", "cmdcreres" }) {
        if (QString(commande) == "cmdmodcen" || QString(commande) == "CmdMotpasse")
            choisit("cbocentrale", nom);
        QWidget *dialogue = ouvre(commande);
        ASSERT_TRUE(dialogue);
        QCoreApplication::processEvents();
        EXPECT_GE(dialogue->width(), LargeurPourTitre(dialogue, dialogue->windowTitle()))
            << qPrintable(dialogue->windowTitle());
        // never wider than the screen
        EXPECT_LE(dialogue->width(), dialogue->screen()->availableGeometry().width());
        dialogue->close();
        attendsRetour();
    }
}

// A store that counts the writes: the dialog protocol's end writes once.
class StockageCompte final : public StockageBase {
public:
    explicit StockageCompte(int *ecritures)
        : m_ecritures(ecritures)
    {
    }
    IssueBase lit(Residences &) override { return {}; }
    IssueBase ecrit(const Residences &) override
    {
        ++*m_ecritures;
        return {};
    }

private:
    int *m_ecritures;
};

TEST_F(FenetrePrincipale, EchapAnnuleEtEntreeValideUneFois)
{
    int ecritures = 0;
    w = std::make_unique<MainWindow>(std::make_unique<StockageCompte>(&ecritures));
    w->show();
    ATTEND_QUE(!ctx().premiereActivation, 5000);

    // Escape in the text box: the cancel command's path, the protocol once.
    QWidget *d = ouvre("cmdcreres");
    auto *nom = dans<QLineEdit>(d, "Txtresidence");
    nom->setText("Ne sera pas créée");
    ecritures = 0;
    QTest::keyClick(nom, Qt::Key_Escape);
    attendsRetour();
    EXPECT_EQ(ecritures, 1);
    EXPECT_TRUE(ctx().residences.isEmpty());

    // Escape on P0003 presses "Quitter", which restores the grid view.
    d = ouvre("cmdcreres");
    saisit(d, "Txtresidence", "Les Lilas");
    // Return in the text box presses OK once: no second, refused creation.
    boite.efface();
    QTest::keyClick(dans<QLineEdit>(d, "Txtresidence"), Qt::Key_Return);
    attendsRetour();
    EXPECT_EQ(ctx().residences.Count(), 1);
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());

    const int vue = ctx().vueGrille;
    d = ouvre("cmdcentrale");
    dans<QCheckBox>(d, "chkvirdel")->click();
    ecritures = 0;
    QTest::keyClick(d, Qt::Key_Escape);
    attendsRetour();
    EXPECT_EQ(ecritures, 1);
    EXPECT_EQ(ctx().vueGrille, vue);

    // Return with P0003 filled creates the unit (its mode's command).
    d = ouvre("cmdcentrale");
    saisit(d, "Txtcentrale", "Hall");
    dans<QCheckBox>(d, "chkvirdel")->click();
    saisit(d, "Txtcanon", "7");
    saisit(d, "Txtpasse", "1234");
    QTest::keyClick(dans<QLineEdit>(d, "Txtpasse"), Qt::Key_Enter, Qt::KeypadModifier);
    attendsRetour();
    EXPECT_EQ(ctx().residenceCourante->Get_QteCentrales(), 1);

    // A refusal keeps the dialog open; Escape then still cancels once.
    d = ouvre("cmdcreres");
    saisit(d, "Txtresidence", "");
    boite.efface();
    QTest::keyClick(dans<QLineEdit>(d, "Txtresidence"), Qt::Key_Return);
    EXPECT_EQ(boite.affiches().size(), 1);
    EXPECT_EQ(dialogue(), d);
    ecritures = 0;
    QTest::keyClick(d, Qt::Key_Escape);
    attendsRetour();
    EXPECT_EQ(ecritures, 1);
    w->close(); // its store counts into this test's variable
    w.reset();
}

namespace {
// The address field of a unit carries its family's label in the unit
// dialog (every mode that shows a unit) and in the information dialog,
// with the shipped language files too: an autonomous unit is reached by its
// address, the other families by their serial number.
TEST_F(FenetreDemo, LibelleDeLAdresseSelonLaFamille)
{
    struct Cas {
        const char *fichier; // shipped language file, nullptr: built-in texts
        const char *centrale;
        const char *libelle;
    };
    const Cas cas[] = {
        { nullptr, "Hall A", "Adresse" },
        { nullptr, "Hall B", "Numéro de serie" },
        { "French.lng", "Hall A", "Adresse" },
        { "French.lng", "Hall B", "Numéro de serie" },
        { "English.lng", "Hall A", "Address" },
        { "English.lng", "Hall B", "Serial number" },
    };
    struct Fenetre {
        const char *commande;
        const char *libelle;
        const char *champ;
    };
    const Fenetre fenetres[] = { { "cmdmodcen", "Lblcanon", "Txtcanon" }, { "cmdsupcen", "Lblcanon", "Txtcanon" },
        { "CmdMotpasse", "LblSerie", "Txtserie" } };
    for (const Cas &c : cas) {
        DefinitFichierLangue(
            c.fichier ? QStringLiteral(DORVANE_SOURCE_DIR "/lang/") + QString::fromLatin1(c.fichier) : QString());
        choisit("cboresidence", "Les Tilleuls");
        choisit("cbocentrale", c.centrale);
        for (const Fenetre &f : fenetres) {
            SCOPED_TRACE(std::string(c.fichier ? c.fichier : "-") + " " + c.centrale + " " + f.commande);
            QWidget *d = ouvre(f.commande);
            ASSERT_TRUE(d);
            EXPECT_EQ(dans<QLabel>(d, f.libelle)->text(), QString::fromUtf8(c.libelle));
            EXPECT_EQ(dans<QLineEdit>(d, f.champ)->text(),
                QString(c.centrale) == "Hall A" ? ctx().centraleCourante->GetAdresse()
                                                : ctx().centraleCourante->GetNumCanon());
            d->close();
            attendsRetour();
        }
    }
    DefinitFichierLangue({});
}

// The family boxes show the current unit's family, and nothing once no
// unit is current any more.
TEST_F(FenetreDemo, CasesDeFamilleSuiventLaCentraleCourante)
{
    const auto cochees = [this] {
        QStringList c;
        for (const char *nom : { "chkvirdel", "chkvirdelpro", "chkplatine", "chkPlatineRTC", "Chkboite" })
            if (ici<QCheckBox>(nom)->isChecked())
                c << nom;
        return c.join(' ');
    };
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall A");
    EXPECT_EQ(cochees(), "chkvirdel");
    choisit("cboresidence", QStringLiteral("Parc des Érables")); // no unit chosen there yet
    EXPECT_EQ(cochees(), "");
    choisit("cbocentrale", "Portail");
    EXPECT_EQ(cochees(), "chkvirdelpro chkplatine");
    // The unit deleted: nothing current, nothing ticked.
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall A");
    boite.repondra(Prompter::Reponse::Oui);
    QWidget *d = ouvre("cmdsupcen");
    clique(d, "cmdsupcen");
    attendsRetour();
    EXPECT_EQ(ctx().centraleCourante, nullptr);
    EXPECT_EQ(cochees(), "");
}
} // namespace

namespace {
// A door name longer than its box shows its beginning, the whole name in
// the box's tool tip; with no unit the boxes are empty, without tip.
TEST_F(FenetreDemo, NomsDePortesLongsLisiblesParLeDebut)
{
    const QString longs[] = { QStringLiteral("Entrée principale du bâtiment A"), QStringLiteral("Parking"),
        QStringLiteral("Local à vélos et poussettes côté jardin"), QStringLiteral("Local poubelles") };
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall A");
    for (int p = 0; p < 4; ++p)
        ctx().centraleCourante->SetNomPorte(longs[p], qint16(p + 1));
    choisit("cbocentrale", "Hall A");
    for (int p = 0; p < 4; ++p) {
        auto *porte = ici<QLineEdit>(QStringLiteral("Txtporte%1").arg(p + 1));
        EXPECT_EQ(porte->text(), longs[p]);
        EXPECT_EQ(porte->cursorPosition(), 0) << p + 1;
        EXPECT_EQ(porte->toolTip(), longs[p]);
    }
    choisit("cboresidence", QStringLiteral("Parc des Érables"));
    EXPECT_EQ(ici<QLineEdit>("Txtporte1")->text(), "");
    EXPECT_EQ(ici<QLineEdit>("Txtporte1")->toolTip(), "");
}
} // namespace

namespace {
// A 4-door unit's grid at the size of a 1024 x 768 screen: every title and
// text whole in its column, no sideways scrolling; a larger window widens
// the columns.
TEST_F(FenetreDemo, GrilleDUneCentraleAQuatrePortesTientEn1024)
{
    w->resize(1024 - 2 * MainWindow::MargeCadre, 768 - MainWindow::MargeCadre - MainWindow::HauteurTitre);
    QCoreApplication::processEvents();
    choisit("cboresidence", "Les Tilleuls");
    choisit("cbocentrale", "Hall A");
    QCoreApplication::processEvents();
    QTableView *vue = w->vueGrille();
    const QHeaderView *entete = vue->horizontalHeader();
    ASSERT_EQ(grille().nombreColonnes(), 11);
    EXPECT_EQ(vue->horizontalScrollBar()->maximum(), 0);
    int total = 0;
    for (int c = 0; c < grille().nombreColonnes(); ++c) {
        int large = entete->fontMetrics().horizontalAdvance(grille().litCellule(c, 0));
        for (int l = 1; l <= grille().nombreLignes(); ++l)
            large = std::max(large, vue->fontMetrics().horizontalAdvance(grille().litCellule(c, l)));
        EXPECT_GT(entete->sectionSize(c), large) << qPrintable(grille().litCellule(c, 0));
        total += entete->sectionSize(c);
    }
    EXPECT_LE(total, vue->viewport()->width());

    const int appart = entete->sectionSize(0);
    w->resize(w->width() + 300, w->height());
    QCoreApplication::processEvents();
    EXPECT_GT(entete->sectionSize(0), appart);
    EXPECT_EQ(vue->horizontalScrollBar()->maximum(), 0);
}

// Door names as installers give them are read whole on a 1024 x 768 screen,
// for a 4-door unit as for a one-door unit with its family's check boxes.
TEST_F(FenetreDemo, NomsDePortesLusEntiersEn1024)
{
    w->resize(1024 - 2 * MainWindow::MargeCadre, 768 - MainWindow::MargeCadre - MainWindow::HauteurTitre);
    QCoreApplication::processEvents();
    const struct {
        const char *residence, *centrale;
        int portes;
    } cas[] = { { "Les Tilleuls", "Hall A", 4 }, { "Parc des Érables", "Portail", 1 } };
    const QString noms[] = { QStringLiteral("Entrée principale"), QStringLiteral("Parking souterrain"),
        QStringLiteral("Local vélos et poussettes"), QStringLiteral("Local poubelles") };
    for (const auto &c : cas) {
        choisit("cboresidence", QString::fromUtf8(c.residence));
        choisit("cbocentrale", QString::fromUtf8(c.centrale));
        for (int p = 0; p < c.portes; ++p)
            w->contexte().centraleCourante->SetNomPorte(noms[c.portes == 1 ? 2 : p], qint16(p + 1));
        choisit("cbocentrale", QString::fromUtf8(c.centrale));
        QCoreApplication::processEvents();
        for (int p = 0; p < c.portes; ++p) {
            const auto *boite = w->findChild<QLineEdit *>(QStringLiteral("Txtporte%1").arg(p + 1));
            ASSERT_TRUE(boite && boite->isVisible());
            // The box's frame and its margins take a few pixels of each side.
            EXPECT_LE(boite->fontMetrics().horizontalAdvance(boite->text()) + 12, boite->width())
                << c.centrale << " " << qPrintable(boite->text()) << " in " << boite->width() << " pixels";
        }
    }
}
} // namespace
