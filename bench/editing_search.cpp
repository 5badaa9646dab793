// Finding a badge anywhere: an installation of 600 000 keys (400
// residences, 2000 units of every family) held by the real main window
// (offscreen). Measures
//  - the index build (once, and again after each change of the
//    installation: the first search after a dialog pays it);
//  - one keystroke in the search window: the index searched, the lines
//    made, the list refilled and repainted; budget one frame, 16 ms;
// against two references measured in the same run: the floor (the lines
// of the same results made from known places, what any search must pay
// to show them) and the plain walk over every key comparing serials (what
// a search without the index pays).
//
//   editing_search_bench [--runs N] [--keys N]
//
// Exit status 1 when the keystroke budget is missed (median over the runs).
#include "BenchFenetres.h"
#include "editing/RechercheCles.h"
#include "editing/ui/MainWindow.h"
#include "editing/ui/RechercheWindow.h"
#include "model/CResidence.h"
#include "model/FormesTexte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The installation is handed to the window as its database; nothing is
// written.
class StockageMemoire final : public StockageBase {
public:
    explicit StockageMemoire(Residences r)
        : m_residences(std::move(r))
    {
    }
    IssueBase lit(Residences &residences) override
    {
        residences = std::move(m_residences);
        return {};
    }
    IssueBase ecrit(const Residences &) override { return {}; }

private:
    Residences m_residences;
};

Residences genere(int cles, std::vector<quint32> &series)
{
    std::mt19937 aleas(1234);
    const int residences = 400;
    const int centrales = 2000;
    const int clesParCentrale = std::max(1, cles / centrales);
    const int clesParAppart = 3;
    Residences r;
    for (int u = 0; u < centrales; ++u) {
        if (u % (centrales / residences) == 0)
            r.Ajoute(CResidence(QStringLiteral("Résidence %1").arg(r.Count() + 1)));
        CResidence *residence = r.Item(r.Count());
        const qint32 code = u % 5;
        CCentrale *centrale = residence->AjouteCentrale(QStringLiteral("Centrale %1").arg(u + 1),
            residence->Get_QteCentrales() + 1, code, QStringLiteral("7394"),
            code == CodeVirdel ? QString::number(u % 250 + 1) : TexteSerie(quint32(aleas())), QStringLiteral("Entrée"),
            QStringLiteral("Garage"), {}, {}, 59, 0);
        for (int a = 0; a < clesParCentrale / clesParAppart; ++a) {
            auto appart = centrale->NouvelAppart();
            appart->SetNom(QStringLiteral("Appartement %1").arg(a + 1));
            appart->SetNumBoite(qint16(a % 60 + 1));
            for (int k = 0; k < clesParAppart; ++k) {
                CCleVirdel cle(CCle::SansDefauts {});
                const quint32 serie = quint32(aleas());
                series.push_back(serie);
                cle.SetSerie(TexteSerie(serie));
                cle.SetSemaine(QStringLiteral("LMMJVSD"));
                if (aleas() % 4 == 0)
                    cle.SetPlage(QStringLiteral("08:00-19:00"), 1);
                if (aleas() % 8 == 0)
                    cle.SetPorte({}, 2);
                appart->AjouteVirdel(std::move(cle));
            }
            centrale->AjouteAppart(std::move(appart));
        }
    }
    return r;
}

Mesures mesure(int runs, const std::function<void(int)> &travail)
{
    Mesures m;
    travail(0); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        travail(i);
        m.valeurs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return m;
}

