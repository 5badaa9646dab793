// Backup cards of telephone-line units as the unit takes them: a unit
// loaded from the card holds every intercom record of the database with
// its apartment's handset number, whether that number is empty, a number
// or not a number; and the card dorvane-sim keeps after a card update is
// the one `dorvane-cli card build` makes.
#include "SimulatorFixture.h"

#include "PstnUnit.h"

#include "app/cli/CardCommand.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "programmer/SerialControl.h"
#include "startup/Parametres.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"
#include "update/MiseAJourCarte.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace ImageCarte;

namespace {
const QDateTime Quand(QDate(2025, 6, 12), QTime(14, 30, 20));

// An apartment as drawn: its handset text and the number the unit must
// show for it.
struct AppartTire {
    QString combine;
    int numero = 0;
};

// Random telephone-line units: apartments whose handset text is empty, a
// number or a text that is not one (its leading digits, if any, make the
// number), each with keys and one to three records.
class Tirage {
public:
    explicit Tirage(quint32 graine)
        : m_hasard(graine)
    {
    }

    int entre(int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(m_hasard); }

    QString lettres(int n)
    {
        QString texte;
        for (int i = 0; i < n; ++i)
            texte.append(QChar(u'A' + entre(0, 25)));
        return texte;
    }

    AppartTire combine()
    {
        switch (entre(0, 3)) {
        case 0:
            return { QString(), 0 };
        case 1: {
            // 255 then 0 is the free slot's mark: a handset of 255 cannot
            // be held on the card.
            int n = entre(1, 9999);
            if (n == 255)
                ++n;
            return { QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')), n };
        }
        case 2: {
            const int n = entre(1, 254);
            return { QString::number(n) + lettres(entre(1, 3)), n };
        }
        default:
            return { lettres(entre(1, 4)), 0 };
        }
    }

    std::unique_ptr<CCentrale> centrale(QList<AppartTire> &apparts)
    {
        auto centrale = CreeCentrale(CodeProRTC);
        centrale->SetNom(QStringLiteral("U"));
        const int nbApparts = entre(1, 12);
        for (int a = 0; a < nbApparts; ++a) {
            auto appart = centrale->NouvelAppart();
            const AppartTire tire = combine();
            apparts.append(tire);
            appart->SetNom(QStringLiteral("APP%1").arg(a));
            appart->SetNumCombine(tire.combine);
            appart->SetNumtel(QStringLiteral("04%1").arg(entre(0, 99999999), 8, 10, QChar(u'0')));
            for (int k = entre(0, 3); k > 0; --k) {
                CCleVirdel cle;
                cle.SetSerie(QStringLiteral("%1").arg(quint32(m_hasard()), 8, 16, QChar(u'0')).toUpper());
                appart->AjouteVirdel(std::move(cle));
            }
            for (int f = entre(1, 3); f > 0; --f) {
                CPlatineCom fiche;
                fiche.SetNom(lettres(entre(2, 12)));
                fiche.SetId(entre(0, 1) ? lettres(entre(1, 4)) : QString());
                fiche.SetNumAppel(entre(0, 4) ? QString::number(entre(1, 9999)) : QString());
                fiche.SetGroupe(qint16(entre(0, 3)));
                appart->AjoutePlatine(fiche);
            }
            centrale->AjouteAppart(std::move(appart));
        }
        return centrale;
    }

private:
    std::mt19937 m_hasard;
};

// The records a unit holding the unit's data lists, in the simulator's
// own words (handset, call number, group, telephone, name|identifier), one
// line each in sorted order.
std::string fichesAttendues(const CCentrale &centrale, const QList<AppartTire> &apparts)
{
    QStringList lignes;
    for (int a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (int f = 1; f <= appart->GetNbPlatine(); ++f) {
            const CPlatine *fiche = appart->GetPlatine(f);
            lignes.append(QStringLiteral("record: %1 %2 %3 %4 %5|%6")
                              .arg(apparts[a - 1].numero)
                              .arg(fiche->GetNumAppel().toInt())
                              .arg(fiche->GetGroupe())
                              .arg(appart->GetNumTel(), fiche->GetNom(), fiche->GetId()));
        }
    }
    lignes.sort();
    return lignes.join(u'\n').toStdString();
}

std::string fichesUnite(const QByteArray &carte)
{
    PstnUnit unite(QStringLiteral("1234"), Cle {});
    QString erreur;
    EXPECT_TRUE(unite.loadCard(carte, &erreur)) << qPrintable(erreur);
    QStringList lignes = unite.dump().split(u'\n').filter(QStringLiteral("record: "));
    lignes.sort();
    return lignes.join(u'\n').toStdString();
}

QByteArray octetsFichier(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The card bytes of a unit's sector image.
QByteArray carteDe(const QByteArray &image)
{
    return QByteArray(2112, '\0') + image.left(45936);
}
} // namespace

TEST(update_pstn_card_test, UnitLoadedFromTheCardShowsEveryRecord)
{
    TestEnvironment env;
    const QList<AppartTire> apparts
        = { { "", 0 }, { "abc", 0 }, { "12a", 12 }, { "0042", 42 }, { " 7", 7 }, { "0300", 300 } };
    auto centrale = CreeCentrale(CodeProRTC);
    for (const AppartTire &tire : apparts) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QStringLiteral("APP") + tire.combine);
        appart->SetNumCombine(tire.combine);
        appart->SetNumtel(QStringLiteral("0412"));
        CPlatineCom fiche;
        fiche.SetNom(QStringLiteral("NOM") + QString::number(centrale->GetNbAppart()));
        fiche.SetNumAppel(QStringLiteral("12"));
        appart->AjoutePlatine(fiche);
        centrale->AjouteAppart(std::move(appart));
    }
    QByteArray image(TailleImage, '\0');
    const ImageConstruite r = GenereImageRTC(*centrale, image, Quand);
    ASSERT_EQ(r.resultat, ResultatImage::Ok);
    EXPECT_EQ(r.tampon->nbFiches, 6);
    EXPECT_EQ(fichesUnite(carteDe(image)), fichesAttendues(*centrale, apparts));
}

