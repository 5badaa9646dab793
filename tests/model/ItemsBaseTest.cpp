#include "model/ItemsBase.h"
#include "model/BaseFichier.h"

#include "startup/CodePage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A text item is scanned eight bytes at a time: whatever word the first byte
// that ends it or marks it lies in, it is found at its place.
TEST(ItemsBase, UnOctetParticulierAChaquePlaceDUnTexte)
{
    struct Cas {
        char octet;
        bool finit; // ends the text
        bool forme; // still in the writer's form
    };
    const Cas cas[] = {
        { ',', true, false }, // the writer never leaves one unquoted
        { '\r', true, false }, // CR without LF
        { '\n', true, false },
        { '\x01', false, false },
        { '\x1f', false, false },
        { '\xe9', false, true }, // é in code page 1252
        { ' ', false, true }, // not at the start: a leading blank is skipped
        { '+', false, true },
        { '-', false, true },
        { '\x7f', false, true },
    };
    const CodePage page(1252);
    for (const Cas &c : cas) {
        for (int place = c.octet == ' ' ? 1 : 0; place < 20; ++place) {
            QByteArray texte(20, 'a');
            texte[place] = c.octet;
            const QByteArray octets = texte + "\r\nsuite\r\n";
            LecteurItems items(octets, page);
            const QByteArrayView lu = items.texteBrut();
            const QByteArray attendu = c.finit ? texte.left(place) : texte;
            EXPECT_EQ(lu, attendu) << "byte " << int(quint8(c.octet)) << " at " << place;
            if (!c.finit) {
                EXPECT_EQ(items.formeEcrivain(), c.forme) << "byte " << int(quint8(c.octet)) << " at " << place;
            }
        }
    }
}

// Equal texts come back as one shared copy, across a table that grows and
// beyond the number of texts it keeps; every text stays the one read.
TEST(ItemsBase, TextesPartagesAuDelaDeLaTable)
{
    const CodePage page(1252);
    const LecteurItems lecteur(QByteArrayView(), page);
    TextesPartages partages;
    constexpr int Nombre = 70000; // more than the table keeps
    QByteArray octets;
    for (int i = 0; i < Nombre; ++i)
        octets += "Appartement " + QByteArray::number(i) + '\xe9';
    // views into one block that stays in place, as the file being read does
    std::vector<QByteArrayView> vues;
    for (qsizetype debut = 0; debut < octets.size();) {
        const qsizetype fin = octets.indexOf('\xe9', debut) + 1;
        vues.emplace_back(octets.constData() + debut, fin - debut);
        debut = fin;
    }
    std::vector<QString> premiers;
    for (int i = 0; i < Nombre; ++i) {
        bool nouveau = false;
        premiers.push_back(partages.depuis(vues[size_t(i)], lecteur, &nouveau));
        ASSERT_TRUE(nouveau) << i;
        ASSERT_EQ(premiers.back(), QStringLiteral("Appartement %1é").arg(i));
    }
    // Short texts too, of every length up to 17 bytes (the tail of a text is
    // read in several ways).
    const QByteArray courts = "0123456789ABCDEFG";
    for (qsizetype n = 1; n <= courts.size(); ++n) {
        const QString a = partages.depuis(QByteArrayView(courts.constData(), n), lecteur);
        EXPECT_EQ(a, QString::fromLatin1(courts.left(n)));
    }
    int partagees = 0;
    for (int i = 0; i < Nombre; ++i) {
        // the same bytes elsewhere
        const QByteArray copie = vues[size_t(i)].toByteArray();
        bool nouveau = false;
        const QString encore = partages.depuis(copie, lecteur, &nouveau);
        ASSERT_EQ(encore, premiers[size_t(i)]) << i;
        if (!nouveau) {
            ++partagees;
            EXPECT_TRUE(encore.isSharedWith(premiers[size_t(i)])) << i;
        }
    }
    EXPECT_EQ(partagees, 1 << 16);
    bool nouveau = false;
    EXPECT_TRUE(partages.depuis(QByteArrayView(), lecteur, &nouveau).isEmpty());
    EXPECT_FALSE(nouveau);
}

// The usual serials (eight capital hexadecimal digits) are held as numbers,
// any other as a text; both read and write back byte for byte.
TEST(ItemsBase, SeriesLuesEnNombreOuEnTexte)
{
    TestEnvironment env;
    const char *series[]
        = { "0A1B2C3D", "FFFFFFFF", "00000000", "09AF09AF", "0a1b2c3d", "0A1B2C3G", "0A1B2C3@", "0A1B2C3/",
              "0A1B2C3:", "0A1B2C3`", "0A1B2C3", "0A1B2C3D0", "0A1B2C\xc9\x33", "", "K" }; // \x33: the digit 3 after É
    for (const char *serie : series) {
        const QByteArray fichier
            = QByteArray("v1.2.1\r\n 1 \r\nR\r\n 1 \r\n 1 \r\nC\r\n\r\n\r\n\r\n 1 \r\n\r\n\r\n\r\n") + serie
            + "\r\n 1 \r\n 1 \r\nTrue\r\nLMMJVSD\r\n 0 \r\n 0 \r\n";
        Residences residences;
        const ResultatLecture lu = LitBaseOctets(fichier, residences);
        ASSERT_TRUE(lu.ok) << serie << ": " << lu.erreur.toStdString();
        const CCle *cle = residences.Item(1)->GetCentrale(1)->GetAppart(1)->GetCle(1);
        EXPECT_EQ(cle->GetSerie(), CurrentCodePage().decode(QByteArray(serie))) << serie;
        EXPECT_EQ(OctetsBase(residences), fichier) << serie;
    }
}

} // namespace
