/*
 * Runs the program's Internet transfers with libcurl: a mail through an SMTP relay, an HTTP(S)
 * page fetch, and an FTP session with upload, download, folder creation, rename and delete. Each
 * transfer sets options on an easy handle and hands it to Execute. Execute drives it inside a
 * multi handle, polling and calling a pump between steps so the caller can cancel. Failures are
 * turned into ErreurTransfert by Erreur, which classes them as connection, cancelled or other.
 * Settings come from section [Internet] of the ini file, and each entry point calls Curl() before
 * any lib() use.
 */
#include "Transferts.h"

#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include "BibliothequeCurl.h"

#include <cstring>

namespace {
const char Section[] = "Internet";
// Poll wait between two pump calls, bounding how long a cancellation goes unnoticed.
constexpr int AttenteSondageMs = 50;
// Connection wait, in milliseconds, for the mail relay and FTP server.
constexpr long DelaiConnexionMs = 15000;
// Longest account page accepted: 64 KiB.
constexpr qsizetype TailleMaxPage = 64 * 1024;

// libcurl's functions, once the entry point of the transfer has made sure
// the library is loaded (Curl() is not null).
const BibliothequeCurl &lib()
{
    return *Curl();
}

// The error of a transfer that could not start: no usable libcurl.
ErreurTransfert ErreurBibliotheque(const QString &raison)
{
    // Reported as CURLE_FAILED_INIT with the loader's reason as text.
    ErreurTransfert e;
    e.numero = int(CURLE_FAILED_INIT);
    e.genre = ErreurTransfert::Genre::Autre;
    e.description = raison;
    return e;
}

// Reads an upload from a byte buffer.
struct Lecture {
    const QByteArray *octets = nullptr;
    qsizetype position = 0;
};

// libcurl's read callback. It copies up to taille*nombre bytes from the current position;
// returning 0 ends the upload. A 100-byte message read with a 64-byte buffer gives 64, then 36,
// then 0.
size_t LitTampon(char *destination, size_t taille, size_t nombre, void *donnee)
{
    auto *l = static_cast<Lecture *>(donnee);
    const qsizetype reste = l->octets->size() - l->position;
    const qsizetype n = std::min<qsizetype>(reste, qsizetype(taille * nombre));
    if (n > 0)
        std::memcpy(destination, l->octets->constData() + l->position, size_t(n));
    l->position += n;
    return size_t(n);
}

// Collects a download, at most `limite` bytes (beyond: the transfer fails).
struct Ecriture {
    QByteArray *octets = nullptr;
    qsizetype limite = 0;
};

// libcurl's write callback. Returning 0 instead of n makes libcurl stop with a write error. With
// limite 65536 and 65000 held, a 1000-byte chunk exceeds the 536 left, so it is refused whole.
size_t EcritTampon(char *source, size_t taille, size_t nombre, void *donnee)
{
    auto *e = static_cast<Ecriture *>(donnee);
    const size_t n = taille * nombre;
    if (qsizetype(n) > e->limite - e->octets->size())
        return 0;
    e->octets->append(source, qsizetype(n));
    return n;
}

// Owns a curl string list and frees it on scope exit. It must outlive the transfer that uses it.
struct ListeCurl {
    curl_slist *liste = nullptr;
    ~ListeCurl() { lib().slist_free_all(liste); }
    void ajoute(const QByteArray &texte) { liste = lib().slist_append(liste, texte.constData()); }
};

// Runs the transfer of easy inside multi, calling tick after every step
// and the pump between polls. Sets *annule when the pump stopped it.
CURLcode Execute(CURLM *multi, CURL *easy, const PompeTransfert &pompe, const std::function<void()> &tick, bool *annule)
{
    *annule = false;
    // The easy handle joins the multi only for this run and is removed at the end, so a multi (and
    // its open connections) can be reused by the next transfer.
    lib().multi_add_handle(multi, easy);
    CURLcode resultat = CURLE_OK;
    int actifs = 1;
    for (;;) {
        lib().multi_perform(multi, &actifs);
        if (tick)
            tick();
        // Stops once libcurl has no active transfer; the pump is not consulted after the last
        // step.
        if (actifs == 0)
            break;
        lib().multi_poll(multi, nullptr, 0, AttenteSondageMs, nullptr);
        if (pompe && !pompe()) {
            *annule = true;
            break;
        }
    }
    // The result comes from the DONE message for this easy handle. It stays CURLE_OK if none is
    // found, and is not read after a cancel.
    if (!*annule) {
        int restants = 0;
        while (CURLMsg *m = lib().multi_info_read(multi, &restants))
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy)
                resultat = m->data.result;
    }
    lib().multi_remove_handle(multi, easy);
    // A cancel is reported as CURLE_ABORTED_BY_CALLBACK whatever libcurl had reached.
    return *annule ? CURLE_ABORTED_BY_CALLBACK : resultat;
}

