// Takes the picture of the main window that the README shows: the demo
// installation, a 4-door unit chosen and one key row selected.
//
//   editing_screenshot OUT.png [FOLDER]   (run under xvfb-run for a real display)
// With a folder, the unit dialog (creation, letter-box family ticked) and
// the unit information box are saved there too, to check their layout, and
// the apartment dialog, the record dialog and the door panel of a unit with
// a door panel (P0005.png, P0007.png, P0013.png).
#include "CaptureEcran.h"
#include "editing/GrilleModele.h"
#include "editing/ui/MainWindow.h"
#include "startup/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Only the main window's picture is required; the optional second argument is a folder that
    // turns on the dialog pictures below.
    if (argc < 2) {
        std::fputs("usage: editing_screenshot OUT.png\n", stderr);
        return 2;
    }
    DossierCapture dossier;
    if (!dossier.demo())
        return 1;
    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Les Tilleuls"));
    ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Hall A"));
    QTableView *vue = fenetre.vueGrille();
    // Row 4, column 0 of the grid model is clicked at the centre of its rectangle in the view, so
    // that row must be visible in the view for the click to select it.
    const QModelIndex ligne = fenetre.grille().index(4, 0);
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(ligne).center());
    // The wait lets the selection be painted before grab.
    QTest::qWait(200);
    if (!fenetre.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc > 2) {
        const QDir sortie(QString::fromLocal8Bit(argv[2]));
        // capture clicks the named button and takes the dialog the window reports as open; it
        // returns false if none opened. Otherwise it runs prepare, waits, saves the dialog's
        // picture into the folder, closes the dialog and waits again, so the next capture starts
        // from the main window alone.
        const auto capture
            = [&](const char *commande, const char *fichier, const std::function<void(QWidget *)> &prepare) {
                  fenetre.findChild<QPushButton *>(commande)->click();
                  QWidget *dialogue = fenetre.dialogueOuvert();
                  if (!dialogue)
                      return false;
                  prepare(dialogue);
                  QTest::qWait(100);
                  const bool ok = dialogue->grab().save(sortie.filePath(fichier));
                  dialogue->close();
                  QTest::qWait(100);
                  return ok;
              };
        // The three captures are chained with &&, so a failure stops the chain: if P0003 fails,
        // P0004 and P0002 are not taken and the run exits with 1. Each click toggles its check box
        // from the state the dialog opens with.
        const bool ok = capture("cmdcentrale", "P0003.png", [](QWidget *d) {
            d->findChild<QCheckBox *>("chkvirdelpro")->click();
            d->findChild<QCheckBox *>("ChkBoite")->click();
        }) && capture("CmdMotpasse", "P0004.png", [](QWidget *) {
        }) && capture("cmdmodres", "P0002.png", [](QWidget *) {});
        if (!ok)
            return 1;
        // Switching the residence first and then the unit picks the door-panel unit that the next
        // pictures need.
        ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Parc des Érables"));
        ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Portail"));
        // From here on, results are kept in separate flags and only checked at the end, so every
        // later picture is attempted even if an earlier one fails.
        const bool apparts = capture("Cmdcreer", "P0005.png", [](QWidget *d) {
            d->findChild<QLineEdit *>("TxtAppart")->setText(QStringLiteral("Apt 11"));
            d->findChild<QLineEdit *>("TxtLabel")->setText(QStringLiteral("Famille Lefèvre"));
            d->findChild<QLineEdit *>("TxtNum")->setText(QStringLiteral("0011"));
            d->findChild<QLineEdit *>("Txtnom(0)")->setText(QStringLiteral("LEFEVRE"));
            d->findChild<QLineEdit *>("TxtId(0)")->setText(QStringLiteral("JEAN"));
            d->findChild<QLineEdit *>("TxtAppel(0)")->setText(QStringLiteral("0011"));
            d->findChild<QCheckBox *>("Chkdimanche")->setChecked(false);
        });
        // The door-panel view is picked before row 2 is clicked, so that the row selected is a
        // door-panel record.
        fenetre.findChild<QPushButton *>("cmdPlatine(2)")->click();
        // This row-2 index is reused for every later click; its rectangle is recomputed on each
        // click with visualRect.
        const QModelIndex fiche = fenetre.grille().index(2, 0);
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(fiche).center());
        QTest::qWait(100);
        const bool fiches = capture("Cmdmodifier", "P0007.png", [](QWidget *) {})
            && capture("cmdVuPlatine", "P0013.png", [](QWidget *d) {
                   d->findChild<QPushButton *>("cmdsuivant")->click();
                   d->findChild<QPushButton *>("cmdsuivant")->click();
               });
        // The other forms of the same dialogs, for a look at their layout.
        ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Interphone rue"));
        const bool rtc = capture("Cmdcreer", "P0020.png", [](QWidget *) {});
        // For each unit and view below, the view button is clicked before the row, so the command
        // then acts on the row of that view.
        fenetre.findChild<QPushButton *>("cmdPlatine(2)")->click();
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(fiche).center());
        const bool rtcFiches = capture("Cmdsupprimer", "P0021.png", [](QWidget *) {});
        fenetre.findChild<QPushButton *>("cmdLecteur(4)")->click();
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(fiche).center());
        const bool rtcCle = capture("Cmdmodifier", "P0020-modification.png", [](QWidget *) {});
        // Going back to Hall A, row 2 of its grid gives the key record pictured as P0006.
        ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Les Tilleuls"));
        ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Hall A"));
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(fiche).center());
        const bool cle = capture("Cmdmodifier", "P0006.png", [](QWidget *) {});
        ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Résidence du Port"));
        ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Boîtes aux lettres"));
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, vue->visualRect(fiche).center());
        const bool boites = capture("Cmdmodifier", "P0022.png", [](QWidget *) {});
        // All the flags are checked together, so a single missing picture still makes the run exit
        // with 1.
        if (!apparts || !fiches || !rtc || !rtcFiches || !rtcCle || !cle || !boites)
            return 1;
    }
    return 0;
}
