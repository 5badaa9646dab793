// Remote update sessions through dorvane-sim's voice modem with DTMF rate
// emulation (100 ms a digit both ways, the unit's 200 ms turn-around), the
// session's own waits on (6 s before each call, 8 s after the unit answers,
// 1 s before each command), against:
//   - the estimate the program shows (GetTpsMAJ),
//   - the DTMF floor: every digit of every frame both ways × 100 ms,
//   - the floor plus the session's waits (what the line and the protocol
//     impose; the rest is the program's and the modem's share).
// 1. a realistic journal update: 5 keys added (one group), 2 deleted, the
//    records of 2 apartments changed, on a unit of 300 keys;
// 2. a total update of a unit of N keys (default 60, one rights group) and
//    N / 12 apartments with one record each.
// A 1500-key total update takes about 23 minutes of DTMF alone: run it with
// `remote_session_bench 1500` when the machine is free; the figures of a
// smaller unit scale (the floor and the waits are sums over the frames).
// Usage: remote_session_bench [keys-of-the-total-update] [--no-journal] [--plan]
// --plan prints the total update's calls, floor, waits and estimate without
// running it (for the 1500-key unit).
#include "LigneDtmfBench.h"

#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CJournal.h"
#include "model/CPlatine.h"
#include "remote/ControleTAPI.h"
#include "remote/MajRTC.h"
#include "update/ImageCarte.h"
#include "update/LiaisonCarte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {
const char Tel[] = "0123456789";

std::unique_ptr<CCentrale> unite(int cles, int apparts)
{
    auto centrale = CreeCentrale(CodeProRTC);
    centrale->SetNom("Bench");
    centrale->SetMotdepasse("1234");
    centrale->SetNumTel(Tel);
    for (int a = 0; a < apparts; ++a) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QStringLiteral("A%1").arg(a));
        appart->SetNumCombine(QStringLiteral("%1").arg(100 + a, 4, 10, QLatin1Char('0')));
        appart->SetNumtel(QStringLiteral("0412345%1").arg(100 + a));
        CAppart *aj = centrale->AjouteAppart(std::move(appart));
        CPlatineRTC p;
        p.SetNom(QStringLiteral("NOM %1").arg(a));
        p.SetId(QString::number(a));
        p.SetNumAppel(QString::number(a + 1));
        aj->AjoutePlatine(p);
    }
    for (int k = 0; k < cles; ++k) {
        CCleVirdel cle;
        cle.SetSerie(QStringLiteral("%1").arg(0x10000 + k, 8, 16, QLatin1Char('0')).toUpper());
        centrale->GetAppart(1 + k % apparts)->AjouteVirdel(std::move(cle));
    }
    return centrale;
}

// Bytes of every frame both ways (request: data + 5; reply as the table of
// the commands), and the commands, for the lists of a session.
struct Trafic {
    qint64 octets = 0;
    int commandes = 0;
    int appels = 0;
    void ajoute(int donnees, int reponse)
    {
        octets += donnees + 5 + reponse;
        ++commandes;
    }
};

Trafic trafic(const CMAJRTC &s)
{
    Trafic t;
    auto appel = [&t] {
        ++t.appels;
        t.octets += 9 + 24; // IdentifieCentrale
    };
    auto finLot = [&t] { t.octets += 7 + 5; }; // EcritIDDorvane
    appel(); // identification
    finLot();
    const bool raz = s.RazTotale() || s.RazCles() || s.RazFiches();
    bool razFait = !raz;
    auto debutAppel = [&] {
        appel();
        if (!razFait) {
            t.ajoute(1, 6);
            razFait = true;
        }
    };
    const qint32 d = qint32(s.ClesASupprimer().size());
    for (qint32 i = 0; i < d; i += 10) {
        debutAppel();
        for (qint32 k = i; k < qMin(d, i + 10); ++k)
            t.ajoute(5, 6);
        finLot();
    }
    const qint32 f = qint32(s.FichesASupprimer().size());
    for (qint32 i = 0; i < f; i += 5) {
        debutAppel();
        for (qint32 k = i; k < qMin(f, i + 5); ++k)
            t.ajoute(3, 6);
        finLot();
    }
    for (const CDCleRTC &g : s.GroupesCles()) {
        debutAppel();
        t.ajoute(15, 6);
        for (qint32 k = 0; k < g.GetNbCle(); k += 30)
            t.ajoute(1 + 4 * qMin(30, g.GetNbCle() - k), 6);
        finLot();
    }
    const auto &apparts = s.AppartsAEnvoyer();
    for (size_t i = 0; i < apparts.size(); i += 5) {
        debutAppel();
        for (size_t k = i; k < qMin(apparts.size(), i + 5); ++k)
            t.ajoute(1 + 30 * apparts[k].GetNbFiche(), 6);
        finLot();
    }
    debutAppel(); // the last call writes the identifier back
    finLot();
    return t;
}

