#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString &dataFolder)
{
    const QByteArray key = QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath("Dorvane-" + QString::fromLatin1(key) + ".lock"));
    m_lock->setStaleLockTime(0); // a lock left by a crashed copy is taken over
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}
