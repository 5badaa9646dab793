// P0025 (internet upload) and P0026 (status) driven as an installer drives
// them, against the local FTP and HTTP servers.
#include "app/Fenetres.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "remote/FichiersMaj.h"
#include "remote/ui/EtatInternetDialog.h"
#include "remote/ui/MajInternetDialog.h"
#include "support/Attente.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/PageCompte.h"
#include "support/ScriptedPrompter.h"
#include "support/ServeursLocaux.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString Residence = QString::fromUtf8("Parc des Érables");

class InternetDialog : public FenetrePrincipaleTest {
protected:
    // The servers keep their files under the data folder's "serveurs", which SetUp creates before
    // any server starts.
    ServeursLocaux serveurs { env.file("serveurs") };

    void SetUp() override
    {
        // Closing delays of zero let a finished dialog close at once, so ATTEND_QUE waits on the
        // work, not on a timer. Both are static, so they also hold for later tests.
        MajInternetDialog::delaiFermetureMs = 0;
        EtatInternetDialog::delaiFermetureMs = 0;
        QDir().mkpath(env.file("serveurs"));
    }

    // Servers up (or the FTP server's place empty), settings, the database.
    void demarre(bool ftp, const QString &numMaj = {})
    {
        // Without FTP the host is a free port nobody listens on, so the account page points at a
        // server that cannot be reached.
        QString hote = QStringLiteral("127.0.0.1:%1").arg(ServeursLocaux::portLibre());
        if (ftp) {
            ASSERT_TRUE(serveurs.demarreFtp()) << serveurs.erreur().toStdString();
            hote = serveurs.hoteFtp();
        }
        ASSERT_TRUE(
            serveurs.demarreHttp(PageCompte({ hote, ServeursLocaux::UtilisateurEnvoi, ServeursLocaux::MotDePasseEnvoi,
                                                ServeursLocaux::UtilisateurEtat, ServeursLocaux::MotDePasseEtat },
                0x77)));
        // Port detection is off and TLS is not used toward the FTP server; Compte points at the
        // local account page.
        env.write("Dorvane.ini",
            ("[Ports]\r\nDetection=NON\r\n[Internet]\r\nCompte=" + serveurs.adresseCompte() + "\r\nFtpTLS=NON\r\n")
                .toUtf8());
        Residences residences;
        CResidence *r = residences.Ajoute(CResidence(Residence));
        // numMaj lets a test start with an upload already pending on this unit, as
        // EtatEnCoursGardeLeNumero does.
        CCentrale *c = r->AjouteCentrale("Interphone rue", 1, CodeProRTC, "1234", "00000003", "", "", "", "", 0, 0);
        c->SetNumTel("0123453456");
        c->SetNumMAJ(numMaj);
        // A second residence gives the tests another choice, one that has no pending unit.
        residences.Ajoute(CResidence(QStringLiteral("Autre")));
        ASSERT_TRUE(EcritBase(env.file("Base.sgbd"), residences).ok);
        FenetrePrincipaleTest::demarre();
        choisit("cboresidence", Residence);
    }
    void choisit(const QString &liste, const QString &texte)
    {
        FenetrePrincipaleTest::choisit(liste, texte);
        // Runs queued events so that whatever the selection sets off has finished before the test
        // looks.
        QCoreApplication::processEvents();
    }
    QWidget *ouvreP0025()
    {
        choisit("cbocentrale", "Interphone rue");
        EXPECT_TRUE(w->ouvre("P0025"));
        return w->dialogueOuvert();
    }
    CCentrale *unite() { return w->contexte().centraleCourante; }
};

