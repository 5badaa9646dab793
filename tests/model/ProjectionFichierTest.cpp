#include "model/ProjectionFichier.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Another program cuts the file short while its pages are mapped: the pages
// past the new end read as zeros instead of ending the process, and the
// projection says so; once it is gone, SIGBUS has its former action again.
TEST(ProjectionFichier, UnFichierRaccourciPendantLaLectureSeLitEnZeros)
{
    TestEnvironment env;
    const long page = ::sysconf(_SC_PAGESIZE);
    const QString chemin = env.file("Base.sgbd");
    QByteArray contenu(3 * page + 100, 'x');
    for (qsizetype i = 0; i < contenu.size(); ++i)
        contenu[i] = char('a' + i % 26);
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
    fichier.close();

    struct sigaction avant { };
    ::sigaction(SIGBUS, nullptr, &avant);
    {
        int erreur = -1;
        bool absent = false;
        bool pasFichier = false;
        ProjectionFichier projection(QFile::encodeName(chemin), &erreur, &absent, &pasFichier);
        ASSERT_EQ(erreur, 0);
        ASSERT_EQ(projection.octets().size(), contenu.size());
        EXPECT_FALSE(projection.coupee());

        ASSERT_TRUE(fichier.resize(page + 10)); // what another program would do
        QByteArray lu(projection.octets().data(), projection.octets().size());
        EXPECT_TRUE(projection.coupee());
        EXPECT_EQ(lu.left(page), contenu.left(page));
        EXPECT_EQ(lu.mid(2 * page), QByteArray(lu.size() - 2 * page, '\0'));
    }
    struct sigaction apres { };
    ::sigaction(SIGBUS, nullptr, &apres);
    EXPECT_EQ(apres.sa_handler, avant.sa_handler);

    // A file left alone is read as it is.
    int erreur = -1;
    bool absent = false;
    bool pasFichier = false;
    ProjectionFichier entiere(QFile::encodeName(chemin), &erreur, &absent, &pasFichier);
    EXPECT_EQ(QByteArray(entiere.octets().data(), entiere.octets().size()), contenu.left(page + 10));
    EXPECT_FALSE(entiere.coupee());
}

} // namespace
