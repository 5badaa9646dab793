// F1 in a window and "?" in the main window ask the desktop for the page of
// the guide that tells about the window in front, in the language of the
// texts; a guide that is not there is reported. The guide is the one this
// build made, so each window's page must exist with its anchor.
#include "app/GuideAide.h"
#include "app/Fenetres.h"
#include "demo/DemoInstallation.h"
#include "editing/ui/MainWindow.h"
#include "startup/Parametres.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const QString Guide = QStringLiteral(DORVANE_BINARY_DIR "/share/doc/dorvane/guide");

class AideFenetres : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareDemoInstallation(env.path(), nullptr));
        w = std::make_unique<MainWindow>();
        EnregistreFenetres(*w);
        aide = w->findChild<GuideAide *>();
        ASSERT_TRUE(aide);
        aide->setOuvreur([this](const QUrl &url) {
            demandees.append(url);
            return true;
        });
        w->show();
        ATTEND_QUE(!w->contexte().premiereActivation, 5000);
    }
    void TearDown() override
    {
        Parametres().codeLangue = QStringLiteral("FR");
        if (w && w->isVisible() && !w->dialogueOuvert())
            w->close();
    }

    void choisit(const char *combo, const QString &texte)
    {
        auto *c = w->findChild<QComboBox *>(combo);
        ASSERT_TRUE(c);
        c->setCurrentIndex(c->findText(texte));
        emit c->activated(c->currentIndex());
    }
    // The page asked for by F1 pressed in `widget`.
    std::string f1(QWidget *widget)
    {
        demandees.clear();
        QTest::keyClick(widget, Qt::Key_F1);
        if (demandees.size() != 1)
            return std::to_string(demandees.size()) + " pages asked for";
        return demandees.first().toString().toStdString();
    }
    static std::string page(const QString &langue, const QString &page)
    {
        return (QUrl::fromLocalFile(Guide + QLatin1Char('/') + langue + QLatin1Char('/')).toString() + page)
            .toStdString();
    }

    TestEnvironment env;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> w;
    GuideAide *aide = nullptr;
    QList<QUrl> demandees;
};

} // namespace

TEST_F(AideFenetres, f1_opens_the_page_of_the_window_in_front)
{
    choisit("cboresidence", QStringLiteral("Les Tilleuls"));
    choisit("cbocentrale", QStringLiteral("Hall A"));
    // The main window, from its grid.
    EXPECT_EQ(f1(w->vueGrille()), page("fr", "index.html#fenetre-principale"));

    // A dialog: the export of the unit's keys.
    w->findChild<QPushButton *>("cmdexporter")->click();
    QWidget *exportation = w->dialogueOuvert();
    ASSERT_TRUE(exportation);
    EXPECT_EQ(exportation->objectName().toStdString(), "P0009");
    EXPECT_EQ(f1(exportation->findChild<QLineEdit *>()), page("fr", "export.html"));
    exportation->close();
    ATTEND_QUE(!w->dialogueOuvert(), 5000);

    // A window beside the main window: the search of a badge.
    w->findChild<QPushButton *>("cmdRecherche")->click();
    QWidget *recherche = w->findChild<QWidget *>("Recherche");
    ASSERT_TRUE(recherche && recherche->isVisible());
    EXPECT_EQ(f1(recherche->findChild<QLineEdit *>("txtserie")), page("fr", "badges.html#rechercher"));
    recherche->close();

    // "?" in the main window.
    demandees.clear();
    w->findChild<QPushButton *>("cmdAide")->click();
    ASSERT_EQ(demandees.size(), 1);
    EXPECT_EQ(demandees.first().toString().toStdString(), page("fr", "index.html#fenetre-principale"));
    EXPECT_TRUE(prompter.affiches().isEmpty()) << qPrintable(prompter.dernier());
}

TEST_F(AideFenetres, the_english_texts_open_the_english_guide)
{
    Parametres().codeLangue = QStringLiteral("ENG");
    EXPECT_EQ(f1(w.get()), page("en", "index.html#fenetre-principale"));
    // A language without a file of its own shows the built-in French texts.
    Parametres().codeLangue = QStringLiteral("XX");
    EXPECT_EQ(f1(w.get()), page("fr", "index.html#fenetre-principale"));
}

