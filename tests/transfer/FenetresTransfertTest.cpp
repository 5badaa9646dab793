// The import choice P0010, the import wizard P0011, the export P0009 and
// the backups P0017, driven from the main window as an installer drives
// them: commands clicked, boxes ticked, columns typed, answers scripted.
#include "app/Fenetres.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/CodePage.h"
#include "startup/Textes.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "transfer/ImportTexte.h"
#include "transfer/ui/AssistantImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Bounded waits that fail the test case when the condition never holds.
#define ATTEND(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond
// ASSERT_* returns from the enclosing function and so needs a void one; this form records the
// failure and goes on, for helpers that return a value such as termine and exporte.
#define ATTEND_OU_CONTINUE(cond) EXPECT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond

namespace {
QString hex8(int n)
{
    // Eight uppercase hex digits, zero-padded: 0x1000 gives "00001000".
    return QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

Residences installation()
{
    // One residence with Halls 0, 2, 3 and 4, each carrying its own code, and a unit "Pleine" of
    // code 0 holding 5 apartments of 399 keys, 1995 keys in all.
    Residences r;
    CResidence *res = r.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    for (int code : { 0, 2, 3, 4 })
        res->AjouteCentrale(QStringLiteral("Hall %1").arg(code), res->Get_QteCentrales() + 1, code, "7394", "1",
            "Entrée", "", "", "", 59, 0);
    CCentrale *pleine
        = res->AjouteCentrale("Pleine", res->Get_QteCentrales() + 1, 0, "7394", "2", "Entrée", "", "", "", 59, 0);
    for (int a = 0; a < 5; ++a) {
        CAppart *appart = pleine->AjouteAppart(pleine->NouvelAppart());
        appart->SetNom(QStringLiteral("Ancien %1").arg(a));
        for (int k = 0; k < 399; ++k) {
            CCleVirdel cle;
            // Serials start at 0x900000 and step by 1000 per apartment, so with k below 399 they
            // neither repeat nor meet the serials of the lists the tests import.
            cle.SetSerie(hex8(0x900000 + a * 1000 + k));
            appart->AjouteVirdel(cle);
        }
    }
    return r;
}

// A property manager's list: 300 lines, two per apartment, one line in
// twelve faulty in a way the checks must catch.
struct Ligne {
    // champs[0] is column 1 as the tests number columns.
    QStringList champs; // in column order
    // Empty for a good line, otherwise the text the preview's first column must show for it.
    QString erreur;
    QString appart;
};

std::vector<Ligne> liste(int code)
{
    // Line i belongs to apartment i/2 and gets serial 0x1000 + i; faults fall where i % 50 is 7,
    // 19, 33, 41 or 45, six lines each over 300.
    std::vector<Ligne> lignes;
    for (int i = 0; i < 300; ++i) {
        Ligne l;
        const int a = i / 2;
        l.appart = QStringLiteral("Appt %1").arg(a, 3, 10, QLatin1Char('0'));
        QString serie = hex8(0x1000 + i);
        // Every third line a weekday-only week and every fourth two time ranges, both valid forms.
        QString semaine = i % 3 == 0 ? QStringLiteral("LMMJV--") : QStringLiteral("LMMJVSD");
        QString plage1 = i % 4 == 0 ? QStringLiteral("08:00-12:00") : QStringLiteral("00:00-24:00");
        const QString plage2 = i % 4 == 0 ? QStringLiteral("14:00-18:00") : QStringLiteral("00:00-00:00");
        // Call numbers run 0001 to 0300, one per line; mailbox numbers 1 to 60, padded by a space
        // on each side.
        QString appel = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        QString boite = QStringLiteral(" %1 ").arg(a % 60 + 1);
        switch (i % 50) {
        case 7:
            serie = "12G45678";
            l.erreur = "Erreur n° de série";
            break;
        case 19:
            // Line i-1 has i % 50 equal to 18 and no fault, so this repeats its serial.
            serie = hex8(0x1000 + i - 1);
            l.erreur = "Doublon de clé";
            break;
        case 33:
            semaine = "LMMJVS";
            l.erreur = "Mauvais format de Semaine";
            break;
        case 41:
            plage1 = "18:00-08:00";
            l.erreur = "Erreur Plage horaire 1";
            break;
        case 45:
            // Fault 45 exists only for code 4 (mailbox) and codes 2 and 3 (call number); for code
            // 0 the line stays good, hence 24 faults there and 30 elsewhere.
            if (code == 4) {
                boite = "70";
                l.erreur = "Erreur n° boite";
            } else if (code == 2 || code == 3) {
                appel = QStringLiteral("%1").arg(i - 1, 4, 10, QLatin1Char('0')); // line i-2's number
                l.erreur = "Doublon n° d'appel";
            }
            break;
        default:
            break;
        }
        // Eight columns every family shares; the family's own columns follow.
        l.champs
            = { l.appart, QStringLiteral("Famille %1").arg(a), serie, semaine, plage1, plage2, "00:00-00:00", "X" };
        // Code 0 adds three door columns, the first empty on every fifth line.
        if (code == 0)
            l.champs << (i % 5 == 0 ? "" : "X") << "X"
                     << "X";
        // Codes 2 and 3 add name, id and call number, then for code 2 a four-digit number per
        // apartment and for code 3 "0102" plus six digits, then a group from 0 to 3.
        if (code == 2 || code == 3)
            l.champs << QStringLiteral("Nom %1").arg(i) << QStringLiteral("ID%1").arg(i) << appel
                     << (code == 2 ? QStringLiteral("%1").arg(a + 1, 4, 10, QLatin1Char('0'))
                                   : QStringLiteral("0102%1").arg(a, 6, 10, QLatin1Char('0')))
                     << QString::number(i % 4);
        if (code == 4)
            l.champs << boite;
        lignes.push_back(l);
    }
    return lignes;
}

// Tab-separated, CRLF-ended lines, encoded with the current code page as a file on disk would be.
QByteArray texteFichier(const std::vector<Ligne> &lignes)
{
    QString t;
    for (const Ligne &l : lignes)
        t += l.champs.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return CurrentCodePage().encode(t);
}

// What the export of the imported unit must give: the good lines, by
// apartment in the order they were created.
QByteArray exportAttendu(const std::vector<Ligne> &lignes, int code)
{
    // Apartments in the order their first good line appears; parAppart gathers each one's lines so
    // the result groups them.
    QStringList ordre;
    std::map<QString, QStringList> parAppart;
    std::map<QString, QString> combine;
    for (const Ligne &l : lignes) {
        if (!l.erreur.isEmpty())
            continue;
        if (!parAppart.count(l.appart))
            ordre << l.appart;
        QStringList f;
        if (code == 2 || code == 3) {
            // The group column champs[12] comes back with a space on each side: "2" gives " 2 ".
            const QString groupe = QStringLiteral(" %1 ").arg(l.champs[12]);
            // Codes 2 and 3 export apartment, name through OteAccents, id, call number, the
            // family's own column and group; the other codes export the line as read.
            f = QStringList { l.appart, OteAccents(l.champs[8]), l.champs[9], l.champs[10], l.champs[11], groupe };
        } else {
            f = l.champs;
        }
        parAppart[l.appart] << f.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    QString t;
    for (const QString &a : ordre)
        t += parAppart[a].join(QString());
    return CurrentCodePage().encode(t);
}

class FenetresTransfert : public FenetrePrincipaleTest {
protected:
    void SetUp() override
    {
        // Base.sgbd is written in the data folder before the window starts, so its first
        // activation loads this installation.
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), installation()).ok);
        FenetrePrincipaleTest::demarre();
    }

