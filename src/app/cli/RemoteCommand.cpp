/*
 * Implements the "remote" command for telephone-line units. upload and status go to RemoteInternet
 * before any parsing. Every other command is read with LitLigneCommande against one syntax shared
 * by all of them, and each command then checks the options it needs. estimate reads the database
 * without taking the lock and saves nothing. update takes the lock, runs an interactive CMAJRTC
 * session through a ControleTAPI, and saves only when the unit was brought up to date. probe uses
 * no database: it calls the unit, identifies it and hangs up.
 */
#include "RemoteCommand.h"
#include "LigneCommande.h"
#include "RemoteInternetCommand.h"

#include "remote/CommandesRTC.h"
#include "remote/ControleTAPI.h"
#include "remote/MajModem.h"
#include "remote/MajRTC.h"

#include "model/BaseFichier.h"
#include "model/CResidence.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/VerrouBase.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {
// A unit's password read from standard input ("-"): a few digits; whatever
// follows on a longer line is not read.
constexpr qint64 MotDePasseLuMax = 64;

// Printed for --help, through LitLigneCommande, and after each usage error in the handler below.
const char usage[] = "Usage: dorvane-cli remote <command> [options] [--data-dir DIR]\n\n"
                     "Commands:\n"
                     "  upload, status --db FILE --residence NAME --unit NAME\n"
                     "          the internet update of a telephone-line unit (remote upload --help)\n"
                     "  modems  list the voice modems (section [Modems] of Dorvane.ini, then the\n"
                     "          ports of the port table that answer as voice modems); the one\n"
                     "          remembered by the program is marked with *\n"
                     "  probe --modem NAME --tel NUMBER --password CODE [--pause-ms MS]\n"
                     "          call the telephone-line unit, identify it and print its data-set\n"
                     "          identifier, key and record counts and table CRCs, then hang up.\n"
                     "          --password - reads the password from the first line of standard\n"
                     "          input (it then stays out of the process list). --pause-ms: the\n"
                     "          wait after the unit answers before the first digits (default 8000).\n"
                     "          Exit status 0 when the unit was identified, 1 with the reason\n"
                     "          otherwise (no modem, busy, no answer, wrong password, no or bad\n"
                     "          reply).\n"
                     "  estimate --db FILE --residence NAME --unit NAME [--total|--keys|--records]\n"
                     "          print the time the remote update of the telephone-line unit would\n"
                     "          take (seconds: N): the changes pending in its journal, or with\n"
                     "          --total / --keys / --records everything, all its keys or all its\n"
                     "          records after the matching reset (without a journal: total).\n"
                     "  update --db FILE --residence NAME --unit NAME --modem NAME [--total]\n"
                     "         [--tel NUMBER] [--password CODE|-] [--pause-ms MS]\n"
                     "          run the remote update of the telephone-line unit through the modem:\n"
                     "          the changes pending in its journal (or everything with --total; a\n"
                     "          unit changed by other means gets what differs). Progress lines go\n"
                     "          to standard error. The number and password are the unit's unless\n"
                     "          given (then kept in the unit, as the program does); --password -\n"
                     "          reads it from standard input. --pause-ms cuts the session's waits\n"
                     "          (8000 after the unit answers, 6000 before each call, 1000 before\n"
                     "          each command) to at most MS, for a simulated line. On success the\n"
                     "          unit's journal is emptied and stamped with the values the unit\n"
                     "          reported, and the database is saved (the previous file kept as\n"
                     "          Base.sgbd.bak). Exit status 0 only when the unit was brought up\n"
                     "          to date; 1 otherwise (nothing saved).\n\n"
                     "--data-dir DIR: the data folder whose Dorvane.ini to use (default as the program).\n";

// The modem at the remembered position gets "* ". A position that matches no index marks none.
// Always returns 0, even when there are no modems.
int modems(QTextStream &out)
{
    const QStringList noms = ListeModems();
    const int retenu = PositionModemMemorise(noms);
    if (noms.isEmpty())
        out << "no voice modem: name one in section [Modems] of Dorvane.ini (Name=COMn)\n";
    for (qsizetype i = 0; i < noms.size(); ++i)
        out << (i == retenu ? "* " : "  ") << noms[i] << "\n";
    return 0;
}

