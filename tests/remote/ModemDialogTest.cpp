// P0024, the modem update window, driven as an installer drives it against
// dorvane-sim's voice modem: opened from the choice P0023, its checks, a
// journal update that stamps the journal and closes, a session stopped with
// cmdQuite and resumed with CmdMAJ, a wrong password, an unusable service.
#include "LigneRTCSimulee.h"

#include "app/Fenetres.h"
#include "editing/ui/MainWindow.h"
#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CResidence.h"
#include "programmer/SerialLine.h"
#include "remote/MajRTC.h"
#include "remote/ui/ModemDialog.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/UserSettings.h"
#include "support/Attente.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using rtc_test::Tel;
// The residence rtc_test::ecritDossier writes.
const QString Residence = QStringLiteral("Les Pins");

// A telephony service that cannot be used.
class TelephonieAbsente final : public Telephony {
public:
    // Every call fails or returns nothing. initialise returning false is what makes the dialog
    // close at activation in the last test.
    bool initialise() override { return false; }
    QList<AdresseTelephonie> adresses() override { return {}; }
    void setGestionnaire(Gestionnaire) override { }
    bool creeAppel(int, const QString &) override { return false; }
    bool connecte() override { return false; }
    bool genereChiffres(const QString &) override { return false; }
    bool detecteChiffres() override { return false; }
    void traiteEvenements(int) override { }
    void arrete() override { }
    FinAppel fin() const override { return FinAppel::Aucune; }
};

class remote_modem_dialog_test : public FenetrePrincipaleTest {
protected:
    void SetUp() override
    {
        // Every test needs the simulator running; otherwise its error text is reported.
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        // Preselects "Bureau", which the dialog then shows as the current modem.
        UserSettings::set("Modem", "Bureau"); // chosen at an earlier update
        // The serial pump processes Qt events while the line waits, so timers such as the test
        // spies still fire during a blocking click.
        SetSerialPump([] { QCoreApplication::processEvents(); });
    }
    void TearDown() override
    {
        // The pump and the telephony factory are reset before the base teardown, so no later test
        // keeps them.
        SetSerialPump({});
        SetFabriqueTelephony({});
        FenetrePrincipaleTest::TearDown();
    }

    // The database holds the unit as its card was last written (the journal
    // stamped), the simulated unit holds that card, and changes are pending.
    void demarre(const QString &motDePasseUnite = QStringLiteral("1234"), int groupes = 1)
    {
        // The card is written from the unit before the extra keys are added. The simulated unit
        // therefore lacks those keys, and they remain pending in the journal.
        auto centrale = rtc_test::uniteRTC(12, QStringLiteral("Rue"), QStringLiteral("1234"));
        const QString carte = ligne.carte(*centrale, "carte.bin");
        // The simulated unit answers on Tel with motDePasseUnite, which may differ from the "1234"
        // stored in the database. The wrong-password test uses "4321".
        ASSERT_TRUE(sim(QStringLiteral("pstn %1 %2 card %3").arg(Tel, motDePasseUnite, carte)));
        // Each of up to three groups gets a different week, so each key forms its own group. The
        // serials run from "00009000".
        const char *semaines[] = { "LMMJVSD", "L------", "-M-----" };
        for (int g = 0; g < groupes; ++g) {
            const QString serie = QStringLiteral("%1").arg(0x9000 + g, 8, 16, QLatin1Char('0')).toUpper();
            CCleVirdel cle;
            cle.SetSerie(serie);
            cle.SetSemaine(semaines[g % 3]);
            centrale->GetAppart(1)->AjouteVirdel(std::move(cle));
            centrale->GetJournal()->Ajout(CAction(OpAjoutCle, serie));
        }
        // Writes the data folder that the main window loads. The unit is then selected by
        // residence and by name.
        rtc_test::ecritDossier(DataFolder::path(), *centrale);
        FenetrePrincipaleTest::demarre();
        ASSERT_TRUE(w->contexte().choisitResidence(Residence));
        ASSERT_TRUE(w->contexte().choisitCentrale("Rue"));
    }

