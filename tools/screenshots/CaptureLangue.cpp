// Pictures of the whole screen for the documentation: the main window in
// English, and a French question with its buttons over the French main
// window. Run under xvfb-run -s '-screen 0 1024x768x24' to see that the
// window fits such a screen.
//
//   editing_screenshot_langue OUT_DIR
#include "CaptureEcran.h"
#include "editing/GrilleModele.h"
#include "startup/ui/QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// fenetreDemo builds a fresh main window for the current language, waits up to 5 s for its first
// activation and selects row 4 of Hall A in Les Tilleuls; it returns nullptr if the wait times
// out. Each window is destroyed at the end of the block that asked for it.
std::unique_ptr<MainWindow> fenetreDemo()
{
    auto fenetre = std::make_unique<MainWindow>();
    fenetre->show();
    if (!QTest::qWaitFor([&] { return !fenetre->contexte().premiereActivation; }, 5000)) {
        std::fputs("the database was not read\n", stderr);
        return nullptr;
    }
    ChoisitDansListe(*fenetre, "cboresidence", QStringLiteral("Les Tilleuls"));
    ChoisitDansListe(*fenetre, "cbocentrale", QStringLiteral("Hall A"));
    QTableView *vue = fenetre->vueGrille();
    const QModelIndex ligne = fenetre->grille().index(4, 0);
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(ligne).center());
    QTest::qWait(300);
    // When DORVANE_CAPTURE_TAILLES is set, the window's geometry, minimum size hint and size hint
    // are printed to stderr, to compare against the screen size.
    if (qEnvironmentVariableIsSet("DORVANE_CAPTURE_TAILLES"))
        std::fprintf(stderr, "geometry %dx%d+%d+%d minimum %dx%d hint %dx%d\n", fenetre->width(), fenetre->height(),
            fenetre->x(), fenetre->y(), fenetre->minimumSizeHint().width(), fenetre->minimumSizeHint().height(),
            fenetre->sizeHint().width(), fenetre->sizeHint().height());
    return fenetre;
}

bool ecran(const QString &chemin)
{
    // grabWindow(0) takes the whole primary screen, not one window.
    return QGuiApplication::primaryScreen()->grabWindow(0).save(chemin);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: editing_screenshot_langue OUT_DIR\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    DossierCapture dossier;
    if (!dossier.demo())
        return 1;
    // The Qt prompter is installed, so Boite().question below shows a real QMessageBox.
    QtPrompter prompter;
    InstalleBoite(&prompter);

    // The language is chosen before the window is built, so the window's texts come out in
    // English.
    ChoisitLangue(QStringLiteral("ENG"));
    // ok starts false and is set by the first picture; the second one is then ANDed into it.
    bool ok = false;
    {
        auto fenetre = fenetreDemo();
        if (!fenetre)
            return 1;
        ok = ecran(sortie.filePath("P0001-english.png"));
        fenetre->close();
    }

    ChoisitLangue(QStringLiteral("FR"));
    {
        auto fenetre = fenetreDemo();
        if (!fenetre)
            return 1;
        // question blocks in its own event loop, so this timer fires while the box is shown: after
        // 500 ms it takes the screen with the box over the window, then clicks No so question
        // returns. If no QMessageBox is the active modal widget, nothing is clicked.
        QTimer::singleShot(500, [&] {
            ok = ecran(sortie.filePath("message-french.png")) && ok;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        Boite().question(LitTexte("MsgBox", "SupResNonVide",
            QStringLiteral(
                "La résidence comprend plusieurs centrales !*/*Voulez-vous tout de même supprimer cette résidence ?")));
        fenetre->close();
    }
    if (!ok)
        std::fputs("a picture was not written\n", stderr);
    return ok ? 0 : 1;
}
