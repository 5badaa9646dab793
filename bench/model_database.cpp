// Database file benchmark: generates a large installation, then measures
// how fast Base.sgbd is saved and loaded against the floor (the plain cost
// of moving the same bytes: read in one block and decoded through the code
// page; encoded and written atomically with the same sync), and the peak
// memory of a process that loads and saves it.
//
//   model_database_bench [--residences N] [--units N] [--keys N] [--records N] [--runs N] [--dir DIR]
//                        [--write FILE]
//   model_database_bench --load-only FILE
// --write only writes the generated installation to FILE, --load-only only
// loads one (both for profiling).
// Exit status 1 when a budget is missed.
#include "model/BaseFichier.h"
#include "startup/CodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Sizes of the generated installation; the defaults give 2000 / 400 = 5 units a residence, 600000
// / 2000 = 300 keys a unit and 100 apartments of 3 keys each.
struct Taille {
    int residences = 400;
    int centrales = 2000;
    int cles = 600000;
    int fiches = 60000;
};

// 1 in 5 units of each family; keys and records spread evenly; a share of
// keys with time ranges and closed doors; journals on code 3 units.
Residences genere(const Taille &t)
{
    // A fixed seed makes every run generate the same installation, so file sizes and timings
    // compare from run to run.
    std::mt19937 aleas(1234);
    const int clesParCentrale = t.cles / t.centrales;
    const int centralesInterphone = (t.centrales * 2) / 5;
    // Records are divided over two fifths of the units: with the defaults, 2000 * 2 / 5 = 800
    // units and 60000 / 800 = 75 records a unit; zero units gives zero records instead of dividing
    // by zero.
    const int fichesParCentrale = centralesInterphone ? t.fiches / centralesInterphone : 0;
    // Three keys an apartment, but at least one apartment, so a unit with fewer than 3 keys still
    // gets one to hold them.
    const int appartsParCentrale = std::max(1, clesParCentrale / 3);
    const char *semaines[] = { "LMMJVSD", "LMMJV--", "-----SD" };
    Residences residences;
    int numeroCentrale = 0;
    for (int r = 0; r < t.residences; ++r) {
        CResidence *residence = residences.Ajoute(CResidence(QStringLiteral("Résidence %1").arg(r + 1)));
        // The remainder goes to the first residences: 7 units over 3 residences give 2 each, plus
        // 1 for residence 0, so 3, 2, 2.
        const int nb = t.centrales / t.residences + (r < t.centrales % t.residences ? 1 : 0);
        for (int c = 0; c < nb; ++c, ++numeroCentrale) {
            // numeroCentrale runs across all residences, so the codes 0 to 4 follow one another
            // over the whole installation, not per residence.
            const qint32 code = numeroCentrale % 5;
            CCentrale *centrale = residence->AjouteCentrale(QStringLiteral("Centrale %1").arg(c + 1), c + 1, code,
                QStringLiteral("7394"),
                code == CodeVirdel ? QString::number(c % 250 + 1) : TexteSerie(quint32(aleas())),
                QStringLiteral("Entrée"), QStringLiteral("Garage"), {}, {}, 59, 0);
            if (code == CodeProRTC) {
                centrale->SetNumTel(QStringLiteral("0102030405"));
                CJournal *journal = centrale->InitJournal();
                journal->SetIDDorvane(QStringLiteral("MAJ-%1").arg(numeroCentrale));
                for (int o = 0; o < 20; ++o)
                    journal->Ajout(CAction(quint8(o % 6 + 1), TexteSerie(quint32(aleas()))));
            }
            const bool interphone = code == CodeProPlatine || code == CodeProRTC;
            for (int a = 0; a < appartsParCentrale; ++a) {
                std::unique_ptr<CAppart> appart = centrale->NouvelAppart();
                appart->SetNom(QStringLiteral("Appartement %1").arg(a + 1));
                appart->SetLabel(QStringLiteral("Bât %1").arg(QChar(u'A' + a % 4)));
                appart->SetNumCombine(QStringLiteral("%1").arg(a + 100, 4, 10, QChar(u'0')));
                appart->SetNumtel(QStringLiteral("06%1").arg(a, 8, 10, QChar(u'0')));
                appart->SetNumBoite(qint16(a % 63));
                // Keys are spread the same way as units: 300 keys over 100 apartments give 3 each,
                // and any remainder goes to the lowest-numbered apartments.
                const int cles
                    = clesParCentrale / appartsParCentrale + (a < clesParCentrale % appartsParCentrale ? 1 : 0);
                for (int k = 0; k < cles; ++k) {
                    CCleVirdel cle(CCle::SansDefauts {});
                    cle.SetSerie(TexteSerie(quint32(aleas())));
                    cle.SetCouleur(int(aleas() % 8));
                    cle.SetTypecle(int(aleas() % 4));
                    cle.SetMestral(true);
                    cle.SetSemaine(QString::fromLatin1(semaines[aleas() % 3]));
                    if (aleas() % 4 == 0)
                        cle.SetPlage(QStringLiteral("08:00-19:00"), 1);
                    if (aleas() % 8 == 0)
                        cle.SetPorte({}, 2);
                    appart->AjouteVirdel(std::move(cle));
                }
                // With the defaults, 75 records over 100 apartments give 0 + 1 to apartments 0 to
                // 74 and none to the rest; non-interphone units get no records.
                const int fiches = interphone
                    ? fichesParCentrale / appartsParCentrale + (a < fichesParCentrale % appartsParCentrale ? 1 : 0)
                    : 0;
                for (int f = 0; f < fiches; ++f) {
                    CPlatineRTC fiche;
                    fiche.SetNom(QStringLiteral("NOM %1-%2").arg(a).arg(f));
                    fiche.SetId(QString::number(f + 1));
                    fiche.SetNumAppel(QString::number(a * 4 + f + 1));
                    fiche.SetNumtel(QStringLiteral("0612345678"));
                    fiche.SetGroupe(qint16(f % 4));
                    appart->AjoutePlatine(fiche);
                }
                centrale->AjouteAppart(std::move(appart));
            }
        }
    }
    return residences;
}