// Seeded random units: `card build` against the card dorvane-sim keeps
// after an update through the programmer, then against the unit that
// loads it. A few units go through the programmer; more are built and
// loaded directly.
TEST(update_pstn_card_test, CardBuildAndTheCardKeptAfterAnUpdateAgree)
{
    TestEnvironment env;
    IsolatedPortTable table;
    Simulator sim { env.path() };
    ASSERT_TRUE(sim.started) << qPrintable(sim.error());
    constexpr int Port = 6;
    PortTable::setEntry(Port, sim.path());
    Parametres().portProg = Port;
    Parametres().facteurTimeOut = 1.0f;

    Tirage tirage(2512);
    for (int essai = 0; essai < 40; ++essai) {
        SCOPED_TRACE(essai);
        QList<AppartTire> apparts;
        std::unique_ptr<CCentrale> centrale = tirage.centrale(apparts);
        const std::string attendues = fichesAttendues(*centrale, apparts);
        if (essai >= 3) {
            QByteArray image(TailleImage, '\0');
            ASSERT_EQ(GenereImageRTC(*centrale, image, Quand).resultat, ResultatImage::Ok);
            EXPECT_EQ(fichesUnite(carteDe(image)), attendues);
            continue;
        }

        const QString dump = env.file(QStringLiteral("carte%1.bin").arg(essai));
        ASSERT_TRUE(sim("card backup 5E6F7081 dump " + dump));
        env.write(QStringLiteral("avant.bin"), octetsFichier(dump));
        Residences residences;
        residences.Ajoute(CResidence(QStringLiteral("R")))->AjouteCentrale(centrale->Clone());
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);

        SerialControl control;
        ASSERT_EQ(OpenPort(Parametres().modeLiaison, Port, control), 0);
        QByteArray entete, secteur;
        ASSERT_EQ(LitSauvegarde(control, entete, secteur, true), IssueCarte::Ok);
        ASSERT_EQ(PrepareMiseAJour(*centrale, entete, secteur, Quand, true).resultat, ResultatImage::Ok);
        ASSERT_EQ(EcritSauvegarde(control, entete, secteur), IssueCarte::Ok);
        ClosePort(control);

        QString sortie, erreurs;
        QTextStream out(&sortie), err(&erreurs);
        ASSERT_EQ(CardCommand().run({ "build", "--db", env.file("Base.sgbd"), "--residence", "R", "--unit", "U",
                                        "--card", env.file("avant.bin"), "--out", env.file("construite.bin"), "--now",
                                        Quand.toString(Qt::ISODate) },
                      out, err),
            0)
            << qPrintable(erreurs);
        const QByteArray gardee = octetsFichier(dump);
        const QByteArray construite = octetsFichier(env.file("construite.bin"));
        ASSERT_EQ(gardee.size(), construite.size());
        const auto ecart = std::mismatch(gardee.begin(), gardee.end(), construite.begin());
        EXPECT_TRUE(ecart.first == gardee.end()) << "first difference at card address " << ecart.first - gardee.begin();
        EXPECT_EQ(fichesUnite(gardee), attendues);
    }
}
