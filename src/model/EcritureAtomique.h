#pragma once

#include <QByteArrayView>
#include <QString>

#include <span>

// Replacing a file whole, so that a crash, a full disk or a pulled USB
// stick at any moment leaves either the old file or the new one, never a
// mix, and the previous content is kept as <file>.bak.
//
// EcritFichierAtomique(chemin, octets), in this order:
//  1. A symbolic link is resolved once: the file replaced is the link's
//     target, the link stays, and the backup is <target>.bak beside the
//     target. Anything that is not a regular file (folder, FIFO, device
//     node, socket) is refused before anything is written.
//  2. Leftovers of an earlier save of the same file that did not finish
//     (<name>.tmp-<pid>-<n> and <name>.bak.tmp-<pid>-<n> of a process that
//     is no longer running, or of this one) are removed.
//  3. The bytes go to <name>.tmp-<pid>-<n> beside the target, with the
//     owner and permissions of the file it replaces (the owner only where
//     the process may change it: otherwise the save succeeds and
//     avertissement says so), then are synced and closed, every step
//     checked.
//  4. The current file gets a second name <name>.bak.tmp-<pid>-<n> (a hard
//     link, or a full copy on file systems without hard links: FAT, some
//     network shares).
//  5. The new file is renamed over the target. Only then does the second
//     name replace <name>.bak: when anything before fails, the file and
//     its older .bak are both left as they were.
//  6. The folder is synced, so the renames survive a power cut.
//
// Every failure is returned with its cause in the program's words; a
// failure after step 5 (the new file is in place but the backup or the
// folder sync failed) is a failure too, and its text says the file was
// written. The function touches no global state and may run on any thread.
struct ResultatEcriture {
    bool ok = false;
    QString erreur;
    // The save succeeded but something about it is worth telling (the
    // owner or the permissions of the old file could not be kept).
    QString avertissement;
};

// garderPrecedent false skips steps 4 and 5's backup: <name>.bak stays as
// it is (the file being replaced was kept elsewhere already).
ResultatEcriture EcritFichierAtomique(const QString &chemin, QByteArrayView octets, bool garderPrecedent = true);
// The same, the file's bytes given as parts written one after the other
// (gathered by the system: no copy into one buffer).
ResultatEcriture EcritFichierAtomique(
    const QString &chemin, std::span<const QByteArrayView> parties, bool garderPrecedent = true);

// The one rule for the permissions of every file the program writes for
// the installer (database, backups, exports, device read-outs, event
// lists): a file replaced keeps its own; a new file gets read and write
// for everyone less the process's umask, as the system gives any file it
// creates (0644 under the usual umask 022). Files written elsewhere first
// (a private temporary file, 0600) get it when they reach their place.
unsigned ModeNouveauFichier();

// The path a save of chemin writes: chemin itself, or the target of the
// symbolic link(s) it names; empty when the links loop.
QString CibleEcriture(const QString &chemin);

// Test seam: steps of the save where a test can make the system call fail
// (return an errno value) or stop the process (crash tests). Production code
// never sets it.
enum class EtapeEcriture {
    Creation, // the temporary file
    Ecriture, // its bytes
    Synchro, // fsync of the temporary file
    Fermeture, // close of the temporary file
    LienPrecedent, // hard link of the current file as the backup's second name
    RenommeFichier, // the new file over the target
    RenommeSauvegarde, // the second name over <name>.bak
    SynchroDossier, // fsync of the folder
    Proprietaire, // fchown of the temporary file to the old file's owner
};
using InjecteurFaute = int (*)(EtapeEcriture);
void DefinitInjecteurFaute(InjecteurFaute injecteur);
