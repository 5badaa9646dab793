// Main window benchmark: an installation of 100 000 keys (--keys) in units
// of 2000 (autonomous units at their limit), five units a residence or all
// in one residence (--layout one), the current unit one of them.
// Measures, on the real window (offscreen) and the real database file:
//  - a dialog's close as the dialogs do it (the window blocked at the
//    opening, then the operation ended and the window activated again)
//    after a dialog that changed nothing, and after one that changed a key
//    of the current unit: the CPU time of the window's thread only, from
//    the close until the activation is over (grid refill, the changed unit
//    copied and handed to the writer), budget 16 ms each; the wall time of
//    the same for the record;
//  - the save that follows a change, until it is on disk, against its
//    floor: the atomic write of the same bytes (wall and process CPU),
//    budget 1.3 x;
//  - the program's start: `dorvane --measure-start` on a copy of the file
//    (no programmer check; it prints when its window was painted and its
//    tree usable): the window painted (budget 300 ms from the launch) and,
//    from the launch until the tree is usable, against the whole
//    `dorvane-cli db check` process on the same file (budget 1.2 x);
//  - one filter keystroke: the grid refilled with the passing keys and
//    repainted, budget 16 ms;
// and, for the record, the refill and the whole serialisation apart.
// Ratios are given as median, min and max over the runs.
//
//   editing_main_window_bench [--runs N] [--keys N] [--layout many|one] [--dir DIR]
//
// Exit status 1 when a budget is missed (median over the runs).
#include "BenchFenetres.h"
#include "MemoireChaude.h"
#include "editing/ContenuGrille.h"
#include "editing/GrilleModele.h"
#include "editing/StockageBase.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "startup/DataFolder.h"

#include "model/EcritureAtomique.h"
#include "startup/CodePage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {
constexpr int ClesUnite = 2000;
constexpr int ClesParAppart = 4;

void ajouteCles(CCentrale &centrale, int nbCles, int &numero)
{
    for (int a = 0; a < nbCles / ClesParAppart; ++a) {
        std::unique_ptr<CAppart> appart = centrale.NouvelAppart();
        appart->SetNom(QStringLiteral("Apt %1").arg(a + 1));
        appart->SetLabel(QStringLiteral("Occupant %1").arg(a % 97));
        for (int c = 0; c < ClesParAppart; ++c) {
            CCleVirdel cle;
            cle.SetSerie(QStringLiteral("%1").arg(quint32(numero++) * 2654435761u, 8, 16, QChar(u'0')).toUpper());
            if (c == 1)
                cle.SetPlage(QStringLiteral("08:00-19:00"), 1);
            if (c == 2)
                cle.SetPorte(QString(), 2);
            appart->AjouteVirdel(std::move(cle));
        }
        centrale.AjouteAppart(std::move(appart));
    }
}

// Autonomous units of 2000 keys, five a residence or all in one; the first
// unit of the first residence is the one shown.
Residences installation(int totalCles, bool uneResidence)
{
    Residences r;
    int numero = 1;
    const int unites = std::max(1, totalCles / ClesUnite);
    for (int u = 0; u < unites; ++u) {
        if (uneResidence ? u == 0 : u % 5 == 0)
            r.Ajoute(CResidence(QStringLiteral("Résidence %1").arg(u / 5 + 1)));
        CResidence *residence = r.Item(r.Count());
        CCentrale *centrale
            = residence->AjouteCentrale(QStringLiteral("Centrale %1").arg(u + 1), residence->Get_QteCentrales() + 1,
                CodeVirdel, "1234", QString::number(u % 250 + 1), "P1", "P2", "P3", "P4", 0, 0);
        ajouteCles(*centrale, ClesUnite, numero);
    }
    return r;
}

Mesures mesure(int runs, const std::function<void(int)> &travail)
{
    Mesures m;
    travail(-1); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        travail(i);
        m.valeurs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return m;
}

