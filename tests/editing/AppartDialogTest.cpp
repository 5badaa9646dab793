// The apartment, key and intercom-record dialogs and the door panel, driven
// from the main window of the demo installation: fields typed, commands
// clicked, answers scripted; the model, the grid, Base.sgbd read back and
// the journal of the telephone-line unit checked after each operation.
#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "support/FenetrePrincipaleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Each test starts from a freshly prepared demo installation in the test folder, with the main
// window started on it.
class Dialogues : public FenetrePrincipaleTest {
protected:
    void SetUp() override
    {
        QString erreur;
        // If preparation fails, the test stops here and shows the error text.
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << qPrintable(erreur);
        demarre();
    }

    GrilleModele &grille() { return w->grille(); }

    // apresEtat: the dialog changed the model and ended with display state
    // 11, 12 or 13, which leaves nothing current.
    void attendsRetour(bool apresEtat = true)
    {
        // Waits up to 5000 ms until no dialog is open and the main window is enabled again, then
        // processes the events still pending.
        ATTEND_QUE(!w->dialogueOuvert() && w->isEnabled(), 5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(ctx().modeOperation, ModeAucun);
        if (!apresEtat)
            return;
        EXPECT_EQ(ctx().appartCourant, nullptr);
        EXPECT_EQ(ctx().cleCourante, nullptr);
        EXPECT_EQ(ctx().platineCourante, nullptr);
    }
    // A box typed and left.
    void saisit(QWidget *d, const QString &champ, const QString &texte)
    {
        // setText alone does not emit editingFinished, so the signal is emitted by hand to run the
        // box's exit check as if the installer had left the box.
        auto *t = dans<QLineEdit>(d, champ);
        t->setText(texte);
        emit t->editingFinished();
    }
    void unite(const QString &residence, const QString &centrale)
    {
        // The residence is chosen before the unit, so the unit name is looked up under the
        // residence just chosen.
        choisit("cboresidence", residence);
        choisit("cbocentrale", centrale);
    }
    // First grid row whose cell c holds texte, 0 when none.
    int ligne(int c, const QString &texte)
    {
        // Grid lines are counted from 1, which leaves 0 free to mean "not found"; cliqueLigne's
        // ASSERT_GT then stops on that 0.
        for (int l = 1; l <= grille().nombreLignes(); ++l)
            if (grille().litCellule(c, l) == texte)
                return l;
        return 0;
    }
    int compte(int c, const QString &texte)
    {
        int n = 0;
        for (int l = 1; l <= grille().nombreLignes(); ++l)
            n += grille().litCellule(c, l) == texte ? 1 : 0;
        return n;
    }
    void cliqueLigne(int l)
    {
        ASSERT_GT(l, 0);
        QTableView *vue = w->vueGrille();
        // The model's rows start at 0 while the grid's lines start at 1, hence l - 1.
        const QModelIndex index = grille().index(l - 1, 0);
        vue->scrollTo(index);
        // The click lands in the middle of the cell after scrolling to it, the way a mouse selects
        // the row.
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(index).center());
    }
    Residences relue()
    {
        w->attendsEcriture(); // the database is written on the store's thread
        Residences r;
        // The database is read back from the file itself, not from the model in memory.
        EXPECT_TRUE(LitBase(env.file("Base.sgbd"), r).ok);
        return r;
    }
    const CCentrale *relue(Residences &r, const QString &residence, const QString &centrale)
    {
        // If the residence is not found, res is null, the loop does nothing and the failure below
        // names the missing unit.
        const CResidence *res = r.Item(r.Position(residence));
        for (qint32 i = 1; res && i <= res->Get_QteCentrales(); ++i)
            if (res->GetCentrale(i)->GetNom() == centrale)
                return res->GetCentrale(i);
        ADD_FAILURE() << qPrintable(centrale);
        return nullptr;
    }
    // Returns nullptr for a null unit or an unknown apartment, so callers can check with
    // ASSERT_TRUE or EXPECT_FALSE.
    static const CAppart *appart(const CCentrale *c, const QString &nom)
    {
        for (qint32 i = 1; c && i <= c->GetNbAppart(); ++i)
            if (c->GetAppart(i)->GetNom() == nom)
                return c->GetAppart(i);
        return nullptr;
    }
    QStringList journal()
    {
        QStringList ops;
        const CJournal *j = ctx().centraleCourante->GetJournal();
        for (int i = 1; j && i <= j->GetNBOperations(); ++i)
            ops << QStringLiteral("%1:%2").arg(j->GetOperation(i)->GetNumOp()).arg(j->GetOperation(i)->GetIdent());
        return ops;
    }
};

