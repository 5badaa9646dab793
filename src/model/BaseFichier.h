#pragma once

#include "CResidence.h"
#include "EcritureAtomique.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <span>

#include <atomic>
#include <vector>

// The database file Base.sgbd: the whole installation as a sequence of
// comma-separated items in the configured single-byte code page, one item
// a line (CR LF), written whole and read whole in one sequential pass.
//
// What the caller must do:
//  - Read with LitBase. When ok is false the tree holds what was read
//    before the failure and erreur/ligne say where reading stopped. The
//    original bytes were kept aside as copieEndommagee (beside the file).
//    The caller must NOT write over the file unless copieEndommagee is set:
//    an empty copieEndommagee after a failed read means the damaged file is
//    the only copy of what was not read. BaseDonnees below enforces this.
//  - ok with a non-empty avertissements means the file was whole but some
//    content was above the capacity caps and was not kept; the original was
//    kept aside in the same way.
//  - Write with EcritBase: the file is replaced atomically and the previous
//    file is kept as <file>.bak (EcritureAtomique.h tells how, with
//    symbolic links, owners and leftovers). On failure the old file is left
//    whole and the reason is returned: show it, never ignore it.
//  - The first item must be a version text ("v" and three numbers) and the
//    file must end with a line end; anything else is a damaged file, kept
//    aside and reported like any other.
//  - Legacy journal files (RTC/<unit name>.jrl of version v1.0.7) used by a
//    read are listed in journauxHerites and left in place; once the
//    installation has been written in the current layout the program
//    removes them with SupprimeJournauxHerites (the current layout holds
//    the journals inline, and later reads ignore leftover files).

// Version tags that change the layout.
inline constexpr char VersionAncienneDisposition[] = "v1.0.2"; // <= : old unit layout
inline constexpr char VersionJournauxSepares[] = "v1.0.7"; // == : journals in RTC/*.jrl

// Capacity caps of an apartment read from the file: an apartment whose
// count is above the cap has those items read (to stay in step) but none
// kept. Keys follow the unit's limit (2000 for code 0, 1500 for the others).
inline constexpr qint32 MaxFichesAppartPlatine = 500;
inline constexpr qint32 MaxFichesAppartRTC = 400;
qint32 MaxClesAppartLues(qint32 codeCentrale);

// Memory budget of a read: the objects read from a file may take about
// FacteurMemoireLecture times its size (a real installation takes about
// three), or PlancherMemoireLecture for small files. A file beyond it is
// made of millions of empty items, which no installation holds: it is
// refused as damaged rather than allowed to exhaust the machine.
inline constexpr qint64 FacteurMemoireLecture = 6;
inline constexpr qint64 PlancherMemoireLecture = 64 * 1024 * 1024;
qint64 BudgetMemoireLecture(qint64 tailleFichier);

struct OptionsLecture {
    // Folder of the legacy journal files; empty: "RTC" beside the file.
    QString dossierJournaux;
    // Keep the original bytes aside when the read was not whole. The check
    // command turns it off: it changes nothing.
    bool garderCopie = true;
    // Hand the file's bytes back in ResultatLecture::octets (the caller
    // compares later saves with them).
    bool garderOctets = false;
    // Set to how far the read is, in thousandths of the file, as it goes
    // (another thread may watch it).
    std::atomic<int> *progression = nullptr;
    // Tell where each residence lies in the file (ResultatLecture::residences).
    bool situerResidences = false;
    // Not empty: only the keys whose serial starts with this text (blanks
    // around both and letter case ignored, as IndexCles::cherche) are kept,
    // in apartments that keep nothing else but their own fields, and only
    // the apartments that keep one; no intercom record and no journal is
    // kept. A search that needs no tree: the file is read and checked as a
    // whole all the same, without the time and memory of the objects it
    // does not keep (the texts of the keys and records it does not keep are
    // not counted in the element budget; a journal's are, as in a whole
    // read).
    QString seulementSeries = {};
    // Before the tree is made, the next part of the reading thread's heap,
    // where the texts that are not shared and the larger arrays go (about a
    // quarter of the file's size), is put on large pages like the model's
    // pools: their 4 KiB page faults were a fifth of reading a large file.
    // Leaves glibc's malloc with fixed thresholds (see tasEnGrandesPages):
    // for a whole read of the installation.
    bool tasEnGrandesPages = false;
};

