#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The internet transfers of the remote update, over libcurl: the settings,
// the report mail (SMTP), the account page (HTTP or HTTPS) and the FTP
// operations of the update server's accounts. The dialogs, dorvane-cli and
// dorvane-server share them.
//
// User names and passwords are handed to libcurl as options, never written
// into an address, a message, an error text or a log line.

// Settings, section [Internet] of Dorvane.ini:
//   Compte      base address of the account server (its page is
//               <Compte>/compte.php), for example https://maj.example.org
//   CompteTest  the same in debug mode (ModeDebug=OUI)
//   FtpTLS      NON (never), OUI (when the server offers it, the default),
//               EXIGE (refuse a server without TLS)
//   FtpCA       file of the certificates that vouch for the FTP server
//               (an FTP server with a certificate of its own); empty: the
//               system's
//   Smtp        the mail relay, for example smtp://relais.example.org:25
//   MailDe      sender of the report mail
//   MailA       recipient of the report mail
enum class ModeTLS { Non, Oui, Exige };

struct ParametresInternet {
    QString compte;
    QString compteTest;
    ModeTLS ftpTls = ModeTLS::Oui;
    QString ftpCa;
    QString smtp;
    QString mailDe;
    QString mailA;
};

// Reads [Internet] of the data folder's Dorvane.ini.
ParametresInternet LitParametresInternet();
ParametresInternet LitParametresInternet(const QString &fichierIni);

// Address of the account page: Compte (CompteTest in debug mode) followed
// by "/compte.php"; empty when the setting is.
QString AdressePageCompte(const ParametresInternet &parametres, bool modeDebug);

// Sends a plain-text mail (UTF-8) through the relay Smtp, from MailDe to
// MailA. False with the reason in *erreur (never a credential).
bool EnvoieMail(const ParametresInternet &parametres, const QString &sujet, const QString &corps, QString *erreur);

// What went wrong in a transfer.
struct ErreurTransfert {
    enum class Genre {
        Aucune,
        Connexion, // the server could not be reached or refused the session
        Annulee, // stopped by the installer
        Autre, // any other failure (number and description)
    };
    Genre genre = Genre::Aucune;
    bool serveurAtteint = false; // the server answered at some point
    int numero = 0; // libcurl's error code
    QString description; // its text (no credential)
};

// The states of a transfer as the internet dialog shows them.
enum class EtatTransfert {
    RechercheServeur = 1, // resolving the host
    Connecte = 4, // connected: the server counts as reached
    Requete = 5, // sending a file
    AttenteReponse = 7, // waiting for the server's answer
    ReponseRecue = 8, // answer received
    Deconnexion = 9, // closing the session
    Deconnecte = 10, // closed
    Erreur = 11,
    ReponseComplete = 12, // a file sent and acknowledged
};

// Called between the polls of a transfer (every 50 ms at most): the GUI
// lets its events through; returning false stops the transfer.
using PompeTransfert = std::function<bool()>;
// Each state with the remote file concerned (empty for the session).
using SuiviTransfert = std::function<void(EtatTransfert, const QString &fichier)>;

// Reads a page over HTTP or HTTPS with a time limit (8 s for the account
// page) and a size limit; redirections are followed between http and
// https only. False with the error in *erreur.
bool LitPageWeb(
    const QString &adresse, int limiteMs, QByteArray *page, ErreurTransfert *erreur, const PompeTransfert &pompe = {});

// One FTP account on a server: host (a name or address, with an optional
// ":port"), user and password. Paths are relative to the account's root.
struct CompteFtp {
    QString hote;
    QString utilisateur;
    QString motDePasse;
};

// A host as the account page may give it: letters, digits, "." and "-",
// or an IPv6 address in brackets, with an optional ":port" (1-65535).
// Anything else could change the address and is refused.
bool HoteValide(const QString &hote);

// An FTP session: the operations share one connection when the server
// keeps it. Every operation waits for its end, calling the pump between
// polls; the first failure is kept in erreur() and ends the operation.
class SessionFtp {
public:
    SessionFtp(const CompteFtp &compte, const ParametresInternet &parametres, SuiviTransfert suivi = {},
        PompeTransfert pompe = {});
    ~SessionFtp();
    SessionFtp(const SessionFtp &) = delete;
    SessionFtp &operator=(const SessionFtp &) = delete;

    // MKD; a folder that is there already is no failure.
    bool creeDossier(const QString &chemin);
    // STOR of the bytes under that name.
    bool envoie(const QByteArray &octets, const QString &chemin);
    // RNFR / RNTO.
    bool renomme(const QString &de, const QString &vers);
    // RETR into *octets (at most limite bytes). A file that is not there
    // is no failure: *present becomes false.
    bool recoit(const QString &chemin, qsizetype limite, QByteArray *octets, bool *present);
    // DELE; with siPresent, a missing file is no failure.
    bool supprime(const QString &chemin, bool siPresent = false);
    // Closes the connection (states 9 and 10).
    void ferme();

    const ErreurTransfert &erreur() const { return m_erreur; }
    bool serveurAtteint() const { return m_serveurAtteint; }

private:
    struct Prive;
    bool execute(const QString &chemin, const QStringList &commandes, bool nobody);
    CompteFtp m_compte;
    ParametresInternet m_parametres;
    SuiviTransfert m_suivi;
    PompeTransfert m_pompe;
    ErreurTransfert m_erreur;
    bool m_serveurAtteint = false;
    Prive *m_prive = nullptr;
};
