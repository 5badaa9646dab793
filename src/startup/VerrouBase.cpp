/*
 * Works out which data-folder locks a database write needs, and takes them. The constructor looks
 * at the path and at the file its chain of symbolic links ends on. Each of the two that is named
 * Base.sgbd adds its link-resolved folder to the list, once. prend() then acquires one
 * SingleInstance per folder, in list order, and keeps them until the object goes. On the first
 * refusal it drops the locks already taken and records that folder for raison().
 */
#include "VerrouBase.h"

#include "NomsFichiers.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {
bool estBaseDuProgramme(const QString &chemin)
{
    return QFileInfo(chemin).fileName().compare(QLatin1String("Base.sgbd"), Qt::CaseInsensitive) == 0;
}

// The folder with its links resolved: every spelling of one folder names
// one lock, which this process takes once.
QString dossierDe(const QString &chemin)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    char reel[PATH_MAX];
    if (::realpath(NomNatif(dossier).constData(), reel))
        return NomDepuisNatif(QByteArray(reel));
    return dossier;
}

// The target of a symbolic link, as the save resolves it.
QString cibleDe(const QString &chemin)
{
    QByteArray courant = NomNatif(chemin);
    // At most 40 hops, so a cycle of links still ends. The loop stops at the first path that is
    // not a link (readlink fails) and returns that path.
    for (int n = 0; n < 40; ++n) {
        char lien[PATH_MAX];
        const ssize_t lu = ::readlink(courant.constData(), lien, sizeof lien - 1);
        if (lu < 0)
            break;
        const QByteArray cible(lien, qsizetype(lu));
        if (cible.startsWith('/')) {
            courant = cible;
        } else {
            const qsizetype barre = courant.lastIndexOf('/');
            // A relative target is read from the link's own folder: a link /d/a/Base.sgbd pointing
            // to ../b/Base.sgbd gives /d/a/../b/Base.sgbd.
            courant = (barre < 0 ? QByteArray() : courant.left(barre + 1)) + cible;
        }
    }
    return NomDepuisNatif(courant);
}
} // namespace

VerrouBase::VerrouBase(const QString &cheminBase)
{
    // A plain file is its own target, so its folder comes up twice and is listed once.
    for (const QString &chemin : { cheminBase, cibleDe(cheminBase) }) {
        if (!estBaseDuProgramme(chemin))
            continue;
        const QString dossier = dossierDe(chemin);
        if (!m_dossiers.contains(dossier))
            m_dossiers << dossier;
    }
}

VerrouBase::~VerrouBase() = default;

bool VerrouBase::prend()
{
    // When the locks are already held, a second call acquires nothing and leaves m_refuse as it
    // is.
    if (!m_verrous.empty())
        return true;
    for (const QString &dossier : m_dossiers) {
        auto verrou = std::make_unique<SingleInstance>(dossier);
        if (!verrou->acquire()) {
            // All or nothing: the locks taken for earlier folders are released before refusing.
            m_verrous.clear();
            m_refuse = dossier;
            return false;
        }
        m_verrous.push_back(std::move(verrou));
    }
    m_refuse.clear();
    return true;
}

QString VerrouBase::raison() const
{
    return QStringLiteral("the database of %1 is in use: the program (or another command) is working on that "
                          "data folder; close it and try again")
        .arg(m_refuse);
}
