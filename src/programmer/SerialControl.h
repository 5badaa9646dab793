#pragma once

#include "SerialLine.h"

#include <QList>
#include <QString>
#include <memory>

// The serial-port control a window owns: the line in use and what the
// program keeps about it. commPort always receives the number of the port
// last opened, so the same port can be opened again by reading it back.
// tag records, after a successful programmer test, the port and the driver
// mode as "PP:MM" (port 3 in direct mode: "03:01").
class SerialControl {
public:
    SerialControl();
    ~SerialControl();
    SerialControl(const SerialControl &) = delete;
    SerialControl &operator=(const SerialControl &) = delete;

    int commPort = 0;
    QString tag;
    // Line settings text; the baud rate is the part before the first comma.
    QString settings = QStringLiteral("19200,N,8,1");

    qint32 baudRate() const;
    bool isOpen() const;
    // Driver mode of the open line (0 Qt serial port, 1 direct), -1 when closed.
    int openMode() const { return isOpen() ? m_mode : -1; }
    // True when the tag says the programmer was found in direct mode.
    bool tagSaysDirect() const { return tag.mid(3, 2) == QLatin1String("01"); }
    // The open line, or nullptr.
    SerialLine *line() const { return isOpen() ? m_line.get() : nullptr; }
    // Puts a line of the caller's in place, as if OpenPort had opened it in
    // that mode on that port (fuzzing and tests play the far end in memory).
    void useLine(std::unique_ptr<SerialLine> line, int mode, int port);

    // Ports that refused to open for lack of rights during the last listing.
    struct Refused {
        int port;
        QString device;
        int mode;
        int error;
    };
    QList<Refused> refusedPorts;
    // Ports that opened during the last listing.
    QList<int> listedPorts;

private:
    friend int OpenPort(int mode, int port, SerialControl &control);
    friend void ClosePort(SerialControl &control);

    std::unique_ptr<SerialLine> m_line;
    int m_mode = -1;
    int m_port = 0;
};

// Opens the port in driver mode 0 or 1: 0 when open (or already open the
// same way); -1 for a mode other than 0 or 1 or a port outside 0 – 255;
// otherwise the driver's error number (errno in direct mode, the Qt serial
// port's error in control mode). A port the table does not map is "not
// found". Any other line the control held is closed first.
int OpenPort(int mode, int port, SerialControl &control);
void ClosePort(SerialControl &control);

// Ports 1 – 16 that open in the given mode, ascending (each is closed at
// once). Ports refused for lack of rights are noted in control.refusedPorts.
QList<int> ListPorts(int mode, SerialControl &control);

// True when at least count bytes wait to be read before the time runs out.
bool WaitBytes(SerialControl &control, double seconds, qint64 count);

// Direct mode: reads count bytes into buffer, waiting at most 5 s times the
// time-out factor for them; the number read, or the negated error number.
int ReadDirect(SerialControl &control, qint64 count, QByteArray &buffer);

// True when the driver's error means the account may not open the device.
bool IsPermissionError(int mode, int error);

// Plain text for an opening failure of the port (empty for 0): missing
// port, port in use, or lack of rights (membership of the dialout group).
QString TexteErreurPort(int mode, int port, int error);
