#include "RemoteCommand.h"
#include "RemoteInternetCommand.h"

#include "remote/CommandesRTC.h"
#include "remote/ControleTAPI.h"
#include "remote/MajRTC.h"

#include "model/BaseFichier.h"
#include "model/CResidence.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {
const char usage[] =
    "Usage: dorvane-cli remote <command> [options] [--data-dir DIR]\n\n"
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
    "          records after the matching reset (without a journal: total).\n\n"
    "--data-dir DIR: the data folder whose Dorvane.ini to use (default as the program).\n";

void loadSettings(const QString &dataDir)
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    DataFolder::set(DataFolder::resolve(dataDir, exeDir));
    ChargeParametres(DataFolder::iniFile());
}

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

QString raisonFin(FinAppel fin)
{
    switch (fin) {
    case FinAppel::Occupe: return QStringLiteral("busy");
    case FinAppel::PasDeReponse: return QStringLiteral("no answer");
    case FinAppel::PasDeTonalite: return QStringLiteral("no dial tone");
    case FinAppel::Refuse: return QStringLiteral("the modem could not place the call");
    case FinAppel::LignePerdue: return QStringLiteral("the modem's port failed");
    default: return QStringLiteral("the unit hung up");
    }
}

int estimate(const QString &db, const QString &residence, const QString &unite, const QString &reset,
             QTextStream &out, QTextStream &err)
{
    Residences residences;
    const ResultatLecture lu = LitBase(db, residences, {QString(), false});
    if (!lu.ok || lu.absent) {
        err << "dorvane-cli remote: cannot read the database " << db
            << (lu.erreur.isEmpty() ? QString() : ": " + lu.erreur) << "\n";
        return 1;
    }
    const qint32 position = residences.Position(residence);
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
    if (!controle.PlaceAppel(modem, tel)) {
        err << "dorvane-cli remote: " << raisonFin(controle.fin()) << "\n";
        return 1;
    }
    if (!controle.AttendConnexion(pauseMs)) {
        const bool jamaisConnecte = controle.etatAppel != EtatAppel::Deconnecte;
        controle.Raccroche();
        err << "dorvane-cli remote: "
            << (jamaisConnecte ? QStringLiteral("no answer") : raisonFin(controle.fin())) << "\n";
        return 1;
    }
    IdentiteCentrale identite;
    const int resultat = IdentifieCentrale(controle, motDePasse, identite);
    const bool coupe = controle.abandon;
    controle.Raccroche();
    if (resultat == 2) {
        err << "dorvane-cli remote: wrong password\n";
        return 1;
    }
    if (resultat != 0) {
        err << "dorvane-cli remote: "
            << (coupe ? raisonFin(controle.fin()) + QStringLiteral(" before its reply")
                      : resultat == 1 ? QStringLiteral("no or bad reply") : QStringLiteral("nothing could be sent"))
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

CliCommand RemoteCommand()
{
    return {"remote", "telephone-line units: modems, probe (call a unit and identify it), estimate",
            [](const QStringList &args, QTextStream &out, QTextStream &err) {
                if (!args.isEmpty() && (args.first() == "upload" || args.first() == "status"))
                    return RemoteInternet(args, out, err);
                QString command, dataDir, modem, tel, motDePasse, db, residence, unite, reset;
                bool avecMotDePasse = false;
                int pauseMs = ControleTAPI::PauseAvantChiffresMs;
                for (qsizetype i = 0; i < args.size(); ++i) {
                    const QString &a = args[i];
                    const bool valeur = i + 1 < args.size();
                    if (a == "--help" || a == "-h") {
                        out << usage;
                        return 0;
                    }
                    if (a == "--data-dir" && valeur) {
                        dataDir = args[++i];
                    } else if (a == "--db" && valeur) {
                        db = args[++i];
                    } else if (a == "--residence" && valeur) {
                        residence = args[++i];
                    } else if (a == "--unit" && valeur) {
                        unite = args[++i];
                    } else if ((a == "--total" || a == "--keys" || a == "--records") && reset.isEmpty()) {
                        reset = a;
                    } else if (a == "--modem" && valeur) {
                        modem = args[++i];
                    } else if (a == "--tel" && valeur) {
                        tel = args[++i];
                    } else if (a == "--password" && valeur) {
                        motDePasse = args[++i];
                        avecMotDePasse = true;
                    } else if (a == "--pause-ms" && valeur) {
                        bool ok = false;
                        pauseMs = args[++i].toInt(&ok);
                        if (!ok || pauseMs < 0 || pauseMs > 600000) {
                            err << "dorvane-cli remote: --pause-ms takes 0 - 600000\n";
                            return 2;
                        }
                    } else if (command.isEmpty() && !a.startsWith('-')) {
                        command = a;
                    } else {
                        err << "dorvane-cli remote: unexpected argument '" << a << "'\n\n" << usage;
                        return 2;
                    }
                }
                if (command == "modems") {
                    loadSettings(dataDir);
                    return modems(out);
                }
                if (command == "estimate") {
                    if (db.isEmpty() || residence.isEmpty() || unite.isEmpty()) {
                        err << usage;
                        return 2;
                    }
                    loadSettings(dataDir);
                    return estimate(db, residence, unite, reset, out, err);
                }
                if (command != "probe" || modem.isEmpty() || tel.isEmpty() || !avecMotDePasse) {
                    err << usage;
                    return 2;
                }
                if (motDePasse == "-") {
                    QTextStream in(stdin);
                    motDePasse = in.readLine().trimmed();
                }
                loadSettings(dataDir);
                return probe(modem, tel, motDePasse, pauseMs, out, err);
            }};
}
