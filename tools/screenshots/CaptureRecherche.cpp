// Pictures of the search window on the demo installation, to check its
// layout: the first digit of a badge typed, then a double click on a row
// of another residence, which selects that key in the main window.
//
//   editing_search_screenshot SEARCH.png MAIN.png   (under xvfb-run)
#include "CaptureEcran.h"
#include "editing/ui/MainWindow.h"
#include "editing/ui/RechercheWindow.h"
#include "model/CResidence.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: editing_search_screenshot SEARCH.png MAIN.png\n", stderr);
        return 2;
    }
    DossierCapture dossier;
    if (!dossier.demo())
        return 1;
    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    fenetre.findChild<QPushButton *>("cmdRecherche")->click();
    auto *recherche = fenetre.findChild<RechercheWindow *>("Recherche");
    if (!recherche)
        return 1;
    // The first digits of a key of the second residence.
    const CResidence *residence = fenetre.contexte().residences.Item(2);
    const QString serie = residence->GetCentrale(1)->GetAppart(1)->GetCle(1)->GetSerie();
    QTest::keyClicks(recherche->findChild<QLineEdit *>("txtserie"), serie.left(1).toLower());
    QTest::qWait(200);
    int ligne = 0;
    for (int i = 0; i < int(recherche->lignes().size()); ++i)
        if (recherche->lignes()[std::size_t(i)].serie == serie)
            ligne = i;
    auto *liste = recherche->findChild<QTableWidget *>("lstresultats");
    liste->selectRow(ligne);
    liste->scrollToItem(liste->item(ligne, 0));
    QTest::qWait(100);
    if (!recherche->grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    emit liste->cellDoubleClicked(ligne, 0);
    QTest::qWait(200);
    if (!fenetre.grab().save(QString::fromLocal8Bit(argv[2])))
        return 1;
    return 0;
}
