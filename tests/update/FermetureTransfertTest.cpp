// Every device window closed through the window system while its transfer
// runs, at each step of it, against dorvane-sim: the close is a stop, the
// window goes away once the transfer has ended, nothing reports a read
// error, and the device is left readable. Built with AddressSanitizer, a
// window deleted under its running transfer is a report, not a silent pass.
#include "SimulatorFixture.h"

#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/ui/MainWindow.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialLine.h"
#include "programmer/ui/LectureCleDialog.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "transfer/LectureSauvegarde.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "transfer/ui/ImportSauvegardeDialog.h"
#include "update/CentraleDirecte.h"
#include "update/MiseAJourCarte.h"
#include "update/ui/MajCableDialog.h"
#include "update/ui/MajCarteDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
constexpr int Port = 4;
const char CarteInitiale[] = "card backup 5E6F7081 unit 71000012 dump ";

// The pause between blocks is the transfer's progress step, after a block
// and before the next.
enum class Phase { Identification, Lecture, EntreBlocsLecture, Ecriture, EntreBlocsEcriture };
enum class Methode { Widget, Systeme }; // QWidget::close, or the window system's (the close box)
enum class Appareil { Carte, Centrale };

const char *nomPhase(Phase p)
{
    switch (p) {
    case Phase::Identification:
        return "identification";
    case Phase::Lecture:
        return "read";
    case Phase::EntreBlocsLecture:
        return "between blocks read";
    case Phase::Ecriture:
        return "write";
    case Phase::EntreBlocsEcriture:
        return "between blocks written";
    }
    return "";
}

// Closes the window once, at the first moment `quand` holds. Checked at
// every wait of the serial line and, for the pause between blocks, when the
// window's progress bar moves (inside the transfer's progress step).
struct Fermeture {
    QPointer<QWidget> fenetre;
    std::function<bool()> quand;
    Methode methode = Methode::Widget;
    bool faite = false;
    bool refusee = false; // the window was still there just after the close
    bool disparueEnCours = false; // the transfer still waited with the window gone

    void essaie()
    {
        if (faite && !fenetre)
            disparueEnCours = true;
        if (faite || !fenetre || !quand || !quand())
            return;
        faite = true;
        if (methode == Methode::Widget)
            fenetre->close();
        else
            fenetre->windowHandle()->close();
        refusee = fenetre && fenetre->isVisible();
    }
};

struct Cas {
    const char *fenetre;
    Phase phase;
    Methode methode;
    Appareil appareil;
    const char *message; // the box the stop shows, or nullptr
};

