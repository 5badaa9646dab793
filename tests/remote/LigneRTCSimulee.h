#pragma once

// A telephone-line unit, dorvane-sim's voice modem with the unit behind it,
// and the unit's database in a work folder: what the remote session's and
// the update server's tests run against.
#include "programmer/SimulatorFixture.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CPlatine.h"
#include "model/CResidence.h"
#include "startup/Parametres.h"
#include "support/TestEnvironment.h"
#include "update/ImageCarte.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace rtc_test {
inline const QString Tel = QStringLiteral("0123456789");
inline const QString TelReference = QStringLiteral("0987654321");
// The units' password; it must never appear in a log, a status or an output.
inline const QString MotDePasse = QStringLiteral("8642");

// A unit of three apartments, each with its keys and one record; with
// variedWeeks every fifth key has its own week (a second group of rights).
inline std::unique_ptr<CCentrale> uniteRTC(int cles, const QString &nom = QStringLiteral("Hall"),
    const QString &motDePasse = MotDePasse, bool variedWeeks = false)
{
    auto centrale = CreeCentrale(CodeProRTC);
    centrale->SetNom(nom);
    centrale->SetMotdepasse(motDePasse);
    centrale->SetNumTel(Tel);
    for (int a = 0; a < 3; ++a) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QStringLiteral("A%1").arg(a));
        appart->SetNumCombine(QStringLiteral("00%1").arg(10 + a));
        appart->SetNumtel(QStringLiteral("04123456%1").arg(10 + a));
        CAppart *aj = centrale->AjouteAppart(std::move(appart));
        for (int k = a; k < cles; k += 3) {
            CCleVirdel cle;
            cle.SetSerie(QStringLiteral("%1").arg(0x1000 + k, 8, 16, QLatin1Char('0')).toUpper());
            if (variedWeeks && k % 5 == 4)
                cle.SetSemaine("LMMJV--");
            aj->AjouteVirdel(std::move(cle));
        }
        CPlatineCom p;
        p.SetNom(QStringLiteral("NOM%1").arg(a));
        p.SetId("1");
        p.SetNumAppel("12");
        aj->AjoutePlatine(p);
    }
    return centrale;
}

// dorvane-sim as a voice modem "Bureau" on COM5 of the test's data folder.
class LigneSimulee {
public:
    explicit LigneSimulee(TestEnvironment &env, const QString &extraIni = {})
        : m_env(env)
        , sim(env.path(), { "--modem" })
    {
        if (!sim.started)
            return;
        env.write("Dorvane.ini",
            QStringLiteral("[System]\nUseTimeOutFacteur=0.05\nUseApiWindows=NON\n[Ports]\nCOM5=%1\n"
                           "Detection=NON\n[Modems]\nBureau=COM5\n")
                    .arg(sim.path())
                    .toUtf8()
                + extraIni.toUtf8());
        Parametres().facteurTimeOut = 0.05f;
    }

    // The card of the unit as the programmer writes it (stamps the journal).
    QString carte(CCentrale &centrale, const QString &nom,
        const QDateTime &quand = QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20)))
    {
        QByteArray image(ImageCarte::TailleImage, '\0');
        const ImageConstruite c = GenereImageRTC(centrale, image, quand);
        EXPECT_EQ(c.resultat, ResultatImage::Ok);
        QByteArray entete(ImageCarte::TailleEntete, '\0');
        PrepareEntete(entete);
        QByteArray octets = entete + QByteArray(2112 - entete.size(), '\0') + image.left(45936);
        octets.resize(64152, char(0xFF));
        m_env.write(nom, octets);
        return m_env.file(nom);
    }

    // The unit's tables without its identifier line.
    QString tables(const QString &tel)
    {
        const QString file = m_env.file("unit.txt");
        if (!sim("dump " + file + " tel " + tel))
            return {};
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lignes = QString::fromUtf8(f.readAll()).split('\n');
        lignes.removeFirst();
        return lignes.join('\n');
    }

    // What the database says: a unit at another number loaded from its card.
    QString attendu(const CCentrale &centrale)
    {
        auto copie = centrale.Clone();
        EXPECT_TRUE(sim(QStringLiteral("pstn %1 1234 card %2").arg(TelReference, carte(*copie, "reference.bin"))));
        return tables(TelReference);
    }

private:
    TestEnvironment &m_env;

public:
    IsolatedPortTable table;
    Simulator sim;
};

// A work folder: Base.sgbd holding one residence with the unit, and
// info.maj when a descriptor is given.
inline void ecritDossier(const QString &dossier, const CCentrale &centrale, const QByteArray &descripteur = {})
{
    QDir().mkpath(dossier);
    Residences base;
    CResidence *r = base.Ajoute(CResidence(QStringLiteral("Les Pins")));
    r->AjouteCentrale(centrale.Clone());
    ASSERT_TRUE(EcritBase(QDir(dossier).filePath("Base.sgbd"), base, false).ok);
    if (!descripteur.isEmpty()) {
        QFile f(QDir(dossier).filePath("info.maj"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(descripteur);
    }
}
} // namespace rtc_test
