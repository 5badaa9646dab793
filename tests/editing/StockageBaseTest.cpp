// The database store of the main window: writes on its own thread, in
// order and coalesced, never a rewrite of an unchanged state, and a file
// that reads whole whenever the process is killed.
#include "editing/StockageBase.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// A residence of one unit whose apartment holds n keys.
void ajouteResidence(Residences &residences, const QString &nom, int cles)
{
    CResidence *residence = residences.Ajoute(CResidence(nom));
    CCentrale *centrale = residence->AjouteCentrale(QStringLiteral("C"), 1, CodeVirdel, QStringLiteral("7394"),
        QStringLiteral("1"), QStringLiteral("Entrée"), {}, {}, {}, 59, 0);
    std::unique_ptr<CAppart> appart = centrale->NouvelAppart();
    appart->SetNom(QStringLiteral("A1"));
    for (int k = 0; k < cles; ++k) {
        CCleVirdel cle(CCle::SansDefauts {});
        cle.SetSerie(QStringLiteral("%1").arg(k + 1, 8, 16, QChar(u'0')).toUpper());
        cle.SetSemaine(QStringLiteral("LMMJVSD"));
        appart->AjouteVirdel(std::move(cle));
    }
    centrale->AjouteAppart(std::move(appart));
}

ino_t inode(const QString &chemin)
{
    struct stat st { };
    return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(StockageFichier, EtatsRapidesEcritsDansLOrdreLeDernierGagne)
{
    TestEnvironment env;
    const QString chemin = env.file("Base.sgbd");
    Residences residences;
    {
        auto base = StockageFichier(chemin);
        ASSERT_TRUE(base->lit(residences).reussi);
        for (int i = 0; i < 40; ++i) {
            ajouteResidence(residences, QStringLiteral("R%1").arg(i), 50);
            ASSERT_TRUE(base->ecrit(residences).reussi);
        }
        EXPECT_TRUE(base->attend().reussi);
        Residences relues;
        ASSERT_TRUE(LitBase(chemin, relues).ok);
        EXPECT_EQ(relues.Count(), 40);
        EXPECT_EQ(OctetsBase(relues), OctetsBase(residences));

        // the same state again: no write (the file keeps its inode)
        const ino_t avant = inode(chemin);
        ASSERT_TRUE(base->ecrit(residences).reussi);
        EXPECT_TRUE(base->attend().reussi);
        EXPECT_EQ(inode(chemin), avant);

        // the last state handed over is on disk once the store is gone
        ajouteResidence(residences, QStringLiteral("Dernière"), 10);
        base->ecrit(residences);
    }
    Residences relues;
    ASSERT_TRUE(LitBase(chemin, relues).ok);
    EXPECT_EQ(OctetsBase(relues), OctetsBase(residences));
}

TEST(StockageFichier, EchecDiffereRetenteAuProchainEtatIdentique)
{
    TestEnvironment env;
    const QString chemin = env.file("Base.sgbd");
    Residences residences;
    auto base = StockageFichier(chemin);
    ASSERT_TRUE(base->lit(residences).reussi);
    ajouteResidence(residences, QStringLiteral("R"), 3);
    ASSERT_TRUE(QDir().mkpath(chemin)); // the file's place is taken
    ASSERT_TRUE(base->ecrit(residences).reussi); // handed over
    const IssueBase echec = base->attend();
    EXPECT_FALSE(echec.reussi);
    EXPECT_TRUE(echec.message.contains(QStringLiteral("n'a pas pu être enregistré"))) << qPrintable(echec.message);
    // the same state is written again once the place is free
    ASSERT_TRUE(QDir(chemin).removeRecursively());
    base->ecrit(residences);
    EXPECT_TRUE(base->attend().reussi);
    Residences relues;
    ASSERT_TRUE(LitBase(chemin, relues).ok);
    EXPECT_EQ(relues.Position("R"), 1);
}

// At load the store keeps the file's own bytes of the residences that are
// as the writer puts them: a file this program wrote is not written again
// while nothing changes; a file in another form (LF line ends, one item
// with an extra blank) is written once, in the writer's form, and every
// write equals a fresh serialisation of the installation.
TEST(StockageFichier, LuDuFichierEcritSeulementCeQuiDiffere)
{
    Residences origine;
    for (int i = 0; i < 4; ++i)
        ajouteResidence(origine, QStringLiteral("R%1").arg(i), 20);
    const QByteArray ecrit = OctetsBase(origine);
    QByteArray lf = ecrit;
    lf.replace("\r\n", "\n");
    QByteArray unBlanc = ecrit;
    unBlanc.replace(unBlanc.indexOf("\r\nR2\r\n"), 6, "\r\n R2\r\n"); // a residence's name
    struct Cas {
        const char *quoi;
        QByteArray fichier;
        bool recrit; // written at the first activation although nothing changed
    };
    const Cas cas[] = {
        { "as written", ecrit, false },
        { "LF line ends", lf, true },
        { "a blank before a name", unBlanc, true },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        TestEnvironment env;
        const QString chemin = env.file("Base.sgbd");
        {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.fichier), c.fichier.size());
        }
        Residences residences;
        auto base = StockageFichier(chemin);
        ASSERT_TRUE(base->lit(residences).reussi);
        ASSERT_EQ(residences.Count(), 4);
        const ino_t avant = inode(chemin);
        base->marqueModifiee(residences.Item(1)); // a dialog that changed nothing
        ASSERT_TRUE(base->ecrit(residences).reussi);
        ASSERT_TRUE(base->attend().reussi);
        EXPECT_EQ(inode(chemin) != avant, c.recrit);
        auto surDisque = [&chemin] {
            QFile f(chemin);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        EXPECT_EQ(surDisque(), c.recrit ? OctetsBase(residences) : c.fichier);

        // a change in another residence than the one not in the writer's form
        residences.Item(1)->SetNom(QStringLiteral("Changée"));
        base->marqueModifiee(residences.Item(1));
        ASSERT_TRUE(base->ecrit(residences).reussi);
        ASSERT_TRUE(base->attend().reussi);
        EXPECT_EQ(surDisque(), OctetsBase(residences));
        const ino_t apres = inode(chemin);
        ASSERT_TRUE(base->ecrit(residences).reussi);
        ASSERT_TRUE(base->attend().reussi);
        EXPECT_EQ(inode(chemin), apres);
    }
}