class FermetureTransfert : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started) << qPrintable(sim.error());
        QString erreur;
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), &erreur)) << qPrintable(erreur);
        PortTable::setEntry(Port, sim.path());
        Parametres().modeLiaison = 0;
        Parametres().portProg = Port;
        Parametres().versionProg = "81.07";
        EtatCom() = EtatCommunication {};
        SetSerialPump([this] {
            fermeture.essaie();
            QCoreApplication::processEvents();
        });
        w = std::make_unique<MainWindow>();
        EnregistreFenetres(*w);
        w->show();
        ATTEND_QUE(!w->contexte().premiereActivation, 5000);
    }
    void TearDown() override
    {
        SetSerialPump({});
        EtatCom() = EtatCommunication {};
        if (w && w->dialogueOuvert())
            w->dialogueOuvert()->close();
        if (w)
            w->close();
    }

    void choisit(const QString &residence, const QString &unite)
    {
        ASSERT_TRUE(w->contexte().choisitResidence(residence));
        ASSERT_TRUE(w->contexte().choisitCentrale(unite));
    }
    template <typename T = QWidget> T *dans(const QString &nom)
    {
        T *t = w->dialogueOuvert() ? w->dialogueOuvert()->findChild<T *>(nom) : nullptr;
        EXPECT_NE(t, nullptr) << qPrintable(nom);
        return t;
    }
    QString message() { return dans<QLineEdit>("TxtMessage")->text(); }
    void tapeCable(bool fichier)
    {
        dans<QLineEdit>("TxtAdresse")->setText("12");
        dans<QLineEdit>("TxtMdp")->setText("4711");
        dans<QComboBox>("CboCom")->setCurrentText(QString::number(Port));
        if (fichier)
            dans<QLineEdit>("Txtfichier")->setText(env.file("cles.txt"));
    }
    // The moment of the phase for a window: bar is the progress bar that
    // moves between blocks, lecture / ecriture what its message reads then.
    std::function<bool()> moment(Phase phase, const QString &fenetre)
    {
        const EtatCommunication &e = EtatCom();
        const bool carte = fenetre == "P0014" || fenetre == "P0016";
        switch (phase) {
        case Phase::Identification:
            return [] { return true; }; // the first wait for the device
        case Phase::Lecture:
            if (fenetre == "P0008")
                return [this] { return sondage; };
            if (carte)
                return [this] { return barre && barre->value() >= 3 && message().startsWith("Lecture"); };
            return [&e] { return e.etat == EtatEchange::Lecture && e.octetsFaits >= 96; };
        case Phase::EntreBlocsLecture:
        case Phase::EntreBlocsEcriture:
            return [this] { return barre && barre->value() == 3; };
        case Phase::Ecriture:
            if (carte)
                return [this] { return barre && barre->value() >= 3 && message().startsWith("Ecriture"); };
            return [&e] { return e.etat == EtatEchange::Ecriture && e.octetsFaits >= 96; };
        }
        return {};
    }

    // Opens the window, and for a write runs up to the write command.
    bool ouvre(const Cas &c)
    {
        const QString f = QString::fromLatin1(c.fenetre);
        if (f == "P0014") {
            choisit("Les Tilleuls", "Hall B");
            if (c.phase == Phase::Ecriture || c.phase == Phase::EntreBlocsEcriture) {
                // Read at full speed; the write goes at the line's rate.
                sim("baud off");
                MajCarteDialog::Ouvre(*w);
                if (!QTest::qWaitFor([&] { return w->dialogueOuvert() && message() == "En attente"; }, 20000))
                    return false;
                sim("baud 19200");
                arme(c, "Barre");
                dans<QPushButton>("CmdMAJ")->click();
                return true;
            }
            MajCarteDialog::Ouvre(*w);
            arme(c, "Barre");
        } else if (f == "P0016") {
            ImportSauvegardeDialog::Ouvre(*w);
            arme(c, "barProgression");
        } else if (f == "P0018") {
            (new ImportCentraleDialog(*w))->ouvre();
            tapeCable(true);
            arme(c, {});
            dans<QPushButton>("cmdfichier")->click();
        } else if (f == "P0019") {
            choisit("Les Tilleuls", "Hall A");
            (new MajCableDialog(*w))->ouvre();
            tapeCable(false);
            arme(c, {});
            dans<QPushButton>("Cmdok")->click();
        } else if (f == "P0027") {
            w->ouvre("P0027");
            dans<QRadioButton>("optMedia(0)")->setChecked(true);
            arme(c, {});
            dans<QPushButton>("cmdCharger")->click();
        } else if (f == "P0008") {
            LectureCleDialog::Ouvre(*w);
            arme(c, {});
            // The poll starts with the timer's event: the moment of the read.
            auto *timer = dans<QTimer>("Timer1");
            timer->setInterval(0);
            timer->installEventFilter(&filtreTimer);
        }
        return true;
    }
    void arme(const Cas &c, const QString &nomBarre)
    {
        fermeture.fenetre = w->dialogueOuvert();
        fermeture.methode = c.methode;
        barre = nomBarre.isEmpty() ? nullptr : dans<QProgressBar>(nomBarre);
        fermeture.quand = moment(c.phase, QString::fromLatin1(c.fenetre));
        if (c.phase == Phase::EntreBlocsLecture || c.phase == Phase::EntreBlocsEcriture) {
            // Inside the progress step only, never in a wait of the line.
            auto quand = fermeture.quand;
            fermeture.quand = {};
            QObject::connect(barre, &QProgressBar::valueChanged, barre, [this, quand] {
                fermeture.quand = quand;
                fermeture.essaie();
                fermeture.quand = {};
            });
        }
    }

    // The device as a new reader finds it after the window has gone.
    void verifieLisible(Appareil appareil, const QByteArray &enteteAvant)
    {
        sim("baud off");
        SerialControl control;
        if (appareil == Appareil::Carte) {
            ASSERT_TRUE(sim("programmer on"));
            ASSERT_EQ(OpenPort(0, Port, control), 0);
            QByteArray entete;
            QByteArray secteur;
            EXPECT_EQ(LitSauvegarde(control, entete, secteur, true), IssueCarte::Ok);
            EXPECT_EQ(entete, enteteAvant); // a write stopped never reaches the header
            EXPECT_EQ(VerifieEnteteSauvegarde(entete), EtatEnteteSauvegarde::Valide);
        } else {
            ASSERT_EQ(OuvreCableDirect(control, Port), 0);
            QByteArray image;
            EXPECT_EQ(LitCentraleDirecte(control, 12, "4711", image), 0);
        }
        ClosePort(control);
    }

    class FiltreTimer : public QObject {
    public:
        explicit FiltreTimer(bool &vu)
            : m_vu(vu)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer)
                m_vu = true;
            return false;
        }

    private:
        bool &m_vu;
    };

    TestEnvironment env;
    IsolatedPortTable table;
    ScriptedPrompter prompter;
    Simulator sim { env.path() };
    std::unique_ptr<MainWindow> w;
    Fermeture fermeture;
    QPointer<QProgressBar> barre;
    bool sondage = false;
    FiltreTimer filtreTimer { sondage };
};

