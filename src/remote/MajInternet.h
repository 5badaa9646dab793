#pragma once

#include "Compte.h"
#include "FichiersMaj.h"
#include "Transferts.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class CCentrale;
class CResidence;

// The internet update of a telephone-line unit apart from any window: the
// upload that the internet dialog (P0025) and `dorvane-cli remote upload`
// run, and the status that the status dialog (P0026) and `dorvane-cli
// remote status` ask for.

struct ContexteInternet {
    ParametresInternet parametres;
    bool modeDebug = false;
    // Texts of the message panel (language texts of section "Dynamique").
    std::function<void(const QString &)> panneau;
    // Called between the polls of a transfer; false stops it.
    PompeTransfert pompe;
};

// Work folder and file names on the update server. The files are sent
// under a temporary name and renamed once whole, the descriptor last, so
// the server never takes a folder whose database is half sent.
inline constexpr char NomDescripteurMaj[] = "info.maj";
inline constexpr char NomBaseMaj[] = "Base.sgbd";
inline constexpr char SuffixeEnvoi[] = ".part";

// Why the update server could not be used, in terms the installer can act
// on: the setting to fill in, the host that does not answer, the account
// it refuses.
struct ConnexionRefusee {
    enum class Cause {
        Aucune, // reached and accepted, or a failure of another kind
        NonConfiguree, // the account page's setting is empty
        Injoignable, // the account page's host or the FTP host does not answer
        PageSansCompte, // the account page answered without a valid account
        CompteRefuse, // the FTP server refused the account's login
    };
    Cause cause = Cause::Aucune;
    QString reglage; // NonConfiguree: the key of [Internet] to fill in
    QString hote; // Injoignable, PageSansCompte (the page's address), CompteRefuse
    QString utilisateur; // CompteRefuse: the account's user name (never its password)
};

enum class IssueInternet {
    Reussie,
    PasInternet, // the server could not be reached
    ServeurIndisponible, // reached, but it refused or failed the session
    ErreurEnvoi, // a file could not be sent (or the status fetched)
    NumeroInvalide, // the telephone or update number is no plain number
    Annulee,
};

struct ResultatEnvoi {
    IssueInternet issue = IssueInternet::Reussie;
    QString numeroMaj; // the update number given to the unit
    ErreurTransfert erreur; // the transfer's error
    ConnexionRefusee connexion; // PasInternet, ServeurIndisponible: why
};

// The database uploaded: the version line and the unit's residence only.
QByteArray BaseDeLaResidence(const CResidence &residence);

// Uploads the update of the unit (its password and telephone number are
// stored in it already): the update number made from moment, the
// descriptor and the residence's database sent into <telephone>/ of the
// upload account. Only when every file is in place under its final name
// does the unit receive the update number.
ResultatEnvoi EnvoieMajInternet(
    const CResidence &residence, CCentrale &centrale, const QDateTime &moment, const ContexteInternet &ctx);

enum class IssueEtat {
    Attente, // "EnAttente", or no status file yet
    EnCours,
    Fini,
    MDPIncorrect,
    DonneeInvalide,
    ErrCom,
    PasInternet,
    ServeurIndisponible,
    Erreur, // any other failure of the transfer
    Annulee,
};

struct ResultatEtat {
    IssueEtat issue = IssueEtat::Attente;
    std::optional<EtatMaj> etat; // the status file, when it arrived whole
    ErreurTransfert erreur;
    ConnexionRefusee connexion; // PasInternet, ServeurIndisponible: why
    // The text to show: in the panel, or in a message box when boite.
    QString texte;
    bool boite = false;
    // A final state whose file the server still holds (the delete failed).
    bool fichierRestant = false;
};

// Fetches <update number>.etat with the status account. On a final state
// the unit's update number is cleared, "Fini" also stamps its journal
// (created if needed, emptied) with the file's values, and the server's
// file is deleted.
ResultatEtat LitEtatMajInternet(CCentrale &centrale, const ContexteInternet &ctx);

// Text of the panel for an upload that failed (the caller shows
// TextePasInternet as a message box); empty when nothing is shown there.
QString TexteEchecEnvoi(const ResultatEnvoi &resultat, bool modeDebug);
// The message box of a server that could not be used: the setting, host or
// account at fault, or "Aucune connexion Internet disponible" when the
// cause is not known.
QString TextePasInternet(const ConnexionRefusee &connexion = {});