    void TearDown() override
    {
        // Top-level windows the wizard opens, such as P0012, are closed too; the short wait lets
        // their close events run before the base closes the main window.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w.get() && t->isVisible())
                t->close();
        QTest::qWait(20);
        FenetrePrincipaleTest::TearDown();
    }

    void choisitCentrale(const QString &nom)
    {
        choisit("cboresidence", "Les Tilleuls");
        choisit("cbocentrale", nom);
        ASSERT_NE(w->contexte().centraleCourante, nullptr);
    }

    // Hides the base version: only the EXPECT inside dans and no ASSERT, so the value-returning
    // helpers below can use it, and the button need not be shown and enabled.
    void clique(QWidget *parent, const QString &nom)
    {
        if (auto *b = dans<QPushButton>(parent, nom))
            b->click();
    }

    // The main window is back and its activation (grid, database write) has run.
    void retour()
    {
        ATTEND(w->isEnabled() && !w->dialogueOuvert());
        // The short wait gives the activation time to run before the write is awaited.
        QTest::qWait(30);
        w->attendsEcriture(); // the database is written on the store's thread
    }

    // A visible top-level window by object name, or nullptr; P0012 is found this way rather than
    // through dialogueOuvert.
    QWidget *fenetre(const QString &nom)
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == nom && t->isVisible())
                return t;
        return nullptr;
    }

    // P0010 -> P0011 page 1, with the file and the columns given.
    AssistantImport *ouvreAssistant(const QByteArray &fichier, const std::vector<std::pair<int, int>> &colonnes)
    {
        // Import opens P0010 with the text option already chosen; OK replaces it with the wizard,
        // which keeps the main window disabled.
        clique(w.get(), "cmdimporter");
        QWidget *choix = w->dialogueOuvert();
        EXPECT_TRUE(choix && choix->objectName() == "P0010");
        if (!choix)
            return nullptr;
        EXPECT_TRUE(dans<QRadioButton>(choix, "Opttexte")->isChecked());
        clique(choix, "Cmdok");
        auto *assistant = qobject_cast<AssistantImport *>(w->dialogueOuvert());
        EXPECT_NE(assistant, nullptr);
        if (!assistant)
            return nullptr;
        EXPECT_FALSE(w->isEnabled());
        // The first Next leaves the start page for page 1, where the file and the fields are
        // given.
        clique(assistant, "cmdsuivant");
        EXPECT_EQ(assistant->page(), 1);
        env.write("liste.txt", fichier);
        dans<QLineEdit>(assistant, "Txtfichier")->setText(env.file("liste.txt"));
        // Each field's box, named by Champ(field), is ticked and its column typed into
        // TxtPos(field); nothing is read until the caller clicks Next.
        for (auto [champ, colonne] : colonnes) {
            auto *c = dans<QCheckBox>(assistant, QString::fromLatin1(Champ(champ).caseACocher));
            EXPECT_TRUE(c->isEnabled()) << champ;
            c->setChecked(true);
            dans<QLineEdit>(assistant, QStringLiteral("TxtPos(%1)").arg(champ))->setText(QString::number(colonne));
        }
        return assistant;
    }

    // "Terminé", then OK in P0012: the main window comes back.
    int termine(AssistantImport *assistant)
    {
        // On page 2, Next finishes the import and shows P0012 with the count of records created.
        clique(assistant, "cmdsuivant");
        QWidget *fin = fenetre("P0012");
        EXPECT_NE(fin, nullptr);
        if (!fin)
            return -1;
        const QString texte = dans<QLabel>(fin, "LblNbEnr")->text();
        clique(fin, "cmdok");
        ATTEND_OU_CONTINUE(w->isEnabled() && !w->dialogueOuvert());
        QTest::qWait(20); // the activation writes the database
        // The count follows the first colon of LblNbEnr: a label ending ": 276" gives 276; -1
        // means P0012 never showed.
        return texte.section(QLatin1Char(':'), 1).trimmed().toInt();
    }

    QByteArray exporte()
    {
        // Export asks for a file name first: the click with the field empty must only bring that
        // message, the second writes export.txt.
        clique(w.get(), "cmdexporter");
        QWidget *p0009 = w->dialogueOuvert();
        EXPECT_TRUE(p0009 && p0009->objectName() == "P0009");
        if (!p0009)
            return {};
        clique(p0009, "cmdfichier"); // no name yet
        EXPECT_EQ(boite.dernier(), "Veuillez entrer un nom de fichier avec son chemin !");
        dans<QLineEdit>(p0009, "Txtfichier")->setText(env.file("export.txt"));
        clique(p0009, "cmdfichier");
        ATTEND_OU_CONTINUE(w->isEnabled() && !w->dialogueOuvert());
        // An export that wrote nothing reads as an empty array.
        return env.read("export.txt");
    }
};