// The name has an accented letter, so it is kept as a QString for use in several tests.
const QString Erables = QStringLiteral("Parc des Érables");

TEST_F(Dialogues, CommandesActivesSelonLaFamille)
{
    unite("Les Tilleuls", "Hall A");
    EXPECT_TRUE(dans(w.get(), "Cmdcreer")->isEnabled());
    // Modifier needs a selected row, so it is disabled until the click below.
    EXPECT_FALSE(dans(w.get(), "Cmdmodifier")->isEnabled()); // no row yet
    cliqueLigne(1);
    EXPECT_TRUE(dans(w.get(), "Cmdmodifier")->isEnabled());
    EXPECT_TRUE(dans(w.get(), "Cmdsupprimer")->isEnabled());
    unite(Erables, "Portail");
    clique(w.get(), "cmdPlatine(2)");
    // On the unit with a door panel, the panel view makes the panel command available.
    EXPECT_TRUE(dans(w.get(), "cmdVuPlatine")->isEnabled());
}

// Code 0: creation with bad input first, then move, new apartment, deletion.
TEST_F(Dialogues, ClesDUneCentraleAutonome)
{
    unite("Les Tilleuls", "Hall A");
    const int avant = ctx().centraleCourante->GetNbCle();
    QWidget *d = ouvre("Cmdcreer");
    EXPECT_EQ(d->objectName(), "P0005");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0005 / Paramètres d'entrée"));
    EXPECT_FALSE(d->findChild<QWidget *>("fraPlatine"));
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(dans(d, QStringLiteral("Chkporte%1").arg(p))->isEnabled());

    boite.efface();
    clique(d, "Cmdcre");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Veuillez entrer un nom d'appartement !"));
    // 60 characters in a 20-character name, a comma and a double quote
    saisit(d, "TxtAppart", QStringLiteral("\"Neuf\", bâtiment C").repeated(4));
    // The name box keeps only its first 20 characters.
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppart")->text().size(), 20);
    saisit(d, "TxtAppart", QStringLiteral("\"Neuf\", bât C"));
    saisit(d, "TxtNbCle", "2a");
    clique(d, "Cmdcre");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Le nombre de clé doit être un nombre entier !"));
    saisit(d, "TxtNbCle", "2");
    // The refused start time "25:00" sends the box back to "00:00".
    saisit(d, "TxtPlageDeb(0)", "25:00");
    clique(d, "Cmdcre");
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("Le format horaire doit être")));
    EXPECT_EQ(dans<QLineEdit>(d, "TxtPlageDeb(0)")->text(), "00:00");
    saisit(d, "TxtPlageDeb(0)", "08h00");
    saisit(d, "TxtPlageFin(0)", "12h60");
    clique(d, "Cmdcre");
    // A refused end time is replaced with "24:00" in the same way.
    EXPECT_EQ(dans<QLineEdit>(d, "TxtPlageFin(0)")->text(), "24:00");
    saisit(d, "TxtPlageFin(0)", "18h00");
    dans<QCheckBox>(d, "Chkporte2")->click();
    dans<QCheckBox>(d, "Chkdimanche")->click();
    boite.efface();
    clique(d, "Cmdcre");
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    attendsRetour();

    const QString nom = QStringLiteral("'Neuf'  bât C"); // as the file gives it back
    // TxtNbCle "2" creates one apartment with two keys, hence two grid rows with that name.
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), avant + 2);
    EXPECT_EQ(compte(0, nom), 2);
    const int l = ligne(0, nom);
    // With Sunday unticked, the days column shows a dash in Sunday's place.
    EXPECT_EQ(grille().litCellule(3, l), "LMMJVS-");
    EXPECT_EQ(grille().litCellule(4, l), "08h00-18h00");
    EXPECT_EQ(grille().litCellule(8, l), ""); // door 2 closed
    EXPECT_EQ(grille().litCellule(9, l), "X");
    {
        Residences r = relue();
        const CAppart *a = appart(relue(r, "Les Tilleuls", "Hall A"), nom);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetNbCle(), 2);
        EXPECT_EQ(a->GetCle(1)->GetPlageHoraire(1), "08h00-18h00");
        EXPECT_FALSE(a->GetCle(2)->GetBoolporte(2));
    }

    // the same name again, in other case: refused
    d = ouvre("Cmdcreer");
    // The name differs only in case and in its quotes and blanks, yet it matches the stored
    // "'Neuf'  bât C" and is refused.
    saisit(d, "TxtAppart", QStringLiteral("\"NEUF\"  BÂT c"));
    clique(d, "Cmdcre");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Ce nom d'appartement est déjà enregistré pour cette centrale !"));
    clique(d, "Cmdqui");
    attendsRetour(false);

    // move one key to Apt 101 (typed in other case): asked, then moved
    cliqueLigne(ligne(0, nom));
    d = ouvre("Cmdmodifier");
    EXPECT_EQ(d->objectName(), "P0006");
    EXPECT_FALSE(dans<QCheckBox>(d, "Chkdimanche")->isChecked());
    EXPECT_FALSE(dans<QCheckBox>(d, "Chkporte2")->isChecked());
    EXPECT_EQ(dans<QLineEdit>(d, "TxtPlageDeb(0)")->text(), "08h00");
    dans<QComboBox>(d, "CboAppart")->setCurrentText("apt 101");
    // The first answer is scripted as No; the second click gets no scripted answer and the move
    // goes through.
    boite.repondra(Prompter::Reponse::Non);
    clique(d, "Cmdmod");
    // The question repeats the apartment name in upper case.
    EXPECT_EQ(boite.dernier(), QStringLiteral("Voulez-vous déplacer la clé dans l'appartement APT 101 ?"));
    ASSERT_TRUE(w->dialogueOuvert()); // No: stays open
    clique(d, "Cmdmod");
    attendsRetour();
    EXPECT_EQ(compte(0, nom), 1);
    // The moved key is now one of Apt 101's four rows.
    EXPECT_EQ(compte(0, "Apt 101"), 4);

    // the last key goes to a new apartment: the emptied one disappears
    cliqueLigne(ligne(0, nom));
    d = ouvre("Cmdmodifier");
    dans<QComboBox>(d, "CboAppart")->setCurrentText("Apt 999");
    clique(d, "Cmdmod");
    // Typing an unknown apartment asks before creating it; the emptied old apartment then leaves
    // the grid.
    EXPECT_EQ(boite.dernier(), QStringLiteral("Voulez-vous créer l'appartement Apt 999 ?"));
    attendsRetour();
    EXPECT_EQ(compte(0, nom), 0);
    EXPECT_EQ(compte(0, "Apt 999"), 1);
    EXPECT_EQ(grille().litCellule(8, ligne(0, "Apt 999")), "");

    // deletion: no question, the apartment goes with its last key
    cliqueLigne(ligne(0, "Apt 999"));
    d = ouvre("Cmdsupprimer");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0006 / Suppression d'un enregistrement"));
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppart")->text(), "Apt 999");
    clique(d, "Cmdsup");
    attendsRetour();
    EXPECT_EQ(compte(0, "Apt 999"), 0);
    // Of the two keys created, one moved to Apt 101 and the other was deleted together with Apt
    // 999, hence avant + 1.
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), avant + 1); // one moved to Apt 101
    Residences r = relue();
    EXPECT_FALSE(appart(relue(r, "Les Tilleuls", "Hall A"), "Apt 999"));
    EXPECT_FALSE(appart(relue(r, "Les Tilleuls", "Hall A"), nom));
}

