// Update of a backup card through the programmer, against dorvane-sim's
// card kept in a dump file:
//  1. building the image of a full telephone-line unit (1500 keys in
//     shuffled order, 400 records), against a floor: the same records coded
//     straight into consecutive slots, unsorted;
//  2. the whole card write (InitLiaison, 306 sector blocks, the header)
//     without line emulation (budget: under 1 s);
//  3. the same at 19200-baud emulation against the line time of its 306
//     sector blocks, 23.3 s (budget: within 10 %).
// Usage: update_card_bench [build-rounds] [skip-paced]
#include "model/CCentrale.h"
#include "programmer/PortTable.h"
#include "programmer/SerialControl.h"
#include "programmer/SimulatorProcess.h"
#include "startup/DataFolder.h"
#include "update/MiseAJourCarte.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <random>

namespace {
constexpr int Port = 1;

double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Builds a unit with 400 apartments, each given one record and up to four keys; the guard a * 4 +
// k < 1500 stops at 1500 keys, so apartments 0 to 374 get four keys each and apartments 375 to 399
// get none.
std::unique_ptr<CCentrale> uniteComplete()
{
    auto centrale = CreeCentrale(3);
    centrale->SetNom("BENCH");
    std::vector<quint32> series(1500);
    for (size_t i = 0; i < series.size(); ++i)
        series[i] = quint32(i + 1) * 2654435761u;
    // A fixed seed gives the same shuffled order on every run, so timings can be compared between
    // runs.
    std::shuffle(series.begin(), series.end(), std::mt19937(1));
    for (int a = 0; a < 400; ++a) {
        auto appart = centrale->NouvelAppart();
        appart->SetNom(QString("APP %1").arg(a));
        appart->SetNumCombine(QString::number(100 + a));
        appart->SetNumtel("0412345678");
        for (int k = 0; k < 4 && a * 4 + k < 1500; ++k) {
            CCleVirdel cle;
            // Each serial becomes eight upper-case hex digits padded with zeros; for example, 0x1a
            // gives "0000001A".
            cle.SetSerie(QString("%1").arg(series[size_t(a * 4 + k)], 8, 16, QChar(u'0')).toUpper());
            appart->AjouteVirdel(std::move(cle));
        }
        CPlatineCom fiche;
        // 7919 is prime and does not divide 400, so a * 7919 mod 400 is a permutation of 0 to 399:
        // the names are distinct but out of order.
        fiche.SetNom(QString("NOM%1").arg((a * 7919) % 400));
        fiche.SetId("ID");
        fiche.SetNumAppel(QString::number(a));
        appart->AjoutePlatine(fiche);
        centrale->AjouteAppart(std::move(appart));
    }
    return centrale;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    // The paced passes run unless the second argument is a nonzero number.
    const bool paced = !(argc > 2 && std::atoi(argv[2]) != 0);

    QTemporaryDir data;
    DataFolder::set(data.path());
    PortTable::setDetection(false);

    // 1. Building the image.
    auto centrale = uniteComplete();
    // Each round starts again from this all-0xFF blank, so no round builds on the previous round's
    // image.
    const QByteArray vierge(ImageCarte::TailleImage, char(0xFF));
    QByteArray image;
    double t0 = now();
    for (int i = 0; i < rounds; ++i) {
        image = vierge;
        const ImageConstruite r = GenereImage(*centrale, image, QDateTime::currentDateTime());
        // A failed build, or counts other than 1500 keys and 400 records, ends the run with status
        // 1 before any timing is printed.
        if (r.resultat != ResultatImage::Ok || r.nbCles != 1500 || r.nbFiches != 400) {
            std::fprintf(stderr, "update_card_bench: the image was not built\n");
            return 1;
        }
    }
    const double construction = (now() - t0) / rounds;
    // Floor: the same keys and records coded straight into their slots, in
    // the order met, without sorting, blanking or searching.
    EnregistrementCle cle;
    // These fields are set once and only the serial changes per key, so the floor does no per-key
    // work beyond encoding.
    cle.semaine = "LMMJVSD";
    cle.debut = { "00:00", "00:00", "00:00" };
    cle.fin = { "24:00", "00:00", "00:00" };
    EnregistrementFiche fiche;
    t0 = now();
    for (int i = 0; i < rounds; ++i) {
        QByteArray brut = vierge;
        int slotCle = 0;
        int slotFiche = 0;
        // Apartments and keys are numbered from 1, and slots are filled in the order the loops
        // visit them.
        for (int a = 1; a <= centrale->GetNbAppart(); ++a) {
            const CAppart *appart = centrale->GetAppart(a);
            for (int k = 1; k <= appart->GetNbCle(); ++k) {
                cle.serie = appart->GetCle(k)->GetSerie();
                EcritCle(brut, ImageCarte::OffsetCles, ++slotCle, cle);
            }
            fiche.combine = appart->GetNumCombine();
            fiche.telephone = appart->GetNumTel();
            // Record 1 always exists, because uniteComplete gives every apartment exactly one.
            fiche.nom = appart->GetPlatine(1)->GetNom();
            fiche.id = appart->GetPlatine(1)->GetId();
            fiche.appel = appart->GetPlatine(1)->GetNumAppel();
            EcritFicheRTC(brut, ImageCarte::OffsetFiches, ++slotFiche, fiche);
        }
    }
    const double plancher = (now() - t0) / rounds;
    std::printf("Image of a telephone-line unit, 1500 keys (shuffled) and 400 records (%d rounds)\n", rounds);
    std::printf("  build %.2f ms; floor (the same records coded in place, unsorted) %.2f ms; ratio %.1f\n\n",
        construction * 1e3, plancher * 1e3, construction / plancher);

    // 2 and 3. Writing the card.
    SimulatorProcess sim;
    if (!sim.start(
            SimulatorProcess::programIn(QCoreApplication::applicationDirPath()), { "--data-dir", data.path() })) {
        std::fprintf(stderr, "update_card_bench: %s\n", qPrintable(sim.error()));
        return 1;
    }
    // The simulator holds a backup card whose contents live in card.bin in the temporary data
    // folder, and the pty is then registered as Port.
    sim.command("card backup 5E6F7081 dump " + data.path() + "/card.bin");
    PortTable::setEntry(Port, sim.ptyPath());
    QByteArray entete(ImageCarte::TailleEntete, '\0');
    PrepareEntete(entete);

    // Each block write is 141 request bytes plus a 5-byte reply, 146 in all; at 10 bits per byte,
    // 306 blocks take 306 * 146 * 10 / 19200 ≈ 23.27 s.
    const int octetsBloc = (4 + 132 + 5) + 5; // request and reply of a block write
    const double ligne = 306 * octetsBloc * 10.0 / 19200.0;
    std::printf("%-14s %-22s %12s %12s\n", "driver", "card write", "measured s", "over line");
    for (bool emulation : { false, true }) {
        if (emulation && !paced)
            break;
        sim.command(emulation ? "baud 19200" : "baud off");
        // Mode 0 is the Qt serial port driver and mode 1 is the direct driver, as the printed
        // label shows.
        for (int mode : { 0, 1 }) {
            SerialControl control;
            if (OpenPort(mode, Port, control) != 0)
                return 1;
            t0 = now();
            const IssueCarte issue = EcritSauvegarde(control, entete, image);
            const double mesure = now() - t0;
            const char *pilote = mode == 1 ? "direct" : "Qt serial port";
            // For example, 25.6 s measured against 23.27 s of line time prints about 10.0 %.
            if (emulation)
                std::printf("%-14s %-22s %12.3f %11.1f %%%s\n", pilote, "19200 baud", mesure,
                    (mesure / ligne - 1.0) * 100.0, issue == IssueCarte::Ok ? "" : "  FAILED");
            else
                std::printf("%-14s %-22s %12.3f %12s%s\n", pilote, "no emulation", mesure, "-",
                    issue == IssueCarte::Ok ? "" : "  FAILED");
        }
    }
    std::printf("\nLine time of the 306 sector blocks at 19200 baud: %.2f s (the init and the header block come on "
                "top).\n",
        ligne);
    return 0;
}
