// The first read of the database on its own thread (LectureBase), and the
// main window that takes it over: started before the window, as the
// program does, still running while the window shows its status, over
// before the window asks for it, or given up with the window.
#include "editing/LectureBase.h"
#include "editing/ui/MainWindow.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/SingleInstance.h"
#include "startup/ui/StartupWindow.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// A store whose read waits until the test lets it go, then gives one
// residence and the outcome it was told.
class StockageRetenu final : public StockageBase {
public:
    struct Porte {
        std::mutex mutex;
        std::condition_variable cv;
        bool ouverte = false;
        std::atomic<int> progression { 0 };
        void ouvre()
        {
            {
                const std::lock_guard verrou(mutex);
                ouverte = true;
            }
            cv.notify_all();
        }
    };

    StockageRetenu(std::shared_ptr<Porte> porte, IssueBase issue = {})
        : m_porte(std::move(porte))
        , m_issue(std::move(issue))
    {
    }
    IssueBase lit(Residences &residences) override
    {
        m_porte->progression = 400;
        std::unique_lock verrou(m_porte->mutex);
        m_porte->cv.wait(verrou, [this] { return m_porte->ouverte; });
        residences.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
        return m_issue;
    }
    int progressionLecture() const override { return m_porte->progression; }
    IssueBase ecrit(const Residences &) override { return {}; }

private:
    std::shared_ptr<Porte> m_porte;
    IssueBase m_issue;
};

// Lets the read go when the test ends, whatever failed on the way: the
// window and the read wait for it when they go, so it is made after them.
struct OuvreEnFin {
    std::shared_ptr<StockageRetenu::Porte> porte;
    ~OuvreEnFin() { porte->ouvre(); }
};

std::unique_ptr<LectureBase> lectureRetenue(const std::shared_ptr<StockageRetenu::Porte> &porte, IssueBase issue = {})
{
    return std::make_unique<LectureBase>(std::make_unique<StockageRetenu>(porte, std::move(issue)));
}
} // namespace

TEST(LectureBase, LaSuiteVientApresLaLectureSurLeFilDuContexte)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    auto lecture = lectureRetenue(porte);
    const OuvreEnFin garde { porte }; // gone before the read
    QObject contexte;
    QThread *filAppel = nullptr;
    lecture->quandFinie(&contexte, [&] { filAppel = QThread::currentThread(); });

    QTest::qWait(30);
    EXPECT_FALSE(lecture->finie());
    EXPECT_EQ(lecture->progression(), 400);
    EXPECT_EQ(filAppel, nullptr);

    porte->ouvre();
    ATTEND_QUE(filAppel != nullptr, 5000);
    EXPECT_EQ(filAppel, contexte.thread());
    EXPECT_TRUE(lecture->finie());
    LectureBase::Resultat lu = lecture->prends();
    ASSERT_TRUE(lu.stockage);
    ASSERT_TRUE(lu.residences);
    EXPECT_EQ(lu.residences->Count(), 1);
    EXPECT_TRUE(lu.issue.reussi);
}

TEST(LectureBase, UneSuiteDemandeeApresLaFinEstToujoursDonneePlusTard)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    porte->ouvre();
    auto lecture = lectureRetenue(porte, { false, QStringLiteral("abîmé") });
    ATTEND_QUE(lecture->finie(), 5000);
    QObject contexte;
    bool appelee = false;
    lecture->quandFinie(&contexte, [&] { appelee = true; });
    EXPECT_FALSE(appelee); // queued: never inside the caller
    ATTEND_QUE(appelee, 5000);
    const LectureBase::Resultat lu = lecture->prends();
    EXPECT_FALSE(lu.issue.reussi);
    EXPECT_EQ(lu.issue.message, QStringLiteral("abîmé"));
}

TEST(LectureBase, AbandonneeEnCoursElleAttendLaLectureEtNAppellePlusRien)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    auto lecture = lectureRetenue(porte);
    QObject contexte;
    bool appelee = false;
    lecture->quandFinie(&contexte, [&] { appelee = true; });
    std::thread ouvreur([porte] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        porte->ouvre();
    });
    lecture.reset(); // waits for the read
    ouvreur.join();
    QTest::qWait(50);
    EXPECT_FALSE(appelee);
}

TEST(LectureBase, AttendJusquALaFinOuLeDelai)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    auto lecture = lectureRetenue(porte);
    const OuvreEnFin garde { porte };
    EXPECT_FALSE(lecture->attends(std::chrono::milliseconds(20))); // still held
    std::thread ouvreur([porte] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        porte->ouvre();
    });
    EXPECT_TRUE(lecture->attends(std::chrono::seconds(10))); // woken at the end, not at the delay
    ouvreur.join();
    EXPECT_TRUE(lecture->attends(std::chrono::milliseconds(0)));
}

namespace {
// Runs an action when the main window puts up its loading status.
class AuStatut : public QObject {
public:
    explicit AuStatut(std::function<void()> action)
        : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *objet, QEvent *event) override
    {
        if (!vu && event->type() == QEvent::Show && objet->objectName() == QLatin1String("fraChargement")) {
            vu = true;
            m_action();
        }
        return false;
    }
    bool vu = false;

private:
    std::function<void()> m_action;
};

class FenetreEtLecture : public ::testing::Test {
protected:
    TestEnvironment env;
    ScriptedPrompter boite;
};
} // namespace