// Code 1: doors 2-4 disabled; unticking door 1 passes.
TEST_F(Dialogues, MiniCentraleSansPlatine)
{
    // Hall B is the unit without a door panel, so only door 1 can be changed.
    unite("Les Tilleuls", "Hall B");
    QWidget *d = ouvre("Cmdcreer");
    EXPECT_FALSE(dans(d, "Chkporte2")->isEnabled());
    saisit(d, "TxtAppart", "Studio");
    saisit(d, "TxtNbCle", "3");
    dans<QCheckBox>(d, "Chkporte1")->click();
    clique(d, "Cmdcre");
    attendsRetour();
    EXPECT_EQ(compte(0, "Studio"), 3);
    // Column 7 is the door 1 column, empty because that door was unticked.
    EXPECT_EQ(grille().litCellule(7, ligne(0, "Studio")), "");
    Residences r = relue();
    const CAppart *a = appart(relue(r, "Les Tilleuls", "Hall B"), "Studio");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetNbCle(), 3);
    EXPECT_FALSE(a->GetCle(3)->GetBoolporte(1));
    // Door 2 was never offered, yet it is stored as open.
    EXPECT_TRUE(a->GetCle(3)->GetBoolporte(2));
}

// Code 2: apartment with records, then the records view, P0007 and the panel.
TEST_F(Dialogues, CentraleAPlatineEtSesFiches)
{
    unite(Erables, "Portail");
    QWidget *d = ouvre("Cmdcreer");
    EXPECT_TRUE(dans(d, "fraPlatine")->isVisible());
    // The record's display group starts with no choice, index -1.
    EXPECT_EQ(dans<QComboBox>(d, "CboAffiche(0)")->currentIndex(), -1);
    saisit(d, "TxtAppart", "Apt 50");
    saisit(d, "TxtNum", "50");
    saisit(d, "Txtnom(0)", QStringLiteral("Élodie, Roy"));
    saisit(d, "TxtId(0)", "B1");
    saisit(d, "TxtAppel(0)", "x");
    // The refused call number is reported when the box is left, and the box is emptied.
    EXPECT_EQ(boite.dernier(), QStringLiteral("Le numéro d'appel doit être un nombre entier positif!"));
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppel(0)")->text(), "");
    saisit(d, "TxtAppel(0)", "50");
    saisit(d, "Txtnom(1)", QStringLiteral("élodie  roy"));
    saisit(d, "TxtId(1)", "b1");
    clique(d, "Cmdcre");
    // On Cmdcre both numbers are padded to four digits, "50" to "0050", even though the duplicate
    // then keeps the dialog open.
    EXPECT_EQ(dans<QLineEdit>(d, "TxtNum")->text(), "0050");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppel(0)")->text(), "0050");
    // "élodie  roy"/"b1" counts as the same record as "Élodie, Roy"/"B1": names are compared after
    // the comma becomes blanks and case is ignored.
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("Présence d'un doublon"))) << qPrintable(boite.dernier());
    saisit(d, "TxtId(1)", "B2");
    dans<QComboBox>(d, "CboAffiche(1)")->setCurrentIndex(GroupeDernier);
    clique(d, "Cmdcre");
    attendsRetour();

    clique(w.get(), "cmdPlatine(2)");
    EXPECT_EQ(ctx().vueGrille, VuePlatineCom);
    EXPECT_EQ(compte(0, "Apt 50"), 2);
    // The records view shows names in upper case, with the comma turned into a blank.
    const int l = ligne(1, "ELODIE  ROY");
    EXPECT_EQ(grille().litCellule(3, l), "0050");
    EXPECT_EQ(grille().litCellule(4, l), "0050");

    // P0007: the handset number cannot be typed; a third record added
    cliqueLigne(l);
    d = ouvre("Cmdmodifier");
    EXPECT_EQ(d->objectName(), "P0007");
    EXPECT_TRUE(dans<QLineEdit>(d, "TxtNum")->isReadOnly());
    EXPECT_EQ(dans<QLineEdit>(d, "Txtnom(1)")->text(), "ELODIE  ROY");
    saisit(d, "TxtId(2)", "sans nom");
    clique(d, "Cmdmod");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Veuillez entrez un nom correspondant à l'enregistrement !"));
    // The name box keeps only its first 12 characters.
    saisit(d, "Txtnom(2)", QString(60, u'N')); // a 12-character field
    EXPECT_EQ(dans<QLineEdit>(d, "Txtnom(2)")->text().size(), 12);
    saisit(d, "Txtnom(2)", "Gardien");
    saisit(d, "TxtAppel(2)", "7");
    clique(d, "Cmdmod");
    attendsRetour();
    EXPECT_EQ(compte(0, "Apt 50"), 3);
    // Call number "7" is stored as "0007".
    EXPECT_EQ(grille().litCellule(3, ligne(1, "GARDIEN")), "0007");

    // "Ajouter une clé" stays open and adds a blank key
    const int cles = ctx().centraleCourante->GetNbCle();
    cliqueLigne(ligne(1, "GARDIEN"));
    d = ouvre("Cmdmodifier");
    clique(d, "cmdAjoutCle");
    EXPECT_TRUE(w->dialogueOuvert());
    // Ajouter une clé adds the key at once while the dialog stays open.
    EXPECT_EQ(ctx().centraleCourante->GetNbCle(), cles + 1);
    clique(d, "Cmdqui");
    attendsRetour(false);

    // deletion of one record
    cliqueLigne(ligne(1, "GARDIEN"));
    d = ouvre("Cmdsupprimer");
    // In deletion mode only the selected record is shown, and the key command is hidden.
    EXPECT_FALSE(dans(d, "Txtnom(1)")->isVisible());
    EXPECT_FALSE(dans(d, "cmdAjoutCle")->isVisible());
    EXPECT_EQ(dans<QLineEdit>(d, "Txtnom(0)")->text(), "GARDIEN");
    clique(d, "Cmdsup");
    attendsRetour();
    EXPECT_EQ(compte(1, "GARDIEN"), 0);
    Residences r = relue();
    const CAppart *a = appart(relue(r, Erables, "Portail"), "Apt 50");
    ASSERT_TRUE(a);
    // After GARDIEN is deleted, the two records first created remain; "ELODIE  ROY" is the second,
    // in the last group.
    ASSERT_EQ(a->GetNbPlatine(), 2);
    EXPECT_EQ(a->GetNumCombine(), "0050");
    EXPECT_EQ(a->GetPlatine(2)->GetNom(), "ELODIE  ROY");
    EXPECT_EQ(a->GetPlatine(2)->GetGroupe(), GroupeDernier);
    EXPECT_EQ(a->GetNbCle(), 2);

    // the door panel: first ">>" shows the first of "En premier"
    d = ouvre("cmdVuPlatine");
    EXPECT_EQ(d->objectName(), "P0013");
    clique(d, "cmdsuivant");
    // In the panel, the first step forward shows the record of Apt 1.
    EXPECT_EQ(dans<QLineEdit>(d, "Txtplatine1")->text(), grille().litCellule(1, ligne(0, "Apt 1")));
    clique(d, "cmdprecedent");
    EXPECT_EQ(dans<QLineEdit>(d, "Txtplatine1")->text(), "ELODIE  ROY"); // the only one "En dernier"
    EXPECT_EQ(dans<QLineEdit>(d, "TxtPlatine2")->text(), "B2");
    EXPECT_EQ(dans<QLineEdit>(d, "Txtplatine3")->text(), "");
    // From the last record, stepping forward goes back to the first one.
    clique(d, "cmdsuivant"); // wraps round to the first again
    EXPECT_EQ(dans<QLineEdit>(d, "Txtplatine1")->text(), grille().litCellule(1, ligne(0, "Apt 1")));
    clique(d, "cmdQuite");
    ATTEND_QUE(!w->dialogueOuvert() && w->isEnabled(), 5000);
}

