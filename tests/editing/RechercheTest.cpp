// Finding a badge anywhere: the key index (prefix, letter case, keys moved
// or deleted) and the "Recherche" window driving the main window.
#include "app/cli/FindCommand.h"
#include "editing/GrilleModele.h"
#include "editing/RechercheCles.h"
#include "editing/ui/MainWindow.h"
#include "editing/ui/RechercheWindow.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/LanceCli.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Two residences; an autonomous unit, an intercom unit and a letter-box
// unit. Serials held as the programmer reads them (capitals), one typed in
// small letters, one that is not a serial, one key not read yet.
Residences installation()
{
    Residences r;
    const auto cle = [](CAppart &appart, const QString &serie) {
        CCleVirdel c;
        c.SetSerie(serie);
        return appart.AjouteVirdel(std::move(c));
    };
    CResidence *nord = r.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    CCentrale *hall = nord->AjouteCentrale(QStringLiteral("Hall"), 1, CodeVirdel, QStringLiteral("7394"),
        QStringLiteral("1"), QStringLiteral("Entrée"), QStringLiteral("Garage"), {}, {}, 0, 0);
    auto a1 = hall->NouvelAppart();
    a1->SetNom(QStringLiteral("A1"));
    cle(*a1, QStringLiteral("0A1B2C3D"))->SetPorte({}, 2);
    cle(*a1, QStringLiteral("0A1B9999"));
    cle(*a1, QString()); // not read yet
    hall->AjouteAppart(std::move(a1));
    auto a2 = hall->NouvelAppart();
    a2->SetNom(QStringLiteral("A2"));
    cle(*a2, QStringLiteral("0a1bffff")); // typed by hand in small letters
    cle(*a2, QStringLiteral("FFFFFFFF"));
    hall->AjouteAppart(std::move(a2));

    CResidence *sud = r.Ajoute(CResidence(QStringLiteral("Le Parc")));
    CCentrale *platine = sud->AjouteCentrale(QStringLiteral("Portail"), 1, CodeProPlatine, QStringLiteral("7394"),
        QStringLiteral("12345678"), QStringLiteral("Entrée"), {}, {}, {}, 0, 0);
    auto b1 = platine->NouvelAppart();
    b1->SetNom(QStringLiteral("B1"));
    cle(*b1, QStringLiteral("00000001"));
    cle(*b1, QStringLiteral("0A1B2C3D"))->SetPlage(QStringLiteral("08:00-19:00"), 1); // same badge again
    platine->AjouteAppart(std::move(b1));
    CCentrale *boites = sud->AjouteCentrale(QStringLiteral("Boîtes"), 2, CodeBoite, QStringLiteral("7394"),
        QStringLiteral("87654321"), {}, {}, {}, {}, 60, 1);
    auto c1 = boites->NouvelAppart();
    c1->SetNom(QStringLiteral("C1"));
    c1->SetNumBoite(7);
    cle(*c1, QStringLiteral("BADGE-7"));
    boites->AjouteAppart(std::move(c1));
    return r;
}

QStringList series(const Residences &r, const IndexCles::Resultat &res)
{
    QStringList s;
    for (const PositionCle &p : res.places)
        s << CleEn(r, p)->GetSerie();
    return s;
}
} // namespace

TEST(editing_search_tests, prefix_and_letter_case)
{
    const Residences r = installation();
    IndexCles index;
    index.construit(r);
    EXPECT_EQ(index.taille(), 7u); // the key not read is not indexed

    struct Cas {
        const char *texte;
        QStringList attendu;
    };
    const Cas cas[] = {
        { "0A1B2C3D", { "0A1B2C3D", "0A1B2C3D" } }, // whole serial, two units
        { "0a1b", { "0A1B2C3D", "0A1B2C3D", "0A1B9999", "0a1bffff" } }, // any case, serial order
        { "  0A1BF ", { "0a1bffff" } }, // blanks around ignored; the small-letter serial as held
        { "0", { "00000001", "0A1B2C3D", "0A1B2C3D", "0A1B9999", "0a1bffff" } },
        { "FFFFFFFF", { "FFFFFFFF" } }, // the top of the range
        { "FFFFFFFF0", {} }, // longer than any serial
        { "badge", { "BADGE-7" } }, // a serial that is not eight digits
        { "1", {} },
        { "", {} },
        { "   ", {} },
    };
    for (const Cas &c : cas) {
        const IndexCles::Resultat res = index.cherche(r, QString::fromUtf8(c.texte), 100);
        EXPECT_EQ(series(r, res), c.attendu) << c.texte;
        EXPECT_EQ(res.total, std::size_t(c.attendu.size())) << c.texte;
    }
    // Cut short: the total still counts every match.
    const IndexCles::Resultat deux = index.cherche(r, QStringLiteral("0"), 2);
    EXPECT_EQ(deux.places.size(), 2u);
    EXPECT_EQ(deux.total, 5u);
}

