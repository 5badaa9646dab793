#include "SingleInstance.h"

#include "NomsFichiers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

#include <climits>
#include <cstdlib>

namespace {
// The folder with its symbolic links resolved, so that every spelling of
// one folder (relative, through a link) names one lock.
QByteArray canonicalFolder(const QString &dataFolder)
{
    const QByteArray absolute = NomNatif(QDir(dataFolder).absolutePath());
    char real[PATH_MAX];
    if (::realpath(absolute.constData(), real))
        return QByteArray(real);
    return absolute;
}
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder)
{
    const QByteArray key
        = QCryptographicHash::hash(canonicalFolder(dataFolder), QCryptographicHash::Sha1).toHex().left(16);
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath("Dorvane-" + QString::fromLatin1(key) + ".lock"));
    m_lock->setStaleLockTime(0); // a lock left by a crashed copy is taken over
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}
