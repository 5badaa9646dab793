#include "editing/ContenuGrille.h"
#include "editing/ContexteSelection.h"
#include "editing/GrilleLignes.h"
#include "editing/GrilleModele.h"
#include "editing/GrilleVues.h"
#include "model/CResidence.h"

#include <gtest/gtest.h>

namespace {
// A key without any range and opening every door.
CCleVirdel cleSimple(const QString &serie)
{
    CCleVirdel cle;
    cle.SetSerie(serie);
    return cle;
}

TEST(LignesDeGrille, CleSansPlageAllerRetour)
{
    CAppartSeul appart;
    appart.SetNom("A12");
    appart.SetLabel("Dupont");
    const CCleVirdel cle = cleSimple("0A1B2C3D");
    const QStringList ligne = LigneCleVirdel(appart, cle);
    EXPECT_EQ(ligne,
        (QStringList {
            "A12", "Dupont", "0A1B2C3D", "LMMJVSD", "00:00-24:00", "00:00-00:00", "00:00-00:00", "X", "X", "X", "X" }));
    const auto relue = CleVirdelDeLigne(ligne);
    EXPECT_EQ(relue->GetNbPlage(), 0);
    EXPECT_EQ(relue->GetNbPorte(), 0);
    EXPECT_TRUE(relue->EstEgal(cle));
}

TEST(LignesDeGrille, PlagesEtPortesFermees)
{
    CAppartSeul appart;
    CCleVirdel cle = cleSimple("11223344");
    cle.SetSemaine("LMMJV--");
    cle.SetPlage("08:00-12:00", 1);
    cle.SetPlage("14:00-18:00", 3);
    cle.SetPorte("", 2);
    const QStringList ligne = LigneCleVirdel(appart, cle);
    EXPECT_EQ(
        ligne.mid(3), (QStringList { "LMMJV--", "08:00-12:00", "00:00-00:00", "14:00-18:00", "X", "", "X", "X" }));
    EXPECT_TRUE(CleVirdelDeLigne(ligne)->EstEgal(cle));
    // a view-1 row only holds door 1
    EXPECT_EQ(LigneCle(appart, cle).size(), 8);
    EXPECT_FALSE(CleDeLigne(LigneCle(appart, cle))->EstEgal(cle)); // door 2 is not in that row
}

TEST(LignesDeGrille, SerieMarqueeTOuS)
{
    CAppartSeul appart;
    QStringList ligne = LigneCle(appart, cleSimple("CAFE0001"));
    for (const char *prefixe : { "T-", "S-" }) {
        ligne[2] = QString::fromLatin1(prefixe) + "CAFE0001";
        EXPECT_EQ(CleDeLigne(ligne)->GetSerie(), "CAFE0001");
    }
}

TEST(LignesDeGrille, BoiteAuxLettres)
{
    struct Cas {
        const char *texte;
        bool connu;
        qint16 numero;
    };
    const Cas cas[] = { { "Local Technique", true, 0 }, { "Les boites", true, 62 }, { "Les tableaux", true, 61 },
        { "Boite7", true, 7 }, { "Boite60", true, 60 }, { "Cave", false, 0 }, { "", false, 0 } };
    for (const Cas &c : cas) {
        qint16 numero = -5;
        EXPECT_EQ(NumBoiteDeTexte(QString::fromUtf8(c.texte), &numero), c.connu) << c.texte;
        EXPECT_EQ(numero, c.connu ? c.numero : qint16(-5)) << c.texte;
    }
    CAppartBoite appart;
    appart.SetNom("B3");
    appart.SetNumBoite(7);
    const QStringList ligne = LigneCleBoite(appart, cleSimple("01020304"));
    EXPECT_EQ(ligne.value(8), "Boite7");
    const auto relu = AppartDeLigne(CodeBoite, VueClesBoite, ligne);
    EXPECT_EQ(relu->GetNumBoite(), 7);
    QStringList autre = ligne;
    autre[8] = "Cave";
    EXPECT_EQ(AppartDeLigne(CodeBoite, VueClesBoite, autre)->GetNumBoite(), -1); // left unset
}

TEST(Filtres, PrefixeSansCasse)
{
    EXPECT_TRUE(PasseFiltre("Dupont", ""));
    EXPECT_TRUE(PasseFiltre("Dupont", "dup"));
    EXPECT_TRUE(PasseFiltre("Dupont", "DUPONT"));
    EXPECT_FALSE(PasseFiltre("Dupont", "Dupontel")); // longer than the field
    EXPECT_FALSE(PasseFiltre("Dupont", "upo"));
    EXPECT_FALSE(PasseFiltre("", "a"));
}

// A code 2 unit: two apartments, keys and intercom records.
class GrilleCentrale : public ::testing::Test {
protected:
    void SetUp() override
    {
        CResidence *residence = ctx.residences.Ajoute(CResidence("R"));
        CCentrale *centrale = residence->AjouteCentrale("C", 1, CodeProPlatine, {}, {}, {}, {}, {}, {}, 0, 0);
        for (const char *nom : { "A1", "B2" }) {
            auto appart = centrale->NouvelAppart();
            appart->SetNom(nom);
            appart->SetLabel(QString::fromLatin1(nom) + "-label");
            appart->SetNumCombine(QString::fromLatin1(nom) == "A1" ? "0101" : "0202");
            for (int i = 0; i < 3; ++i)
                appart->AjouteVirdel(cleSimple(QStringLiteral("%1%2").arg(nom).arg(i, 6, 10, QChar('0'))));
            CPlatineCom fiche;
            fiche.SetNom(QString::fromLatin1(nom) + " Martin");
            fiche.SetId(QString::fromLatin1(nom) == "A1" ? "17" : "29");
            fiche.SetNumAppel("3");
            appart->AjoutePlatine(fiche);
            centrale->AjouteAppart(std::move(appart));
        }
        ctx.choisitResidence("R");
        ctx.choisitCentrale("C");
        ctx.vueGrille = VueCles;
    }
    CCentrale &centrale() { return *ctx.centraleCourante; }
    ContexteSelection ctx;
};

TEST_F(GrilleCentrale, LignesEnOrdreDuModeleEtFiltres)
{
    EXPECT_EQ(LignesGrille(centrale(), VueCles).size(), 6);
    EXPECT_EQ(LignesGrille(centrale(), VueCles).first().value(2), "A1000000");
    FiltresGrille f;
    f[size_t(Filtre::Appart)] = "b";
    EXPECT_EQ(LignesGrille(centrale(), VueCles, f).size(), 3);
    f[size_t(Filtre::Serie)] = "b2000001";
    EXPECT_EQ(LignesGrille(centrale(), VueCles, f).size(), 1);

    FiltresGrille p;
    EXPECT_EQ(LignesGrille(centrale(), VuePlatineCom, p).size(), 2);
    p[size_t(Filtre::Combine)] = "02";
    ASSERT_EQ(LignesGrille(centrale(), VuePlatineCom, p).size(), 1);
    EXPECT_EQ(
        LignesGrille(centrale(), VuePlatineCom, p).first(), (QStringList { "B2", "B2 Martin", "29", "3", "0202" }));
    p[size_t(Filtre::Combine)].clear();
    p[size_t(Filtre::Id)] = "1";
    EXPECT_EQ(LignesGrille(centrale(), VuePlatineCom, p).size(), 1);
    // the serial filter has no part in the records views
    p[size_t(Filtre::Serie)] = "zzz";
    EXPECT_EQ(LignesGrille(centrale(), VuePlatineCom, p).size(), 1);
}

TEST_F(GrilleCentrale, DeuxClesIdentiquesLaDerniereDevientCourante)
{
    CAppart *b2 = centrale().GetAppart(2);
    const CCle *source = b2->GetCle(1);
    CCle *copie1 = DupliqueCle(*b2, *source, VueCles);
    CCle *copie2 = DupliqueCle(*b2, *source, VueCles);
    ASSERT_TRUE(copie1 && copie2);
    EXPECT_EQ(copie1->GetSerie(), "");
    const QList<QStringList> lignes = LignesGrille(centrale(), VueCles);
    ASSERT_EQ(lignes.size(), 8);
    ChoisitDepuisLigne(ctx, lignes.at(6)); // the first copy's row
    EXPECT_EQ(ctx.appartCourant, b2);
    EXPECT_EQ(ctx.cleCourante, copie2);
}

TEST_F(GrilleCentrale, FicheDeLaLigne)
{
    ctx.vueGrille = VuePlatineCom;
    const QList<QStringList> lignes = LignesGrille(centrale(), VuePlatineCom);
    ChoisitDepuisLigne(ctx, lignes.at(1));
    EXPECT_EQ(ctx.appartCourant, centrale().GetAppart(2));
    EXPECT_EQ(ctx.platineCourante, centrale().GetAppart(2)->GetPlatine(1));
    EXPECT_EQ(ctx.cleCourante, nullptr);
}

TEST_F(GrilleCentrale, DuplicationCopieLesDroitsDeLaVue)
{
    CAppart *a1 = centrale().GetAppart(1);
    CCle *source = a1->GetCle(1);
    source->SetPlage("08:00-09:00", 2);
    source->SetPorte("", 1);
    source->SetPorte("", 3);
    source->SetSemaine("L------");
    const CCle *copie = DupliqueCle(*a1, *source, VueCles);
    EXPECT_EQ(copie->GetPlageHoraire(2), "08:00-09:00");
    EXPECT_FALSE(copie->GetBoolporte(1));
    EXPECT_TRUE(copie->GetBoolporte(3)); // a mini unit's view copies door 1 only
    EXPECT_EQ(copie->GetSemaine(), "L------");
    EXPECT_FALSE(DupliqueCle(*a1, *source, VueClesVirdel)->GetBoolporte(3));
}

TEST_F(GrilleCentrale, LimiteDeCles)
{
    CAppart *a1 = centrale().GetAppart(1);
    while (centrale().GetNbCle() < 1499)
        a1->AjouteVirdel(cleSimple(""));
    EXPECT_FALSE(CentralePleine(centrale()));
    a1->AjouteVirdel(cleSimple(""));
    EXPECT_TRUE(CentralePleine(centrale()));
}

TEST(GrilleModele, SelectionCouleursEtTri)
{
    GrilleModele grille;
    EXPECT_EQ(grille.nombreColonnes(), 11);
    grille.prepareColonnes(VuePlatineCom);
    EXPECT_EQ(grille.litCellule(4, 0), QStringLiteral("N°Combiné"));
    grille.remplit({ { "b" }, { "a" }, { "B" }, { "c" } });
    grille.selectionneLigne(2, 0);
    EXPECT_EQ(grille.couleur(2), GrilleModele::Couleur::Jaune);
    grille.selectionneLigne(4, 2);
    EXPECT_EQ(grille.couleur(2), GrilleModele::Couleur::Blanc);
    // rows 0 or beyond the last paint nothing
    grille.selectionneLigne(0, 9);
    grille.deselectionneLigne(5);
    EXPECT_EQ(grille.couleur(4), GrilleModele::Couleur::Jaune);
    grille.marqueLigneErreur(1);

    // case-sensitive: capitals first; colours move with their rows
    EXPECT_EQ(grille.trie(0, true), 4);
    QStringList ordre;
    for (int l = 1; l <= grille.nombreLignes(); ++l)
        ordre << grille.litCellule(0, l);
    EXPECT_EQ(ordre, (QStringList { "B", "a", "b", "c" }));
    EXPECT_EQ(grille.couleur(3), GrilleModele::Couleur::Rouge);
    EXPECT_EQ(grille.trie(0, false), 1);
    EXPECT_EQ(grille.litCellule(0, 1), "c");
    EXPECT_EQ(grille.ligne(1).size(), 5); // padded to the column count
}

// Column widths: needs first, the room left in proportion to the shares,
// the room filled exactly; needs beyond the room scroll.
TEST(LargeursColonnes, BesoinsPuisPartsDeLaPlace)
{
    struct Cas {
        QList<int> parts;
        QList<int> besoins;
        int place;
        QList<int> attendu;
    };
    const Cas cas[] = {
        { { 1, 1 }, { 10, 10 }, 100, { 50, 50 } }, // shares alone
        { { 3, 1 }, { 10, 10 }, 100, { 75, 25 } },
        { { 1, 1, 1 }, { 10, 10, 10 }, 100, { 34, 33, 33 } }, // the lost pixel given
        { { 1, 1 }, { 80, 10 }, 100, { 80, 20 } }, // a need above its share
        { { 2, 1, 1 }, { 10, 70, 10 }, 100, { 20, 70, 10 } }, // the others share the rest
        { { 1, 1 }, { 80, 40 }, 100, { 80, 40 } }, // needs beyond the room: the grid scrolls
        { { 1, 1 }, { 50, 50 }, 100, { 50, 50 } },
        { { 0, 0 }, { 10, 10 }, 40, { 20, 20 } }, // no share counts as an equal one
        { {}, {}, 100, {} },
    };
    for (const Cas &c : cas) {
        const QList<int> l = LargeursColonnes(c.parts, c.besoins, c.place);
        EXPECT_EQ(l, c.attendu) << c.place;
    }

    // A 4-door unit at the room a 1024-pixel screen leaves the grid: every
    // column its need, no scrolling, the room filled.
    QList<int> parts;
    for (const ColonneGrille &col : ColonnesVue(VueClesVirdel))
        parts << col.largeurTwips;
    const QList<int> besoins { 96, 74, 118, 72, 84, 84, 84, 26, 26, 26, 26 };
    const QList<int> l = LargeursColonnes(parts, besoins, 790);
    int total = 0;
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_GE(l[i], besoins[i]) << i;
        total += l[i];
    }
    EXPECT_EQ(total, 790);
    EXPECT_GT(l[0], l[3]); // the apartment's column keeps the larger share
}