// Gives the reason a call ended, for the error line. Any FinAppel value not named here reads as
// "the unit hung up".
QString raisonFin(FinAppel fin)
{
    switch (fin) {
    case FinAppel::Occupe:
        return QStringLiteral("busy");
    case FinAppel::PasDeReponse:
        return QStringLiteral("no answer");
    case FinAppel::PasDeTonalite:
        return QStringLiteral("no dial tone");
    case FinAppel::Refuse:
        return QStringLiteral("the modem could not place the call");
    case FinAppel::LignePerdue:
        return QStringLiteral("the modem's port failed");
    default:
        return QStringLiteral("the unit hung up");
    }
}

// Reads the database only to work out a time, so it takes no lock and never saves. The residence
// must exist and the unit must be a telephone-line unit of it. The first unit whose name matches
// is used.
int estimate(const QString &db, const QString &residence, const QString &unite, const QString &reset, QTextStream &out,
    QTextStream &err)
{
    Residences residences;
    const ResultatLecture lu = LitBase(db, residences, { QString(), false });
    if (!lu.ok || lu.absent) {
        err << "dorvane-cli remote: cannot read the database " << db
            << (lu.erreur.isEmpty() ? QString() : ": " + lu.erreur) << "\n";
        return 1;
    }
    const qint32 position = residences.Position(residence);
    // Residences positions start at 1; a position of 0 or below means no residence of that name.
    CResidence *r = position > 0 ? residences.Item(position) : nullptr;
    if (!r) {
        err << "dorvane-cli remote: no residence named '" << residence << "'\n";
        return 1;
    }
    CCentrale *centrale = nullptr;
    for (qint32 i = 1; !centrale && i <= r->Get_QteCentrales(); ++i)
        if (r->GetCentrale(i)->GetNom() == unite)
            centrale = r->GetCentrale(i);
    if (!centrale) {
        err << "dorvane-cli remote: no unit named '" << unite << "' in residence '" << residence << "'\n";
        return 1;
    }
    if (centrale->GetCentrale() != CodeProRTC) {
        err << "dorvane-cli remote: unit '" << unite << "' is not a telephone-line unit (code "
            << centrale->GetCentrale() << ")\n";
        return 1;
    }
    // The Muet session only computes here and never dials. With no reset switch, no Genere call
    // runs, so GetTpsMAJ reports what Init prepared from the unit.
    CMAJRTC session(CMAJRTC::Role::Muet);
    session.Init(centrale);
    if (reset == "--total")
        session.GenereMAJTotale();
    else if (reset == "--keys")
        session.GenereMAJCle();
    else if (reset == "--records")
        session.GenereMAJFiche();
    out << "seconds: " << session.GetTpsMAJ() << "\n";
    return 0;
}

// The session's messages on the error stream; its questions (a longer
// update after a unit changed by other means) answer Yes: the update was
// asked for.
class PrompterMaj final : public Prompter {
public:
    // Installs itself as the program's message box for as long as it lives, and the destructor
    // removes it again. It must therefore be created before the session and live until the session
    // is done.
    explicit PrompterMaj(QTextStream &err)
        : m_err(err)
    {
        InstalleBoite(this);
    }
    ~PrompterMaj() override { InstalleBoite(nullptr); }

    // Each message or question is written on one line. A Yes/No question is marked " yes" and
    // answered Oui; every other message is answered Ok.
    Reponse message(const QString &texte, Icone, Boutons boutons, const QString &) override
    {
        m_err << (boutons == Boutons::OuiNon ? "question: " : "message: ") << uneLigne(texte)
              << (boutons == Boutons::OuiNon ? " yes" : "") << "\n";
        m_err.flush();
        return boutons == Boutons::OuiNon ? Reponse::Oui : Reponse::Ok;
    }
    // The file and folder dialogs return an empty string, so any request from the session for a
    // path gets none.
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }

    // CRLF pairs are replaced first, then lone CR and LF, and simplified() then folds runs of
    // spaces. For example, "A\r\n\r\nB" becomes "A  B" and then "A B".
    static QString uneLigne(QString texte)
    {
        texte.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        return texte.simplified();
    }

private:
    QTextStream &m_err;
};