// Best of n runs, in seconds.
double meilleur(int n, const std::function<void()> &travail)
{
    // Starts far above any real time so the first run always becomes the best.
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer chrono;
        chrono.start();
        travail();
        best = std::min(best, chrono.nsecsElapsed() / 1e9);
    }
    return best;
}

// Reads the VmHWM line of /proc/self/status, which holds a high-water mark rather than the current
// size; returns -1 when the file can't be opened or has no such line.
qint64 picMemoire()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // "VmHWM:   123456 kB" becomes "123456 kB" after the prefix is cut and trimmed; its first word
    // times 1024 gives 126418944 bytes.
    for (const QByteArray &ligne : status.readAll().split('\n'))
        if (ligne.startsWith("VmHWM:"))
            return ligne.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The same read options serve every load in this file, so the timed loads, the memory child and
// the whole-process runs read alike.
const OptionsLecture SansCopie { QString(), false };

// Child process: loads the file, saves it beside, prints the peak memory.
int mesureMemoire(const QString &chemin)
{
    Residences residences;
    const ResultatLecture lu = LitBase(chemin, residences, SansCopie);
    if (!lu.ok)
        return 1;
    // Taken before the save, so the first figure is the load's own peak; the second, read after
    // the save, can only be equal or higher.
    const qint64 picLecture = picMemoire();
    // Saves beside the input, so the file that the other measurements read stays untouched.
    if (!EcritBase(chemin + QStringLiteral(".copie"), residences).ok)
        return 1;
    // The parent splits this line on a space; if the child failed and printed nothing, both values
    // parse as 0, and the memory budget then fails on its picTotal > 0 test.
    std::printf("%lld %lld\n", picLecture, picMemoire());
    return 0;
}

// The floor of a reader as a whole process: the file read in one block
// and split into its items (commas, line ends, double quotes followed), no
// objects made.
int decoupeSeule(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray octets = fichier.readAll();
    qsizetype items = 0;
    bool guillemets = false;
    // A quote toggles the quoted state, and separators inside quotes don't count: a,"b,c" followed
    // by a line end gives 2 items.
    for (const char c : octets) {
        if (c == '"')
            guillemets = !guillemets;
        else if (!guillemets && (c == ',' || c == '\n'))
            ++items;
    }
    // Printing the count keeps the loop from being dropped as unused work; lance sends this output
    // to /dev/null.
    std::printf("%lld\n", (long long)items);
    return 0;
}

