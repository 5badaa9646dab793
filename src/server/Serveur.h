#pragma once

#include "remote/FichiersMaj.h"
#include "remote/MajRTC.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The update server (dorvane-server): the FTP upload account writes one work
// folder per telephone number into the spool; the server takes each complete
// one, calls the unit through the voice modem with the server role of
// CMAJRTC, and writes the status file the FTP status account reads.
//
// Folders of the server's data folder (the spool and the status folder are
// settings, by default inside it):
//   Spool/<telephone>/   the upload account's root: info.maj, Base.sgbd
//                        (uploaded as .part files, renamed when complete)
//   Travail/<telephone>/ work folders taken from the spool, until done;
//                        Travail/<telephone>.essais counts failed sessions
//   Attente/<telephone>/ long updates waiting for the night
//   Refuse/              spool entries and work folders refused (not a
//                        plain telephone number, descriptor that does not
//                        match, links, a database over TailleMaxBase, a
//                        folder whose sessions never end), each with a
//                        <name>.raison file beside it telling why
//   Etat/<update number>.etat  the status account's root
//   suivi.txt            the follow-up log
//
// A work folder is complete when "info.maj" and "Base.sgbd" are both there
// under their final names (the client renames info.maj last), the folder's
// name is a plain telephone number and the descriptor's number equals it.
// Anything else in the spool is left alone while it is still being uploaded
// (".part" files), or refused and moved aside into Refuse/. Nothing in the
// spool is followed through a symbolic link, and no name read from the
// spool or from a descriptor ever becomes a path outside the server's
// folders.
//
// Retries: a session that ends without a final state (the line busy, no
// answer, a batch that kept failing: LanceMAJ's bound) leaves its work folder
// in Travail/; the next pass tries it again, where the session resumes. After
// [Serveur] Essais such sessions (default 3) the status becomes "ERRDECOMM",
// the report mail is sent and the folder deleted. Each session is counted
// before it starts, so one that never ends (the server killed or crashed on
// the way) counts too: a folder that stops the server every time is moved
// aside after Essais starts, with "ERRDECOMM", and never blocks the queue.
//
// Sizes: a descriptor is read up to 4 KB, a database up to [Serveur]
// TailleMaxBase megabytes (default 64); a larger upload is refused with the
// status "DonneeInvalide" before anything of it is read.

// [Serveur] of Dorvane.ini. Relative folders are taken inside the data folder.
struct ParametresServeur {
    QString spool; // Spool (default <data>/Spool)
    QString etat; // Etat (default <data>/Etat)
    QString modem; // Modem: the voice modem's name ([Modems] or "Modem COMn")
    int intervalle = 60; // Intervalle: seconds between two passes (1 - 86400)
    int essais = 3; // Essais: failed sessions before "ERRDECOMM" (1 - 100)
    qint64 tailleMaxBase = TailleMaxBaseMaj; // TailleMaxBase: megabytes (1 - 1024)
    CMAJRTC::Pauses pauses; // PauseAppel, PauseCommande, PauseConnexion (ms)
};
ParametresServeur LitParametresServeur(const QString &iniPath, const QString &dossierDonnees);

// What the spool scan makes of one entry.
struct ExamenEntree {
    enum Genre { Complet, EnCours, Refuse, Ignore } genre = Ignore;
    QString raison; // why it was refused (for the log)
    DescripteurMaj descripteur; // Complet, or avecEtat: the checked descriptor
    bool avecEtat = false; // Refuse: the descriptor is sound, its update gets the status "DonneeInvalide"
};
// One entry of the spool (a name as the folder listing gives it), with the
// largest database taken.
ExamenEntree ExamineEntree(const QString &spool, const QString &nom, qint64 tailleMaxBase = TailleMaxBaseMaj);

// A name as it may appear in the log: control characters shown as "?",
// at most 64 characters.
QString NomLisible(const QString &nom);

// Writes bytes to a file of a folder atomically (a temporary file in the
// same folder, synced, then renamed over the name, which replaces a link of
// that name instead of following it). False with the reason otherwise.
bool EcritFichierEtat(const QString &dossier, const QString &nom, const QByteArray &octets, QString *erreur);

class Serveur {
public:
    // dossierDonnees: the server's data folder (suivi.txt, Travail, Attente,
    // Refuse); the spool and status folders come from the settings.
    Serveur(const QString &dossierDonnees, const ParametresServeur &parametres);

    // The report mail (subject, body); false with the reason. Not set: the
    // mail is only logged as not sent.
    std::function<bool(const QString &sujet, const QString &corps, QString *erreur)> envoieMail;
    // The clock of the night rule, the status files and the log.
    std::function<QDateTime()> horloge = [] { return QDateTime::currentDateTime(); };
    // Every follow-up line is also handed here (the program prints it).
    std::function<void(const QString &ligne)> echo;

    // Makes the server's folders; false with the reason.
    bool Prepare(QString *erreur);
    // One pass: at night the waiting folders come back, complete spool
    // folders are taken, then every work folder is run. Returns the number
    // of sessions run.
    int Passe();
    // Ends the session running (the next wait stops it) and the pass.
    void Arrete();
    bool ArretDemande() const { return m_arret; }

    // The follow-up log: date and time, " : ", the text.
    void Suivi(const QString &texte);
    // The status file <update number>.etat.
    bool EcritEtat(const QString &numeroMaj, const EtatMaj &etat);
    void Mail(const QString &corps);

    QString DossierTravail() const;
    QString DossierAttente() const;
    QString DossierRefuse() const;
    QString FichierSuivi() const;

private:
    void reprendAttente();
    void prendSpool();
    // Moves an entry aside into Refuse/ with its reason; with a descriptor,
    // its update gets the status etat.
    void refuse(const QString &chemin, const QString &nom, const QString &raison, const DescripteurMaj *maj = nullptr,
        const char *etat = EtatsMaj::DonneeInvalide);
    void ecritEtatFinal(const DescripteurMaj &maj, const char *etat);
    void nettoieEnvoi(const QString &chemin);
    void traite(const QString &telephone);

    QString m_donnees;
    ParametresServeur m_parametres;
    CMAJRTC *m_session = nullptr;
    bool m_arret = false;
};
