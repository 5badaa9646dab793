/*
 * A progress bar on 0 – 1000 that a 100 ms timer, running from demarre to arrete, moves to the
 * share of bytes done in EtatCom().
 */
#include "BarreTransfert.h"

#include "startup/EtatCom.h"

#include <QTimer>

BarreTransfert::BarreTransfert(QWidget *parent)
    : QProgressBar(parent)
    , m_timer(new QTimer(this))
{
    setObjectName("barProgression");
    setRange(0, 1000);
    setValue(0);
    setTextVisible(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BarreTransfert::suit);
}

void BarreTransfert::demarre()
{
    setValue(0);
    m_timer->start();
}

void BarreTransfert::arrete(bool complete)
{
    m_timer->stop();
    setValue(complete ? maximum() : 0);
}

void BarreTransfert::suit()
{
    const EtatCommunication &etat = EtatCom();
    if (etat.octetsTotal <= 0)
        return;
    // The value is scaled in 64 bits and clamped: 500 of 2000 bytes gives 250.
    setValue(int(qBound(qint64(0), qint64(etat.octetsFaits) * maximum() / etat.octetsTotal, qint64(maximum()))));
}