// The bytes are made on the writer's thread from a copy taken by ecrit:
// the file written is the tree at the moment of each ecrit, however the
// tree is changed while a write is pending, and the newest state wins.
TEST(StockageFichier, ChangementPendantUneEcritureLeFichierEstLArbre)
{
    TestEnvironment env;
    const QString chemin = env.file("Base.sgbd");
    Residences residences;
    auto base = StockageFichier(chemin);
    ASSERT_TRUE(base->lit(residences).reussi);
    // large enough that the writer is often still busy when the tree changes
    for (int r = 0; r < 4; ++r)
        ajouteResidence(residences, QStringLiteral("R%1").arg(r), 2000);
    ASSERT_TRUE(base->ecrit(residences).reussi);
    auto surDisque = [&chemin] {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::mt19937 aleas(29);
    for (int tour = 0; tour < 12; ++tour) {
        SCOPED_TRACE(tour);
        // a dialog's change to one unit, handed over while a write may be
        // pending, then changed again before the writer gets to it
        CCentrale *centrale = residences.Item(qint32(aleas() % 4) + 1)->GetCentrale(1);
        CAppart *appart = centrale->GetAppart(1);
        appart->GetCle(qint32(aleas() % quint32(appart->GetNbCle())) + 1)->SetSemaine(QStringLiteral("LM-----"));
        base->marqueModifiee(centrale);
        ASSERT_TRUE(base->ecrit(residences).reussi);
        const QByteArray auMoment = OctetsBase(residences);
        appart->SetNom(QStringLiteral("Pas encore remis"));
        appart->SupprimeVirdel(1);
        centrale->SetNom(QStringLiteral("Pas encore remise"));
        ASSERT_TRUE(base->attend().reussi);
        EXPECT_EQ(surDisque(), auMoment);
        // the next state carries those later changes
        base->marqueModifiee(centrale);
        ASSERT_TRUE(base->ecrit(residences).reussi);
    }
    ASSERT_TRUE(base->attend().reussi);
    EXPECT_EQ(surDisque(), OctetsBase(residences));
}

// A child process hands a stream of states to the store and is killed at a
// random moment; the file must read whole each time, as one of the states.
TEST(StockageFichier, TueEnPleineEcritureLeFichierResteEntier)
{
    TestEnvironment env;
    const QString chemin = env.file("Base.sgbd");
    {
        Residences initial;
        ajouteResidence(initial, QStringLiteral("R0"), 200);
        ASSERT_TRUE(EcritBase(chemin, initial).ok);
    }
    std::mt19937 aleas(20261213);
    constexpr int Tueries = 36;
    int nouveaux = 0;
    for (int t = 0; t < Tueries; ++t) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Residences residences;
            auto base = StockageFichier(chemin);
            base->lit(residences);
            for (int i = 0;; ++i) {
                ajouteResidence(residences, QStringLiteral("R%1-%2").arg(t).arg(i), 100 + i % 300);
                base->ecrit(residences);
                if (i % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
        // kill at a random moment once the stream has begun to reach the
        // file (a slow build may take longer to get there than the delay)
        const auto inode = [&chemin] {
            struct stat st { };
            return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t avant = inode();
        for (int attente = 0; attente < 10000 && inode() == avant; ++attente)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(aleas() % 40000));
        ::kill(pid, SIGKILL);
        int statut = 0;
        ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(statut));

        Residences relues;
        const ResultatLecture r = LitBase(chemin, relues);
        ASSERT_TRUE(r.ok) << "kill " << t << ": " << qPrintable(r.erreur);
        ASSERT_GE(relues.Count(), 1);
        // every residence holds all of its keys: no state is cut short
        for (const auto &residence : relues) {
            const CCentrale *centrale = residence->GetCentrale(1);
            ASSERT_TRUE(centrale);
            const int attendu = residence->GetNom() == QLatin1String("R0")
                ? 200
                : 100 + residence->GetNom().section(u'-', 1).toInt() % 300;
            EXPECT_EQ(centrale->GetAppart(1)->GetNbCle(), attendu) << qPrintable(residence->GetNom());
        }
        if (relues.Count() > 1)
            ++nouveaux;
    }
    // the kills fell while states were being written, not only before
    EXPECT_GT(nouveaux, 0);
}
} // namespace