TEST_F(InternetDialog, EnvoiPuisEtatFini)
{
    demarre(true);
    QWidget *d = ouvreP0025();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "P0025");
    EXPECT_EQ(d->findChild<QLineEdit *>("TxtNum")->text(), "0123453456");
    EXPECT_EQ(d->findChild<QLineEdit *>("TxtNomCentrale")->text(), "Interphone rue");

    // Checks first: an empty password, a number that could not name a folder.
    d->findChild<QLineEdit *>("TxtPasse")->clear();
    // Each refused check shows its message in a box and sends nothing, so the spool stays empty.
    d->findChild<QPushButton *>("CmdMAJ")->click();
    EXPECT_EQ(boite.dernier(), "Veuillez entrer le mot de passe de la centrale !");
    d->findChild<QLineEdit *>("TxtPasse")->setText("4321");
    d->findChild<QLineEdit *>("TxtNum")->setText("01 23");
    d->findChild<QPushButton *>("CmdMAJ")->click();
    EXPECT_TRUE(boite.dernier().startsWith("Le numéro de téléphone de la centrale ne doit"))
        << boite.dernier().toStdString();
    EXPECT_TRUE(QDir(serveurs.spool()).isEmpty());

    boite.efface();
    // A simple number replaces the unit's one; the update number made from it must end in its last
    // four digits, 7766.
    d->findChild<QLineEdit *>("TxtNum")->setText("0499887766");
    d->findChild<QPushButton *>("CmdMAJ")->click();
    ATTEND_QUE(!w->dialogueOuvert(), 10000);
    QCoreApplication::processEvents(); // the activation that follows the dialog
    EXPECT_TRUE(boite.affiches().isEmpty()) << boite.dernier().toStdString();
    const QString numero = unite()->GetNumMAJ();
    EXPECT_TRUE(numero.endsWith("7766")) << numero.toStdString();
    EXPECT_EQ(unite()->GetMotdepasse(), "4321");
    EXPECT_TRUE(QFile::exists(serveurs.spool() + "/0499887766/info.maj"));
    // The database written at close holds the number.
    ASSERT_TRUE(w->attendsEcriture().reussi);
    Residences lues;
    ASSERT_TRUE(LitBase(env.file("Base.sgbd"), lues).ok);
    EXPECT_EQ(lues.ParNom(Residence)->GetCentrale(1)->GetNumMAJ(), numero);

    // The server finished: choosing the unit asks, stamps and clears.
    QFile etat(serveurs.dossierEtat() + "/" + numero + ".etat");
    ASSERT_TRUE(etat.open(QIODevice::WriteOnly));
    etat.write(EcritEtatMaj({ "Fini", "12/05/2011 22:30", "99", 3, 4, 5, 6 }));
    etat.close();
    choisit("cbocentrale", "Interphone rue");
    EXPECT_FALSE(w->contexte().attenteInternet);
    EXPECT_FALSE(w->dialogueOuvert());
    EXPECT_TRUE(unite()->GetNumMAJ().isEmpty());
    ASSERT_TRUE(unite()->GetJournal());
    EXPECT_EQ(unite()->GetJournal()->GetIDDorvane(), "99");
    EXPECT_FALSE(etat.exists());
}

TEST_F(InternetDialog, ServeurInjoignable)
{
    // Without FTP the upload fails on connection. The box names the host, the dialog stays open
    // with its button enabled for another try, and the unit gets no number.
    demarre(false);
    QWidget *d = ouvreP0025();
    ASSERT_TRUE(d);
    d->findChild<QPushButton *>("CmdMAJ")->click();
    // The FTP host the account page gave is named.
    EXPECT_TRUE(boite.dernier().startsWith("Le serveur 127.0.0.1:")) << qPrintable(boite.dernier());
    EXPECT_TRUE(boite.dernier().endsWith(" ne répond pas :\r\nvérifiez la connexion Internet de ce poste."));
    EXPECT_EQ(w->dialogueOuvert(), d); // the dialog stays
    EXPECT_TRUE(d->findChild<QPushButton *>("CmdMAJ")->isEnabled());
    EXPECT_TRUE(unite()->GetNumMAJ().isEmpty());
    d->close();
    ATTEND_QUE(!w->dialogueOuvert(), 5000);
}

TEST_F(InternetDialog, EtatEnCoursGardeLeNumero)
{
    // The unit starts with an upload pending and the server says EnCours. The number and the
    // status file are kept, and the window keeps the unit's commands disabled.
    demarre(true, "0303201107453456");
    QFile etat(serveurs.dossierEtat() + "/0303201107453456.etat");
    ASSERT_TRUE(etat.open(QIODevice::WriteOnly));
    etat.write(EcritEtatMaj({ "EnCours", "12/05/2011 22:30", "", 0, 0, 0, 0 }));
    etat.close();
    choisit("cbocentrale", "Interphone rue");
    EXPECT_FALSE(w->contexte().attenteInternet);
    EXPECT_EQ(unite()->GetNumMAJ(), "0303201107453456");
    EXPECT_TRUE(etat.exists());
    // The main window says why the unit's commands are grey.
    auto *verrou = w->findChild<QLabel *>("lblVerrou");
    ASSERT_TRUE(verrou);
    EXPECT_TRUE(verrou->isVisible());
    EXPECT_TRUE(verrou->text().startsWith("Mise à jour par Internet en attente")) << qPrintable(verrou->text());
    EXPECT_FALSE(w->findChild<QPushButton *>("cmdmodcen")->isEnabled());
    // Choosing a residence without that unit hides the lock label again.
    choisit("cboresidence", "Autre");
    EXPECT_FALSE(verrou->isVisible());
}
} // namespace
