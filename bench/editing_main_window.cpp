// Main window benchmark: an installation of 100 000 keys, the current unit
// holding 2000 of them (an autonomous unit at its limit). Measures, on the
// real window (offscreen) and the real database file:
//  - one activation: the grid refilled from the model and the whole
//    database file written (what happens after every dialog), budget 60 ms;
//  - one filter keystroke: the grid refilled with the passing keys and
//    repainted, budget 16 ms;
// and, for the record, the refill and the write apart.
//
//   editing_main_window_bench [--runs N] [--keys N] [--dir DIR]
//
// Exit status 1 when a budget is missed (median over the runs).
#include "editing/ContenuGrille.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "startup/DataFolder.h"
#include "startup/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int ClesUnite = 2000;
constexpr int ClesParAppart = 4;

// A message box would stop the measure: any shown message fails the run.
class PrompterMuet final : public Prompter {
public:
    int messages = 0;
    Reponse message(const QString &texte, Icone, Boutons, const QString &) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(texte));
        ++messages;
        return Reponse::Oui;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }
};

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

// 10 residences of autonomous units of 2000 keys; the first unit of the
// first residence is the one shown.
Residences installation(int totalCles)
{
    Residences r;
    int numero = 1;
    const int unites = std::max(1, totalCles / ClesUnite);
    for (int u = 0; u < unites; ++u) {
        if (u % 5 == 0)
            r.Ajoute(CResidence(QStringLiteral("Résidence %1").arg(u / 5 + 1)));
        CResidence *residence = r.Item(r.Count());
        CCentrale *centrale
            = residence->AjouteCentrale(QStringLiteral("Centrale %1").arg(u + 1), residence->Get_QteCentrales() + 1,
                CodeVirdel, "1234", QString::number(u % 250 + 1), "P1", "P2", "P3", "P4", 0, 0);
        ajouteCles(*centrale, ClesUnite, numero);
    }
    return r;
}

struct Mesure {
    std::vector<double> ms;
    double mediane() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

Mesure mesure(int runs, const std::function<void(int)> &travail)
{
    Mesure m;
    travail(-1); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        travail(i);
        m.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return m;
}

void rapporte(const char *quoi, const Mesure &m, double budget)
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
    int runs = 30;
    int cles = 100000;
    QString dossier;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = args[++i].toInt();
        else if (args[i] == "--keys")
            cles = args[++i].toInt();
        else if (args[i] == "--dir")
            dossier = args[++i];
    }
    QTemporaryDir temporaire(
        dossier.isEmpty() ? QDir::tempPath() + "/editing-bench-XXXXXX" : dossier + "/editing-bench-XXXXXX");
    DataFolder::set(temporaire.path());
    PrompterMuet muet;
    InstalleBoite(&muet);

    const QString chemin = DataFolder::databaseFile();
    if (!EcritBase(chemin, installation(cles)).ok) {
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

    std::printf("installation: %d keys, database file %.1f MB; unit shown: %d keys\n", cles, taille / 1e6, lignes);

    const Mesure activation = mesure(runs, [&](int) {
        fenetre.active();
        QCoreApplication::processEvents();
    });
    const Mesure remplissage = mesure(runs, [&](int) {
        fenetre.remplitGrille();
        QCoreApplication::processEvents();
    });
    const Mesure construction = mesure(
        runs, [&](int) { (void)LignesGrille(*fenetre.contexte().centraleCourante, fenetre.contexte().vueGrille); });
    const Mesure ecriture = mesure(runs, [&](int) { EcritBase(chemin, fenetre.contexte().residences); });
    const Mesure octets = mesure(runs, [&](int) { (void)OctetsBase(fenetre.contexte().residences); });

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
    const Mesure frappe = mesure(runs * 2, [&](int i) {
        filtre->setText(frappes.at((i + int(frappes.size())) % frappes.size()));
        fenetre.vueGrille()->viewport()->repaint();
    });

    rapporte("activation (grid refill + database write)", activation, 60);
    rapporte("filter keystroke (refill + repaint)", frappe, 16);
    rapporte("  grid refill alone", remplissage, 0);
    rapporte("    of which the rows built from the model", construction, 0);
    rapporte("  database write alone", ecriture, 0);
    rapporte("    of which the bytes built in memory", octets, 0);
    InstalleBoite(nullptr);
    if (muet.messages)
        return 1;
    return activation.mediane() <= 60 && frappe.mediane() <= 16 ? 0 : 1;
}
