/*
 * Starts each local server as a python process whose first output line gives its port, and stops
 * it with terminate, then kill. All three servers share the scratch folder: the FTP roots, the
 * accounts file, the certificate and key, the HTTP page and the mails folder sit under it.
 * demarreFtp, demarreHttp and demarreSmtp build the arguments and hand them to demarre, which
 * keeps the process in that server's slot; the address accessors read the port from the slot. A
 * failed start leaves the slot empty and its reason in erreur(), which no later success clears.
 */
#include "ServeursLocaux.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

#ifndef DORVANE_TEST_SERVERS_DIR
#error "DORVANE_TEST_SERVERS_DIR must name tests/support/servers"
#endif

namespace {
// Bound on a process start, on the wait for its port line, and on the openssl run.
constexpr int AttenteDemarrageMs = 15000;
// Bound on each of terminate and kill when stopping, and on a killed openssl.
constexpr int AttenteArretMs = 5000;

void EcritFichier(const QString &chemin, const QByteArray &octets)
{
    // The bytes take the final name only once fully written; QFile::rename does not replace an
    // existing file, hence the remove first. If the temporary file cannot be opened nothing
    // changes.
    QFile f(chemin + ".tmp");
    if (f.open(QIODevice::WriteOnly)) {
        f.write(octets);
        f.close();
        QFile::remove(chemin);
        f.rename(chemin);
    }
}
} // namespace

struct ServeursLocaux::Processus {
    QProcess process;
    // Stays 0 until the process prints its port line.
    int port = 0;
};

ServeursLocaux::ServeursLocaux(const QString &dossier)
    : m_dossier(dossier)
{
    // The three folders the servers write into exist before any server starts.
    QDir d(m_dossier);
    d.mkpath("spool");
    d.mkpath("etat");
    d.mkpath("mails");
}

ServeursLocaux::~ServeursLocaux()
{
    arreteFtp();
    arreteHttp();
    arreteSmtp();
}