// The needs skip texts that cannot be wider than the widest so far; the
// result is that of measuring every text.
TEST(LargeursColonnes, BesoinsDesTextesCommeSiToutEtaitMesure)
{
    // Letters 4 pixels wide, "W" 9: the widest text is not the longest.
    const auto largeur = [](const QString &t) {
        int l = 0;
        for (QChar c : t)
            l += c == u'W' ? 9 : 4;
        return l;
    };
    int mesures = 0;
    const auto compte = [&](const QString &t) {
        ++mesures;
        return largeur(t);
    };
    // A first row wider than any other in its first two columns.
    QList<QStringList> lignes { { "WWWWWWWW", "WWWWWWWWW", "X" } };
    for (int i = 0; i < 2000; ++i)
        lignes << QStringList { QStringLiteral("Apt %1").arg(101 + i % 12), QStringLiteral("iiiiiiii"), "X" };
    lignes << QStringList { "WWWW", "iiiiiiiii" } << QStringList { "Apt 101" };
    const QList<int> besoins = BesoinsColonnes(lignes, { 10, 10, 10 }, compte, 9, 6);
    QList<int> attendu { 10, 10, 10 };
    for (const QStringList &ligne : lignes)
        for (int c = 0; c < ligne.size(); ++c)
            attendu[c] = std::max(attendu[c], largeur(ligne[c]) + 6);
    EXPECT_EQ(besoins, attendu);
    // At most the first two columns' first texts and the third column's "X"
    // of every row (9 + 6 pixels might be wider than its 10): not the 4000
    // cells of the first two columns.
    EXPECT_LE(mesures, 2 + 2001);
}
} // namespace
