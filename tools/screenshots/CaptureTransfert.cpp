// Pictures of the import and export windows, to check their layout:
//   xvfb-run -s '-screen 0 1024x768x24' build/bin/transfer_screenshot FOLDER [FR|ENG]
// saves P0010.png, P0011-0.png, P0011-1.png, P0011-2.png (and
// P0011-2-non-lues.png, a list longer than the unit holds), P0009.png and
// P0017.png there, in French unless another language is asked.
#include "CaptureEcran.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "startup/CodePage.h"
#include "startup/Prompter.h"
#include "transfer/ImportTexte.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exit code 2 marks a usage error, apart from 1, which main returns when the window cannot be
    // shown or a picture is not written.
    if (argc < 2) {
        std::fputs("usage: transfer_screenshot FOLDER [FR|ENG]\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    DossierCapture dossier;
    // The language is set only when a second argument is given, and before MainWindow is built
    // below.
    if (argc > 2)
        ChoisitLangue(QString::fromLocal8Bit(argv[2]));
    Residences r;
    CResidence *res = r.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    res->AjouteCentrale("Hall B", 1, 2, "7394", "00AB12CD", "Entrée", "", "", "", 59, 0);
    // The base with one residence and its unit is written before the main window opens, so the two
    // lists chosen below can find "Les Tilleuls" and "Hall B".
    EcritBase(dossier.filePath("Base.sgbd"), r);
    QFile liste(dossier.filePath("liste.txt"));
    liste.open(QIODevice::WriteOnly);
    // Each line holds nine tab-separated fields ending in CR LF, read as columns 1 to 9 on the
    // wizard's second page; the text goes through the current code page because some names carry
    // accented letters.
    liste.write(
        CurrentCodePage().encode(QStringLiteral("Appt 101\tDupont\t0001A2B3\tLMMJV--\tHélène Dupont\tHD\t1\t101\t1\r\n"
                                                "Appt 101\tDupont\t0001A2B4\tLMMJVSD\tPaul Dupont\tPD\t2\t101\t1\r\n"
                                                "Appt 102\tMartin\t12G45678\tLMMJVSD\tMartin\tM\t3\t102\t0\r\n"
                                                "Appt 103\tLefèvre\t0001A2B5\tLMMJV\tLefèvre\tL\t4\t103\t2\r\n"
                                                "Appt 104\tMoreau\t0001A2B6\tLMMJVSD\tMoreau\tMO\t1\t104\t1\r\n"
                                                "Appt 105\tGarcia\t0001A2B7\t-----SD\tGarcia\tG\t5\t105\t3\r\n")));
    liste.close();
    QFile longue(dossier.filePath("longue.txt"));
    longue.open(QIODevice::WriteOnly);
    // For i = 10, 0x1A2B00 + 10 prints as "1A2B0A", padded to "001A2B0A"; these lines are plain
    // ASCII, so toLatin1 is enough here.
    for (int i = 1; i <= 600; ++i)
        longue.write(QStringLiteral("Appt %1\tOccupant %1\t%2\tLMMJVSD\tOCCUPANT %1\tO%1\t%1\t%1\t1\r\n")
                         .arg(i)
                         .arg(QString::number(0x1A2B00 + i, 16).toUpper().rightJustified(8, QLatin1Char('0')))
                         .toLatin1());
    longue.close();

    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    ChoisitDansListe(fenetre, "cboresidence", QStringLiteral("Les Tilleuls"));
    ChoisitDansListe(fenetre, "cbocentrale", QStringLiteral("Hall B"));
    bool ok = true;
    // The capture is evaluated before "&& ok", so every picture is still tried after one fails,
    // while ok stays false from the first failure on.
    const auto capture = [&](QWidget *w, const char *nom) {
        ok = EnregistreCapture(w, sortie.filePath(QString::fromLatin1(nom))) && ok;
    };

    fenetre.findChild<QPushButton *>("cmdimporter")->click();
    QWidget *choix = fenetre.dialogueOuvert();
    capture(choix, "P0010.png");
    choix->findChild<QPushButton *>("Cmdok")->click();
    QWidget *assistant = fenetre.dialogueOuvert();
    capture(assistant, "P0011-0.png");
    assistant->findChild<QPushButton *>("cmdsuivant")->click();
    // The file and columns are filled only after cmdsuivant, so P0011-0 shows the first page
    // untouched and P0011-1 shows it filled.
    assistant->findChild<QLineEdit *>("Txtfichier")->setText(dossier.filePath("liste.txt"));
    // Each pair gives a field and its 1-based column in liste.txt; for example ChampSerie reads
    // column 3, the third tab field.
    const std::pair<int, int> colonnes[]
        = { { ChampAppart, 1 }, { ChampLabel, 2 }, { ChampSerie, 3 }, { ChampSemaine, 4 }, { ChampNom, 5 },
              { ChampId, 6 }, { ChampAppel, 7 }, { ChampCombine, 8 }, { ChampGroupe, 9 } };
    for (auto [champ, colonne] : colonnes) {
        // The check box name comes from Champ(champ).caseACocher, and the position box is found as
        // TxtPos(n), n being the field's number.
        assistant->findChild<QCheckBox *>(QString::fromLatin1(Champ(champ).caseACocher))->setChecked(true);
        assistant->findChild<QLineEdit *>(QStringLiteral("TxtPos(%1)").arg(champ))->setText(QString::number(colonne));
    }
    capture(assistant, "P0011-1.png");
    assistant->findChild<QPushButton *>("cmdsuivant")->click();
    capture(assistant, "P0011-2.png");
    // A list longer than the unit holds: the last page says what was not read.
    assistant->findChild<QPushButton *>("cmdprecedent")->click();
    assistant->findChild<QLineEdit *>("Txtfichier")->setText(dossier.filePath("longue.txt"));
    assistant->findChild<QPushButton *>("cmdsuivant")->click();
    capture(assistant, "P0011-2-non-lues.png");
    assistant->findChild<QPushButton *>("cmdannuler")->click();
    // The short wait runs the event loop so the cancelled wizard can close before the export
    // button is clicked.
    QTest::qWait(100);

    fenetre.findChild<QPushButton *>("cmdexporter")->click();
    QWidget *p0009 = fenetre.dialogueOuvert();
    // The path is typed only so the picture shows a filled field; the dialog is then closed.
    p0009->findChild<QLineEdit *>("Txtfichier")->setText(QStringLiteral("/home/installateur/Documents/hall-b.txt"));
    capture(p0009, "P0009.png");
    p0009->close();
    QTest::qWait(100);

    fenetre.findChild<QPushButton *>("Cmdsauver")->click();
    QWidget *p0017 = fenetre.dialogueOuvert();
    p0017->findChild<QRadioButton *>("OptDisk(1)")->click();
    p0017->findChild<QLineEdit *>("txtBackupPath")->setText(QStringLiteral("/media/installateur/CLE USB/Dorvane/"));
    capture(p0017, "P0017.png");
    p0017->close();
    QTest::qWait(100);
    // One message covers any failed picture, since ok does not record which one failed.
    if (!ok)
        std::fputs("a picture was not written\n", stderr);
    return ok ? 0 : 1;
}