TEST_F(FenetresTransfert, ListeDe300LignesDansChaqueFamille)
{
    // Each family imports into its own Hall, so one round's counts and export stay apart from the
    // next.
    for (int code : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(code);
        choisitCentrale(QStringLiteral("Hall %1").arg(code));
        const std::vector<Ligne> lignes = liste(code);
        // Columns follow liste(): 1 to 8 shared, then the family's own from 9.
        std::vector<std::pair<int, int>> colonnes { { ChampAppart, 1 }, { ChampLabel, 2 }, { ChampSerie, 3 },
            { ChampSemaine, 4 }, { ChampPlage1, 5 }, { ChampPlage2, 6 }, { ChampPlage3, 7 }, { ChampPorte1, 8 } };
        if (code == 0)
            colonnes.insert(colonnes.end(), { { ChampPorte2, 9 }, { ChampPorte3, 10 }, { ChampPorte4, 11 } });
        if (code == 2 || code == 3)
            colonnes.insert(colonnes.end(),
                { { ChampNom, 9 }, { ChampId, 10 }, { ChampAppel, 11 }, { code == 2 ? ChampCombine : ChampTel, 12 },
                    { ChampGroupe, 13 } });
        if (code == 4)
            colonnes.push_back({ ChampBoite, 9 });
        AssistantImport *assistant = ouvreAssistant(texteFichier(lignes), colonnes);
        ASSERT_NE(assistant, nullptr);
        // Fields of other families are not offered.
        EXPECT_EQ(dans<QCheckBox>(assistant, "Chkporte2")->isEnabled(), code == 0);
        EXPECT_EQ(dans<QCheckBox>(assistant, "Chkcombine")->isVisibleTo(assistant), code == 2);
        EXPECT_EQ(dans<QCheckBox>(assistant, "ChkTelephone")->isVisibleTo(assistant), code == 3);
        clique(assistant, "cmdsuivant");
        // A refusal would keep page 1; the last message then tells why.
        ASSERT_EQ(assistant->page(), 2) << qPrintable(boite.dernier());
        EXPECT_FALSE(dans<QLabel>(assistant, "LblNonLues")->isVisible()); // every line was read

        const GrilleModele &grille = assistant->apercu();
        // 300 data lines under a header row; cells are (column, row), with row 0 the headers and
        // column 0 the error text.
        ASSERT_EQ(grille.nombreLignes(), 300);
        EXPECT_EQ(grille.litCellule(0, 0), "Erreur");
        EXPECT_EQ(grille.litCellule(1, 0), "Appartement");
        int bonnes = 0;
        for (int r = 0; r < 300; ++r) {
            const Ligne &l = lignes[size_t(r)];
            EXPECT_EQ(grille.litCellule(0, r + 1), l.erreur) << r;
            // Faulty lines are red, good ones not.
            EXPECT_EQ(grille.couleur(r + 1) == GrilleModele::Couleur::Rouge, !l.erreur.isEmpty()) << r;
            EXPECT_EQ(grille.litCellule(1, r + 1), l.appart);
            bonnes += l.erreur.isEmpty();
        }
        // 300 - 24 = 276 good lines for code 0, 300 - 30 = 270 for the others; each good line is
        // one key created.
        EXPECT_EQ(bonnes, 300 - (code == 0 ? 24 : 30));
        EXPECT_EQ(termine(assistant), bonnes);
        // The export must be byte for byte what exportAttendu builds from the good lines.
        EXPECT_EQ(exporte(), exportAttendu(lignes, code));

        // What was created is in the database file.
        w->attendsEcriture();
        Residences lues;
        ASSERT_TRUE(LitBase(env.file("Base.sgbd"), lues).ok);
        const CResidence *res = lues.Item(1);
        // The file read back into a fresh Residences is independent of the window's memory; the
        // Hall is found by name.
        for (qint32 c = 1; c <= res->Get_QteCentrales(); ++c) {
            if (res->GetCentrale(c)->GetNom() == QStringLiteral("Hall %1").arg(code)) {
                EXPECT_EQ(res->GetCentrale(c)->GetNbCle(), bonnes);
            }
        }
    }
}