// Code 2 from the keys view: P0006 carries the record frame of the key's apartment.
TEST_F(Dialogues, CleEtFichesDansP0006)
{
    unite(Erables, "Portail");
    cliqueLigne(ligne(0, "Apt 3"));
    QWidget *d = ouvre("Cmdmodifier");
    EXPECT_EQ(d->objectName(), "P0006");
    // Apt 3 already has a handset number, so it is shown and cannot be typed.
    EXPECT_TRUE(dans<QLineEdit>(d, "TxtNum")->isReadOnly()); // the apartment has its handset number
    EXPECT_EQ(dans<QLineEdit>(d, "TxtNum")->text(), "0003");
    EXPECT_FALSE(dans(d, "Chkporte2")->isEnabled());
    const QString ancien = dans<QLineEdit>(d, "Txtnom(0)")->text();
    EXPECT_FALSE(ancien.isEmpty());
    saisit(d, "Txtnom(1)", "Second");
    saisit(d, "TxtAppel(1)", "1"); // Apt 1's call number, stored as "1" there
    saisit(d, "TxtPlageDeb(1)", "12:00");
    saisit(d, "TxtPlageFin(1)", "13:00");
    clique(d, "Cmdmod");
    // The new range, 12:00-13:00, overlaps range 1 as it was loaded; narrowing range 1 to
    // 08:00-11:00 lets the change pass.
    EXPECT_EQ(boite.dernier(), QStringLiteral("Les plages horaires n°1 et n°2 ne doivent pas se chevaucher !"));
    saisit(d, "TxtPlageDeb(0)", "08:00");
    saisit(d, "TxtPlageFin(0)", "11:00");
    boite.efface();
    clique(d, "Cmdmod");
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    attendsRetour();
    Residences r = relue();
    const CAppart *a = appart(relue(r, Erables, "Portail"), "Apt 3");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->GetNbPlatine(), 2);
    EXPECT_EQ(a->GetPlatine(1)->GetNom(), ancien);
    EXPECT_EQ(a->GetPlatine(2)->GetNom(), "SECOND");
    // The call number typed as "1" is stored with four digits, "0001".
    EXPECT_EQ(a->GetPlatine(2)->GetNumAppel(), "0001");
    int avecPlages = 0;
    for (qint32 c = 1; c <= a->GetNbCle(); ++c)
        avecPlages += a->GetCle(c)->GetPlageHoraire(2) == "12:00-13:00" ? 1 : 0;
    EXPECT_EQ(avecPlages, 1);
}