    // Through the update gate and the choice of transfer means.
    ModemDialog *ouvre()
    {
        // Goes through P0023 with the modem option, then waits up to 5 s for the dialog to build
        // its session. Returns null if the choice window did not open.
        w->ouvre("MajCentrale");
        QWidget *choix = w->dialogueOuvert();
        EXPECT_TRUE(choix && choix->objectName() == "P0023");
        if (!choix)
            return nullptr;
        auto *modem = choix->findChild<QRadioButton *>("OptModem");
        EXPECT_TRUE(modem && modem->isEnabled());
        modem->setChecked(true);
        choix->findChild<QPushButton *>("Cmdok")->click();
        auto *d = qobject_cast<ModemDialog *>(w->dialogueOuvert());
        EXPECT_TRUE(d);
        if (d) {
            EXPECT_TRUE(QTest::qWaitFor([d] { return d->session() != nullptr; }, 5000)); // activation done
        }
        // The session's pauses are all set to zero before any test clicks Update.
        if (d && d->session())
            d->session()->pauses = { 0, 0, 0 };
        return d;
    }

    // Finds a named child of d and records a failure if it is absent; callers may still get null.
    template <typename T = QWidget> T *dans(QWidget *d, const char *nom)
    {
        T *t = d->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_TRUE(t) << nom;
        return t;
    }
    CCentrale *unite() { return w->contexte().centraleCourante; }
    // Asks the simulator to dump the unit on Tel into unit.txt and returns the text. Returns an
    // empty string if the dump or the read fails.
    QString tables()
    {
        const QString file = env.file("unit.txt");
        if (!sim("dump " + file + " tel " + Tel))
            return {};
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A second modem, on a port that does not exist.
    rtc_test::LigneSimulee ligne { env, QStringLiteral("Autre=COM7\n") };
    Simulator &sim = ligne.sim;
};
} // namespace