TEST_F(FenetresTransfert, UniteQuasiPleineNeLitQueCinqLignes)
{
    // Pleine holds 1995 keys, so only 5 more fit under the 2000-key limit.
    choisitCentrale("Pleine");
    AssistantImport *assistant = ouvreAssistant(texteFichier(liste(0)), { { ChampAppart, 1 }, { ChampSerie, 3 } });
    ASSERT_NE(assistant, nullptr);
    clique(assistant, "cmdsuivant");
    ASSERT_EQ(assistant->page(), 2);
    EXPECT_EQ(assistant->apercu().nombreLignes(), 5);
    // The last page says what was left unread, and why.
    auto *nonLues = dans<QLabel>(assistant, "LblNonLues");
    ASSERT_NE(nonLues, nullptr);
    EXPECT_TRUE(nonLues->isVisible());
    // 300 lines, 5 read, 295 left.
    EXPECT_EQ(nonLues->text(), "295 lignes non lues : la centrale contient au plus 2000 clés.");
    EXPECT_EQ(termine(assistant), 5);
    // 1995 + 5 = 2000 keys after the import.
    EXPECT_EQ(w->contexte().centraleCourante->GetNbCle(), 2000);
}

TEST_F(FenetresTransfert, LongueListeLaFenetreVitPendantLaLecture)
{
    choisitCentrale("Hall 0");
    QByteArray fichier;
    // 5000 lines of apartment and serial only, three per apartment, far beyond the 2000 keys an
    // empty unit takes.
    for (int i = 0; i < 5000; ++i)
        fichier += "Appt " + QByteArray::number(i / 3) + "\t" + hex8(0x200000 + i).toLatin1() + "\r\n";
    AssistantImport *assistant = ouvreAssistant(fichier, { { ChampAppart, 1 }, { ChampSerie, 2 } });
    ASSERT_NE(assistant, nullptr);
    // A timer stands for the repaints: it must run while the file is read.
    int tics = 0;
    bool boutonsInactifs = true;
    QTimer minuterie;
    // Each tick also checks that Next is disabled; one tick with it enabled makes boutonsInactifs
    // false for good.
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        ++tics;
        boutonsInactifs = boutonsInactifs && !dans<QPushButton>(assistant, "cmdsuivant")->isEnabled();
    });
    // An interval of 0 fires whenever the event loop runs; the click returns only after the
    // reading, so ticks are counted only if the reading lets events through.
    minuterie.start(0);
    clique(assistant, "cmdsuivant");
    minuterie.stop();
    EXPECT_GT(tics, 0);
    EXPECT_TRUE(boutonsInactifs);
    ASSERT_EQ(assistant->page(), 2);
    EXPECT_EQ(assistant->apercu().nombreLignes(), 2000); // the unit's room
    EXPECT_EQ(termine(assistant), 2000);
}

