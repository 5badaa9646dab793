/*
 * Reads the installation into a tree of its own on a thread started from the constructor's
 * initialiser list. m_fil is declared last, so the store, tree and mutex already exist when it
 * starts. The mutex guards m_finie, m_issue and the pending continuation. prends joins the thread
 * before moving anything out.
 */
#include "LectureBase.h"

#include "model/CResidence.h"

#include <QMetaObject>
#include <QObject>

LectureBase::LectureBase(std::unique_ptr<StockageBase> stockage)
    : m_stockage(std::move(stockage))
    , m_residences(std::make_unique<Residences>())
    , m_fil([this] { lit(); })
{
}

LectureBase::~LectureBase()
{
    {
        const std::lock_guard verrou(m_mutex);
        // Clearing the pending continuation under the lock stops a read that is still running from
        // queuing it; the join then waits for the read.
        m_suite = {};
    }
    if (m_fil.joinable())
        m_fil.join();
}

void LectureBase::lit()
{
    IssueBase issue = m_stockage->lit(*m_residences);
    {
        const std::lock_guard verrou(m_mutex);
        m_issue = std::move(issue);
        m_finie = true;
        if (m_suite && m_contexte)
            QMetaObject::invokeMethod(m_contexte, std::move(m_suite), Qt::QueuedConnection);
        m_suite = {};
    }
    m_finieSignal.notify_all();
}

bool LectureBase::finie() const
{
    const std::lock_guard verrou(m_mutex);
    return m_finie;
}

bool LectureBase::attends(std::chrono::milliseconds delai) const
{
    std::unique_lock verrou(m_mutex);
    return m_finieSignal.wait_for(verrou, delai, [this] { return m_finie; });
}

int LectureBase::progression() const
{
    // Once prends has moved the store out, the read counts as complete.
    return m_stockage ? m_stockage->progressionLecture() : 1000;
}

void LectureBase::quandFinie(QObject *contexte, std::function<void()> suite)
{
    const std::lock_guard verrou(m_mutex);
    if (m_finie) {
        QMetaObject::invokeMethod(contexte, std::move(suite), Qt::QueuedConnection);
        return;
    }
    m_contexte = contexte;
    m_suite = std::move(suite);
}

LectureBase::Resultat LectureBase::prends()
{
    // The join orders the read's writes before these moves, so no lock is needed. A second call
    // gets empty pointers.
    if (m_fil.joinable())
        m_fil.join();
    return { std::move(m_stockage), std::move(m_residences), std::move(m_issue) };
}