bool EstErreurConnexion(CURLcode code)
{
    // Codes counted as failing to reach or log into the server, as opposed to failures after that.
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_LOGIN_DENIED:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

ErreurTransfert Erreur(CURLcode code, bool annule, bool atteint, const char *tampon)
{
    ErreurTransfert e;
    e.serveurAtteint = atteint;
    e.numero = int(code);
    e.genre = annule               ? ErreurTransfert::Genre::Annulee
        : EstErreurConnexion(code) ? ErreurTransfert::Genre::Connexion
                                   : ErreurTransfert::Genre::Autre;
    // libcurl's detailed error buffer is preferred; when it is empty, the generic text for the
    // code is used.
    e.description
        = tampon && *tampon ? QString::fromUtf8(tampon).trimmed() : QString::fromUtf8(lib().easy_strerror(code));
    return e;
}

bool SansRetourLigne(const QString &texte)
{
    // CR, LF or NUL would split an FTP command or header line in two.
    return !texte.contains(QLatin1Char('\r')) && !texte.contains(QLatin1Char('\n')) && !texte.contains(QChar(0));
}

QByteArray EnTeteSujet(const QString &sujet)
{
    // Printable ASCII is sent as is. Any other character makes the whole subject a UTF-8 Base64
    // encoded word, "=?UTF-8?B?…?=".
    bool ascii = true;
    for (QChar c : sujet)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return sujet.toLatin1();
    return "=?UTF-8?B?" + sujet.toUtf8().toBase64() + "?=";
}

// An address without anything that could end the header or the command.
bool AdresseMailValide(const QString &adresse)
{
    // Requires at least one @ with non-empty text on both sides, and no blank, angle bracket,
    // comma or quote.
    static const QRegularExpression forme(QStringLiteral("^[^\\s<>,\"]+@[^\\s<>,\"]+$"));
    return forme.match(adresse).hasMatch();
}
} // namespace

ParametresInternet LitParametresInternet()
{
    return LitParametresInternet(DataFolder::iniFile());
}

ParametresInternet LitParametresInternet(const QString &fichierIni)
{
    const ProfileFile &ini = CachedProfile(fichierIni);
    ParametresInternet p;
    p.compte = ini.value(Section, "Compte");
    p.compteTest = ini.value(Section, "CompteTest");
    // Compared upper-cased: NON and EXIGE select those modes, and any other value, empty included,
    // gives Oui.
    const QString tls = ini.value(Section, "FtpTLS").toUpper();
    p.ftpTls = tls == QLatin1String("NON") ? ModeTLS::Non
        : tls == QLatin1String("EXIGE")    ? ModeTLS::Exige
                                           : ModeTLS::Oui;
    p.ftpCa = ini.value(Section, "FtpCA");
    p.smtp = ini.value(Section, "Smtp");
    p.mailDe = ini.value(Section, "MailDe");
    p.mailA = ini.value(Section, "MailA");
    return p;
}

