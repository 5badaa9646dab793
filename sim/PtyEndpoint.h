#pragma once

#include <QString>

// The simulator's end of a pseudo-terminal. The program opens the slave
// path as a serial port. The simulator keeps a slave descriptor of its own
// open, so that the line survives the program closing and opening its port
// (the master would otherwise see a hang-up), and sets the line raw so that
// no byte is echoed or translated.
class PtyEndpoint {
public:
    PtyEndpoint() = default;
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint &) = delete;
    PtyEndpoint &operator=(const PtyEndpoint &) = delete;

    bool open(QString *error);
    void close();
    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