TEST_F(FenetresTransfert, Page1RefuseEtGardeLaPage)
{
    choisitCentrale("Hall 2");
    // One line with only the label field ticked: the missing apartment field, its missing column
    // and the absent file are refused in turn.
    AssistantImport *assistant = ouvreAssistant("A1\r\n", { { ChampLabel, 2 } });
    ASSERT_NE(assistant, nullptr);
    clique(assistant, "cmdsuivant");
    EXPECT_EQ(boite.dernier(), "Le nom de l'appart est obligatoire pour l'importation de donnée !");
    EXPECT_EQ(assistant->page(), 1);
    dans<QCheckBox>(assistant, "Chkappart")->setChecked(true);
    clique(assistant, "cmdsuivant");
    EXPECT_EQ(boite.dernier(), "Veuillez préciser la position dans le fichier du champ 'appartement' !");
    EXPECT_EQ(assistant->page(), 1);
    dans<QLineEdit>(assistant, "TxtPos(0)")->setText("1");
    dans<QLineEdit>(assistant, "Txtfichier")->setText(env.file("absent.txt"));
    clique(assistant, "cmdsuivant");
    EXPECT_EQ(boite.dernier(), "Le fichier contenant les données n'existe pas !");
    EXPECT_EQ(assistant->page(), 1);
    // Cancelling creates nothing and gives the main window back.
    clique(assistant, "cmdannuler");
    // retour also waits for the database write before the unit is checked.
    retour();
    EXPECT_EQ(w->contexte().centraleCourante->GetNbAppart(), 0);
}