QString AdressePageCompte(const ParametresInternet &parametres, bool modeDebug)
{
    QString base = modeDebug ? parametres.compteTest : parametres.compte;
    if (base.isEmpty())
        return {};
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/compte.php");
}

bool EnvoieMail(const ParametresInternet &p, const QString &sujet, const QString &corps, QString *erreur)
{
    auto echec = [&](const QString &raison) {
        if (erreur)
            *erreur = raison;
        return false;
    };
    // Settings are checked before the library is loaded, so a misconfiguration is reported even
    // when libcurl is missing.
    if (p.smtp.isEmpty())
        return echec(QStringLiteral("no mail relay (setting Smtp of [Internet])"));
    if (!AdresseMailValide(p.mailDe) || !AdresseMailValide(p.mailA))
        return echec(QStringLiteral("the sender or recipient address (MailDe, MailA) is not a mail address"));
    const QUrl relais(p.smtp);
    // Only smtp/smtps without credentials in the URL are accepted; the relay is used without
    // logging in.
    if (!relais.isValid() || (relais.scheme() != QLatin1String("smtp") && relais.scheme() != QLatin1String("smtps"))
        || !relais.userInfo().isEmpty())
        return echec(QStringLiteral("the mail relay (Smtp) must be smtp://host[:port] or smtps://host[:port]"));

    QString raison;
    if (!Curl(&raison))
        return echec(raison);
    QByteArray message;
    // Formatted in the C locale so day and month names are English, and stamped +0000 because the
    // time is UTC.
    message += "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy HH:mm:ss").toLatin1()
        + " +0000\r\n";
    message += "From: <" + p.mailDe.toUtf8() + ">\r\n";
    message += "To: <" + p.mailA.toUtf8() + ">\r\n";
    message += "Subject: " + EnTeteSujet(QString(sujet).replace('\r', ' ').replace('\n', ' ')) + "\r\n";
    message
        += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // Line ends are normalised to CRLF: "a\r\nb\n" becomes "a\r\nb\r\n". A final CRLF is added if
    // missing.
    QString texte = corps;
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    message += texte.toUtf8().replace("\n", "\r\n");
    if (!message.endsWith("\r\n"))
        message += "\r\n";

    CURL *easy = lib().easy_init();
    CURLM *multi = lib().multi_init();
    char tampon[CURL_ERROR_SIZE] = {};
    ListeCurl destinataires;
    destinataires.ajoute("<" + p.mailA.toUtf8() + ">");
    Lecture lecture { &message, 0 };
    const QByteArray url = p.smtp.toUtf8();
    const QByteArray de = "<" + p.mailDe.toUtf8() + ">";
    lib().easy_setopt(easy, CURLOPT_URL, url.constData());
    lib().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Upgrades to TLS when the relay offers it, else sends in clear.
    lib().easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    lib().easy_setopt(easy, CURLOPT_MAIL_FROM, de.constData());
    lib().easy_setopt(easy, CURLOPT_MAIL_RCPT, destinataires.liste);
    lib().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    lib().easy_setopt(easy, CURLOPT_READFUNCTION, LitTampon);
    lib().easy_setopt(easy, CURLOPT_READDATA, &lecture);
    lib().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    lib().easy_setopt(easy, CURLOPT_ERRORBUFFER, tampon);
    lib().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, DelaiConnexionMs);
    lib().easy_setopt(easy, CURLOPT_TIMEOUT_MS, 60000L);
    bool annule = false;
    // No pump: a mail send cannot be cancelled and lasts at most 60 s.
    const CURLcode code = Execute(multi, easy, {}, {}, &annule);
    lib().multi_cleanup(multi);
    lib().easy_cleanup(easy);
    if (code != CURLE_OK)
        return echec(Erreur(code, annule, false, tampon).description);
    return true;
}

