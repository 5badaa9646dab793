#pragma once

#include "SingleInstance.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One writer per database. The program holds its data folder's lock
// (SingleInstance) from start to end; a command that writes a database file
// takes the same lock for the data folder the file belongs to, so it cannot
// replace a Base.sgbd the program has open (nor the program start while the
// command writes).
//
//   VerrouBase verrou(sortie);
//   if (!verrou.prend()) { err << verrou.raison(); return 1; }
//   ... write, the lock held until verrou goes ...
//
// A file named Base.sgbd (any case), or a symbolic link to one, belongs to
// the data folder that holds it; other files (exports, copies) belong to
// none and need no lock.
class VerrouBase {
public:
    explicit VerrouBase(const QString &cheminBase);
    ~VerrouBase();

    // True when this process may write the file (the lock is now held, or
    // the file needs none); false while another process holds it.
    bool prend();
    // The data folder whose lock is taken; empty when none is needed.
    QString dossier() const { return m_dossiers.isEmpty() ? QString() : m_dossiers.first(); }
    // Why prend() refused, for a command's error output (English).
    QString raison() const;

private:
    QStringList m_dossiers;
    QString m_refuse;
    std::vector<std::unique_ptr<SingleInstance>> m_verrous;
};