bool mesure(const char *titre, SimulatorProcess &sim, CCentrale &centrale, bool totale, QTemporaryDir &dir)
{
    // The unit holds what the journal's stamp says.
    QByteArray image(ImageCarte::TailleImage, '\0');
    auto avant = centrale.Clone();
    if (GenereImageRTC(*avant, image, QDateTime(QDate(2025, 6, 12), QTime(14, 30, 20))).resultat != ResultatImage::Ok)
        return false;
    if (CJournal *j = centrale.GetJournal(); j && avant->GetJournal()) {
        j->SetIDDorvane(avant->GetJournal()->GetIDDorvane());
        j->SetNbCle(avant->GetJournal()->GetNbCle());
        j->SetCRCCle(avant->GetJournal()->GetCRCCle());
        j->SetNbFiche(avant->GetJournal()->GetNbFiche());
        j->SetCRCFiche(avant->GetJournal()->GetCRCFiche());
    }
    QByteArray entete(ImageCarte::TailleEntete, '\0');
    PrepareEntete(entete);
    QFile carte(dir.filePath("carte.bin"));
    if (!carte.open(QIODevice::WriteOnly))
        return false;
    carte.write(entete + QByteArray(CarteSauvegarde::AdresseSecteur - entete.size(), '\0')
        + image.left(CarteSauvegarde::TailleSecteur));
    carte.close();
    if (!sim.command(QStringLiteral("pstn %1 1234 card %2").arg(Tel, carte.fileName())))
        return false;
    return true;
}

bool planSeul = false;

int lance(const char *titre, CCentrale &centrale, bool totale, bool modifie)
{
    ControleTAPI controle;
    CMAJRTC s(CMAJRTC::Role::Muet);
    s.Init(&centrale);
    if (totale)
        s.GenereMAJTotale();
    s.SetTelephonie(&controle, "Bench");
    const qint32 estimate = s.GetTpsMAJ();
    const Trafic t = trafic(s);
    const double floorS = double(t.octets) * 2 * 0.1;
    const double attentes
        = t.appels * (s.pauses.appelMs + s.pauses.connexionMs) / 1000.0 + t.commandes * s.pauses.commandeMs / 1000.0;
    if (planSeul) {
        std::printf(" %s (plan): %d calls, %d commands, %lld bytes | estimate %d s | DTMF floor %.1f s | floor + "
                    "waits %.1f s\n",
            titre, t.appels, t.commandes, static_cast<long long>(t.octets), estimate, floorS, floorS + attentes);
        return 0;
    }
    QElapsedTimer chrono;
    chrono.start();
    const bool ok = s.LanceMAJ();
    const double mesure = double(chrono.nsecsElapsed()) / 1e9;
    if (!ok) {
        std::fprintf(stderr, "remote_session_bench: %s failed\n", titre);
        return 1;
    }
    Q_UNUSED(modifie);
    std::printf(" %s: %d calls, %d commands, %lld bytes (%lld digits)\n", titre, t.appels, t.commandes,
        static_cast<long long>(t.octets), static_cast<long long>(t.octets * 2));
    std::printf("  measured %8.1f s | estimate %5d s (ratio %.3f) | DTMF floor %7.1f s (ratio %.3f) | floor + "
                "waits %7.1f s (ratio %.3f, +%.1f s)\n",
        mesure, estimate, mesure / estimate, floorS, mesure / floorS, floorS + attentes, mesure / (floorS + attentes),
        mesure - floorS - attentes);
    std::fflush(stdout);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int cles = 60;
    bool journal = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-journal"))
            journal = false;
        else if (!std::strcmp(argv[i], "--plan"))
            planSeul = true, journal = false;
        else
            cles = qBound(1, atoi(argv[i]), 1500);
    }

    LigneDtmfBench ligne;
    if (!ligne.ouvre("remote_session_bench", QStringLiteral("baud 19200")))
        return 1;
    SimulatorProcess &sim = ligne.sim;
    QTemporaryDir &dir = ligne.dir;

    std::printf("remote_session_bench: sessions over the simulated telephone line (DTMF rate emulation)\n");
    if (journal) {
        auto centrale = unite(300, 25);
        centrale->InitJournal();
        if (!mesure("journal", sim, *centrale, false, dir))
            return 1;
        // The changes made since: 5 keys of a new group, 2 deleted, the
        // records of 2 apartments changed.
        CJournal *j = centrale->GetJournal();
        for (int k = 0; k < 5; ++k) {
            CCleVirdel cle;
            const QString serie = QStringLiteral("%1").arg(0x70000 + k, 8, 16, QLatin1Char('0')).toUpper();
            cle.SetSerie(serie);
            cle.SetSemaine("LMMJV--");
            centrale->GetAppart(3)->AjouteVirdel(std::move(cle));
            j->Ajout(CAction(OpAjoutCle, serie));
        }
        for (int k = 0; k < 2; ++k) {
            const QString serie = centrale->GetAppart(5 + k)->GetCle(1)->GetSerie();
            centrale->GetAppart(5 + k)->SupprimeVirdel(1);
            j->Ajout(CAction(OpSupprCle, serie));
        }
        for (int a = 0; a < 2; ++a) {
            CPlatineRTC p;
            p.SetNom(QStringLiteral("NOUVEAU %1").arg(a));
            p.SetId("9");
            centrale->GetAppart(10 + a)->AjoutePlatine(p);
            j->Ajout(CAction(OpModifFiche, centrale->GetAppart(10 + a)->GetNumCombine()));
        }
        if (lance("journal update (5 keys added, 2 deleted, 2 apartments' records)", *centrale, false, true))
            return 1;
    }
    {
        auto centrale = unite(cles, qMax(1, cles / 12));
        centrale->OteJournal();
        if (!planSeul && !mesure("total", sim, *centrale, true, dir))
            return 1;
        const QByteArray titre
            = QStringLiteral("total update of %1 keys, %2 records").arg(cles).arg(qMax(1, cles / 12)).toUtf8();
        if (lance(titre.constData(), *centrale, true, false))
            return 1;
    }
    return 0;
}