// Where a unit's items lie in the file. telleQuelle: the file is in the
// current layout and every item of the unit is in the form the writer puts
// it (LecteurItems::formeEcrivain), with nothing left out on reading:
// OctetsCentrale of what was read gives back these very bytes.
struct CentraleLue {
    qsizetype debut = 0;
    qsizetype taille = 0;
    bool telleQuelle = false;
};

// Where a residence's items lie in the file: its own items (the count of
// units and the name, tailleEntete bytes from debut), then its units.
// telleQuelle: the same as a unit's for every item of the residence.
struct ResidenceLue {
    qsizetype debut = 0;
    qsizetype taille = 0;
    qsizetype tailleEntete = 0;
    bool telleQuelle = false;
    bool enteteTelQuel = false;
    std::vector<CentraleLue> centrales;
};

struct ResultatLecture {
    bool ok = false; // the whole file was read
    bool absent = false; // no file: an empty installation (ok is true)
    QString erreur; // why reading stopped
    qint64 ligne = 0; // line (from 1) where reading stopped
    QString version; // version line of the file
    QString copieEndommagee; // where the original was kept aside
    QStringList avertissements; // content above the caps, not kept
    QStringList journauxHerites; // legacy journal files that were used
    QByteArray octets; // the file's bytes, with OptionsLecture::garderOctets
    // With OptionsLecture::situerResidences, one for each residence read,
    // in order.
    std::vector<ResidenceLue> residences;
};

// Reads the file into out (emptied first).
ResultatLecture LitBase(const QString &chemin, Residences &out, const OptionsLecture &options = {});
// The same on bytes already in memory; no copy is kept aside.
ResultatLecture LitBaseOctets(QByteArrayView octets, Residences &out, const QString &dossierJournaux = {},
    std::atomic<int> *progression = nullptr, bool situerResidences = false);
// The same with options (dossierJournaux, progression, situerResidences and
// seulementSeries are used).
ResultatLecture LitBaseOctets(QByteArrayView octets, Residences &out, const OptionsLecture &options);

// Writes the installation with this program's version line, atomically
// (EcritFichierAtomique); garderPrecedent false leaves <file>.bak as it is.
ResultatEcriture EcritBase(const QString &chemin, const Residences &in, bool garderPrecedent = true);
// The bytes EcritBase writes.
QByteArray OctetsBase(const Residences &in);
// The same into tampon (emptied first), whose memory is kept when it is
// large enough: a program that saves often reuses one buffer instead of
// mapping and faulting a new one at every save.
void OctetsBase(const Residences &in, QByteArray &tampon);
// The same in parts: OctetsBase is the version line (OctetsEnteteBase)
// followed by the bytes of each residence (OctetsResidence), in order.
QByteArray OctetsEnteteBase();
QByteArray OctetsResidence(const CResidence &residence);
// The bytes of a residence are its own items (OctetsEnteteResidence: the
// number of units and the name) followed by each unit's (OctetsCentrale).
QByteArray OctetsEnteteResidence(const QString &nom, qint32 nbCentrales);
QByteArray OctetsCentrale(const CCentrale &centrale);

bool SupprimeJournauxHerites(const QStringList &fichiers);

// Path of the legacy journal of a unit, inside dossierJournaux; empty when
// the unit name cannot name a file there (it holds a path separator).
QString CheminJournalHerite(const QString &dossierJournaux, const QString &nomCentrale);

// The message shown after a read that was not whole (LitTexte texts).
QString MessageLecture(const ResultatLecture &resultat);

// The program's database file: remembers how it was read and refuses to
// write over a file that failed to read unless its original was kept.
class BaseDonnees {
public:
    explicit BaseDonnees(const QString &chemin)
        : m_chemin(chemin)
    {
    }

    QString Chemin() const { return m_chemin; }
    ResultatLecture Charge(Residences &out, const OptionsLecture &options = {});
    // Writes the installation; after the first successful write the legacy
    // journal files used by the read are removed.
    ResultatEcriture Sauve(const Residences &in);
    // The same with the bytes of OctetsBase, built by the caller (a writer
    // thread may call it: nothing else uses this object meanwhile).
    ResultatEcriture SauveOctets(QByteArrayView octets);
    // The same, the bytes given as parts written one after the other.
    ResultatEcriture SauveParties(std::span<const QByteArrayView> parties);
    bool EcritureAutorisee() const { return m_ecritureAutorisee; }

private:
    QString m_chemin;
    bool m_ecritureAutorisee = true;
    bool m_precedentGarde = false; // the file read was kept aside as damaged
    QStringList m_journauxHerites;
};