// Code 3: P0020 in every mode, P0021, and the journal after each step.
TEST_F(Dialogues, CentraleTelephoniqueEtSonJournal)
{
    // "Interphone rue" is the telephone-line unit, whose record changes are journaled.
    unite(Erables, "Interphone rue");
    const QStringList depart = journal();
    QWidget *d = ouvre("Cmdcreer");
    EXPECT_EQ(d->objectName(), "P0020");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("P0020 / Paramètres d'entrée"));
    EXPECT_FALSE(d->findChild<QWidget *>("Chkporte2"));
    // The duplicate name is refused as soon as the box is left, and the box is emptied.
    saisit(d, "TxtAppart", "apt 11");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Ce nom d'appartement est déjà enregistré pour cette centrale !"));
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppart")->text(), "");
    saisit(d, "TxtAppart", "Apt 20");
    clique(d, "CmdCre");
    EXPECT_EQ(boite.dernier(), QStringLiteral("Veuillez entrer le numéro de téléphone de l'appartement !"));
    saisit(d, "TxtTelApp", "01 4a");
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("Le numéro de téléphone est invalide")));
    EXPECT_EQ(dans<QLineEdit>(d, "TxtTelApp")->text(), "") << qPrintable(boite.dernier());
    saisit(d, "TxtTelApp", "06 123 45678"); // blanks count in the 12 characters
    // Blanks are removed from the stored number, so "06 123 45678" becomes "0612345678".
    EXPECT_EQ(dans<QLineEdit>(d, "TxtTelApp")->text(), "0612345678");
    saisit(d, "Txtnom(0)", "Durand");
    saisit(d, "TxtAppel(0)", "0");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppel(0)")->text(), "0"); // refused, kept
    saisit(d, "TxtAppel(0)", "20");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtAppel(0)")->text(), "0020");
    clique(d, "CmdCre");
    attendsRetour();
    EXPECT_EQ(journal(), depart + QStringList { "4:0017" }); // internal numbers 0011-0016 before it
    Residences r = relue();
    const CAppart *a = appart(relue(r, Erables, "Interphone rue"), "Apt 20");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetNumCombine(), "0017");
    EXPECT_EQ(a->GetNumTel(), "0612345678");
    ASSERT_EQ(a->GetNbPlatine(), 1);
    EXPECT_EQ(a->GetPlatine(1)->GetNumTel(), "0612345678");
    // The file's journal has exactly one operation more than at the start.
    EXPECT_EQ(relue(r, Erables, "Interphone rue")->GetJournal()->GetNBOperations(), depart.size() + 1);

    // a record added then deleted before any update: no trace in the journal
    const QStringList apresCreation = journal();
    d = ouvre("Cmdcreer");
    saisit(d, "TxtAppart", "Apt 21");
    saisit(d, "TxtTelApp", "0611");
    saisit(d, "Txtnom(0)", "Passant");
    clique(d, "CmdCre");
    attendsRetour();
    EXPECT_EQ(journal(), apresCreation + QStringList { "4:0018" });
    clique(w.get(), "cmdPlatine(2)");
    cliqueLigne(ligne(0, "Apt 21"));
    d = ouvre("Cmdsupprimer");
    EXPECT_EQ(d->objectName(), "P0021");
    clique(d, "Cmdsup");
    attendsRetour();
    // A record created and deleted between two updates leaves the journal as it was before its
    // creation.
    EXPECT_EQ(journal(), apresCreation);
    EXPECT_EQ(compte(0, "Apt 21"), 0);
    clique(w.get(), "cmdLecteur(4)");
    EXPECT_EQ(compte(0, "Apt 21"), 1); // its key keeps it

    // P0021: change the record twice: one change; then delete it
    clique(w.get(), "cmdPlatine(2)");
    EXPECT_EQ(ctx().vueGrille, VuePlatineRTC);
    for (const char *nom : { "Durand A", "Durand B" }) {
        cliqueLigne(ligne(0, "Apt 20"));
        d = ouvre("Cmdmodifier");
        EXPECT_EQ(d->objectName(), "P0021");
        saisit(d, "Txtnom(0)", nom);
        clique(d, "Cmdmod");
        attendsRetour();
    }
    // Two changes to the same record leave a single operation 5 in the journal.
    EXPECT_EQ(journal(), depart + QStringList { "5:0017" });
    cliqueLigne(ligne(0, "Apt 20"));
    d = ouvre("Cmdsupprimer");
    clique(d, "Cmdsup");
    attendsRetour();
    // Deleting the record replaces its change operation with operation 6 instead of adding one.
    EXPECT_EQ(journal(), depart + QStringList { "6:0017" });

    // the key of Apt 20 (no serial): changes are not journaled; a read key is
    clique(w.get(), "cmdLecteur(4)");
    CCentrale *rue = ctx().centraleCourante;
    for (qint32 i = 1; i <= rue->GetNbAppart(); ++i)
        if (rue->GetAppart(i)->GetNom() == "Apt 20")
            rue->GetAppart(i)->GetCle(1)->SetSerie("0102A0B0"); // as key reading leaves it
    w->remplitGrille();
    cliqueLigne(ligne(2, "0102A0B0"));
    d = ouvre("Cmdmodifier");
    EXPECT_EQ(d->objectName(), "P0020");
    EXPECT_FALSE(dans(d, "TxtAppart")->isVisible());
    EXPECT_FALSE(dans(d, "TxtNbCle")->isVisible());
    EXPECT_EQ(dans<QLineEdit>(d, "TxtSerie")->text(), "0102A0B0");
    dans<QCheckBox>(d, "Chksamedi")->click();
    dans<QCheckBox>(d, "Chksamedi")->click(); // touched, same week
    clique(d, "CmdMod");
    attendsRetour();
    // Changing a key with a serial number journals operation 2 under that serial.
    EXPECT_EQ(journal().last(), "2:0102A0B0");
    cliqueLigne(ligne(2, "0102A0B0"));
    d = ouvre("Cmdsupprimer");
    clique(d, "CmdSup");
    attendsRetour();
    // Deleting that key journals operation 3 under the same serial.
    EXPECT_EQ(journal().last(), "3:0102A0B0");
    EXPECT_EQ(compte(0, "Apt 20"), 0); // no key, no record: gone
    r = relue();
    EXPECT_FALSE(appart(relue(r, Erables, "Interphone rue"), "Apt 20"));
    const CJournal *j = relue(r, Erables, "Interphone rue")->GetJournal();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->GetOperation(j->GetNBOperations())->GetIdent(), "0102A0B0");
}