// avecMotDePasse records that --password was given, even with an empty value, apart from the value
// itself. pauseMs is -1 when --pause-ms was not given, which keeps the session's own waits.
struct OptionsMaj {
    QString db, residence, unite, modem, tel, motDePasse;
    bool avecMotDePasse = false;
    bool totale = false;
    int pauseMs = -1; // -1: the session's own waits
};

int update(const OptionsMaj &o, QTextStream &out, QTextStream &err)
{
    // The program or another command may have this database open: one writer.
    VerrouBase verrou(o.db);
    // The lock is held until the function returns, so the read at the start and the save at the
    // end happen with no other writer on the file.
    if (!verrou.prend()) {
        err << "dorvane-cli remote: " << verrou.raison() << "\n";
        return 1;
    }
    BaseDonnees base(o.db);
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    // Stricter than estimate: a read with any warnings is refused as well. The tree is saved back
    // over the file at the end, so it must have been read whole.
    if (!lu.ok || lu.absent || !lu.avertissements.isEmpty()) {
        err << "dorvane-cli remote: the database " << o.db << " was not read whole"
            << (lu.ok ? lu.avertissements.join(QStringLiteral("; ")).prepend(QStringLiteral(": "))
                      : QStringLiteral(": line %1: %2").arg(lu.ligne).arg(lu.erreur))
            << "\n";
        return 1;
    }
    CResidence *r = residences.ParNom(o.residence);
    if (!r) {
        err << "dorvane-cli remote: no residence named '" << o.residence << "'\n";
        return 1;
    }
    CCentrale *centrale = nullptr;
    for (qint32 i = 1; !centrale && i <= r->Get_QteCentrales(); ++i)
        if (r->GetCentrale(i)->GetNom() == o.unite)
            centrale = r->GetCentrale(i);
    if (!centrale) {
        err << "dorvane-cli remote: no unit named '" << o.unite << "' in residence '" << o.residence << "'\n";
        return 1;
    }
    if (centrale->GetCentrale() != CodeProRTC) {
        err << "dorvane-cli remote: unit '" << o.unite << "' is not a telephone-line unit (code "
            << centrale->GetCentrale() << ")\n";
        return 1;
    }
    // A given password or number replaces the unit's own before the checks below. It reaches the
    // file only through the save that follows a successful update.
    if (o.avecMotDePasse)
        centrale->SetMotdepasse(o.motDePasse);
    if (!o.tel.isEmpty())
        centrale->SetNumTel(o.tel);
    // This checks the value after the override, so "--password" with an empty value is refused
    // here too.
    if (centrale->GetMotdepasse().isEmpty()) {
        err << "dorvane-cli remote: the unit has no password: give --password\n";
        return 1;
    }
    if (centrale->GetNumTel().isEmpty()) {
        err << "dorvane-cli remote: the unit has no telephone number: give --tel\n";
        return 1;
    }
    // The telephony service is opened only to check that the named modem exists. It is cut again
    // before the session, which gets the same object through SetTelephonie.
    ControleTAPI controle;
    if (!controle.InitTAPI()) {
        err << "dorvane-cli remote: the telephony service cannot be used\n";
        return 1;
    }
    // A result below 1 means no modem matched the name. The error then lists the names that do
    // exist.
    if (ControleTAPI::GetDeviceByName(o.modem, controle.adresses()) < 1) {
        QStringList noms;
        for (const AdresseTelephonie &a : controle.adresses())
            noms.append(a.nom);
        err << "dorvane-cli remote: no modem named '" << o.modem
            << "'; modems: " << (noms.isEmpty() ? QStringLiteral("none") : noms.join(", ")) << "\n";
        return 1;
    }
    controle.CutTAPI();

    PrompterMaj prompter(err);
    // Empty texts are skipped. The same callback is given to both the telephony controller and the
    // session, so their progress lines look the same.
    auto progres = [&err](const QString &texte) {
        if (!texte.isEmpty()) {
            err << "progress: " << PrompterMaj::uneLigne(texte) << "\n";
            err.flush();
        }
    };
    controle.afficheMessage = progres;
    CMAJRTC session(CMAJRTC::Role::Interactif);
    session.Init(centrale, progres);
    if (o.totale)
        session.GenereMAJTotale();
    session.maxEchecs = EchecsModem();
    // Each wait is capped and never lengthened. For example, --pause-ms 500 turns 6000, 1000 and
    // 8000 into 500 each. --pause-ms 7000 leaves 6000 and 1000 as they are and cuts 8000 to 7000.
    if (o.pauseMs >= 0) {
        session.pauses.appelMs = qMin(session.pauses.appelMs, o.pauseMs);
        session.pauses.commandeMs = qMin(session.pauses.commandeMs, o.pauseMs);
        session.pauses.connexionMs = qMin(session.pauses.connexionMs, o.pauseMs);
    }
    session.SetTelephonie(&controle, o.modem);
    const bool reussi = session.LanceMAJ();
    // The callback holds references to err and to the local progres, so it is cleared before they
    // go out of scope.
    controle.CutTAPI();
    controle.afficheMessage = {};
    // A failed session returns before the journal is stamped or anything is saved, so the file
    // keeps its earlier state.
    if (!reussi) {
        err << "dorvane-cli remote: the unit was not brought up to date; nothing saved\n";
        return 1;
    }
    // The journal is stamped with the values the unit reported before the save, so the saved file
    // records the unit as up to date.
    StampeJournalModem(*centrale, session);
    const ResultatEcriture ecrit = base.Sauve(residences);
    if (!ecrit.ok) {
        err << "dorvane-cli remote: the unit is up to date but " << o.db << " was not saved: " << ecrit.erreur << "\n";
        return 1;
    }
    out << "id: " << session.GetIDDorvane() << "\n";
    out << "keys: " << session.GetNbCle() << "\n";
    out << "key crc: " << session.GetCRCCle() << "\n";
    out << "records: " << session.GetNbFiche() << "\n";
    out << "record crc: " << session.GetCRCFiche() << "\n";
    return 0;
}