TEST_F(remote_modem_dialog_test, OpensFromTheChoiceWithTheModemsAndTheUnitsValues)
{
    demarre();
    ModemDialog *d = ouvre();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "P0024");
    EXPECT_TRUE(d->windowTitle().endsWith("/ Mise à jour centrale par modem")) << qPrintable(d->windowTitle());
    auto *modems = dans<QComboBox>(d, "CboModem");
    ASSERT_TRUE(modems);
    // The combo lists "Bureau" and the "Autre" modem from the line's settings.
    EXPECT_EQ(modems->count(), 2);
    EXPECT_EQ(modems->currentText(), "Bureau");
    auto *passe = dans<QLineEdit>(d, "TxtPasse");
    EXPECT_EQ(passe->echoMode(), QLineEdit::Password);
    EXPECT_EQ(passe->maxLength(), 8);
    EXPECT_EQ(passe->text(), "1234");
    EXPECT_EQ(dans<QLineEdit>(d, "TxtNum")->text(), Tel);
    auto *timer = dans<QTimer>(d, "Timer1");
    // The 2-second countdown timer stays idle until an update runs.
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_FALSE(timer->isActive());
    // Identification, one key group, the last call.
    EXPECT_EQ(dans<QLabel>(d, "Message")->text(), "Temps estimé : 3 min 42 s");
    EXPECT_FALSE(dans<QCheckBox>(d, "ChkMAJTotale")->isChecked());
    EXPECT_TRUE(dans(d, "CmdMAJ")->isEnabled());
    EXPECT_TRUE(dans(d, "cmdQuite")->isEnabled());

    // Choosing a modem remembers it.
    const int autre = modems->findText("Autre");
    modems->setCurrentIndex(autre);
    // The test emits activated, the signal a user selection raises, and only then is the stored
    // setting checked.
    emit modems->activated(autre);
    EXPECT_EQ(UserSettings::get("Modem", ""), "Autre");

    // "Mise à jour totale": ticked only after Yes; No goes back to the journal.
    auto *totale = dans<QCheckBox>(d, "ChkMAJTotale");
    boite.repondra(Prompter::Reponse::Non);
    // With No, the box stays unticked and the session keeps the journal's lists.
    totale->click();
    EXPECT_FALSE(totale->isChecked());
    EXPECT_TRUE(boite.dernier().startsWith("La mise à jour totale de la centrale durerait"));
    EXPECT_FALSE(d->session()->RazTotale());
    totale->click(); // the script is empty: Yes
    EXPECT_TRUE(totale->isChecked());
    EXPECT_TRUE(d->session()->RazTotale());
    // Unticking asks nothing and returns the estimate to the journal's 3 min 42 s.
    totale->click();
    EXPECT_FALSE(d->session()->RazTotale());
    EXPECT_EQ(dans<QLabel>(d, "Message")->text(), "Temps estimé : 3 min 42 s");

    // Quit with no update running closes the dialog and re-enables the main window.
    dans<QPushButton>(d, "cmdQuite")->click();
    EXPECT_EQ(w->dialogueOuvert(), nullptr);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(remote_modem_dialog_test, UpdateChecksWhatIsTypedInOrder)
{
    demarre();
    QPointer<ModemDialog> d = ouvre();
    ASSERT_TRUE(d);
    struct Case {
        const char *passe;
        bool modem;
        const char *numero;
        const char *message;
        const char *focus;
    };
    // Checks run in order and stop at the first failure: the password, then a selected modem
    // (index -1 means none), then the number, where a lone space counts as empty.
    const Case cases[] = {
        { "", false, "", "Veuillez entrer le mot de passe de la centrale !", "TxtPasse" },
        { "1234", false, "", "Veuillez préciser le modem à utiliser !", "CboModem" },
        { "1234", true, " ", "Veuillez entrer le numéro de téléphone\r\n             associée à la centrale !",
            "TxtNum" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        dans<QLineEdit>(d, "TxtPasse")->setText(c.passe);
        dans<QComboBox>(d, "CboModem")->setCurrentIndex(c.modem ? 0 : -1);
        dans<QLineEdit>(d, "TxtNum")->setText(c.numero);
        boite.efface();
        // Each click shows exactly one message, focuses the field concerned and leaves Update
        // enabled. The QPointer confirms the dialog still exists.
        dans<QPushButton>(d, "CmdMAJ")->click();
        ASSERT_TRUE(d);
        EXPECT_EQ(boite.dernier(), c.message);
        EXPECT_EQ(boite.affiches().size(), 1);
        EXPECT_EQ(d->focusWidget() ? d->focusWidget()->objectName() : QString(), c.focus);
        EXPECT_TRUE(dans(d, "CmdMAJ")->isEnabled());
    }
}

TEST_F(remote_modem_dialog_test, SuccessfulUpdateStampsTheJournalAndCloses)
{
    demarre();
    QPointer<ModemDialog> d = ouvre();
    ASSERT_TRUE(d);
    // The password typed goes to the unit as well.
    dans<QLineEdit>(d, "TxtNum")->setText(QStringLiteral(" %1 ").arg(Tel));
    bool decompte = false;
    QTimer espion;
    espion.setInterval(0);
    // The zero-interval spy runs through the serial pump while the click blocks, and records
    // whether Timer1 was active at any point.
    QObject::connect(&espion, &QTimer::timeout, [&] {
        if (d && d->findChild<QTimer *>("Timer1")->isActive())
            decompte = true;
    });
    espion.start();
    dans<QPushButton>(d, "CmdMAJ")->click();
    espion.stop();
    EXPECT_TRUE(boite.affiches().isEmpty()) << qPrintable(boite.dernier());
    EXPECT_TRUE(decompte); // the countdown ran while a call was connected
    // The dialog closes on its own after success, and the QPointer turns null once it is deleted.
    ATTEND_QUE(!d, 5000);
    EXPECT_EQ(w->dialogueOuvert(), nullptr);
    const CJournal *j = unite()->GetJournal();
    ASSERT_TRUE(j);
    // Stamping empties the journal's operations. It also gives the journal counts and an
    // identifier, and the unit's dump starts with that identifier.
    EXPECT_EQ(j->GetNBOperations(), 0);
    EXPECT_EQ(unite()->GetNumTel(), Tel);
    const QString dump = tables();
    EXPECT_TRUE(dump.startsWith("id: " + j->GetIDDorvane() + "\n")) << qPrintable(dump.left(40));
    EXPECT_TRUE(dump.contains("00009000")) << qPrintable(dump);
    EXPECT_EQ(j->GetNbCle(), 13);
    EXPECT_EQ(j->GetNbFiche(), 3);
    // The main window saved the stamped journal.
    w->attendsEcriture();
    Residences relue;
    ASSERT_TRUE(LitBase(DataFolder::databaseFile(), relue, { QString(), false }).ok);
    const CCentrale *lue = relue.ParNom(Residence)->GetCentrale(1);
    ASSERT_TRUE(lue->GetJournal());
    EXPECT_EQ(lue->GetJournal()->GetIDDorvane(), j->GetIDDorvane());
    EXPECT_EQ(lue->GetJournal()->GetNBOperations(), 0);
}

TEST_F(remote_modem_dialog_test, QuitStopsTheSessionAndUpdateResumes)
{
    demarre(QStringLiteral("1234"), 3);
    QPointer<ModemDialog> d = ouvre();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->session()->GroupesCles().size(), 3u);
    // cmdQuite once the first key group is in the unit.
    QTimer espion;
    espion.setInterval(0);
    QObject::connect(&espion, &QTimer::timeout, [&] {
        // The spy waits for EtatGroupes index 2 before pressing Quit. It stops itself first, so it
        // clicks only once.
        if (d && d->enCours() && d->session()->EtatGroupes().index == 2) {
            espion.stop();
            dans<QPushButton>(d, "cmdQuite")->click();
        }
    });
    espion.start();
    dans<QPushButton>(d, "CmdMAJ")->click();
    espion.stop();
    // Quit during an update stops it without closing the dialog. The message, the group index and
    // the journal's pending operations are kept.
    ASSERT_TRUE(d); // stopped, not closed
    EXPECT_FALSE(d->enCours());
    EXPECT_TRUE(dans<QLabel>(d, "Message")->text().startsWith("Mise à jour arrêtée."));
    EXPECT_EQ(d->session()->EtatGroupes().index, 2);
    EXPECT_TRUE(dans(d, "CmdMAJ")->isEnabled());
    EXPECT_GT(unite()->GetJournal()->GetNBOperations(), 0);

    // Again: the session goes on with the second group.
    dans<QPushButton>(d, "CmdMAJ")->click();
    ATTEND_QUE(!d, 5000);
    EXPECT_EQ(unite()->GetJournal()->GetNBOperations(), 0);
    const QString dump = tables();
    for (const char *serie : { "00009000", "00009001", "00009002" })
        EXPECT_TRUE(dump.contains(serie)) << serie;
}

