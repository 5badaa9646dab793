// Files of the internet update: the update number, the upload descriptor
// and the status file, with the inputs a hostile or broken server or
// upload could give.
#include "remote/FichiersMaj.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
TEST(remote_fichiersmaj_test, NumeroMajTable)
{
    struct Cas {
        QDateTime moment;
        QString tel;
        QString attendu;
    };
    const Cas cas[] = {
        // 10:07:45 on 3 March 2011, number ending in 3456: the hour is not part of it.
        { QDateTime(QDate(2011, 3, 3), QTime(10, 7, 45)), "0123453456",
            "030320110745"
            "3456" },
        { QDateTime(QDate(1999, 12, 31), QTime(23, 59, 9)), "0490001234",
            "311219995909"
            "1234" },
        // A number shorter than four characters gives all of it.
        { QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0)), "12",
            "020120240000"
            "12" },
    };
    for (const Cas &c : cas)
        EXPECT_EQ(NumeroMAJ(c.moment, c.tel), c.attendu) << c.tel.toStdString();
}

TEST(remote_fichiersmaj_test, NumeroSimple)
{
    for (const char *bon : { "0", "0123456789", "12345678901234567890123456789012" })
        EXPECT_TRUE(EstNumeroSimple(QString::fromLatin1(bon))) << bon;
    for (const char *mauvais :
        { "", "123456789012345678901234567890123", "01 23", "+33123", "../12", "12/34", "..", "12\n", "1a" })
        EXPECT_FALSE(EstNumeroSimple(QString::fromLatin1(mauvais))) << mauvais;
    EXPECT_FALSE(EstNumeroSimple(QString::fromUtf8("١٢٣"))); // digits of another script
}

TEST(remote_fichiersmaj_test, DescripteurAllerRetour)
{
    TestEnvironment env; // code page of the default settings
    const DescripteurMaj d { QString::fromUtf8("Entrée Bâtiment C"), "0123456789", "0303201107453456" };
    const QByteArray octets = EcritDescripteur(d);
    EXPECT_EQ(octets,
        QByteArray("Entr\xE9"
                   "e B\xE2timent C\r\n0123456789\r\n0303201107453456\r\n"));
    const auto lu = LitDescripteur(octets);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->nom, d.nom);
    EXPECT_EQ(lu->telephone, d.telephone);
    EXPECT_EQ(lu->numeroMaj, d.numeroMaj);

    // A line break inside a value cannot add a line.
    const auto casse = LitDescripteur(EcritDescripteur({ "Hall\r\n../../etc", "0123", "x" }));
    ASSERT_TRUE(casse);
    EXPECT_EQ(casse->nom, "Hall  ../../etc");
    EXPECT_EQ(casse->telephone, "0123");
}

TEST(remote_fichiersmaj_test, DescripteurLectures)
{
    struct Cas {
        QByteArray octets;
        bool lu;
        QString tel;
    };
    const Cas cas[] = {
        { "Hall\n0123\n0303201107453456\n", true, "0123" },
        { "Hall\r\n0123\r\n0303201107453456", true, "0123" }, // no final line end
        { "Hall\r\n0123\r\n0303201107453456\r\n\r\n\n", true, "0123" }, // empty lines after
        { "Hall\r\n0123\r\n", false, {} }, // two lines
        { "Hall\r\n0123\r\n1\r\n2\r\n", false, {} }, // four lines
        { "Hall\r\n\r\n1\r\n", false, {} }, // no telephone
        { "\r\n0123\r\n1\r\n", false, {} }, // no name
        { "Hall\r01\r\n0123\r\n1\r\n", false, {} }, // lone CR inside a value
        { QByteArray("Hall\0x\r\n0123\r\n1\r\n", 17), false, {} }, // NUL inside a value
        { "", false, {} }, { QByteArray(TailleMaxFichierMaj + 1, 'a'), false, {} }, // too big
    };
    for (const Cas &c : cas) {
        const auto d = LitDescripteur(c.octets);
        EXPECT_EQ(bool(d), c.lu) << c.octets.left(40).toStdString();
        if (d) {
            EXPECT_EQ(d->telephone, c.tel);
        }
    }
}

TEST(remote_fichiersmaj_test, EtatsAllerRetour)
{
    TestEnvironment env;
    const char *etats[] = { EtatsMaj::EnAttente, EtatsMaj::EnCours, EtatsMaj::Fini, EtatsMaj::MDPIncorrect,
        EtatsMaj::DonneeInvalide, EtatsMaj::ErrCom };
    for (const char *nom : etats) {
        EtatMaj e { QString::fromLatin1(nom), TexteFinMaj(QDateTime(QDate(2011, 5, 12), QTime(22, 30, 41))), "A1B2C3D4",
            1500, 17, 400, 255 };
        const QByteArray octets = EcritEtatMaj(e);
        EXPECT_EQ(octets.count("\r\n"), 7);
        const auto lu = LitEtatMaj(octets);
        ASSERT_TRUE(lu) << nom;
        EXPECT_EQ(lu->etat, e.etat);
        EXPECT_EQ(lu->dateFin(), "12/05/2011");
        EXPECT_EQ(lu->heureFin(), "22:30");
        EXPECT_EQ(lu->id, "A1B2C3D4");
        EXPECT_EQ(lu->nbCle, 1500);
        EXPECT_EQ(lu->crcCle, 17);
        EXPECT_EQ(lu->nbFiche, 400);
        EXPECT_EQ(lu->crcFiche, 255);
        const bool final = QByteArray(nom) != EtatsMaj::EnAttente && QByteArray(nom) != EtatsMaj::EnCours;
        EXPECT_EQ(lu->estFinal(), final) << nom;
    }
}

TEST(remote_fichiersmaj_test, EtatsLectures)
{
    struct Cas {
        QByteArray octets;
        bool lu;
        QString capitales;
    };
    const Cas cas[] = {
        { "fini\n12/05/2011 22:30\n7\n3\n1\n2\n9\n", true, "FINI" }, // any letter case, LF
        { "ENCOURS\r\n12/05/2011 22:30\r\n\r\n\r\n\r\n\r\n\r\n", true, "ENCOURS" }, // empty numbers read 0
        { "errdecomm\n\n\n0\n0\n0\n0", true, "ERRDECOMM" },
        { "Fini\n\n7\n3\n1\n2\n", false, {} }, // six lines
        { "Termine\n\n7\n3\n1\n2\n9\n", false, {} }, // unknown state
        { "Fini\n\n7\nabc\n1\n2\n9\n", false, {} }, // not a number
        { "Fini\n\n7\n-1\n1\n2\n9\n", false, {} }, // negative count
        { "Fini\n\n7\n3\n256\n2\n9\n", false, {} }, // CRC above 255
        { "Fini\n\n7\n99999999999\n1\n2\n9\n", false, {} }, // overflowing count
        { QByteArray(TailleMaxFichierMaj + 1, '\n'), false, {} },
    };
    for (const Cas &c : cas) {
        const auto e = LitEtatMaj(c.octets);
        EXPECT_EQ(bool(e), c.lu) << c.octets.left(30).toStdString();
        if (e) {
            EXPECT_EQ(e->etatCapitales(), c.capitales);
        }
    }
}
} // namespace