TEST_F(FenetreEtLecture, LaFenetreMontreLaLectureEnCoursPuisPrendLArbre)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    MainWindow w(lectureRetenue(porte));
    const OuvreEnFin garde { porte }; // gone before the window
    w.show();
    // The status comes with the first activation.
    ATTEND_QUE(w.findChild<QWidget *>("fraChargement") && w.findChild<QWidget *>("fraChargement")->isVisible(), 5000);
    QWidget *cadre = w.findChild<QWidget *>("fraChargement");
    EXPECT_EQ(w.findChild<QLabel *>("lblChargement")->text(), QStringLiteral("Chargement de la base..."));
    ATTEND_EGAL(w.findChild<QProgressBar *>("barChargement")->value(), 400, 5000);
    EXPECT_FALSE(w.findChild<QPushButton *>("cmdcreres")->isEnabled());
    EXPECT_TRUE(w.contexte().premiereActivation);

    porte->ouvre();
    ATTEND_QUE(!w.contexte().premiereActivation, 5000);
    EXPECT_FALSE(cadre->isVisible());
    EXPECT_TRUE(w.findChild<QPushButton *>("cmdcreres")->isEnabled());
    EXPECT_EQ(w.findChild<QComboBox *>("cboresidence")->itemText(0), QStringLiteral("Les Tilleuls"));
    EXPECT_TRUE(boite.affiches().isEmpty());
}

TEST_F(FenetreEtLecture, UneLectureFinieAvantLaFenetreEstPriseALaPremiereActivation)
{
    auto porte = std::make_shared<StockageRetenu::Porte>();
    porte->ouvre();
    auto lecture = lectureRetenue(porte, { false, QStringLiteral("Le fichier de données n'a été lu qu'en partie.") });
    ATTEND_QUE(lecture->finie(), 5000);
    MainWindow w(std::move(lecture));
    w.show();
    ATTEND_QUE(!w.contexte().premiereActivation, 5000);
    EXPECT_EQ(w.contexte().residences.Count(), 1);
    // the read's failure is told once the window has the tree
    ATTEND_EGAL(boite.affiches().size(), 1, 5000);
    EXPECT_EQ(boite.dernier(), QStringLiteral("Le fichier de données n'a été lu qu'en partie."));
}

// A read that ends within a few milliseconds of the first activation is
// waited for: the window never shows the loading status for it.
// A read that ends while the first activation waits for it is never
// shown behind the loading bar. The read is let go as the activation puts
// up its status, just before it waits; the wait is made long enough here
// that no load of the machine outlasts it.
TEST_F(FenetreEtLecture, UneLecturePresqueFinieEstAttendueSansLaBarre)
{
    struct Attente {
        std::chrono::milliseconds normale = MainWindow::attenteLectureAvantPeinture;
        ~Attente() { MainWindow::attenteLectureAvantPeinture = normale; }
    } attente;
    MainWindow::attenteLectureAvantPeinture = std::chrono::seconds(30);
    auto porte = std::make_shared<StockageRetenu::Porte>();
    struct Ouvreur {
        std::thread fil;
        ~Ouvreur()
        {
            if (fil.joinable())
                fil.join();
        }
    } ouvreur;
    AuStatut auStatut([&] { ouvreur.fil = std::thread([porte] { porte->ouvre(); }); });
    MainWindow w(lectureRetenue(porte));
    const OuvreEnFin garde { porte };
    bool barreVue = false;
    w.show();
    while (w.contexte().premiereActivation && !barreVue) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QWidget *cadre = w.findChild<QWidget *>("fraChargement");
        barreVue = cadre && cadre->isVisible() && w.contexte().premiereActivation;
    }
    ATTEND_QUE(!w.contexte().premiereActivation, 5000);
    EXPECT_TRUE(auStatut.vu);
    EXPECT_FALSE(barreVue);
    EXPECT_EQ(w.findChild<QComboBox *>("cboresidence")->itemText(0), QStringLiteral("Les Tilleuls"));
}

// The program's own order: settings and language first, the lock, the
// read on its thread, then the start-up window (which must not read the
// settings again while the read may look texts up) and the main window.
TEST_F(FenetreEtLecture, OrdreDuProgrammeLangueChoisieAvantLaLecture)
{
    env.write("Dorvane.ini", "[System]\r\nLangue=ENG\r\n");
    env.write("Lang/English.lng",
        QByteArray("[IP001]\r\nIP001 / Initialisation de Dorvane=IP001 / Starting Dorvane\r\n"
                   "[MsgBox]\r\nBaseLuePartie=The data file was read only in part (line X1: X2).\r\n"));
    env.write("Base.sgbd", "pas une base\r\n");

    ChargeParametresEtLangue(DataFolder::iniFile());
    SingleInstance instance(env.path());
    ASSERT_TRUE(instance.acquire());
    auto lecture = std::make_unique<LectureBase>(StockageFichier(DataFolder::databaseFile()));

    // Settings changed on disk now are not read again by the start-up window.
    env.write("Dorvane.ini", "[System]\r\nLangue=FR\r\n");
    bool suite = false;
    StartupWindow demarrage(instance, {}, StartupWindow::Reglages::DejaCharges);
    QObject::connect(&demarrage, &StartupWindow::finished, [&](bool peutContinuer) { suite = peutContinuer; });
    demarrage.show();
    ATTEND_QUE(suite, 5000); // the lock taken before counts as held
    EXPECT_EQ(demarrage.windowTitle(), QStringLiteral("IP001 / Starting Dorvane v1.2.1"));

    MainWindow w(std::move(lecture));
    w.show();
    ATTEND_QUE(!w.contexte().premiereActivation, 5000);
    ATTEND_EGAL(boite.affiches().size(), 1, 5000);
    EXPECT_TRUE(boite.dernier().startsWith(QStringLiteral("The data file was read only in part (line 1: ")))
        << qPrintable(boite.dernier());
    w.close();
}