TEST_F(FenetresTransfert, ChoixDImportSelonLesFenetresEnregistrees)
{
    choisitCentrale("Hall 0");
    clique(w.get(), "cmdimporter");
    QWidget *choix = w->dialogueOuvert();
    ASSERT_NE(choix, nullptr);
    // P0016 and P0018 are registered with the program's windows.
    EXPECT_TRUE(dans<QRadioButton>(choix, "OptProgrammeur")->isEnabled());
    EXPECT_TRUE(dans<QRadioButton>(choix, "OptCentrale")->isEnabled());
    clique(choix, "Cmdannuler");
    retour();

    QString ouvert;
    // P0018 is registered anew with a stub that only records the call; OK with the central option
    // must reach it.
    w->enregistreFenetre("P0018", [&](MainWindow &) { ouvert = "P0018"; });
    clique(w.get(), "cmdimporter");
    choix = w->dialogueOuvert();
    ASSERT_NE(choix, nullptr);
    auto *centrale = dans<QRadioButton>(choix, "OptCentrale");
    EXPECT_TRUE(centrale->isEnabled());
    centrale->click();
    clique(choix, "Cmdok");
    EXPECT_EQ(ouvert, "P0018");
    // The window opened keeps the main window.
    QTest::qWait(20);
    EXPECT_FALSE(w->isEnabled());
    // The stub closes no dialog, so the main window is given back by hand before TearDown.
    w->reprendApresDialogue();
}