TEST_F(FermetureTransfert, AWindowClosedDuringItsTransferStopsItAndGoesAwayOnceItEnded)
{
    const char *arret = "Communication interrompue par l'utilisateur !";
    const Cas cas[] = {
        { "P0014", Phase::Identification, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0014", Phase::Lecture, Methode::Widget, Appareil::Carte, nullptr },
        { "P0014", Phase::EntreBlocsLecture, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0014", Phase::Ecriture, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0014", Phase::EntreBlocsEcriture, Methode::Widget, Appareil::Carte, nullptr },
        { "P0016", Phase::Identification, Methode::Widget, Appareil::Carte, nullptr },
        { "P0016", Phase::Lecture, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0016", Phase::EntreBlocsLecture, Methode::Widget, Appareil::Carte, nullptr },
        { "P0018", Phase::Identification, Methode::Systeme, Appareil::Centrale, arret },
        { "P0018", Phase::Lecture, Methode::Widget, Appareil::Centrale, arret },
        { "P0019", Phase::Identification, Methode::Widget, Appareil::Centrale, arret },
        { "P0019", Phase::Lecture, Methode::Systeme, Appareil::Centrale, arret },
        { "P0019", Phase::Ecriture, Methode::Widget, Appareil::Centrale, arret },
        { "P0027", Phase::Identification, Methode::Widget, Appareil::Carte, nullptr },
        { "P0027", Phase::Lecture, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0008", Phase::Identification, Methode::Systeme, Appareil::Carte, nullptr },
        { "P0008", Phase::Lecture, Methode::Widget, Appareil::Carte, nullptr },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.fenetre) + " " + nomPhase(c.phase)
            + (c.methode == Methode::Systeme ? " close box" : " close()"));
        const QString carte = env.file("carte.bin");
        QFile::remove(carte);
        ASSERT_TRUE(sim("fault clear"));
        ASSERT_TRUE(sim(c.appareil == Appareil::Carte ? "programmer on" : "programmer off"));
        ASSERT_TRUE(sim(CarteInitiale + carte));
        ASSERT_TRUE(sim("events 40 card"));
        QByteArray memoire(65536, char(255));
        env.write("unit.bin", memoire);
        ASSERT_TRUE(sim("unit 12 4711 memory " + env.file("unit.bin")));
        ASSERT_TRUE(sim("baud 19200"));
        QFile lu(carte);
        ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
        const QByteArray enteteAvant = lu.read(CarteSauvegarde::TailleEntete);
        lu.close();
        prompter.efface();
        EtatCom() = EtatCommunication {}; // the last row's check read the unit
        fermeture = Fermeture {};
        sondage = false;
        barre = nullptr;

        ASSERT_TRUE(ouvre(c));
        ATTEND_QUE(fermeture.faite, 30000);
        EXPECT_TRUE(fermeture.refusee) << "closed under its running transfer";
        ATTEND_QUE(!fermeture.fenetre, 30000);
        EXPECT_FALSE(fermeture.disparueEnCours) << "gone before its transfer ended";
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->dialogueOuvert());
        QStringList montres;
        for (const auto &m : prompter.affiches())
            montres << m.texte;
        EXPECT_EQ(montres, c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList {});
        EXPECT_EQ(EtatCom().etat, EtatEchange::Repos);
        verifieLisible(c.appareil, enteteAvant);
    }
}
} // namespace