// Needs no database and no settings beyond the modem list. pauseMs is the wait after the unit
// answers and before the first digits.
int probe(const QString &modem, const QString &tel, const QString &motDePasse, int pauseMs, QTextStream &out,
    QTextStream &err)
{
    ControleTAPI controle;
    if (!controle.InitTAPI()) {
        err << "dorvane-cli remote: the telephony service cannot be used\n";
        return 1;
    }
    if (ControleTAPI::GetDeviceByName(modem, controle.adresses()) < 1) {
        QStringList noms;
        for (const AdresseTelephonie &a : controle.adresses())
            noms.append(a.nom);
        err << "dorvane-cli remote: no modem named '" << modem
            << "'; modems: " << (noms.isEmpty() ? QStringLiteral("none") : noms.join(", ")) << "\n";
        return 1;
    }
    // When the call cannot be placed, raisonFin explains why, from how the controller saw the call
    // end.
    if (!controle.PlaceAppel(modem, tel)) {
        err << "dorvane-cli remote: " << raisonFin(controle.fin()) << "\n";
        return 1;
    }
    if (!controle.AttendConnexion(pauseMs)) {
        // The call state is read before Raccroche. If the call had not reached Deconnecte, the
        // wait simply ran out and this is reported as no answer; otherwise the call ended and its
        // end reason is given.
        const bool jamaisConnecte = controle.etatAppel != EtatAppel::Deconnecte;
        controle.Raccroche();
        err << "dorvane-cli remote: " << (jamaisConnecte ? QStringLiteral("no answer") : raisonFin(controle.fin()))
            << "\n";
        return 1;
    }
    IdentiteCentrale identite;
    // The result codes are: 0 identified, 2 wrong password, 1 no or bad reply, and any other value
    // nothing could be sent. The abandon flag is read before Raccroche.
    const int resultat = IdentifieCentrale(controle, motDePasse, identite);
    const bool coupe = controle.abandon;
    controle.Raccroche();
    if (resultat == 2) {
        err << "dorvane-cli remote: wrong password\n";
        return 1;
    }
    if (resultat != 0) {
        err << "dorvane-cli remote: "
            << (coupe                  ? raisonFin(controle.fin()) + QStringLiteral(" before its reply")
                       : resultat == 1 ? QStringLiteral("no or bad reply")
                                       : QStringLiteral("nothing could be sent"))
            << "\n";
        return 1;
    }
    out << "id: " << identite.idDorvane << "\n";
    out << "keys: " << identite.nbCle << "\n";
    out << "key crc: " << identite.crcCle << "\n";
    out << "records: " << identite.nbFiche << "\n";
    out << "record crc: " << identite.crcFiche << "\n";
    return 0;
}
} // namespace