TEST(editing_search_tests, lines_give_place_and_rights)
{
    const Residences r = installation();
    IndexCles index;
    index.construit(r);
    const auto lignes = LignesRecherche(r, index.cherche(r, QStringLiteral("0A1B2C3D"), 10).places);
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].residence, "Les Tilleuls");
    EXPECT_EQ(lignes[0].centrale, "Hall");
    EXPECT_EQ(lignes[0].appart, "A1");
    EXPECT_EQ(lignes[0].place, (PositionCle { 1, 1, 1, 1 }));
    EXPECT_EQ(lignes[0].droits, "LMMJVSD  00:00-24:00  Portes : 1 3 4"); // door 2 closed
    EXPECT_EQ(lignes[1].residence, "Le Parc");
    EXPECT_EQ(lignes[1].place, (PositionCle { 2, 1, 1, 2 }));
    EXPECT_EQ(lignes[1].droits, "LMMJVSD  08:00-19:00");
    const auto boite = LignesRecherche(r, index.cherche(r, QStringLiteral("BADGE"), 10).places);
    ASSERT_EQ(boite.size(), 1u);
    EXPECT_TRUE(boite[0].droits.endsWith("Boite7")) << qPrintable(boite[0].droits);
}

TEST(editing_search_tests, moved_or_deleted_key_disappears)
{
    Residences r = installation();
    IndexCles index;
    quint64 generation = 1;
    EXPECT_TRUE(index.suit(r, generation));
    EXPECT_FALSE(index.suit(r, generation)); // built once while nothing moves

    // Deleted: the first key of A1. Even before the counter moves, the old
    // place is not given out (another key sits there now).
    CAppart *a1 = r.Item(1)->GetCentrale(1)->GetAppart(1);
    a1->SupprimeVirdel(1);
    EXPECT_EQ(series(r, index.cherche(r, QStringLiteral("0A1B2C3D"), 10)), QStringList { "0A1B2C3D" });
    EXPECT_TRUE(index.suit(r, ++generation));
    const auto apres = index.cherche(r, QStringLiteral("0A1B2C3D"), 10);
    ASSERT_EQ(apres.places.size(), 1u);
    EXPECT_EQ(apres.places[0].residence, 2);
    // The key behind it moved up one place and is still found there.
    EXPECT_EQ(index.cherche(r, QStringLiteral("0A1B9999"), 10).places, (std::vector<PositionCle> { { 1, 1, 1, 1 } }));

    // Moved: the key of B1 goes to A2 of the other residence.
    CAppart *b1 = r.Item(2)->GetCentrale(1)->GetAppart(1);
    CAppart *a2 = r.Item(1)->GetCentrale(1)->GetAppart(2);
    a2->AjouteVirdel(*b1->GetCle(2));
    b1->SupprimeVirdel(2);
    EXPECT_TRUE(index.suit(r, ++generation));
    EXPECT_EQ(index.cherche(r, QStringLiteral("0A1B2C3D"), 10).places, (std::vector<PositionCle> { { 1, 1, 2, 3 } }));

    // A whole residence removed.
    r.Supprime(1);
    EXPECT_TRUE(index.suit(r, ++generation));
    EXPECT_TRUE(index.cherche(r, QStringLiteral("0A1B"), 10).places.empty());
    EXPECT_EQ(index.cherche(r, QStringLiteral("00000001"), 10).places, (std::vector<PositionCle> { { 1, 1, 1, 1 } }));
}

