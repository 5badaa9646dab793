#pragma once

#include "editing/StockageBase.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class Residences;

// The first read of the installation's database, on a thread of its own
// from the moment the object is made. The program makes it as soon as it
// holds the data folder's lock, before the toolkit starts, so that the read
// overlaps the toolkit's start, the start-up window (and its programmer
// check) and the main window's construction; the main window takes the
// store and the tree when the read is over.
//
// The reading thread touches only its own tree and the store: the settings
// and language texts it looks up must be loaded before the object is made
// and left alone until the read is over.
class LectureBase {
public:
    explicit LectureBase(std::unique_ptr<StockageBase> stockage);
    // Waits for the read when it is still running.
    ~LectureBase();

    LectureBase(const LectureBase &) = delete;
    LectureBase &operator=(const LectureBase &) = delete;

    bool finie() const;
    // Waits up to delai for the read to be over; whether it is.
    bool attends(std::chrono::milliseconds delai) const;
    // How far the read is, in thousandths.
    int progression() const;
    // suite runs on contexte's thread once the read is over: queued, even
    // when it is over already; not at all once this object is gone.
    // contexte must outlive this object (the window that owns it).
    void quandFinie(QObject *contexte, std::function<void()> suite);

    struct Resultat {
        std::unique_ptr<StockageBase> stockage;
        std::unique_ptr<Residences> residences;
        IssueBase issue;
    };
    // Waits for the read, then hands over the store, the tree and the
    // outcome; once.
    Resultat prends();

private:
    void lit();

    std::unique_ptr<StockageBase> m_stockage;
    std::unique_ptr<Residences> m_residences;
    IssueBase m_issue;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finieSignal;
    bool m_finie = false;
    QObject *m_contexte = nullptr;
    std::function<void()> m_suite;
    std::thread m_fil;
};