void rapporte(const char *quoi, const Mesures &m, double plancher)
{
    std::printf("%-52s median %8.3f ms   max %8.3f ms", quoi, m.mediane(), m.max());
    if (plancher > 0)
        std::printf("   %6.1f x floor", m.mediane() / plancher);
    std::printf("\n");
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    int cles = 600000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--keys")
            cles = std::max(2000, args[++i].toInt());
    }
    PrompterMuet muet;
    InstalleBoite(&muet);

    std::vector<quint32> series;
    MainWindow fenetre(std::make_unique<StockageMemoire>(genere(cles, series)));
    fenetre.show();
    while (fenetre.contexte().premiereActivation)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ContexteSelection &ctx = fenetre.contexte();

    const Mesures construction = mesure(std::max(3, runs / 4), [&](int) { ctx.indexCles.construit(ctx.residences); });
    std::printf("installation: %zu keys indexed in %d residences\n", ctx.indexCles.taille(), ctx.residences.Count());

    // What an installer types: the first digits of a badge in hand, one
    // keystroke at a time, then erased (1 to 8 digits and back).
    std::mt19937 aleas(99);
    QStringList frappes;
    for (int s = 0; s < 8; ++s) {
        const QString serie = TexteSerie(series[aleas() % series.size()]);
        for (int n = 1; n <= 8; ++n)
            frappes << serie.left(n);
        for (int n = 7; n >= 0; --n)
            frappes << serie.left(n);
    }

    // The same searches, for the references.
    std::vector<IndexCles::Resultat> resultats;
    for (const QString &f : frappes)
        resultats.push_back(ctx.indexCles.cherche(ctx.residences, f, RechercheWindow::LignesMax));

    const Mesures plancher = mesure(runs, [&](int) {
        for (const auto &r : resultats)
            (void)LignesRecherche(ctx.residences, r.places);
    });
    const Mesures index = mesure(runs, [&](int) {
        for (const QString &f : frappes)
            (void)LignesRecherche(
                ctx.residences, ctx.indexCles.cherche(ctx.residences, f, RechercheWindow::LignesMax).places);
    });
    // Without the index: every key's serial compared to the typed text.
    const Mesures parcours = mesure(std::max(3, runs / 4), [&](int i) {
        const QString f = frappes.at(i % frappes.size());
        std::size_t trouves = 0;
        for (const auto &residence : ctx.residences)
            for (qint32 c = 1; c <= residence->Get_QteCentrales(); ++c) {
                const CCentrale *centrale = residence->GetCentrale(c);
                for (qint32 a = 1; a <= centrale->GetNbAppart(); ++a) {
                    const CAppart *appart = centrale->GetAppart(a);
                    for (qint32 k = 1; k <= appart->GetNbCle(); ++k)
                        trouves += appart->GetCle(k)->GetSerie().startsWith(f, Qt::CaseInsensitive);
                }
            }
        if (trouves == std::size_t(-1))
            std::printf("?");
    });

    RechercheWindow recherche(fenetre);
    recherche.show();
    auto *champ = recherche.findChild<QLineEdit *>("txtserie");
    auto *liste = recherche.findChild<QTableWidget *>("lstresultats");
    QCoreApplication::processEvents();
    const Mesures frappe = mesure(runs * int(frappes.size()), [&](int i) {
        champ->setText(frappes.at(i % frappes.size()));
        liste->viewport()->repaint();
    });
    // The first search after a change of the installation rebuilds the index.
    const Mesures apresChangement = mesure(std::max(3, runs / 4), [&](int i) {
        ++ctx.generation;
        champ->setText(frappes.at(i % frappes.size()));
        liste->viewport()->repaint();
    });

    const double n = double(frappes.size());
    const double plancherFrappe = plancher.mediane() / n;
    std::printf("keystrokes: %d (8 serials typed digit by digit and erased), at most %zu lines shown\n",
        int(frappes.size()), RechercheWindow::LignesMax);
    std::printf("floor: lines of the results made from known places      %8.3f ms a keystroke\n", plancherFrappe);
    rapporte("index build (600 000 keys: once, then after a change)", construction, 0);
    Mesures parFrappe;
    for (double v : index.valeurs)
        parFrappe.valeurs.push_back(v / n);
    rapporte("search through the index + lines, a keystroke", parFrappe, plancherFrappe);
    rapporte("walk over every key instead (no index), a keystroke", parcours, plancherFrappe);
    rapporte("keystroke in the window (search, list, repaint)", frappe, plancherFrappe);
    rapporte("first keystroke after a change (index rebuilt)", apresChangement, plancherFrappe);
    const bool tenu = frappe.mediane() <= 16.0;
    std::printf("budget: one frame (16 ms) a keystroke: %s\n", tenu ? "met" : "MISSED");
    InstalleBoite(nullptr);
    return tenu ? 0 : 1;
}