TEST(editing_search_tests, command_line_lists_every_match)
{
    TestEnvironment env;
    const QString base = env.file("Base.sgbd");
    ASSERT_TRUE(EcritBase(base, installation()).ok);
    const auto lance = [&](const QStringList &args, QString *sortie) {
        const CliRun run = LanceCli(FindCommand(), args + QStringList { "--db", base, "--data-dir", env.path() });
        *sortie += run.out;
        return run.status;
    };
    QString sortie;
    EXPECT_EQ(lance({ "0a1b2c" }, &sortie), 0);
    EXPECT_EQ(sortie,
        "0A1B2C3D\tLes Tilleuls\tHall\tA1\tLMMJVSD  00:00-24:00  Portes : 1 3 4\n"
        "0A1B2C3D\tLe Parc\tPortail\tB1\tLMMJVSD  08:00-19:00\n");
    sortie.clear();
    EXPECT_EQ(lance({ "0", "--limit", "2" }, &sortie), 0);
    EXPECT_TRUE(sortie.endsWith("... 3 more\n")) << qPrintable(sortie);
    sortie.clear();
    EXPECT_EQ(lance({ "12" }, &sortie), 1); // nothing found
    EXPECT_TRUE(sortie.isEmpty());
    EXPECT_EQ(lance({}, &sortie), 2);
}

// The command line reads the file keeping only the keys that match: its
// lines are those of the index over the whole installation, whatever the
// prefix (letter case, blanks, digits or not, letters beyond ASCII).
TEST(editing_search_tests, command_line_equals_the_index_over_the_whole_tree)
{
    TestEnvironment env;
    const QString base = env.file("Base.sgbd");
    Residences complet = installation();
    {
        CAppart *appart = complet.Item(2)->GetCentrale(2)->GetAppart(1);
        for (const QString &serie : { QStringLiteral("été-42"), QStringLiteral(" 0A1B blanc"),
                 QStringLiteral("0a1b2c3d"), QStringLiteral("ÉTÉ-7"), QStringLiteral("0A") }) {
            CCleVirdel cle;
            cle.SetSerie(serie);
            appart->AjouteVirdel(std::move(cle));
        }
    }
    ASSERT_TRUE(EcritBase(base, complet).ok);
    Residences relu;
    ASSERT_TRUE(LitBase(base, relu).ok);
    IndexCles index;
    index.construit(relu);
    for (const char *texte : { "0", "0a1b", " 0A1B2C ", "0A1B2C3D", "0A1B2C3D9", "f", "FFFFFFFF", "badge", "BADGE-7",
             "été", "ÉTÉ-", "e", "0A1B blanc", "12", "-", "Z" }) {
        const QString prefixe = QString::fromUtf8(texte);
        SCOPED_TRACE(texte);
        QString attendu;
        const IndexCles::Resultat trouve = index.cherche(relu, prefixe, std::size_t(-1));
        for (const LigneRecherche &l : LignesRecherche(relu, trouve.places))
            attendu += l.serie + '\t' + l.residence + '\t' + l.centrale + '\t' + l.appart + '\t' + l.droits + '\n';
        QString sortie, erreurs;
        QTextStream out(&sortie), err(&erreurs);
        const int code = FindCommand().run({ prefixe, "--db", base, "--data-dir", env.path() }, out, err);
        out.flush();
        EXPECT_EQ(code, trouve.total > 0 ? 0 : 1);
        EXPECT_EQ(sortie, attendu);
    }
}

namespace {
class FenetreRecherche : public FenetrePrincipaleTest {
protected:
    void SetUp() override
    {
        demarre();
        w->contexte().residences = installation();
        w->active(); // what every dialog's end does: the installation changed
        w->montreResidences();
    }
    RechercheWindow *ouvre()
    {
        auto *cmd = w->findChild<QPushButton *>("cmdRecherche");
        EXPECT_TRUE(cmd && cmd->isEnabled());
        cmd->click();
        auto *r = w->findChild<RechercheWindow *>("Recherche");
        EXPECT_TRUE(r && r->isVisible());
        return r;
    }
    QTableWidget *liste(RechercheWindow *r) { return r->findChild<QTableWidget *>("lstresultats"); }
};
} // namespace