TEST_F(FenetresTransfert, SauvegardeEtRestauration)
{
    // A folder name with a space, under the data folder, not yet created.
    const QString dossier = env.file("cle usb");
    // Save into a folder that does not exist yet: created after Yes.
    clique(w.get(), "Cmdsauver");
    QWidget *p0017 = w->dialogueOuvert();
    ASSERT_TRUE(p0017 && p0017->objectName() == "P0017");
    EXPECT_FALSE(dans<QLineEdit>(p0017, "txtBackupPath")->isEnabled());
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    EXPECT_TRUE(dans<QLineEdit>(p0017, "txtBackupPath")->isEnabled());
    clique(p0017, "cmdOK");
    EXPECT_EQ(boite.dernier(), "Veuillez entrer le répertoire de sauvegarde !");
    // The program's own folder never receives a backup.
    boite.choisira(env.path());
    clique(p0017, "cmdParcourir");
    clique(p0017, "cmdOK");
    EXPECT_EQ(boite.dernier(), "Ce dossier n'est pas autorisé par le logiciel en écriture!");
    boite.choisira(dossier);
    clique(p0017, "cmdParcourir");
    // The chooser's folder comes back with a trailing slash.
    EXPECT_EQ(dans<QLineEdit>(p0017, "txtBackupPath")->text(), dossier + "/");
    boite.repondra(Prompter::Reponse::Oui); // create the folder
    clique(p0017, "cmdOK");
    retour();
    ASSERT_TRUE(QFile::exists(dossier + "/base.sgbd"));
    const QByteArray sauvegarde = env.read("cle usb/base.sgbd");
    EXPECT_EQ(sauvegarde, env.read("Base.sgbd"));
    // The checksum file has the sha256sum layout, two spaces before the file name.
    EXPECT_TRUE(env.read("cle usb/base.sgbd.sha256").endsWith("  base.sgbd\n"));

    // A damaged backup is refused: nothing changes.
    env.write("abime/base.sgbd", sauvegarde.left(sauvegarde.size() / 2));
    // A unit is selected so the test can see the selection kept after the refusal.
    choisitCentrale("Hall 0");
    clique(w.get(), "Cmdsauver");
    p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    // OptMode(1) switches the dialog from saving to restoring, as the question below shows.
    dans<QRadioButton>(p0017, "OptMode(1)")->click();
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    boite.choisira(env.file("abime"));
    clique(p0017, "cmdParcourir");
    // The messages are cleared so only this restore's are counted.
    boite.efface();
    clique(p0017, "cmdOK"); // Yes, then the refusal: nothing to ask about
    ASSERT_EQ(boite.affiches().size(), 2);
    EXPECT_TRUE(boite.affiches()[0].texte.startsWith("Voulez-vous restaurer la sauvegarde '"));
    EXPECT_TRUE(boite.affiches()[0].texte.endsWith("abime/base.sgbd' ?"));
    // The refusal comes as an error message.
    EXPECT_EQ(boite.affiches()[1].icone, Prompter::Icone::Erreur);
    EXPECT_NE(w->contexte().centraleCourante, nullptr);
    EXPECT_EQ(w->contexte().residences.Count(), 1);
    p0017->close();
    retour();

    // The file of a version line alone (what an empty installation
    // writes) reads whole: the question tells both installations apart.
    env.write("vide/base.sgbd", "v1.2.1\r\n");
    clique(w.get(), "Cmdsauver");
    p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    dans<QRadioButton>(p0017, "OptMode(1)")->click();
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    boite.choisira(env.file("vide"));
    clique(p0017, "cmdParcourir");
    boite.efface();
    // Yes to restore, then No to the comparison, so nothing is replaced.
    boite.repondra(Prompter::Reponse::Oui);
    boite.repondra(Prompter::Reponse::Non);
    clique(p0017, "cmdOK");
    ASSERT_EQ(boite.affiches().size(), 2);
    // The current counts: one residence, five units (four Halls and Pleine) and 5 × 399 = 1995
    // keys.
    EXPECT_EQ(boite.affiches()[1].texte,
        "La sauvegarde contient 0 résidence(s), 0 centrale(s) et 0 clé(s).\r\n"
        "Les données actuelles : 1 résidence(s), 5 centrale(s) et 1995 clé(s).\r\n"
        "Cette sauvegarde n'a pas de fichier de contrôle (version plus ancienne du logiciel) : elle n'a pas pu "
        "être vérifiée.\r\n"
        "Vous vous apprêtez à supprimer toutes les données actuelles !\r\nVoulez-vous continuer ?");
    EXPECT_EQ(boite.affiches()[1].boutons, Prompter::Boutons::OuiNon);
    EXPECT_EQ(w->contexte().residences.Count(), 1); // No: nothing replaced
    p0017->close();
    retour();

    // A backup changed since it was written (still a good database file)
    // is refused by its checksum.
    env.write("cle usb/base.sgbd", QByteArray(sauvegarde).replace("Les Tilleuls", "Les Tilleulz"));
    // "Tilleulz" has the length of "Tilleuls", so the file stays well-formed and only the checksum
    // written at save time tells it apart.
    clique(w.get(), "Cmdsauver");
    p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    dans<QRadioButton>(p0017, "OptMode(1)")->click();
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    boite.choisira(dossier);
    clique(p0017, "cmdParcourir");
    boite.efface();
    clique(p0017, "cmdOK");
    ASSERT_EQ(boite.affiches().size(), 2);
    EXPECT_TRUE(boite.affiches()[1].texte.contains("ne correspond pas à son fichier de contrôle"))
        << qPrintable(boite.affiches()[1].texte);
    EXPECT_EQ(w->contexte().residences.Count(), 1);
    p0017->close();
    retour();

    // A whole backup replaces everything; nothing stays selected.
    Residences autre;
    autre.Ajoute(CResidence("Ailleurs"));
    autre.Ajoute(CResidence("Encore"));
    QDir().mkpath(env.file("autre"));
    // Written by EcritBase with no checksum file; the empty script answers each Yes/No question
    // with Yes.
    ASSERT_TRUE(EcritBase(env.file("autre/base.sgbd"), autre).ok);
    const QByteArray avant = env.read("Base.sgbd");
    clique(w.get(), "Cmdsauver");
    p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    dans<QRadioButton>(p0017, "OptMode(1)")->click();
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    boite.choisira(env.file("autre"));
    clique(p0017, "cmdParcourir");
    clique(p0017, "cmdOK");
    retour();
    // Two residences now, none selected, the list holding both with no current entry.
    EXPECT_EQ(w->contexte().residences.Count(), 2);
    EXPECT_EQ(w->contexte().residenceCourante, nullptr);
    EXPECT_EQ(w->contexte().centraleCourante, nullptr);
    EXPECT_EQ(w->findChild<QComboBox *>("cboresidence")->count(), 2);
    EXPECT_EQ(w->findChild<QComboBox *>("cboresidence")->currentText(), "");
    EXPECT_EQ(env.read("Base.sgbd"), env.read("autre/base.sgbd"));
    // The database replaced is kept as Base.sgbd.bak.
    EXPECT_EQ(env.read("Base.sgbd.bak"), avant);
}

