// Pictures of what an installer sees on a 1024 x 768 screen, in the
// language asked: the whole screen with a 4-door unit's grid (door names
// longer than their boxes), the door boxes, the unit dialog of that unit in
// modification, and the second page of its printed event list (a PDF made
// by the print command, turned into a picture by pdftoppm when present).
//
//   xvfb-run -s '-screen 0 1024x768x24' build/bin/editing_screenshot_1024 OUT_DIR FR|ENG
#include "CaptureEcran.h"
#include "events/ui/EvenementsWindow.h"
#include "events/ui/Impressions.h"
#include "model/CCentrale.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/ui/TraductionsQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

namespace {
bool ecran(const QString &chemin)
{
    QTest::qWait(300);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(chemin);
}

bool echec(const char *quoi)
{
    std::fprintf(stderr, "%s\n", quoi);
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: editing_screenshot_1024 OUT_DIR FR|ENG\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    const QString langue = QString::fromLocal8Bit(argv[2]);
    const QString suffixe = langue == QLatin1String("ENG") ? QStringLiteral("english") : QStringLiteral("french");
    DossierCapture dossier;
    if (!dossier.demo())
        return 1;
    ChoisitLangue(langue);
    SimulatorProcess simulateur;
    if (!DemarreSimulateur(simulateur, dossier.path(), { QStringLiteral("--demo") }))
        return 1;
    Parametres().portProg = 1;

    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    // Door names as installers give them, longer than the boxes.
    ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Les Tilleuls"));
    ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Hall A"));
    CCentrale *hallA = fenetre.contexte().centraleCourante;
    const QString portes[] = { QStringLiteral("Entrée principale"), QStringLiteral("Parking souterrain"),
        QStringLiteral("Local vélos et poussettes"), QStringLiteral("Local poubelles") };
    for (int p = 0; p < 4; ++p)
        hallA->SetNomPorte(portes[p], qint16(p + 1));
    ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Hall A"));
    bool ok = ecran(sortie.filePath(QStringLiteral("grille-4-portes-1024-%1.png").arg(suffixe)));
    ok = EnregistreCapture(fenetre.findChild<QWidget *>(QStringLiteral("fraPortes")),
             sortie.filePath(QStringLiteral("portes-noms-longs-%1.png").arg(suffixe)))
        && ok;

    fenetre.findChild<QPushButton *>(QStringLiteral("cmdmodcen"))->click();
    ok = EnregistreCapture(
             fenetre.dialogueOuvert(), sortie.filePath(QStringLiteral("P0003-4-portes-%1.png").arg(suffixe)))
        && ok;
    if (QWidget *d = fenetre.dialogueOuvert())
        d->close();
    QTest::qWait(200);

    // The events of Hall B's backup card (the demo's card) printed to a PDF
    // file; its second page is the picture (the head repeated, "page 2 / 3").
    fenetre.findChild<QPushButton *>(QStringLiteral("cmdEvts"))->click();
    auto *vue = qobject_cast<EvenementsWindow *>(fenetre.dialogueOuvert());
    if (!vue) {
        echec("no event viewer");
        return 1;
    }
    QTest::qWait(200);
    vue->acquiert();
    const QString pdf = sortie.filePath(QStringLiteral("impression-evenements-%1.pdf").arg(suffixe));
    DialogueImprimante() = [&pdf](QPrinter &imprimante, QWidget *) {
        imprimante.setOutputFormat(QPrinter::PdfFormat);
        imprimante.setOutputFileName(pdf);
        return true;
    };
    QTimer::singleShot(300, [] {
        if (QWidget *destination = QApplication::activeModalWidget())
            if (auto *okDestination = destination->findChild<QPushButton *>(QStringLiteral("cmdOk")))
                okDestination->click();
    });
    vue->imprime();
    vue->close();
    QTest::qWait(100);
    if (!QFile::exists(pdf))
        ok = echec("the event list was not printed");
    else if (const QString outil = QStandardPaths::findExecutable(QStringLiteral("pdftoppm")); outil.isEmpty())
        std::fprintf(stderr, "pdftoppm not found: %s kept as PDF\n", qPrintable(pdf));
    else {
        const QString base = sortie.filePath(QStringLiteral("impression-evenements-%1").arg(suffixe));
        ok = QProcess::execute(outil, { "-png", "-r", "70", "-f", "2", "-l", "2", "-singlefile", pdf, base }) == 0
            && ok;
        QFile::remove(pdf);
    }
    fenetre.close();
    return ok ? 0 : 1;
}
