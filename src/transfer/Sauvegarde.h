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

// The checksum file beside a backup, base.sgbd.sha256: the SHA-256 of the
// backup in hexadecimal, two blanks and the backup's name (what sha256sum
// writes and checks).
QString FichierControle(const QString &fichierSauvegarde);

// Writes the installation into the folder's base.sgbd, then its checksum
// file. The old checksum file goes first: whatever stops the backup half
// way, no checksum ever vouches for another content.
ResultatEcriture Sauvegarde(const QString &dossier, const Residences &residences);

enum class ControleSauvegarde {
    Absent, // a backup of an older program: nothing to check it against
    Conforme,
    NonConforme, // changed or cut since it was written (or its checksum file is)
};
ControleSauvegarde VerifieControle(const QString &fichierSauvegarde);

struct ResultatRestauration {
    bool ok = false; // the backup was read whole: out holds it
    QString erreur; // the installer's message when it was not
    QString version; // version line of the backup
    ControleSauvegarde controle = ControleSauvegarde::Absent;
};
// Reads a backup file into out. A backup that its checksum file does not
// vouch for, a file that does not read whole, or one whose content is
// above the capacity caps, is refused: out is then left empty and the
// caller must change nothing.
ResultatRestauration LitSauvegarde(const QString &fichier, Residences &out);

// What an installation holds, shown before a restore replaces it.
struct ComptesInstallation {
    qint64 residences = 0;
    qint64 centrales = 0;
    qint64 cles = 0;
};
ComptesInstallation CompteInstallation(const Residences &residences);
// The question asked before a restore replaces the data: what the backup
// holds, what the program holds now, a word when the backup has no
// checksum file, then "SupprAllData".
QString QuestionRestauration(
    const ComptesInstallation &sauvegarde, const ComptesInstallation &actuelles, ControleSauvegarde controle);