bool HoteValide(const QString &hote)
{
    // A host name of letters, digits, dots and hyphens, not starting or ending with a dot or
    // hyphen, or a bracketed address literal, with an optional port. "srv:21" passes; "srv:0",
    // "srv/x" and "a@b" do not.
    static const QRegularExpression forme(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]{2,45}\\])(?::([0-9]{1,5}))?$"));
    const auto m = forme.match(hote);
    if (!m.hasMatch())
        return false;
    if (m.hasCaptured(1)) {
        const int port = m.captured(1).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

bool LitPageWeb(
    const QString &adresse, int limiteMs, QByteArray *page, ErreurTransfert *erreur, const PompeTransfert &pompe)
{
    page->clear();
    const QUrl url(adresse);
    // Only http and https are fetched. Anything else fails as a malformed URL without loading
    // libcurl.
    if (adresse.isEmpty() || !url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (erreur)
            *erreur = Erreur(CURLE_URL_MALFORMAT, false, false, "no account page address");
        return false;
    }
    QString raison;
    if (!Curl(&raison)) {
        if (erreur)
            *erreur = ErreurBibliotheque(raison);
        return false;
    }
    CURL *easy = lib().easy_init();
    CURLM *multi = lib().multi_init();
    char tampon[CURL_ERROR_SIZE] = {};
    Ecriture ecriture { page, TailleMaxPage };
    const QByteArray texte = url.toEncoded();
    lib().easy_setopt(easy, CURLOPT_URL, texte.constData());
    lib().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Up to three redirects, and only to http or https.
    lib().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    lib().easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    // An HTTP status of 400 or more counts as a failure instead of returning the error page.
    lib().easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    lib().easy_setopt(easy, CURLOPT_WRITEFUNCTION, EcritTampon);
    lib().easy_setopt(easy, CURLOPT_WRITEDATA, &ecriture);
    lib().easy_setopt(easy, CURLOPT_ERRORBUFFER, tampon);
    lib().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib().easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limiteMs));
    bool atteint = false;
    // After each step, a non-zero connect time shows the server was reached. This tells a
    // connection failure apart from a later one.
    auto tick = [&] {
        curl_off_t t = 0;
        if (lib().easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &t) == CURLE_OK && t > 0)
            atteint = true;
    };
    bool annule = false;
    const CURLcode code = Execute(multi, easy, pompe, tick, &annule);
    lib().multi_cleanup(multi);
    lib().easy_cleanup(easy);
    if (code != CURLE_OK) {
        // A failed or cut-off download leaves the page empty rather than partial.
        page->clear();
        if (erreur)
            *erreur = Erreur(code, annule, atteint, tampon);
        return false;
    }
    return true;
}

// The easy and multi handles live as long as the session, so the multi's open FTP connection is
// reused across commands.
struct SessionFtp::Prive {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    char tampon[CURL_ERROR_SIZE] = {};
    QString sansBibliotheque; // why there is no libcurl to work with
};

SessionFtp::SessionFtp(
    const CompteFtp &compte, const ParametresInternet &parametres, SuiviTransfert suivi, PompeTransfert pompe)
    : m_compte(compte)
    , m_parametres(parametres)
    , m_suivi(std::move(suivi))
    , m_pompe(std::move(pompe))
{
    m_prive = new Prive;
    // Without libcurl both handles stay null, and every later call reports sansBibliotheque.
    if (!Curl(&m_prive->sansBibliotheque))
        return;
    m_prive->multi = lib().multi_init();
    m_prive->easy = lib().easy_init();
}

SessionFtp::~SessionFtp()
{
    // Both handles are created together, so checking one covers both.
    if (m_prive->easy) {
        lib().easy_cleanup(m_prive->easy);
        lib().multi_cleanup(m_prive->multi);
    }
    delete m_prive;
}