TEST_F(AideFenetres, a_missing_guide_is_reported_and_nothing_opened)
{
    QTemporaryDir vide;
    GuideAide ailleurs(vide.path());
    bool ouvert = false;
    ailleurs.setOuvreur([&](const QUrl &) { return ouvert = true; });
    EXPECT_FALSE(ailleurs.ouvre(QStringLiteral("P0014")));
    EXPECT_FALSE(ouvert);
    ASSERT_EQ(prompter.affiches().size(), 1);
    EXPECT_TRUE(prompter.dernier().contains(QDir::toNativeSeparators(vide.filePath("fr/carte.html"))))
        << qPrintable(prompter.dernier());

    // A browser that does not start is reported too.
    prompter.efface();
    aide->setOuvreur([](const QUrl &) { return false; });
    EXPECT_FALSE(aide->ouvre(QStringLiteral("P0014")));
    EXPECT_EQ(prompter.affiches().size(), 1);
}

TEST(guide_pages, found_beside_the_program_in_the_build_tree_and_installed)
{
    // The build writes the guide where the package installs it, relative to bin/.
    EXPECT_EQ(DossierGuide(QStringLiteral("/usr/bin")), QStringLiteral("/usr/share/doc/dorvane/guide"));
    EXPECT_EQ(DossierGuide(QStringLiteral(DORVANE_BINARY_DIR "/bin")), Guide);
#ifdef DORVANE_GUIDE_CONSTRUIT
    EXPECT_TRUE(QFileInfo::exists(DossierGuide(QCoreApplication::applicationDirPath()) + "/fr/index.html"));
#endif
}

TEST(guide_pages, every_window_has_its_page_and_anchor_in_both_languages)
{
#ifndef DORVANE_GUIDE_CONSTRUIT
    GTEST_SKIP() << "the guide is not built (pandoc missing)";
#endif
    // The windows are the sections of the French file named after them.
    QStringList fenetres { QStringLiteral("Recherche"), QStringLiteral("P0001") };
    QFile f(QStringLiteral(DORVANE_SOURCE_DIR "/lang/French.lng"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &ligne : f.readAll().split('\n'))
        if (ligne.startsWith("[P0") || ligne.startsWith("[IP0"))
            fenetres << QString::fromLatin1(ligne.trimmed().mid(1).chopped(1));
    EXPECT_GT(fenetres.size(), 20);
    for (const QString &langue : { QStringLiteral("fr"), QStringLiteral("en") }) {
        for (const QString &fenetre : fenetres) {
            const QString cible = PageGuide(fenetre);
            const QString fichier = Guide + QLatin1Char('/') + langue + QLatin1Char('/') + cible.section('#', 0, 0);
            QFile page(fichier);
            ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << qPrintable(fenetre + ": " + fichier);
            const QString ancre = cible.section('#', 1);
            if (!ancre.isEmpty()) {
                EXPECT_TRUE(page.readAll().contains(QStringLiteral("id=\"%1\"").arg(ancre).toUtf8()))
                    << qPrintable(fenetre + ": " + fichier + " has no anchor " + ancre);
            }
        }
    }
}

TEST(guide_pages, every_picture_shown_is_there)
{
#ifndef DORVANE_GUIDE_CONSTRUIT
    GTEST_SKIP() << "the guide is not built (pandoc missing)";
#endif
    // A window's picture renamed or dropped from docs/windows leaves a hole
    // in the page that shows it.
    static const QRegularExpression image(QStringLiteral(R"re(<img src="([^"]+)")re"));
    int images = 0;
    for (const QString &langue : { QStringLiteral("fr"), QStringLiteral("en") }) {
        const QDir dossier(Guide + QLatin1Char('/') + langue);
        const QStringList pages = dossier.entryList({ QStringLiteral("*.html") });
        EXPECT_GE(pages.size(), 13) << qPrintable(langue);
        for (const QString &nom : pages) {
            QFile page(dossier.filePath(nom));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            for (const QRegularExpressionMatch &m : image.globalMatch(QString::fromUtf8(page.readAll()))) {
                ++images;
                EXPECT_TRUE(QFileInfo::exists(dossier.filePath(m.captured(1))))
                    << qPrintable(langue + "/" + nom + ": " + m.captured(1));
            }
        }
    }
    EXPECT_GT(images, 40);
}
