#pragma once

#include <QString>
#include <functional>
#include <memory>

class CCentrale;
class CResidence;
class QObject;
class Residences;

// The installation's database file as the main window uses it: read once
// at the first activation, written whole after every change and at close.
// Failures are reported, never swallowed, so the window can tell the
// installer that a change was not saved.
struct IssueBase {
    bool reussi = true;
    // Read: the whole message for the installer (where reading stopped,
    // where the original was kept). Write: the reason it failed, or, on
    // success, a warning to show once (the file's owner could not be kept).
    QString message;
};

class StockageBase {
public:
    virtual ~StockageBase() = default;
    // Residences replace the given installation; a missing file is an
    // empty installation and a success. Called once, before any write; it
    // may run on a worker thread (it touches nothing but residences).
    virtual IssueBase lit(Residences &residences) = 0;
    // How far the read in progress is, in thousandths (any thread).
    virtual int progressionLecture() const { return 0; }
    // Hands the installation's state over to be written. A store that
    // writes on a thread of its own returns at once with a success; the
    // outcome comes later through suitEcritures and attend.
    virtual IssueBase ecrit(const Residences &residences) = 0;
    // Something below this unit may have changed since the last ecrit: a
    // store that keeps each unit's bytes builds its bytes again. Every code
    // that changes the installation marks what it touched (the main window
    // marks the unit its dialogs work on); only the address is used, never
    // followed. New, removed and reordered units and residences, and a
    // residence's name, need no mark.
    virtual void marqueModifiee(const CCentrale *centrale) { (void)centrale; }
    // The same for every unit of the residence.
    virtual void marqueModifiee(const CResidence *residence) { (void)residence; }
    // The outcome of a write that finished after ecrit returned, when it
    // failed or has a warning to tell, and only when no newer state was
    // handed over meanwhile: given to suite on the thread of contexte.
    virtual void suitEcritures(QObject *contexte, std::function<void(const IssueBase &)> suite)
    {
        (void)contexte;
        (void)suite;
    }
    // Waits until every state handed over is written; the outcome of the
    // newest one (a success when nothing was ever written). An outcome
    // returned here is no longer given to suitEcritures.
    virtual IssueBase attend() { return {}; }
};

// The database file at that path (the data folder's Base.sgbd for the
// program). ecrit serialises nothing: it copies the units marked since the
// last call (ReleveModifications) and hands that state to a writer thread
// of the store, which keeps the bytes of each unit (OctetsParResidence),
// serialises the copies and writes the parts atomically
// (EcritFichierAtomique). Writes are in order and coalesced: when states
// are handed over faster than the disk takes them, only the newest waiting
// one is written, never an older one after a newer one. A state whose bytes
// are those of the file as read or last written is not written again.
// Destroying the store waits for the pending write.
std::unique_ptr<StockageBase> StockageFichier(const QString &chemin);