int ServeursLocaux::portLibre()
{
    // Port 0 lets the system pick one, released when s is destroyed on return; a failed listen
    // gives 0.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool ServeursLocaux::demarre(std::unique_ptr<Processus> &p, const QString &script, const QStringList &arguments)
{
    // A server already running in this slot is stopped first, so a second start replaces it.
    arrete(p);
    p = std::make_unique<Processus>();
    // The system's python, where Debian's pyftpdlib and aiosmtpd are.
    p->process.setProgram(
        QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"));
    // -u makes python's output unbuffered, so the port line arrives as soon as it is printed.
    p->process.setArguments(QStringList { "-u", QStringLiteral(DORVANE_TEST_SERVERS_DIR "/") + script } + arguments);
    p->process.setProcessChannelMode(QProcess::SeparateChannels);
    p->process.start();
    if (!p->process.waitForStarted(AttenteDemarrageMs)) {
        m_erreur = script + ": " + p->process.errorString();
        p.reset();
        return false;
    }
    // The first line is "PORT <n>" once the server listens.
    QByteArray sortie;
    const QDeadlineTimer limite(AttenteDemarrageMs);
    // Reads until a whole line, the deadline or the end of the process; each wait is at least 1 ms
    // because remainingTime() gives 0 once expired.
    while (!sortie.contains('\n') && !limite.hasExpired() && p->process.state() == QProcess::Running)
        if (p->process.waitForReadyRead(int(std::max<qint64>(1, limite.remainingTime()))))
            sortie += p->process.readAllStandardOutput();
    if (sortie.startsWith("PORT "))
        p->port = sortie.mid(5, sortie.indexOf('\n') - 5).trimmed().toInt();
    // No port line, or a port of 0 or less, fails the start; the short wait lets a dying process
    // finish its stderr, which joins the stdout read so far in the message.
    if (p->port <= 0) {
        p->process.waitForFinished(100);
        m_erreur = script + " did not start: " + QString::fromLocal8Bit(sortie + p->process.readAllStandardError());
        arrete(p);
        return false;
    }
    return true;
}

void ServeursLocaux::arrete(std::unique_ptr<Processus> &p)
{
    if (!p)
        return;
    if (p->process.state() != QProcess::NotRunning) {
        p->process.terminate();
        // kill follows only when terminate has not ended the process within AttenteArretMs.
        if (!p->process.waitForFinished(AttenteArretMs)) {
            p->process.kill();
            p->process.waitForFinished(AttenteArretMs);
        }
    }
    p.reset();
}

bool ServeursLocaux::certificatPret()
{
    // An existing certificate file is reused as it is.
    if (QFileInfo::exists(certificat()))
        return true;
    // A throwaway certificate for 127.0.0.1, made for this test only.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            QDir(m_dossier).filePath("cle.pem"), "-out", certificat(), "-days", "1", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1" });
    // A timeout or a non-zero exit kills openssl and reports its stderr.
    if (!openssl.waitForFinished(AttenteDemarrageMs) || openssl.exitCode() != 0) {
        openssl.kill();
        openssl.waitForFinished(AttenteArretMs);
        m_erreur = "openssl: " + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool ServeursLocaux::demarreFtp(Tls tls)
{
    const QString comptes = QDir(m_dossier).filePath("comptes.txt");
    // Four lines: the upload user, its password, the status user, its password.
    EcritFichier(comptes,
        QByteArray(UtilisateurEnvoi) + "\n" + MotDePasseEnvoi + "\n" + UtilisateurEtat + "\n" + MotDePasseEtat + "\n");
    QStringList args { "--upload-root", spool(), "--status-root", dossierEtat(), "--accounts", comptes, "--log",
        journalFtp() };
    // Offert gives the server the certificate and key; Exige also makes TLS mandatory.
    if (tls != Tls::Aucun) {
        if (!certificatPret())
            return false;
        args << "--cert" << certificat() << "--key" << QDir(m_dossier).filePath("cle.pem");
        if (tls == Tls::Exige)
            args << "--tls-required";
    }
    return demarre(m_ftp, "ftp_server.py", args);
}

bool ServeursLocaux::demarreHttp(const QByteArray &page)
{
    // The page file exists before the server starts and the server is given its path; changePage
    // rewrites that same file.
    changePage(page);
    return demarre(m_http, "http_server.py", { "--page", QDir(m_dossier).filePath("compte.php") });
}

bool ServeursLocaux::demarreSmtp()
{
    return demarre(m_smtp, "smtp_sink.py", { "--folder", QDir(m_dossier).filePath("mails") });
}

void ServeursLocaux::arreteFtp()
{
    arrete(m_ftp);
}
void ServeursLocaux::arreteHttp()
{
    arrete(m_http);
}
void ServeursLocaux::arreteSmtp()
{
    arrete(m_smtp);
}

void ServeursLocaux::changePage(const QByteArray &page) const
{
    EcritFichier(QDir(m_dossier).filePath("compte.php"), page);
}

QString ServeursLocaux::hoteFtp() const
{
    // With no server started the port shown is 0.
    return QStringLiteral("127.0.0.1:%1").arg(m_ftp ? m_ftp->port : 0);
}
QString ServeursLocaux::adresseCompte() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_http ? m_http->port : 0);
}
QString ServeursLocaux::relaisSmtp() const
{
    return QStringLiteral("smtp://127.0.0.1:%1").arg(m_smtp ? m_smtp->port : 0);
}
QString ServeursLocaux::spool() const
{
    return QDir(m_dossier).filePath("spool");
}
QString ServeursLocaux::dossierEtat() const
{
    return QDir(m_dossier).filePath("etat");
}
QString ServeursLocaux::certificat() const
{
    return QDir(m_dossier).filePath("certificat.pem");
}
QString ServeursLocaux::journalFtp() const
{
    return QDir(m_dossier).filePath("ftp.log");
}

QStringList ServeursLocaux::mails(int n, int attenteMs) const
{
    const QDir dossier(QDir(m_dossier).filePath("mails"));
    const QDeadlineTimer limite(attenteMs);
    QStringList noms;
    // Polls every 20 ms until n .eml files exist or attenteMs has passed, then reads whatever is
    // there in name order: fewer than n after a timeout, possibly more than n. An n of 0 or less
    // stops at the first look.
    for (;;) {
        noms = dossier.entryList({ "*.eml" }, QDir::Files, QDir::Name);
        if (noms.size() >= n || limite.hasExpired())
            break;
        QThread::msleep(20);
    }
    QStringList mails;
    for (const QString &nom : noms) {
        QFile f(dossier.filePath(nom));
        // A file that cannot be opened is skipped.
        if (f.open(QIODevice::ReadOnly))
            mails << QString::fromUtf8(f.readAll());
    }
    return mails;
}
