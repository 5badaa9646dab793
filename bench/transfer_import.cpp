// Text import and export benchmark: fills empty units to their capacity
// from a text file through `dorvane-cli import` (database read, staging and
// checks, creation, atomic save) and exports them again with
// `dorvane-cli export`:
//   - 2000 key lines into a code 0 unit;
//   - 1500 lines with a key and a record into a code 2 unit: the records
//     fill the unit at 500 lines, whose duplicate checks grow with the
//     unit; the 1000 lines after them are counted, not read.
// The floor is the plain cost of the same database read and atomic save.
// Half-size runs show how the import grows with the file.
//
//   transfer_import_bench [--runs N]
// Exit status 1 when an import or an export takes a second or more.
#include "app/cli/TransferCommand.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/CodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// A realistic installation around the two empty units: 40 other units.
Residences installation()
{
    Residences r;
    CResidence *res = r.Ajoute(CResidence(QStringLiteral("Résidence")));
    res->AjouteCentrale("Vide 0", 1, 0, "7394", "1", "Entrée", "", "", "", 59, 0);
    res->AjouteCentrale("Vide 2", 2, 2, "7394", "0012AB34", "Entrée", "", "", "", 59, 0);
    for (int c = 0; c < 40; ++c) {
        CCentrale *u = res->AjouteCentrale(QStringLiteral("Autre %1").arg(c), res->Get_QteCentrales() + 1, c % 5,
            "7394", "1", "Entrée", "", "", "", 59, 0);
        for (int a = 0; a < 100; ++a) {
            CAppart *appart = u->AjouteAppart(u->NouvelAppart());
            appart->SetNom(QStringLiteral("Appt %1").arg(a));
            for (int k = 0; k < 5; ++k) {
                CCleVirdel cle;
                cle.SetSerie(TexteSerie(quint32(c * 100000 + a * 10 + k)));
                appart->AjouteVirdel(cle);
            }
        }
    }
    return r;
}

QByteArray fichier(int lignes, bool fiches)
{
    QString t;
    for (int i = 0; i < lignes; ++i) {
        t += QStringLiteral("Appt %1\tFamille %2\t%3\tLMMJV--\t08:00-12:00\t14:00-18:00\t00:00-00:00\tX")
                 .arg(i / 2)
                 .arg(i / 2)
                 .arg(TexteSerie(quint32(0x50000000 + i)));
        if (fiches)
            t += QStringLiteral("\tNOM %1\tID%1\t%2\t%3\t1")
                     .arg(i)
                     .arg(i + 1, 4, 10, QLatin1Char('0'))
                     .arg(i / 2 + 1, 4, 10, QLatin1Char('0'));
        t += QStringLiteral("\r\n");
    }
    return CurrentCodePage().encode(t);
}

QString derniereSortie;

int lance(const CliCommand &commande, const QStringList &args)
{
    QString &out = derniereSortie;
    out.clear();
    QString err;
    QTextStream so(&out), se(&err);
    const int code = commande.run(args, so, se);
    se.flush();
    if (code != 0)
        std::fprintf(stderr, "%s", qPrintable(err));
    return code;
}

double meilleur(int essais, const std::function<void()> &prepare, const std::function<void()> &mesure)
{
    double best = 1e12;
    for (int i = 0; i < essais; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        mesure();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int essais = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            essais = std::max(1, atoi(argv[i + 1]));
    QTemporaryDir dossier;
    const QString base = dossier.filePath("Base.sgbd");
    const QByteArray vierge = OctetsBase(installation());
    const auto remet = [&] {
        QFile f(base);
        f.open(QIODevice::WriteOnly);
        f.write(vierge);
    };

    // Floor: the database read and saved once, as every import does.
    const double plancher = meilleur(essais, remet, [&] {
        Residences r;
        LitBase(base, r, { QString(), false });
        EcritBase(base, r);
    });
    std::printf("database: %lld bytes, read + atomic save (floor): %.1f ms\n", qlonglong(vierge.size()), plancher);

    struct Cas {
        const char *nom;
        const char *unite;
        int lignes;
        bool fiches;
        const char *colonnes;
        const char *vue;
    };
    const char *cles = "apartment=1,label=2,serial=3,week=4,range1=5,range2=6,range3=7,door1=8";
    const QString avecFiches = QString::fromLatin1(cles) + ",name=9,id=10,call=11,handset=12,group=13";
    const Cas cas[] = {
        { "code 0, 1000 key lines", "Vide 0", 1000, false, cles, "keys" },
        { "code 0, 2000 key lines", "Vide 0", 2000, false, cles, "keys" },
        { "code 2, 750 lines (250 not read)", "Vide 2", 750, true, nullptr, "records" },
        { "code 2, 1500 lines (1000 not read)", "Vide 2", 1500, true, nullptr, "records" },
    };
    bool dansLeBudget = true;
    for (const Cas &c : cas) {
        QFile f(dossier.filePath("liste.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(fichier(c.lignes, c.fiches));
        f.close();
        const QString colonnes = c.colonnes ? QString::fromLatin1(c.colonnes) : avecFiches;
        int statut = 0;
        const double import = meilleur(essais, remet, [&] {
            statut |= lance(ImportCommand(),
                { "--db", base, "--residence", "Résidence", "--unit", c.unite, "--in", dossier.filePath("liste.txt"),
                    "--columns", colonnes });
        });
        const QString sortieImport = derniereSortie;
        const double exporte = meilleur(
            essais, [] {},
            [&] {
                statut |= lance(ExportCommand(),
                    { "--db", base, "--residence", "Résidence", "--unit", c.unite, "--view", c.vue, "--out",
                        dossier.filePath("export.txt") });
            });
        const QString bilan = sortieImport.section(QStringLiteral("imported: "), 1).simplified();
        std::printf("%-36s imported %s\n", c.nom, qPrintable(bilan));
        std::printf("%-36s import %7.1f ms (%.2f x floor, %.1f ms above it)   export %6.1f ms\n", c.nom, import,
            import / plancher, import - plancher, exporte);
        if (statut != 0 || import >= 1000 || exporte >= 1000)
            dansLeBudget = false;
    }
    return dansLeBudget ? 0 : 1;
}