// upload and status are sent on before LitLigneCommande because they have their own syntax. The
// other commands allow at most one plain argument, which is the command name.
CliCommand RemoteCommand()
{
    return { "remote", "telephone-line units: modems, probe (call a unit and identify it), estimate, update",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            if (!args.isEmpty() && (args.first() == "upload" || args.first() == "status"))
                return RemoteInternet(args, out, err);
            const SyntaxeCommande syntaxe { "remote", usage,
                { "data-dir", "db", "residence", "unit", "modem", "tel", "password", "pause-ms" },
                { "total", "keys", "records" }, 1 };
            LigneCommande ligne;
            if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
                return statut;
            const QString command = ligne.arguments.value(0);
            const QString dataDir = ligne.valeur("data-dir");
            const QString db = ligne.valeur("db");
            const QString residence = ligne.valeur("residence");
            const QString unite = ligne.valeur("unit");
            const QString modem = ligne.valeur("modem");
            const QString tel = ligne.valeur("tel");
            QString motDePasse = ligne.valeur("password");
            const bool avecMotDePasse = ligne.contient("password");
            QString reset;
            // At most one of --total, --keys and --records may be given. A second one ends with
            // status 2. For example, "--keys --total" sets reset to "--total" first, and "keys" is
            // then refused.
            for (const char *r : { "total", "keys", "records" }) {
                if (!ligne.contient(r))
                    continue;
                if (!reset.isEmpty()) {
                    err << "dorvane-cli remote: --total, --keys and --records exclude each other\n\n" << usage;
                    return 2;
                }
                reset = QStringLiteral("--") + r;
            }
            const bool pauseDonnee = ligne.contient("pause-ms");
            // probe uses the controller's default wait when --pause-ms is absent. update gets -1
            // instead, at OptionsMaj below, so that its own waits stay unchanged.
            int pauseMs = ControleTAPI::PauseAvantChiffresMs;
            if (pauseDonnee) {
                bool ok = false;
                pauseMs = ligne.valeur("pause-ms").toInt(&ok);
                // toInt fails on text such as "5s" or "", and the range check refuses values below
                // 0 and above 600000, so the wait stays between zero and ten minutes.
                if (!ok || pauseMs < 0 || pauseMs > 600000) {
                    err << "dorvane-cli remote: --pause-ms takes 0 - 600000\n";
                    return 2;
                }
            }
            if (command == "modems") {
                ChargeReglagesCli(dataDir);
                return modems(out);
            }
            if (command == "estimate") {
                if (db.isEmpty() || residence.isEmpty() || unite.isEmpty()) {
                    err << usage;
                    return 2;
                }
                ChargeReglagesCli(dataDir);
                return estimate(db, residence, unite, reset, out, err);
            }
            if (command == "update") {
                // update accepts only --total of the three switches; --keys or --records prints
                // the usage.
                if (db.isEmpty() || residence.isEmpty() || unite.isEmpty() || modem.isEmpty()
                    || (!reset.isEmpty() && reset != "--total")) {
                    err << usage;
                    return 2;
                }
                OptionsMaj o { db, residence, unite, modem, tel, motDePasse, avecMotDePasse, !reset.isEmpty(),
                    pauseDonnee ? pauseMs : -1 };
                // The password "-" is replaced by the first line of standard input, read up to
                // MotDePasseLuMax characters and trimmed, before the settings are loaded.
                if (o.avecMotDePasse && o.motDePasse == "-") {
                    QTextStream in(stdin);
                    o.motDePasse = in.readLine(MotDePasseLuMax).trimmed();
                }
                ChargeReglagesCli(dataDir);
                return update(o, out, err);
            }
            // Everything that is not modems, estimate or update ends here. Only probe with
            // --modem, --tel and --password goes on; anything else, including an unknown command,
            // prints the usage with status 2.
            if (command != "probe" || modem.isEmpty() || tel.isEmpty() || !avecMotDePasse) {
                err << usage;
                return 2;
            }
            if (motDePasse == "-") {
                QTextStream in(stdin);
                motDePasse = in.readLine(MotDePasseLuMax).trimmed();
            }
            ChargeReglagesCli(dataDir);
            return probe(modem, tel, motDePasse, pauseMs, out, err);
        } };
}
