/*
 * Drives a serial device through POSIX calls. open sets the line raw with 8 data bits, no parity,
 * no flow control and non-blocking access, and takes an exclusive lock. fill moves whatever the
 * kernel holds into m_buffer. bytesAvailable, waitForBytes and read all serve from that buffer. A
 * read or poll error sets a failure flag that stops further reads until the next open.
 */
#include "PosixSerialLine.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
speed_t speedFor(qint32 baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        // B0 marks a rate outside the list, and open refuses it with EINVAL before touching the
        // device.
        return B0;
    }
}

int pollOnce(int fd, short events, int timeoutMs, short *revents)
{
    pollfd entry { fd, events, 0 };
    int ready;
    // Retries a poll interrupted by a signal. revents is 0 on timeout or error.
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    *revents = ready > 0 ? entry.revents : 0;
    return ready;
}
} // namespace

PosixSerialLine::~PosixSerialLine()
{
    close();
}

int PosixSerialLine::open(const QString &device, qint32 baudRate)
{
    // Reopening first releases any line already held and clears the failure state.
    close();
    m_failed = false;
    m_error = 0;
    const speed_t speed = speedFor(baudRate);
    if (speed == B0)
        return EINVAL;
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto refuse = [fd](int error) {
        ::close(fd);
        return error;
    };
    // The lock fails at once when another holder has it, and this is reported as EBUSY. Every
    // later failure closes the descriptor before returning errno.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return refuse(errno);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0, a read returns at once with whatever is there; waiting is done
    // with poll instead.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return refuse(errno);
    ::ioctl(fd, TIOCEXCL); // no other process opens the line meanwhile
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_buffer.clear();
    return 0;
}

void PosixSerialLine::close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

void PosixSerialLine::fail(int error)
{
    m_failed = true;
    m_error = error;
}

void PosixSerialLine::fill()
{
    // After a failure nothing more is read, but bytes already buffered remain readable.
    if (m_fd < 0 || m_failed)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got > 0) {
            m_buffer.append(chunk, got);
            continue;
        }
        // In raw mode with no minimum count a read of nothing gives 0, not
        // an end of file; a device that went away reports an error (EIO)
        // and a hang-up to poll.
        if (got == 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            return;
        if (errno == EINTR)
            continue;
        fail(errno);
        return;
    }
}

qint64 PosixSerialLine::bytesAvailable()
{
    fill();
    return m_buffer.size();
}

bool PosixSerialLine::waitForBytes(qint64 count, QDeadlineTimer deadline)
{
    if (m_fd < 0)
        return false;
    for (;;) {
        fill();
        if (m_buffer.size() >= count)
            return true;
        if (m_failed || deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime();
        // With a serial pump, the wait is cut into PumpSliceMs slices so PumpSerial runs between
        // them. Otherwise one poll covers the remaining time.
        const int slice
            = HasSerialPump() ? int(qMin<qint64>(remaining, PumpSliceMs)) : int(qMin<qint64>(remaining, 1 << 30));
        short revents = 0;
        if (pollOnce(m_fd, POLLIN, slice, &revents) < 0) {
            fail(errno);
            return false;
        }
        if (revents & (POLLERR | POLLNVAL)) {
            fail(EIO);
            return false;
        }
        if (revents & POLLHUP) {
            fill(); // take what came before the hang-up
            if (m_buffer.size() >= count)
                return true;
            fail(EIO);
            return false;
        }
        PumpSerial();
        // The line is checked again after PumpSerial, and the wait returns false if the line is no
        // longer open.
        if (m_fd < 0)
            return false;
    }
}

QByteArray PosixSerialLine::read(qint64 maxCount)
{
    fill();
    // Never waits: returns at most maxCount buffered bytes, possibly none.
    const QByteArray taken = m_buffer.first(qMin<qint64>(maxCount, m_buffer.size()));
    m_buffer.remove(0, taken.size());
    return taken;
}

bool PosixSerialLine::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    qsizetype done = 0;
    // One second bounds the whole write. A full output queue is waited out with poll until the
    // deadline passes.
    const QDeadlineTimer deadline(1000);
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (put > 0) {
            done += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !deadline.hasExpired()) {
            short revents = 0;
            pollOnce(m_fd, POLLOUT, int(qMax<qint64>(1, deadline.remainingTime())), &revents);
            continue;
        }
        // A timeout returns false without setting the failure flag.
        if (put < 0 && errno != EAGAIN)
            fail(errno);
        return false;
    }
    return true;
}

void PosixSerialLine::clearInput()
{
    // Drops both the kernel's pending input and the bytes already buffered.
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
    m_buffer.clear();
}

void PosixSerialLine::clearOutput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCOFLUSH);
}