bool SessionFtp::execute(const QString &chemin, const QStringList &commandes, bool nobody)
{
    // Clears the last error so callers read only this call's.
    m_erreur = {};
    CURL *easy = m_prive->easy;
    if (!easy) {
        m_erreur = ErreurBibliotheque(m_prive->sansBibliotheque);
        if (m_suivi)
            m_suivi(EtatTransfert::Erreur, {});
        return false;
    }
    if (!HoteValide(m_compte.hote)) {
        // No host (an account page that did not decipher) or one that would
        // change the address: nothing to connect to.
        if (m_suivi)
            m_suivi(EtatTransfert::RechercheServeur, {});
        m_erreur = Erreur(CURLE_COULDNT_RESOLVE_HOST, false, m_serveurAtteint, "no valid server host");
        m_erreur.genre = ErreurTransfert::Genre::Connexion;
        lib().easy_reset(easy);
        if (m_suivi)
            m_suivi(EtatTransfert::Erreur, {});
        return false;
    }
    // Commands and path are checked before any option is set; such a rejection sends no progress
    // event.
    for (const QString &c : commandes)
        if (!SansRetourLigne(c)) {
            m_erreur = Erreur(CURLE_BAD_FUNCTION_ARGUMENT, false, m_serveurAtteint, "line break in a path");
            lib().easy_reset(easy);
            return false;
        }
    if (!SansRetourLigne(chemin)) {
        m_erreur = Erreur(CURLE_BAD_FUNCTION_ARGUMENT, false, m_serveurAtteint, "line break in a path");
        lib().easy_reset(easy);
        return false;
    }

    QByteArray url = "ftp://" + m_compte.hote.toUtf8() + "/";
    for (const QString &segment : chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QUrl::toPercentEncoding(segment) + "/";
    if (!chemin.isEmpty() && !chemin.endsWith(QLatin1Char('/')))
        url.chop(1);
    const QByteArray utilisateur = m_compte.utilisateur.toUtf8();
    const QByteArray motDePasse = m_compte.motDePasse.toUtf8();
    const QByteArray ca = m_parametres.ftpCa.toLocal8Bit();
    ListeCurl quote;
    for (const QString &c : commandes)
        quote.ajoute(c.toUtf8());

    m_prive->tampon[0] = 0;
    lib().easy_setopt(easy, CURLOPT_URL, url.constData());
    lib().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    lib().easy_setopt(easy, CURLOPT_USERNAME, utilisateur.constData());
    lib().easy_setopt(easy, CURLOPT_PASSWORD, motDePasse.constData());
    lib().easy_setopt(easy, CURLOPT_USE_SSL,
        long(m_parametres.ftpTls == ModeTLS::Non        ? CURLUSESSL_NONE
                : m_parametres.ftpTls == ModeTLS::Exige ? CURLUSESSL_ALL
                                                        : CURLUSESSL_TRY));
    if (!ca.isEmpty())
        lib().easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
    // The path goes in one command instead of a CWD per folder.
    lib().easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    lib().easy_setopt(easy, CURLOPT_ERRORBUFFER, m_prive->tampon);
    lib().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, DelaiConnexionMs);
    // A server that stops answering ends the transfer after a minute.
    lib().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    lib().easy_setopt(easy, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
    // Quote commands run before any transfer. With nobody set, they are the whole job.
    if (quote.liste)
        lib().easy_setopt(easy, CURLOPT_QUOTE, quote.liste);
    if (nobody)
        lib().easy_setopt(easy, CURLOPT_NOBODY, 1L);

    // RechercheServeur is reported only until the server has once been reached in this session.
    if (!m_serveurAtteint && m_suivi)
        m_suivi(EtatTransfert::RechercheServeur, {});
    bool vuConnexion = m_serveurAtteint;
    auto tick = [&] {
        if (vuConnexion)
            return;
        curl_off_t t = 0;
        // On the first step showing a connection, the session is marked reached and Connecte then
        // AttenteReponse are sent.
        if (lib().easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &t) == CURLE_OK && t > 0) {
            vuConnexion = m_serveurAtteint = true;
            if (m_suivi) {
                m_suivi(EtatTransfert::Connecte, {});
                m_suivi(EtatTransfert::AttenteReponse, {});
            }
        }
    };
    bool annule = false;
    const CURLcode code = Execute(m_prive->multi, easy, m_pompe, tick, &annule);
    // Resetting after every run clears options such as UPLOAD or the write callback set by envoie
    // and recoit, so they do not carry over to the next command.
    lib().easy_reset(easy);
    if (code != CURLE_OK) {
        m_erreur = Erreur(code, annule, m_serveurAtteint, m_prive->tampon);
        if (m_suivi)
            m_suivi(EtatTransfert::Erreur, {});
        return false;
    }
    if (m_suivi)
        m_suivi(EtatTransfert::ReponseRecue, {});
    return true;
}

