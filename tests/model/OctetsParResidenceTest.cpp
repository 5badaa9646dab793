// The bytes kept residence by residence always equal a fresh serialisation
// of the whole installation, whatever the edits, as long as each edit marks
// the residence it touched.
#include "model/OctetsParResidence.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"

#include <gtest/gtest.h>
#include <random>

namespace {
QByteArray assemble(const OctetsParResidence &cache)
{
    QByteArray octets;
    OctetsParResidence::assemble(cache.parties(), octets);
    return octets;
}

CCentrale *ajouteCentrale(CResidence &residence, std::mt19937 &aleas)
{
    const qint32 code = qint32(aleas() % 5);
    return residence.AjouteCentrale(QStringLiteral("C%1").arg(aleas() % 100), residence.Get_QteCentrales() + 1, code,
        QStringLiteral("7394"), code == CodeVirdel ? QStringLiteral("3") : QStringLiteral("0000ABCD"),
        QStringLiteral("Entrée"), {}, {}, {}, 59, 0);
}

void ajouteCle(CCentrale &centrale, std::mt19937 &aleas)
{
    if (centrale.GetNbAppart() == 0) {
        std::unique_ptr<CAppart> appart = centrale.NouvelAppart();
        appart->SetNom(QStringLiteral("Apt %1").arg(aleas() % 50));
        centrale.AjouteAppart(std::move(appart));
    }
    CAppart *appart = centrale.GetAppart(qint32(aleas() % quint32(centrale.GetNbAppart())) + 1);
    CCleVirdel cle(CCle::SansDefauts {});
    cle.SetSerie(QStringLiteral("%1").arg(aleas(), 8, 16, QChar(u'0')).toUpper());
    cle.SetSemaine(QStringLiteral("LMMJV--"));
    if (aleas() % 3 == 0)
        cle.SetPlage(QStringLiteral("08:00-19:00"), 1);
    appart->AjouteVirdel(std::move(cle));
}

TEST(OctetsParResidence, EgauxAUneSerialisationFraicheApresDesEditionsAuHasard)
{
    for (const unsigned graine : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(graine);
        std::mt19937 aleas(graine);
        Residences residences;
        OctetsParResidence cache;
        EXPECT_TRUE(cache.metAJour(residences)); // the first state is always new
        EXPECT_EQ(assemble(cache), OctetsBase(residences));
        for (int pas = 0; pas < 300; ++pas) {
            const int n = residences.Count();
            CResidence *touchee = n ? residences.Item(qint32(aleas() % quint32(n)) + 1) : nullptr;
            bool attendu = true; // the file may change
            switch (n ? aleas() % 9 : 0) {
            case 0:
                touchee = residences.Ajoute(CResidence(QStringLiteral("R%1").arg(pas)));
                break;
            case 1:
                residences.Supprime(qint32(aleas() % quint32(n)) + 1);
                touchee = nullptr; // a removed residence needs no mark
                break;
            case 2:
                touchee->SetNom(touchee->GetNom() + u'x');
                break;
            case 3:
                ajouteCentrale(*touchee, aleas);
                break;
            case 4:
                if (touchee->Get_QteCentrales() == 0)
                    ajouteCentrale(*touchee, aleas);
                ajouteCle(*touchee->GetCentrale(qint32(aleas() % quint32(touchee->Get_QteCentrales())) + 1), aleas);
                break;
            case 5:
                if (touchee->Get_QteCentrales() > 0)
                    touchee->SupprimeCentrale(qint32(aleas() % quint32(touchee->Get_QteCentrales())) + 1);
                else
                    attendu = false;
                break;
            case 6: {
                // the whole tree replaced by a copy (a restore): other objects
                const Residences copie = residences;
                residences = copie;
                touchee = nullptr; // new objects: every residence is new

                break;
            }
            case 7:
                // a residence removed and another put where it was
                residences.Supprime(n);
                touchee = residences.Ajoute(CResidence(QStringLiteral("Nouvelle %1").arg(pas)));
                break;
            default:
                // a dialog that changed nothing still marks its residence
                attendu = false;
                break;
            }
            cache.marque(touchee);
            const bool change = cache.metAJour(residences);
            const QByteArray frais = OctetsBase(residences);
            ASSERT_EQ(assemble(cache), frais) << "step " << pas;
            EXPECT_EQ(cache.taille(), frais.size());
            if (!attendu)
                EXPECT_FALSE(change) << "step " << pas;
        }
    }
}

// What the cache reports as unchanged really is: two calls without an edit.
TEST(OctetsParResidence, RienDeChangeRienARecrire)
{
    Residences residences;
    std::mt19937 aleas(7);
    for (int r = 0; r < 5; ++r) {
        CResidence *residence = residences.Ajoute(CResidence(QStringLiteral("R%1").arg(r)));
        ajouteCle(*ajouteCentrale(*residence, aleas), aleas);
    }
    OctetsParResidence cache;
    EXPECT_TRUE(cache.metAJour(residences));
    EXPECT_FALSE(cache.metAJour(residences));
    cache.toutMarque();
    EXPECT_FALSE(cache.metAJour(residences));
    EXPECT_EQ(assemble(cache), OctetsBase(residences));
}
} // namespace
