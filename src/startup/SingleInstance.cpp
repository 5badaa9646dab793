#include "SingleInstance.h"

#include "NomsFichiers.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const char NomVerrou[] = ".Dorvane.verrou";

int ouvre(const QByteArray &chemin, int drapeaux, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(chemin.constData(), drapeaux | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder)
    : m_folder(NomNatif(QDir(dataFolder).absolutePath()))
    , m_file(NomNatif(lockFile(dataFolder)))
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock; the file stays for the next one
}

QString SingleInstance::lockFile(const QString &dataFolder)
{
    return QDir(QDir(dataFolder).absolutePath()).filePath(QString::fromLatin1(NomVerrou));
}

bool SingleInstance::acquire()
{
    if (m_fd >= 0)
        return true;
    // Made on first use (readable by whoever may read the folder); in a
    // folder this process may not write, the file another made is locked
    // read-only, and without one the folder itself is (nobody writes there).
    // Opened close-on-exec: a program started from here never inherits it.
    // A link in place of the file is not followed.
    int fd = ouvre(m_file, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (fd < 0)
        fd = ouvre(m_file, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        fd = ouvre(m_folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return true; // no folder to protect yet: nothing can be overwritten
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    // Held; or a file system without locks, where one writer cannot be
    // told from another and the work goes on as on a single-user machine.
    m_fd = fd;
    return true;
}
