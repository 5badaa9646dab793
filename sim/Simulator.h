#pragma once

#include "FrameLine.h"
#include "PtyEndpoint.h"
#include "Scenario.h"

#include <QByteArray>
#include <QTextStream>
#include <deque>

// The simulator's loop: one pseudo-terminal carrying the frame dialogue,
// and the scenario lines of its standard input. Single-threaded, driven by
// poll: a request is answered as soon as it is complete, or at the pace of
// the emulated line rate (10 bits a byte; the request's own bytes are
// counted before the reply starts, and each reply byte comes when the line
// would have carried it).
class Simulator {
public:
    explicit Simulator(SimState &state);

    // Opens the pseudo-terminal; its path is in ptyPath().
    bool openPort(QString *error);
    QString ptyPath() const { return m_pty.slavePath(); }

    // Runs until "quit" or a signal. commandFd: the scenario input (-1: none).
    // Each command line gets one answer line on answers.
    int run(int commandFd, QTextStream &answers);

    void setVerbose(bool on) { m_verbose = on; }

private:
    struct Pending {
        QByteArray bytes;
        qint64 dueNs = 0;
        bool vanishAfter = false;
    };

    void readLine();
    void receive(qint64 now);
    void queueReply(const ReplyPlan &plan, qint64 requestEndNs);
    void writeDue(qint64 now);
    void writeModem(qint64 now);
    void vanish();
    void handleCommand(const QString &line, QTextStream &answers);
    qint64 nextWakeNs() const;
    qint64 byteNs() const;

    SimState &m_state;
    FrameLine m_line;
    FrameAssembler m_assembler;
    PtyEndpoint m_pty;
    std::deque<Pending> m_pending;
    qint64 m_lineFreeNs = 0; // when the emulated line has sent everything queued
    QByteArray m_commandBuffer;
    bool m_verbose = false;
    QByteArray m_modemOut; // modem mode: bytes still to write
};

qint64 MonotonicNs();