TEST_F(FenetresTransfert, SupportAmovible)
{
    clique(w.get(), "Cmdsauver");
    QWidget *p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    clique(p0017, "cmdOK"); // no medium in the settings
    EXPECT_TRUE(boite.dernier().startsWith("Aucun support amovible n'est défini"));
    p0017->close();
    retour();

    // The medium is a folder not yet created, named by Disquette under [System].
    env.write("Dorvane.ini", "[System]\r\nDisquette=" + env.file("usb").toUtf8() + "\r\n");
    clique(w.get(), "Cmdsauver");
    p0017 = w->dialogueOuvert();
    ASSERT_NE(p0017, nullptr);
    // Ok to the insert prompt makes it ask again; Annuler stops there, leaving P0017 open.
    boite.repondra(Prompter::Reponse::Ok); // medium still missing: asked again
    boite.repondra(Prompter::Reponse::Annuler);
    boite.efface();
    clique(p0017, "cmdOK");
    ASSERT_EQ(boite.affiches().size(), 2);
    EXPECT_TRUE(boite.affiches()[0].texte.startsWith("Veuillez insérer la disquette de sauvegarde dans le lecteur"));
    EXPECT_TRUE(w->dialogueOuvert());
    // Browsing onto the medium offers it instead of a folder.
    QDir().mkpath(env.file("usb/svg"));
    dans<QRadioButton>(p0017, "OptDisk(1)")->click();
    boite.choisira(env.file("usb/svg"));
    // Yes accepts the medium offered for the chosen folder.
    boite.repondra(Prompter::Reponse::Oui);
    clique(p0017, "cmdParcourir");
    EXPECT_TRUE(dans<QRadioButton>(p0017, "OptDisk(0)")->isChecked());
    EXPECT_EQ(dans<QLineEdit>(p0017, "txtBackupPath")->text(), "");
    clique(p0017, "cmdOK");
    retour();
    // The backup lands at the medium's root, not in the svg folder browsed to.
    EXPECT_TRUE(QFile::exists(env.file("usb/base.sgbd")));
}
} // namespace