// One whole process: wall and CPU time (ms), peak memory (bytes).
struct Processus {
    // Wall and CPU are in milliseconds and pic is in bytes; all three stay 0 when the spawn fails.
    double mur = 0;
    double cpu = 0;
    double pic = 0;
};

extern "C" char **environ;

Processus lance(const QStringList &commande)
{
    // The byte arrays must outlive argv, whose pointers point into them, until posix_spawn has
    // run.
    std::vector<QByteArray> octets;
    for (const QString &a : commande)
        octets.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : octets)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so writing or showing its output adds nothing
    // to the times.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Processus p;
    QElapsedTimer chrono;
    // Started before the spawn, so wall time includes process creation, as a user running the
    // command would see it.
    chrono.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return p;
    }
    posix_spawn_file_actions_destroy(&actions);
    int statut = 0;
    // wait4 returns the resource usage of this one child alone, and its CPU time splits into user
    // and system parts that are added together.
    struct rusage u { };
    ::wait4(pid, &statut, 0, &u);
    p.mur = double(chrono.nsecsElapsed()) / 1e6;
    p.cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    // On Linux ru_maxrss is in kilobytes, hence the factor 1024 to get bytes.
    p.pic = double(u.ru_maxrss) * 1024;
    return p;
}

// Takes its argument by value so the sort leaves the caller's vector in run order; for an even
// count it takes the upper middle, so {1,2,3,4} gives 3, and empty gives 0.
double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Decimal megabytes with one decimal: 12345678 bytes gives "12.3".
QString mo(double octets)
{
    return QString::number(octets / 1e6, 'f', 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // The single-purpose modes come before option parsing; these are the commands this same binary
    // spawns to measure whole processes, or runs under a profiler.
    if (args.size() == 3 && args.at(1) == QLatin1String("--memory"))
        return mesureMemoire(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--split-only"))
        return decoupeSeule(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--load-once")) {
        Residences lues;
        const bool ok = LitBase(args.at(2), lues, SansCopie).ok;
        // _Exit skips destructors, so the tree that was read is never freed and freeing doesn't
        // count in the process time; it doesn't flush stdio either, hence the fflush.
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--load-only")) {
        // For profiling the reader: loads five times, frees nothing.
        std::vector<Residences> lues(5);
        // All five trees stay alive at once, so each load starts on fresh allocations.
        for (Residences &r : lues)
            LitBase(args.at(2), r, SansCopie);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--serialise-only")) {
        Residences lues;
        LitBase(args.at(2), lues, SansCopie);
        qsizetype total = 0;
        // Ten serialisations, with their total size printed so the work is used.
        for (int i = 0; i < 10; ++i)
            total += OctetsBase(lues).size();
        std::printf("%lld\n", (long long)total);
        std::fflush(stdout);
        std::_Exit(0);
    }

    Taille t;
    int runs = 5;
    QString dossier;
    QString fichierSeul;
    // Options come in name–value pairs; an unknown name is skipped with its value, and a value
    // that isn't a number reads as 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &option = args.at(i);
        const int valeur = args.at(i + 1).toInt();
        if (option == QLatin1String("--residences"))
            t.residences = valeur;
        else if (option == QLatin1String("--units"))
            t.centrales = valeur;
        else if (option == QLatin1String("--keys"))
            t.cles = valeur;
        else if (option == QLatin1String("--records"))
            t.fiches = valeur;
        else if (option == QLatin1String("--runs"))
            runs = std::max(1, valeur);
        else if (option == QLatin1String("--dir"))
            dossier = args.at(i + 1);
        else if (option == QLatin1String("--write"))
            fichierSeul = args.at(i + 1);
    }
    // --write generates, writes and exits, with no timing at all.
    if (!fichierSeul.isEmpty())
        return EcritBase(fichierSeul, genere(t)).ok ? 0 : 1;
    // QTemporaryDir replaces the XXXXXX with a unique name and removes the directory with its
    // files when main returns.
    QTemporaryDir temporaire(dossier.isEmpty() ? QStringLiteral("/var/tmp/model_bench-XXXXXX")
                                               : dossier + QStringLiteral("/model_bench-XXXXXX"));
    const QString chemin = temporaire.filePath(QStringLiteral("Base.sgbd"));
    const QString cheminPlancher = temporaire.filePath(QStringLiteral("Plancher.sgbd"));
    QTextStream out(stdout);

    Residences residences = genere(t);
    QByteArray octets;
    // The bytes of the last serialisation are kept: their size is the file size used for every
    // rate, and they are the input of the write floor.
    const double serialisation = meilleur(runs, [&] { octets = OctetsBase(residences); });
    const double taille = double(octets.size());
    bool ok = true;
    // ok only stays true if every run succeeds, since each run ANDs into it.
    const double sauvegarde = meilleur(runs, [&] { ok = EcritBase(chemin, residences).ok && ok; });

    const CodePage &page = CurrentCodePage();
    // Decoded once outside the timing, so the write floor counts only encoding and the atomic
    // write, the parts EcritBase also does.
    const QString texte = page.decode(octets);
    const double plancherEcriture = meilleur(runs, [&] {
        QByteArray encode;
        // Reserves one byte per character, so the encoder doesn't grow the buffer while it runs.
        encode.reserve(texte.size());
        page.encodeAppend(texte, encode);
        ok = EcritFichierAtomique(cheminPlancher, encode).ok && ok;
    });
    // Frees the generated tree before the loads, so they run without it in memory.
    residences = Residences();

    // Each load fills an empty tree; freeing it is not timed.
    std::vector<Residences> lues(size_t(runs) + 1);
    // Each run takes the next empty tree, so no load fills a tree that already holds data.
    size_t tour = 0;
    const double chargement = meilleur(runs, [&] { ok = LitBase(chemin, lues[tour++], SansCopie).ok && ok; });
    // Frees the loaded trees once the load timing is done.
    lues.clear();
    // A plain line reader of the same bytes: one block, decoded, split into
    // lines. For comparison only; the budget is taken against the floor.
    const double lecteurLignes = meilleur(runs, [&] {
        QFile fichier(chemin);
        fichier.open(QIODevice::ReadOnly);
        const QString texte = page.decode(fichier.readAll());
        qsizetype lignes = 0, longueur = 0;
        for (QStringView ligne : QStringView(texte).tokenize(u'\n')) {
            ++lignes;
            longueur += ligne.size();
        }
        // Writing to a volatile keeps the compiler from dropping the line splitting as unused
        // work.
        volatile qsizetype n = lignes + longueur;
        (void)n;
    });
    const double plancherLecture = meilleur(runs, [&] {
        QFile fichier(chemin);
        fichier.open(QIODevice::ReadOnly);
        const QByteArray lus = fichier.readAll();
        // The read floor is only the block read and the decoding through the code page, with no
        // splitting and no objects.
        volatile qsizetype n = page.decode(lus).size();
        (void)n;
    });

    QProcess enfant;
    enfant.start(app.applicationFilePath(), { QStringLiteral("--memory"), chemin });
    // Waits with no time limit; the child runs the load and save in a process of its own, so its
    // peak memory holds none of this process's buffers.
    enfant.waitForFinished(-1);
    const QList<QByteArray> pics = enfant.readAllStandardOutput().trimmed().split(' ');
    const double picLecture = pics.value(0).toDouble();
    const double picTotal = pics.value(1).toDouble();

    // Whole processes, paired run by run: the first load in a fresh process
    // and `dorvane-cli db check` against the plain reader's process.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-cli");
    std::vector<double> rCheckCpu, rCheckMur, rChargeCpu, rChargeMur, checkCpu, checkMur, checkPic, planCpu, planMur;
    // At least three rounds, so the median and the range have something to work with even with
    // --runs 1; each round runs the three processes back to back so they see like conditions, and
    // the ratios are taken within the round.
    for (int i = 0; i < std::max(3, runs); ++i) {
        const Processus plancher = lance({ app.applicationFilePath(), QStringLiteral("--split-only"), chemin });
        const Processus check = lance({ cli, QStringLiteral("db"), QStringLiteral("check"), chemin });
        const Processus charge = lance({ app.applicationFilePath(), QStringLiteral("--load-once"), chemin });
        rCheckCpu.push_back(check.cpu / plancher.cpu);
        rCheckMur.push_back(check.mur / plancher.mur);
        rChargeCpu.push_back(charge.cpu / plancher.cpu);
        rChargeMur.push_back(charge.mur / plancher.mur);
        checkCpu.push_back(check.cpu);
        checkMur.push_back(check.mur);
        checkPic.push_back(check.pic);
        planCpu.push_back(plancher.cpu);
        planMur.push_back(plancher.mur);
    }
    // Formats a list as "median (min – max)"; it needs a list that isn't empty, which the
    // three-round minimum above provides.
    auto etendue = [](const std::vector<double> &v) {
        return QString::number(mediane(v), 'f', 2) + QStringLiteral(" (")
            + QString::number(*std::min_element(v.begin(), v.end()), 'f', 2) + QStringLiteral(" – ")
            + QString::number(*std::max_element(v.begin(), v.end()), 'f', 2) + QStringLiteral(")");
    };
    out << "whole processes (median, min – max of " << rCheckCpu.size() << " paired runs):\n"
        << "  plain reader (one block, split into items): CPU " << QString::number(mediane(planCpu), 'f', 0)
        << " ms, wall " << QString::number(mediane(planMur), 'f', 0) << " ms\n"
        << "  dorvane-cli db check: CPU " << QString::number(mediane(checkCpu), 'f', 0) << " ms, wall "
        << QString::number(mediane(checkMur), 'f', 0)
        << " ms (its peak memory: /usr/bin/time -v; a spawned child's ru_maxrss counts this process)\n"
        << "  db check / plain reader: CPU " << etendue(rCheckCpu) << ", wall " << etendue(rCheckMur) << "\n"
        << "  first load in a fresh process / plain reader: CPU " << etendue(rChargeCpu) << ", wall "
        << etendue(rChargeMur) << "\n";

    // Bytes over seconds over 1e6 gives MB/s: a 60 MB file loaded in 0.3 s gives 200 MB/s, which
    // meets the 150 MB/s budget.
    const double vitesseLecture = taille / chargement / 1e6;
    const double vitesseEcriture = taille / sauvegarde / 1e6;
    struct Budget {
        QString nom;
        bool tenu;
    };
    const Budget budgets[] = {
        { QStringLiteral("load >= 150 MB/s"), vitesseLecture >= 150 },
        { QStringLiteral("save >= 250 MB/s"), vitesseEcriture >= 250 },
        { QStringLiteral("load within 4x of its floor"), chargement <= 4 * plancherLecture },
        { QStringLiteral("save within 4x of its floor"), sauvegarde <= 4 * plancherEcriture },
        { QStringLiteral("peak memory <= 6x file size"), picTotal > 0 && picTotal <= 6 * taille },
        { QStringLiteral("db check within 2.5x the CPU of the plain reader's process"), mediane(rCheckCpu) <= 2.5 },
    };

    out << "installation: " << t.residences << " residences, " << t.centrales << " units, " << t.cles << " keys, "
        << t.fiches << " records\n"
        << "file: " << mo(taille) << " MB (best of " << runs << " runs)\n"
        << "load:  " << QString::number(chargement * 1000, 'f', 1) << " ms  " << QString::number(vitesseLecture, 'f', 0)
        << " MB/s   floor " << QString::number(plancherLecture * 1000, 'f', 1) << " ms  ratio "
        << QString::number(chargement / plancherLecture, 'f', 2)
        << "   (a plain line reader of the same bytes: " << QString::number(lecteurLignes * 1000, 'f', 1)
        << " ms, ratio " << QString::number(chargement / lecteurLignes, 'f', 2) << ")\n"
        << "save:  " << QString::number(sauvegarde * 1000, 'f', 1) << " ms  "
        << QString::number(vitesseEcriture, 'f', 0) << " MB/s   floor "
        << QString::number(plancherEcriture * 1000, 'f', 1) << " ms  ratio "
        << QString::number(sauvegarde / plancherEcriture, 'f', 2) << "  (serialising alone "
        << QString::number(serialisation * 1000, 'f', 1) << " ms)\n"
        << "peak memory of a process that loads: " << mo(picLecture) << " MB ("
        << QString::number(picLecture / taille, 'f', 2) << "x the file), loads then saves: " << mo(picTotal) << " MB ("
        << QString::number(picTotal / taille, 'f', 2) << "x)\n";
    // A failed read or write counts as a miss even when every budget is met, so the exit status is
    // 1 in either case.
    bool tous = ok;
    for (const Budget &b : budgets) {
        out << (b.tenu ? "  met     " : "  MISSED  ") << b.nom << "\n";
        tous = tous && b.tenu;
    }
    if (!ok)
        out << "a read or a write failed\n";
    return tous ? 0 : 1;
}