// The CPU time of the calling thread alone (not the writer's).
double cpuFilMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double cpuMs()
{
    struct rusage u { };
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Ratios of paired runs: median, min, max.
struct Ratio : Mesures {
    void ajoute(double mesure, double plancher) { valeurs.push_back(plancher > 0 ? mesure / plancher : 0); }
};

// A budget of 0: a figure for the record, held to nothing.
bool rapporteRatio(const char *quoi, const Ratio &r, double budget)
{
    const bool tenu = budget <= 0 || r.mediane() <= budget;
    std::printf("%-44s ratio median %5.2f  (min %5.2f, max %5.2f)", quoi, r.mediane(), r.min(), r.max());
    if (budget > 0)
        std::printf("   (budget %.1f x: %s)", budget, tenu ? "met" : "MISSED");
    std::printf("\n");
    return tenu;
}

QtMessageHandler messagesQt = nullptr;

// The offscreen platform cannot bring a window to the front and says so at
// every dialog's close; the figures would drown in it.
void filtreMessages(QtMsgType type, const QMessageLogContext &contexte, const QString &texte)
{
    if (texte != QLatin1String("This plugin does not support raise()"))
        messagesQt(type, contexte, texte);
}

// CLOCK_MONOTONIC in milliseconds: one clock for every process of the
// machine, so a child's moment can be set against its parent's.
double monotoneMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void rapporte(const char *quoi, const Mesures &m, double budget)
{
    std::printf("%-44s median %7.2f ms   max %7.2f ms%s\n", quoi, m.mediane(), m.max(),
        budget > 0 ? (m.mediane() <= budget ? "   (budget " + QByteArray::number(budget) + " ms: met)"
                                            : "   (budget " + QByteArray::number(budget) + " ms: MISSED)")
                         .constData()
                   : "");
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    messagesQt = qInstallMessageHandler(filtreMessages);
    int runs = 30;
    int cles = 100000;
    bool uneResidence = false;
    QString dossier;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = args[++i].toInt();
        else if (args[i] == "--keys")
            cles = args[++i].toInt();
        else if (args[i] == "--layout")
            uneResidence = args[++i] == QLatin1String("one");
        else if (args[i] == "--dir")
            dossier = args[++i];
    }
    QTemporaryDir temporaire(
        dossier.isEmpty() ? QDir::tempPath() + "/editing-bench-XXXXXX" : dossier + "/editing-bench-XXXXXX");
    DataFolder::set(temporaire.path());
    PrompterMuet muet;
    InstalleBoite(&muet);

    const QString chemin = DataFolder::databaseFile();
    if (!EcritBase(chemin, installation(cles, uneResidence)).ok) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
        return 2;
    }
    const qint64 taille = QFileInfo(chemin).size();

    MainWindow fenetre;
    fenetre.show();
    while (fenetre.contexte().premiereActivation)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *residences = fenetre.findChild<QComboBox *>("cboresidence");
    auto *centrales = fenetre.findChild<QComboBox *>("cbocentrale");
    residences->setCurrentIndex(residences->findText("Résidence 1"));
    emit residences->activated(residences->currentIndex());
    centrales->setCurrentIndex(centrales->findText("Centrale 1"));
    emit centrales->activated(centrales->currentIndex());
    QCoreApplication::processEvents();
    const int lignes = fenetre.grille().nombreLignes();

    std::printf("installation: %d keys in %d residence(s), database file %.1f MB; unit shown: %d keys\n", cles,
        fenetre.contexte().residences.Count(), taille / 1e6, lignes);

    // A dialog closed as every dialog closes (ProtocoleDialogue): the
    // window blocked at the opening, the change made meanwhile, then the
    // operation ended and the window resumed; measured from the close until
    // the activation that follows has run. The writer is waited for outside
    // the measure, so every run starts with an idle disk.
    CCentrale *courante = fenetre.contexte().centraleCourante;
    auto changeUneCle = [&](int i) {
        CCle *cle = courante->GetAppart(1 + (i + 1) % courante->GetNbAppart())->GetCle(1);
        cle->SetCouleur((cle->GetCouleur() + 1) % 8);
    };
    auto fermetures = [&](bool changer, Mesures &fil, Mesures &mur) {
        for (int i = -1; i < runs; ++i) {
            fenetre.bloquePourDialogue();
            if (changer)
                changeUneCle(i);
            const quint64 generation = fenetre.contexte().generation;
            QElapsedTimer t;
            t.start();
            const double c0 = cpuFilMs();
            fenetre.finOperation();
            fenetre.reprendApresDialogue();
            while (fenetre.contexte().generation == generation)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            if (i >= 0) {
                fil.valeurs.push_back(cpuFilMs() - c0);
                mur.valeurs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            fenetre.attendsEcriture();
        }
    };
    Mesures activation, activationMur, avecChangement, avecChangementMur;
    fermetures(false, activation, activationMur);
    fermetures(true, avecChangement, avecChangementMur);

    // The save until on disk against the atomic write of the same bytes,
    // paired run by run (wall and process CPU): the program's store on a
    // copy of the tree, a key changed and its residence marked each time.
    Ratio sauveMur, sauveCpu;
    {
        const QString copie = chemin + QStringLiteral(".store");
        EcritBase(copie, fenetre.contexte().residences);
        std::unique_ptr<StockageBase> store = StockageFichier(copie);
        Residences arbre;
        store->lit(arbre);
        CCentrale *unite = arbre.Item(1)->GetCentrale(1);
        const int paires = std::max(5, runs / 3);
        for (int i = -1; i < paires; ++i) {
            CCle *cle = unite->GetAppart(1 + (i + 1) % unite->GetNbAppart())->GetCle(1);
            cle->SetCouleur((cle->GetCouleur() + 1) % 8);
            double c0 = cpuMs();
            QElapsedTimer t;
            t.start();
            store->marqueModifiee(unite);
            store->ecrit(arbre);
            const IssueBase issue = store->attend();
            if (!issue.reussi)
                std::fprintf(stderr, "store write failed: %s\n", qPrintable(issue.message));
            const double mur = double(t.nsecsElapsed()) / 1e6;
            const double cpu = cpuMs() - c0;
            const QByteArray memes = OctetsBase(arbre);
            c0 = cpuMs();
            t.restart();
            if (!EcritFichierAtomique(copie, memes).ok)
                std::fprintf(stderr, "atomic write failed\n");
            if (i >= 0) {
                sauveMur.ajoute(mur, double(t.nsecsElapsed()) / 1e6);
                sauveCpu.ajoute(cpu, cpuMs() - c0);
            }
        }
    }

    const Mesures remplissage = mesure(runs, [&](int) {
        fenetre.remplitGrille();
        QCoreApplication::processEvents();
    });
    const Mesures construction = mesure(
        runs, [&](int) { (void)LignesGrille(*fenetre.contexte().centraleCourante, fenetre.contexte().vueGrille); });
    const Mesures octets = mesure(runs, [&](int) { (void)OctetsBase(fenetre.contexte().residences); });

    // The program's start in fresh processes, paired with `dorvane-cli db
    // check`, on a folder of its own (its settings and lock apart from this
    // process's). It is timed until its tree is usable (the moment it
    // prints, on the machine-wide monotonic clock) and, for the record,
    // until it has exited, its teardown included.
    const QString cli = QCoreApplication::applicationDirPath() + "/dorvane-cli";
    const QString programme = QCoreApplication::applicationDirPath() + "/dorvane";
    const QString dossierDemarrage = temporaire.filePath(QStringLiteral("demarrage"));
    QDir().mkpath(dossierDemarrage);
    const QString copieDemarrage = dossierDemarrage + QStringLiteral("/Base.sgbd");
    QFile::copy(chemin, copieDemarrage);
    Ratio demarre, demarreEntier;
    Mesures peinture, utilisable;
    // Many pairs, each in the other order from the one before; each process
    // started on memory made ready (MemoireChaude.h).
    const std::size_t memoireDemarrage = MemoireDUneLecture(QFileInfo(copieDemarrage).size());
    const auto verifie = [&] {
        RechauffeMemoire(memoireDemarrage);
        QProcess verif;
        const double t0 = monotoneMs();
        verif.start(cli, { "db", "check", copieDemarrage });
        verif.waitForFinished(120000);
        return monotoneMs() - t0;
    };
    for (int i = 0; i < std::max(5, runs / 2); ++i) {
        double plancher = i % 2 ? 0 : verifie();
        RechauffeMemoire(memoireDemarrage);
        QProcess fenetreSeule;
        const double t0 = monotoneMs();
        fenetreSeule.start(programme, { "--data-dir", dossierDemarrage, "--measure-start" });
        fenetreSeule.waitForFinished(120000);
        const double total = monotoneMs() - t0;
        if (i % 2)
            plancher = verifie();
        // "painted at T1, usable at T2, residences N"
        const QList<QByteArray> mots = fenetreSeule.readAllStandardOutput().simplified().replace(',', "").split(' ');
        if (fenetreSeule.exitCode() != 0 || mots.size() != 8) {
            std::fprintf(stderr, "dorvane --measure-start failed (status %d): %s\n", fenetreSeule.exitCode(),
                fenetreSeule.readAllStandardError().constData());
            return 1;
        }
        const double jusquPeinte = mots.at(2).toDouble() - t0;
        const double jusquUtilisable = mots.at(5).toDouble() - t0;
        demarre.ajoute(jusquUtilisable, plancher);
        demarreEntier.ajoute(total, plancher);
        peinture.valeurs.push_back(jusquPeinte);
        utilisable.valeurs.push_back(jusquUtilisable);
        if (i == 0)
            std::printf("db check whole process %.0f ms; program until usable %.0f ms, until exited %.0f ms\n",
                plancher, jusquUtilisable, total);
    }

    // Keystrokes as an installer types a filter and erases it: "A", "Ap",
    // "Apt", "Apt ", "Apt 1", "Apt 12", then back.
    auto *filtre = fenetre.findChild<QLineEdit *>("Txtappart");
    const QString texte = QStringLiteral("Apt 12");
    const QStringList frappes = [&] {
        QStringList f;
        for (int n = 1; n <= texte.size(); ++n)
            f << texte.left(n);
        for (int n = texte.size() - 1; n >= 0; --n)
            f << texte.left(n);
        return f;
    }();
    const Mesures frappe = mesure(runs * 2, [&](int i) {
        filtre->setText(frappes.at((i + int(frappes.size())) % frappes.size()));
        fenetre.vueGrille()->viewport()->repaint();
    });

    rapporte("dialog closed, nothing changed: thread CPU", activation, 16);
    rapporte("  the same, wall", activationMur, 0);
    rapporte("dialog closed after a change: thread CPU", avecChangement, 16);
    rapporte("  the same, wall", avecChangementMur, 0);
    rapporte("filter keystroke (refill + repaint)", frappe, 16);
    rapporte("  grid refill alone", remplissage, 0);
    rapporte("    of which the rows built from the model", construction, 0);
    rapporte("  whole serialisation (no longer at activation)", octets, 0);
    rapporte("start: window painted, from the launch", peinture, 300);
    rapporte("start: tree usable, from the launch", utilisable, 0);
    bool tenu = rapporteRatio("save until on disk / atomic write, wall", sauveMur, 1.3);
    tenu = rapporteRatio("save until on disk / atomic write, CPU", sauveCpu, 1.3) && tenu;
    tenu = rapporteRatio("start until usable / db check (processes)", demarre, 1.2) && tenu;
    rapporteRatio("  the same until the program exited", demarreEntier, 0);
    InstalleBoite(nullptr);
    if (muet.messages)
        return 1;
    return tenu && activation.mediane() <= 16 && avecChangement.mediane() <= 16 && frappe.mediane() <= 16
            && peinture.mediane() <= 300
        ? 0
        : 1;
}
