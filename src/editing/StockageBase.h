#pragma once

#include <QString>
#include <memory>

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
    // empty installation and a success.
    virtual IssueBase lit(Residences &residences) = 0;
    virtual IssueBase ecrit(const Residences &residences) = 0;
};

// The database file at that path (the data folder's Base.sgbd for the program).
std::unique_ptr<StockageBase> StockageFichier(const QString &chemin);