// Code 4: the letter-box list, creation and modification.
TEST_F(Dialogues, CentraleBoitesAuxLettres)
{
    // Letter-box unit: creation uses P0022, with its list of boxes.
    unite(QStringLiteral("Résidence du Port"), QStringLiteral("Boîtes aux lettres"));
    QWidget *d = ouvre("Cmdcreer");
    EXPECT_EQ(d->objectName(), "P0022");
    auto *liste = dans<QListWidget>(d, "LBoite");
    // Three named places come first, then the boxes "Boite 1" to "Boite 40".
    ASSERT_EQ(liste->count(), 3 + 40);
    EXPECT_EQ(liste->item(0)->text(), "Local Technique");
    EXPECT_EQ(liste->item(1)->text(), "Les boites");
    EXPECT_EQ(liste->item(2)->text(), "Les tableaux");
    EXPECT_EQ(liste->item(3)->text(), "Boite 1");
    liste->item(5)->setCheckState(Qt::Checked);
    liste->item(12)->setCheckState(Qt::Checked); // one tick at most
    // Ticking a second box unticks the first one.
    EXPECT_EQ(liste->item(5)->checkState(), Qt::Unchecked);
    saisit(d, "TxtAppart", "Apt 400");
    saisit(d, "TxtLabel", "Famille, Martin");
    clique(d, "CmdCre");
    attendsRetour();
    const int l = ligne(0, "Apt 400");
    // Item 12 is the tenth box, since boxes start at item 3, and the grid shows "Boite10" without
    // a blank.
    EXPECT_EQ(grille().litCellule(8, l), "Boite10");
    // The comma in the label is stored as a blank, giving two blanks.
    EXPECT_EQ(grille().litCellule(1, l), "Famille  Martin");

    cliqueLigne(l);
    d = ouvre("Cmdmodifier");
    liste = dans<QListWidget>(d, "LBoite");
    EXPECT_EQ(liste->item(12)->checkState(), Qt::Checked); // its box ticked at load
    liste->item(0)->setCheckState(Qt::Checked);
    clique(d, "CmdMod");
    attendsRetour();
    EXPECT_EQ(grille().litCellule(8, ligne(0, "Apt 400")), "Local Technique");
    Residences r = relue();
    const CAppart *a
        = appart(relue(r, QStringLiteral("Résidence du Port"), QStringLiteral("Boîtes aux lettres")), "Apt 400");
    ASSERT_TRUE(a);
    // The first item, "Local Technique", is stored as box number 0.
    EXPECT_EQ(a->GetNumBoite(), 0);
}

