// Pictures of the internet update windows: run under a virtual screen,
//   xvfb-run -s '-screen 0 1024x768x24' build/bin/remote_internet_screenshot FOLDER
// saves P0025.png (an upload just finished) and P0026.png (the status of an
// update the server is running) into FOLDER, against local servers.
#include "CaptureEcran.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "remote/FichiersMaj.h"
#include "remote/ui/EtatInternetDialog.h"
#include "remote/ui/MajInternetDialog.h"
#include "startup/DataFolder.h"
#include "startup/UserSettings.h"
#include "support/PageCompte.h"
#include "support/ServeursLocaux.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: remote_internet_screenshot FOLDER\n", stderr);
        return 2;
    }
    const QDir sortie(QString::fromLocal8Bit(argv[1]));
    DossierCapture dossier;
    // User settings are read from and written to a file inside the capture folder.
    UserSettings::useFile(dossier.filePath("user.ini"));
    // The servers' folder is created before ServeursLocaux is given it.
    QDir().mkpath(dossier.filePath("serveurs"));
    ServeursLocaux serveurs(dossier.filePath("serveurs"));
    // FTP starts first, since the account page served over HTTP carries the FTP host and both
    // users with their passwords. If either server fails to start, its error is printed and the
    // run exits with 1.
    if (!serveurs.demarreFtp()
        || !serveurs.demarreHttp(
            PageCompte({ serveurs.hoteFtp(), ServeursLocaux::UtilisateurEnvoi, ServeursLocaux::MotDePasseEnvoi,
                           ServeursLocaux::UtilisateurEtat, ServeursLocaux::MotDePasseEtat },
                0x5A))) {
        std::fprintf(stderr, "%s\n", qPrintable(serveurs.erreur()));
        return 1;
    }
    // The ini file turns port detection off, points the account at the local HTTP server and turns
    // FTP TLS off; its lines end in CR LF. If the file cannot be opened, nothing is written and
    // the run goes on.
    QFile ini(DataFolder::iniFile());
    if (ini.open(QIODevice::WriteOnly))
        ini.write(
            ("[Ports]\r\nDetection=NON\r\n[Internet]\r\nCompte=" + serveurs.adresseCompte() + "\r\nFtpTLS=NON\r\n")
                .toUtf8());
    ini.close();

    // One residence holding one unit is written to the database before the main window opens, and
    // the window reads that database.
    Residences residences;
    CCentrale *c = residences.Ajoute(CResidence("Parc des Érables"))
                       ->AjouteCentrale("Interphone rue Saint-Éloi", 1, 3, "1234", "00000003", "", "", "", "", 0, 0);
    c->SetNumTel("0472183456");
    EcritBase(DataFolder::databaseFile(), residences);

    // The windows stay open long enough to be pictured.
    MajInternetDialog::delaiFermetureMs = 60000;
    EtatInternetDialog::delaiFermetureMs = 60000;
    MainWindow fenetre;
    if (!MontreFenetrePrincipale(fenetre))
        return 1;
    fenetre.contexte().choisitResidence("Parc des Érables");
    fenetre.contexte().choisitCentrale("Interphone rue Saint-Éloi");

    bool ok = true;
    // Each save is folded into ok with &&, so one failure is remembered while the other pictures
    // are still taken.
    const auto enregistre = [&](QWidget *w, const char *nom) { ok = EnregistreCapture(w, sortie.filePath(nom)) && ok; };
    // The upload starts on the CmdMAJ click and the picture is taken right after it; if no dialog
    // opened, this step is skipped and ok is left as it was.
    fenetre.ouvre("P0025");
    QWidget *d = fenetre.dialogueOuvert();
    if (d) {
        d->findChild<QPushButton *>("CmdMAJ")->click();
        enregistre(d, "P0025.png");
        d->close();
    }
    QTest::qWait(200);

    // The server is on it: the status window tells when it should end.
    const QString numero = fenetre.contexte().centraleCourante->GetNumMAJ();
    QFile etat(serveurs.dossierEtat() + "/" + numero + ".etat");
    if (etat.open(QIODevice::WriteOnly))
        etat.write(EcritEtatMaj({ "EnCours", "12/05/2011 22:30", "", 0, 0, 0, 0 }));
    etat.close();
    fenetre.ouvre("P0026");
    d = fenetre.dialogueOuvert();
    // Waits up to 10 s for the Message label to start with "Mise à jour en cours"; if no dialog
    // opened, the condition stays false until the wait ends and ok becomes false.
    ok = AttendCapture(
             [&] { return d && d->findChild<QLabel *>("Message")->text().startsWith("Mise à jour en cours"); }, 10000,
             "P0026 to show the update in progress")
        && ok;
    enregistre(d, "P0026.png");
    if (d)
        d->close();
    QTest::qWait(200);
    fenetre.close();
    return ok ? 0 : 1;
}
