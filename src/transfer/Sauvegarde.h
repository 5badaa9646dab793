#pragma once

#include "model/BaseFichier.h"

#include <QString>

// Backups of the whole installation (P0017): a backup is an ordinary
// database file named "base.sgbd", written by the database writer
// (atomically, the previous backup kept as base.sgbd.bak) and read by its
// reader. The removable medium stands for the diskette: a folder named in
// Dorvane.ini (section System, key Disquette), for example where a USB
// stick is mounted.

inline constexpr char NomSauvegarde[] = "base.sgbd";

// The folder text ended by a separator.
QString DossierTermine(const QString &dossier);
// The backup file of a folder.
QString FichierSauvegarde(const QString &dossier);
// The removable medium's folder from the settings (ended by a separator),
// or an empty text when none is set.
QString DossierDisquette();
// The folder is the removable medium's (or inside it).
bool EstSurDisquette(const QString &dossier);
// The medium's folder can be listed now.
bool DisqueLisible(const QString &dossier);

// The folder's backup file would be the program's own database file
// (compared without regard to case, and through links).
bool EstDossierBase(const QString &dossier, const QString &cheminBase);

// Writes the installation into the folder's base.sgbd.
ResultatEcriture Sauvegarde(const QString &dossier, const Residences &residences);

struct ResultatRestauration {
    bool ok = false; // the backup was read whole: out holds it
    QString erreur; // the installer's message when it was not
    QString version; // version line of the backup
};
// Reads a backup file into out. A file that does not read whole, or whose
// content is above the capacity caps, is refused: out is then left empty
// and the caller must change nothing.
ResultatRestauration LitSauvegarde(const QString &fichier, Residences &out);