// Return in each apartment and record dialog does what the mode's command
// does. The boxes are typed in as the installer types them, each taking
// the focus in turn, and Return is pressed in the last one (or on the
// dialog when nothing is typed): the box is left first, so its exit runs
// (a range typed is a range touched; a refused call number stops there).
struct EntreeConfirme {
    const char *residence;
    const char *centrale;
    bool fiches; // the records view
    const char *appart; // row chosen; empty: creation
    const char *commande;
    const char *forme;
    QList<std::pair<const char *, const char *>> saisies;
    int colonne; // the grid count of texte in this column ...
    const char *texte; // (nullptr: the chosen row's text)
    int ecart; // ... changes by this much
    const char *refus = nullptr; // the message that keeps the dialog open
};

TEST_F(Dialogues, EntreeFaitCeQueFaitLaCommandeDuMode)
{
    const char *port = "Résidence du Port";
    const char *erables = "Parc des Érables";
    // Each case gives a unit, an optional row, a command, the form expected, what is typed, and
    // how the count of a grid text should change.
    const QList<EntreeConfirme> cas {
        { "Les Tilleuls", "Hall A", false, "", "Cmdcreer", "P0005", { { "TxtAppart", "Apt 150" }, { "TxtNbCle", "2" } },
            0, "Apt 150", 2 },
        { erables, "Portail", false, "", "Cmdcreer", "P0005",
            { { "TxtAppart", "Apt 60" }, { "TxtNum", "60" }, { "Txtnom(0)", "Lucas" }, { "TxtAppel(0)", "x" } }, 0,
            "Apt 60", 0, "Le numéro d'appel doit être un nombre entier positif!" },
        { "Les Tilleuls", "Hall A", false, "Apt 102", "Cmdmodifier", "P0006",
            { { "TxtPlageDeb(1)", "21:00" }, { "TxtPlageFin(1)", "22:00" } }, 5, "21:00-22:00", 1 },
        { "Les Tilleuls", "Hall A", false, "Apt 103", "Cmdsupprimer", "P0006", {}, 2, nullptr, -1 },
        { erables, "Portail", true, "Apt 3", "Cmdmodifier", "P0007", { { "Txtnom(1)", "Entree" } }, 1, "ENTREE", 1 },
        { erables, "Portail", true, "Apt 4", "Cmdsupprimer", "P0007", {}, 1, nullptr, -1 },
        { erables, "Interphone rue", false, "", "Cmdcreer", "P0020",
            { { "TxtAppart", "Apt 30" }, { "TxtTelApp", "06 11 22 33 44" } }, 0, "Apt 30", 1 },
        { erables, "Interphone rue", false, "Apt 12", "Cmdmodifier", "P0020", { { "TxtLabel", "Famille Roy" } }, 1,
            "Famille Roy", 2 },
        { erables, "Interphone rue", true, "Apt 13", "Cmdmodifier", "P0021", { { "Txtnom(0)", "Dupont" } }, 1, "DUPONT",
            1 },
        { erables, "Interphone rue", true, "Apt 14", "Cmdsupprimer", "P0021", {}, 1, nullptr, -1 },
        { port, "Boîtes aux lettres", false, "", "Cmdcreer", "P0022", { { "TxtAppart", "Apt 320" } }, 0, "Apt 320", 1 },
        { port, "Boîtes aux lettres", false, "Apt 302", "Cmdsupprimer", "P0022", {}, 2, nullptr, -1 },
    };
    for (const EntreeConfirme &c : cas) {
        SCOPED_TRACE(std::string(c.forme) + " " + c.commande + " " + c.appart);
        unite(QString::fromUtf8(c.residence), QString::fromUtf8(c.centrale));
        if (c.fiches)
            clique(w.get(), "cmdPlatine(2)");
        QString texte = QString::fromUtf8(c.texte);
        // With a row chosen, the case changes or deletes that row; otherwise it creates one.
        if (*c.appart) {
            const int l = ligne(0, QString::fromUtf8(c.appart));
            cliqueLigne(l);
            // Without a text of its own, a case counts the chosen row's cell, so a deletion shows
            // as -1 for that value.
            if (!c.texte)
                texte = grille().litCellule(c.colonne, l);
        }
        const int avant = compte(c.colonne, texte);
        QWidget *d = ouvre(c.commande);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->objectName(), c.forme);
        d->activateWindow(); // keys go to the window in front
        ATTEND_QUE(d->isActiveWindow(), 5000);
        // When nothing is typed, Return goes to the dialog itself.
        QWidget *entree = d;
        for (const auto &[nom, saisie] : c.saisies) {
            auto *champ = dans<QLineEdit>(d, QString::fromLatin1(nom));
            ASSERT_TRUE(champ);
            champ->setFocus();
            // Selecting all first makes the typed text replace what the box held.
            champ->selectAll();
            QTest::keyClicks(champ, QString::fromUtf8(saisie));
            entree = champ;
        }
        boite.efface();
        // Return in the last box leaves it first, so its exit check runs before the command does.
        QTest::keyClick(entree, Qt::Key_Return);
        if (c.refus) {
            // A refusal must show exactly one message and keep this same dialog open.
            EXPECT_EQ(boite.affiches().size(), 1);
            EXPECT_EQ(boite.dernier(), QString::fromUtf8(c.refus));
            EXPECT_EQ(w->dialogueOuvert(), d);
            clique(d, "Cmdqui");
            attendsRetour(false);
        } else {
            EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
            attendsRetour();
        }
        // The count of the tracked text must have changed by exactly ecart, including 0 when the
        // case was refused.
        EXPECT_EQ(compte(c.colonne, texte) - avant, c.ecart);
    }
}
} // namespace