TEST_F(FenetreRecherche, typing_lists_keys_everywhere)
{
    RechercheWindow *r = ouvre();
    ASSERT_TRUE(r);
    auto *serie = r->findChild<QLineEdit *>("txtserie");
    ASSERT_TRUE(serie);
    QTest::keyClicks(serie, QStringLiteral("0a1b2"));
    QTableWidget *l = liste(r);
    ASSERT_EQ(l->rowCount(), 2);
    EXPECT_EQ(l->item(0, 0)->text(), "0A1B2C3D");
    EXPECT_EQ(l->item(0, 1)->text(), "Les Tilleuls");
    EXPECT_EQ(l->item(0, 2)->text(), "Hall");
    EXPECT_EQ(l->item(0, 3)->text(), "A1");
    EXPECT_EQ(l->item(1, 1)->text(), "Le Parc");
    EXPECT_EQ(l->item(1, 2)->text(), "Portail");
    EXPECT_EQ(l->item(1, 4)->text(), "LMMJVSD  08:00-19:00");
    EXPECT_EQ(r->findChild<QLabel *>("lblnombre")->text(), "Badges trouvés : 2");
    // Opening again brings the same window forward.
    EXPECT_EQ(ouvre(), r);
}

TEST_F(FenetreRecherche, double_click_selects_the_unit_and_the_key)
{
    RechercheWindow *r = ouvre();
    ASSERT_TRUE(r);
    r->cherche(QStringLiteral("0A1B2C3D"));
    ASSERT_EQ(r->lignes().size(), 2u);

    QTableWidget *l = liste(r);
    emit l->cellDoubleClicked(1, 0); // the badge in Le Parc / Portail
    ContexteSelection &ctx = w->contexte();
    CCentrale *portail = ctx.residences.Item(2)->GetCentrale(1);
    EXPECT_EQ(ctx.residenceCourante, ctx.residences.Item(2));
    EXPECT_EQ(ctx.centraleCourante, portail);
    EXPECT_EQ(ctx.cleCourante, portail->GetAppart(1)->GetCle(2));
    EXPECT_EQ(w->findChild<QComboBox *>("cboresidence")->currentText(), "Le Parc");
    EXPECT_EQ(w->findChild<QComboBox *>("cbocentrale")->currentText(), "Portail");
    ASSERT_GT(ctx.ligneSel, 0);
    EXPECT_EQ(w->grille().litCellule(0, ctx.ligneSel), "B1"); // the key's row
    EXPECT_TRUE(w->grille().ligne(ctx.ligneSel).contains("0A1B2C3D"));

    // The other one, in an autonomous unit of the other residence.
    EXPECT_TRUE(r->choisitLigne(1));
    CCentrale *hall = ctx.residences.Item(1)->GetCentrale(1);
    EXPECT_EQ(ctx.centraleCourante, hall);
    EXPECT_EQ(ctx.cleCourante, hall->GetAppart(1)->GetCle(1));
}

TEST_F(FenetreRecherche, list_follows_a_deleted_key)
{
    RechercheWindow *r = ouvre();
    ASSERT_TRUE(r);
    r->cherche(QStringLiteral("0A1B2C3D"));
    ASSERT_EQ(r->lignes().size(), 2u);
    // A dialog deletes the key in Le Parc; its end activates the main window.
    ContexteSelection &ctx = w->contexte();
    ctx.residences.Item(2)->GetCentrale(1)->GetAppart(1)->SupprimeVirdel(2);
    w->active();
    // A stale row is not followed: the list is made again instead.
    EXPECT_FALSE(r->choisitLigne(2));
    EXPECT_EQ(r->lignes().size(), 1u);
    EXPECT_EQ(liste(r)->rowCount(), 1);
    EXPECT_EQ(liste(r)->item(0, 1)->text(), "Les Tilleuls");
}

TEST_F(FenetreRecherche, escape_closes_it_from_the_box_or_the_list)
{
    for (const char *depuis : { "txtserie", "lstresultats" }) {
        RechercheWindow *r = ouvre();
        ASSERT_TRUE(r);
        QPointer<RechercheWindow> garde(r);
        r->cherche(QStringLiteral("0A1B2C3D"));
        QTest::keyClick(r->findChild<QWidget *>(QString::fromLatin1(depuis)), Qt::Key_Escape);
        ATTEND_QUE(!garde, 5000); // closed, and gone with it
        EXPECT_TRUE(w->isVisible()) << depuis;
    }
}
