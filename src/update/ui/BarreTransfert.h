#pragma once

#include <QProgressBar>

class QTimer;

// Progress bar of a memory transfer: every 100 ms it shows the progress
// counters of EtatCom() (bytes done of bytes expected) while a transfer
// runs. The serial waits let window events through, so it moves and the
// window's stop command answers during the transfer.
class BarreTransfert : public QProgressBar {
    Q_OBJECT
public:
    explicit BarreTransfert(QWidget *parent = nullptr);

    void demarre(); // zero, then follows the counters
    void arrete(bool complete); // stops following; full or empty

private:
    void suit();
    QTimer *m_timer;
};