TEST_F(remote_modem_dialog_test, WrongPasswordKeepsTheWindowOpen)
{
    // The simulated unit expects "4321", while the dialog offers "1234".
    demarre(QStringLiteral("4321"));
    QPointer<ModemDialog> d = ouvre();
    ASSERT_TRUE(d);
    dans<QPushButton>(d, "CmdMAJ")->click();
    ASSERT_TRUE(d);
    EXPECT_EQ(boite.dernier(), "Mot de passe incorrect !");
    // The failed call leaves Update enabled and the journal untouched.
    EXPECT_TRUE(dans(d, "CmdMAJ")->isEnabled());
    EXPECT_GT(unite()->GetJournal()->GetNBOperations(), 0);
}

TEST_F(remote_modem_dialog_test, UnusableTelephonyClosesAtActivation)
{
    demarre();
    // The factory is replaced after the window starts, so only the dialog opened next uses the
    // failing service.
    SetFabriqueTelephony([] { return std::make_unique<TelephonieAbsente>(); });
    // Opened directly, bypassing the choice window. Activation fails, the dialog closes with the
    // message, and the main window is enabled again.
    ModemDialog::Ouvre(*w);
    ATTEND_QUE(w->dialogueOuvert() == nullptr, 5000);
    EXPECT_EQ(boite.dernier(),
        "Votre système d'exploitation\r\nne supporte pas l'utilisation\r\nde l'objet téléphonie TAPI3.0");
    EXPECT_TRUE(w->isEnabled());
}