bool SessionFtp::creeDossier(const QString &chemin)
{
    // MKD runs as a quote with no transfer.
    if (execute({}, { QStringLiteral("MKD ") + chemin }, true))
        return true;
    // The only command refused: the folder is there already (a real
    // failure to make it shows at the first file sent into it).
    if (m_erreur.numero == CURLE_QUOTE_ERROR) {
        m_erreur = {};
        return true;
    }
    return false;
}

bool SessionFtp::envoie(const QByteArray &octets, const QString &chemin)
{
    if (m_suivi)
        m_suivi(EtatTransfert::Requete, chemin);
    // lecture lives on this stack frame. It stays valid only because execute runs the whole upload
    // before returning.
    Lecture lecture { &octets, 0 };
    CURL *easy = m_prive->easy;
    if (!easy)
        return execute(chemin, {}, false); // tells why
    lib().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    lib().easy_setopt(easy, CURLOPT_READFUNCTION, LitTampon);
    lib().easy_setopt(easy, CURLOPT_READDATA, &lecture);
    lib().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(octets.size()));
    if (!execute(chemin, {}, false))
        return false;
    if (m_suivi)
        m_suivi(EtatTransfert::ReponseComplete, chemin);
    return true;
}

bool SessionFtp::renomme(const QString &de, const QString &vers)
{
    // Both commands run in order in one quote list, with no file transfer.
    return execute({}, { QStringLiteral("RNFR ") + de, QStringLiteral("RNTO ") + vers }, true);
}

bool SessionFtp::recoit(const QString &chemin, qsizetype limite, QByteArray *octets, bool *present)
{
    // After a success, *present tells whether the file existed.
    octets->clear();
    *present = false;
    Ecriture ecriture { octets, limite };
    CURL *easy = m_prive->easy;
    if (!easy)
        return execute(chemin, {}, false); // tells why
    lib().easy_setopt(easy, CURLOPT_WRITEFUNCTION, EcritTampon);
    lib().easy_setopt(easy, CURLOPT_WRITEDATA, &ecriture);
    if (execute(chemin, {}, false)) {
        *present = true;
        return true;
    }
    octets->clear();
    // A missing file is not an error: true with *present false and no data. A file over limite
    // fails with a write error.
    if (m_erreur.numero == CURLE_REMOTE_FILE_NOT_FOUND) {
        m_erreur = {};
        return true;
    }
    return false;
}

bool SessionFtp::supprime(const QString &chemin, bool siPresent)
{
    if (execute({}, { QStringLiteral("DELE ") + chemin }, true))
        return true;
    // With siPresent, a refused DELE counts as success, as if the file were already gone.
    if (siPresent && m_erreur.numero == CURLE_QUOTE_ERROR) {
        m_erreur = {};
        return true;
    }
    return false;
}

void SessionFtp::ferme()
{
    if (m_suivi)
        m_suivi(EtatTransfert::Deconnexion, {});
    // Closing the multi handle sends QUIT on the connections it keeps.
    if (m_prive->multi) {
        lib().multi_cleanup(m_prive->multi);
        // A fresh multi is made at once, so the session can still be used and the next command
        // reconnects.
        m_prive->multi = lib().multi_init();
    }
    if (m_suivi)
        m_suivi(EtatTransfert::Deconnecte, {});
}
