#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// Real servers on 127.0.0.1 for the tests of the internet update, each a
// python script of tests/support/servers on a free port: an FTP server
// (pyftpdlib) with the two accounts of the update server, with or without
// TLS; an HTTP server giving the account page; an SMTP sink writing each
// mail it receives into a folder. Every start and stop waits a bounded
// time; the destructor stops whatever still runs.
class ServeursLocaux {
public:
    // Accounts of the FTP server (the passwords are what the tests look for
    // in every output: none may show them).
    static constexpr char UtilisateurEnvoi[] = "envoi";
    static constexpr char MotDePasseEnvoi[] = "Sesame-Envoi-7431";
    static constexpr char UtilisateurEtat[] = "etat";
    static constexpr char MotDePasseEtat[] = "Sesame-Etat-9152";

    // Roots, certificate and mails go under dossier (a test's scratch folder).
    explicit ServeursLocaux(const QString &dossier);
    ~ServeursLocaux();

    enum class Tls { Aucun, Offert, Exige };
    bool demarreFtp(Tls tls = Tls::Aucun);
    bool demarreHttp(const QByteArray &page);
    bool demarreSmtp();
    void arreteFtp();
    void arreteHttp();
    void arreteSmtp();

    // The page the HTTP server gives from now on.
    void changePage(const QByteArray &page) const;

    QString hoteFtp() const; // "127.0.0.1:<port>"
    QString adresseCompte() const; // "http://127.0.0.1:<port>"
    QString relaisSmtp() const; // "smtp://127.0.0.1:<port>"
    QString spool() const; // root of the upload account
    QString dossierEtat() const; // root of the status account
    QString certificat() const; // the FTP server's certificate (TLS)
    QString journalFtp() const; // the FTP server's log
    // The mails received so far, waiting up to attenteMs for at least n.
    QStringList mails(int n, int attenteMs) const;
    // Why the last start failed.
    QString erreur() const { return m_erreur; }

    // A port nothing listens on (bound, then released).
    static int portLibre();

private:
    struct Processus;
    bool demarre(std::unique_ptr<Processus> &p, const QString &script, const QStringList &arguments);
    void arrete(std::unique_ptr<Processus> &p);
    bool certificatPret();

    QString m_dossier;
    QString m_erreur;
    std::unique_ptr<Processus> m_ftp, m_http, m_smtp;
};
