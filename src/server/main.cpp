// dorvane-server: the update server. Takes the work folders that the FTP
// upload account writes into the spool, updates each unit over the
// telephone through the voice modem, and writes the status files that the
// FTP status account reads.
#include "Serveur.h"

#include "remote/Transferts.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Printed on its own by --help, and after the error line when an argument is not understood.
const char usage[] = "Usage: dorvane-server [--data-dir DIR] [--once]\n\n"
                     "The update server of telephone-line units. The FTP upload account writes one\n"
                     "work folder per telephone number into the spool (info.maj and Base.sgbd);\n"
                     "the server takes each complete folder, calls the unit through the voice modem\n"
                     "and brings it up to date, writes <update number>.etat into the status folder\n"
                     "(the FTP status account's root), appends to suivi.txt and mails a report when\n"
                     "a step fails. Long updates (15 minutes or more) wait for the night (01:00 -\n"
                     "05:59) in Attente/.\n\n"
                     "Options:\n"
                     "  --data-dir DIR  the server's data folder: Dorvane.ini, suivi.txt, Travail/,\n"
                     "                  Attente/, Refuse/ (default as the program, or DORVANE_HOME)\n"
                     "  --once          process what is in the spool, then exit\n"
                     "  --help          show this help\n"
                     "  --version       show the version\n\n"
                     "Without --once it passes over the spool every [Serveur] Intervalle seconds\n"
                     "(default 60) until SIGTERM or SIGINT, which end it cleanly (a session running\n"
                     "stops at its next wait and resumes at the next start).\n\n"
                     "Settings (Dorvane.ini of the data folder):\n"
                     "  [Serveur] Spool   the FTP upload account's root (default DIR/Spool)\n"
                     "            Etat    the FTP status account's root (default DIR/Etat)\n"
                     "            Modem   the voice modem to call with ([Modems] Name=COMn)\n"
                     "            Intervalle, Essais (failed sessions before ERRDECOMM, default 3),\n"
                     "            PauseAppel, PauseCommande, PauseConnexion (milliseconds)\n"
                     "  [Internet] Smtp, MailDe, MailA  the relay and addresses of the report mail\n\n"
                     "Exit status: 0 after --once or a stop by signal; 1 when the server cannot\n"
                     "work (no modem set, a folder that cannot be made, another dorvane-server on\n"
                     "the same data folder); 2 for a wrong command line.\n";

// Both ends of the pipe that carries signals to the event loop: surSignal writes into [1] and the
// notifier reads [0]. They stay -1 when pipe2 fails, and then no handler is installed.
int tubeSignal[2] = { -1, -1 };

// Runs inside the signal handler, so it only writes one byte. errno is saved and restored so that
// the interrupted code finds its own value. The write end is non-blocking: when the pipe is full
// the write just fails, and the bytes already waiting still wake the notifier.
void surSignal(int)
{
    const char c = 1;
    const int e = errno;
    (void)!::write(tubeSignal[1], &c, 1);
    errno = e;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString dataDir;
    bool once = false;
    // Arguments are read from left to right, and --help or --version ends the program at once
    // wherever it appears. A "--data-dir" with nothing after it fails the i + 1 < argc test and
    // falls into the unknown-argument branch, which exits with status 2.
    for (int i = 1; i < argc; ++i) {
        const QString a = NomDepuisNatif(QByteArray(argv[i]));
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        }
        if (a == QLatin1String("--version")) {
            out << "dorvane-server " << VersionTexte << "\n";
            return 0;
        }
        if (a == QLatin1String("--once")) {
            once = true;
        } else if (a == QLatin1String("--data-dir") && i + 1 < argc) {
            dataDir = NomDepuisNatif(QByteArray(argv[++i]));
        } else {
            err << "dorvane-server: unknown argument '" << a << "'\n\n" << usage;
            return 2;
        }
    }

    // The data folder must be set before any settings are read, because iniFile() and path() are
    // built from it.
    DataFolder::set(DataFolder::resolve(dataDir, QCoreApplication::applicationDirPath()));
    DataFolder::setShippedLanguageFolder(DataFolder::shippedLanguageFolderOf(QCoreApplication::applicationDirPath()));
    ChargeParametres(DataFolder::iniFile());
    const ParametresServeur parametres = LitParametresServeur(DataFolder::iniFile(), DataFolder::path());
    // A missing modem ends the program before the single-instance lock is taken, so this check
    // works even while another copy runs.
    if (parametres.modem.isEmpty()) {
        err << "dorvane-server: no modem: set [Serveur] Modem in " << DataFolder::iniFile() << "\n";
        return 1;
    }
    // The instance object lives until main returns, so the lock on this data folder is held for
    // the whole run.
    SingleInstance instance(DataFolder::path());
    if (!instance.acquire()) {
        err << "dorvane-server: another copy already works on " << DataFolder::path() << "\n";
        return 1;
    }

    Serveur serveur(DataFolder::path(), parametres);
    QString erreur;
    if (!serveur.Prepare(&erreur)) {
        err << "dorvane-server: the folder " << erreur << " cannot be made\n";
        return 1;
    }
    // The Internet settings are read once and copied into the lambda, so each report mail uses the
    // same relay and addresses.
    const ParametresInternet internet = LitParametresInternet();
    serveur.envoieMail = [internet](const QString &sujet, const QString &corps, QString *erreurMail) {
        return EnvoieMail(internet, sujet, corps, erreurMail);
    };
    // The echo lambda captures out by reference; out outlives serveur because both live until main
    // returns. Each line is flushed so it shows at once.
    serveur.echo = [&out](const QString &ligne) {
        out << ligne << "\n";
        out.flush();
    };

    // SIGTERM and SIGINT reach the event loop through a pipe: the session's
    // waits let events through, so a stop is seen at the next wait.
    bool arret = false;
    std::unique_ptr<QSocketNotifier> notificateur;
    // O_NONBLOCK lets the drain loop stop when the pipe is empty and keeps the handler from
    // blocking. O_CLOEXEC keeps the descriptors out of child processes. If pipe2 fails, SIGTERM
    // and SIGINT keep their default action.
    if (::pipe2(tubeSignal, O_CLOEXEC | O_NONBLOCK) == 0) {
        notificateur = std::make_unique<QSocketNotifier>(tubeSignal[0], QSocketNotifier::Read);
        QObject::connect(notificateur.get(), &QSocketNotifier::activated, [&] {
            char tampon[16];
            // Reads until read returns 0 or fails (EAGAIN when empty), so several signals before
            // one activation give a single stop.
            while (::read(tubeSignal[0], tampon, sizeof tampon) > 0) { }
            // Arrete makes the running session stop at its next wait, and arret ends the outer
            // loop once Passe returns.
            arret = true;
            serveur.Arrete();
        });
        struct sigaction sa { };
        sa.sa_handler = surSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART restarts system calls that the signal interrupts instead of failing them with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }

    out << "dorvane-server " << VersionTexte << ": spool " << parametres.spool << ", status " << parametres.etat
        << "\n";
    out.flush();
    for (;;) {
        serveur.Passe();
        // Runs the notifier's slot for a signal that came at the end of a pass, so the stop is
        // seen before any wait starts.
        QCoreApplication::processEvents();
        if (once || arret)
            break;
        // The interval is given in seconds and the deadline in milliseconds: Intervalle 60 gives
        // 60000. Events are handled in calls of at most 500 ms, and arret is checked between them.
        QDeadlineTimer prochain(qint64(parametres.intervalle) * 1000);
        while (!arret && !prochain.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 500);
    }
    out << "dorvane-server: stopped\n";
    return 0;
}
