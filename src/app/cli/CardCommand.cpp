/*
 * Implements dorvane-cli's "card" command. build reads a database offline, finds one unit and
 * validates a card dump. It has PrepareMiseAJour fill the dump's header and sector, splices them
 * back, and saves the result. read and write share transfert: they check the dump, load the
 * settings, find and reopen the programmer, then read the whole card or check the card in the slot
 * and write it. Status 2 means a usage error, 1 means a failure and 0 means success.
 */
#include "CardCommand.h"
#include "LigneCommande.h"
#include "StreamPrompter.h"

#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "programmer/DeviceSecrets.h"
#include "programmer/PortTable.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "update/MiseAJourCarte.h"

#include <QCoreApplication>
#include <QMap>
#include <QSaveFile>

using namespace ImageCarte;

namespace {
const char usage[] = "Usage: dorvane-cli card <command> [options]\n\n"
                     "Commands:\n"
                     "  build --db FILE --residence NAME --unit NAME --card IN --out OUT\n"
                     "        [--now YYYY-MM-DDTHH:MM:SS]\n"
                     "        build the card image offline exactly as the update writes it, from\n"
                     "        the card dump IN (card addresses 0 to 48047 at least, of a backup card\n"
                     "        or of an erased one) into OUT (same length). Prints the keys and records placed and, for "
                     "a telephone-line\n"
                     "        unit, the journal stamp (id, keys, key crc, records, record crc).\n"
                     "        The database is not changed.\n"
                     "  read --dump FILE [--data-dir DIR]\n"
                     "        read the whole backup card in the programmer (card addresses 0 to\n"
                     "        64151) into FILE.\n"
                     "  write --dump FILE [--data-dir DIR] [--force]\n"
                     "        write a card dump (for example the OUT of build) to the backup card\n"
                     "        in the programmer as the update does: sector image offsets 5544 to\n"
                     "        45935, then the header last. FILE must be a backup-card image\n"
                     "        (header 55 AA with its checksum at byte 31) and the card in the slot a\n"
                     "        backup card (holding a backup or blank); --force writes anything.\n\n"
                     "read and write find the programmer as the program does (remembered port, else\n"
                     "the port table of Dorvane.ini) and show their progress on standard error.\n";

// Size of a full card read, and the size passed to LitFichierCli when a dump is read.
constexpr int TailleCarte = CarteSauvegarde::FinEvenements;
// A dump must reach at least the end of the sector, because build and write both cut the whole
// sector out of it.
constexpr int DumpMinimal = CarteSauvegarde::AdresseSecteur + CarteSauvegarde::TailleSecteur;

// QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier file
// as it was.
bool ecritFichier(const QString &chemin, const QByteArray &octets, QTextStream &err)
{
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit()) {
        err << "dorvane-cli card: cannot write " << chemin << "\n";
        return false;
    }
    return true;
}

CCentrale *trouveCentrale(Residences &residences, const QString &residence, const QString &unite, QTextStream &err)
{
    // Positions count from 1, and 0 or less means not found. Units are searched from 1 to their
    // count, and the first one with the exact name wins.
    const qint32 position = residences.Position(residence);
    CResidence *r = position > 0 ? residences.Item(position) : nullptr;
    if (!r) {
        err << "dorvane-cli card build: no residence named '" << residence << "'\n";
        return nullptr;
    }
    for (qint32 i = 1; i <= r->Get_QteCentrales(); ++i)
        if (r->GetCentrale(i)->GetNom() == unite)
            return r->GetCentrale(i);
    err << "dorvane-cli card build: no unit named '" << unite << "' in residence '" << residence << "'\n";
    return nullptr;
}

int build(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const SyntaxeCommande syntaxe { "card build", usage, { "db", "residence", "unit", "card", "out", "now" } };
    LigneCommande ligne;
    if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
        return statut;
    if (!OptionsPresentes(syntaxe, ligne, { "db", "residence", "unit", "card", "out" }, err))
        return 2;
    const QMap<QString, QString> &v = ligne.options;
    // Without --now, the current local time is used. A --now that is not a valid ISO date gives
    // status 2.
    QDateTime quand = QDateTime::currentDateTime();
    if (v.contains("now")) {
        quand = QDateTime::fromString(v["now"], Qt::ISODate);
        if (!quand.isValid()) {
            err << "dorvane-cli card build: --now takes YYYY-MM-DDTHH:MM:SS\n";
            return 2;
        }
    }
    Residences residences;
    const ResultatLecture lu = LitBase(v["db"], residences, { QString(), false });
    // A database reported absent is refused just like one that failed to read.
    if (!lu.ok || lu.absent) {
        err << "dorvane-cli card build: cannot read the database " << v["db"]
            << (lu.erreur.isEmpty() ? QString() : ": " + lu.erreur) << "\n";
        return 1;
    }
    CCentrale *centrale = trouveCentrale(residences, v["residence"], v["unit"], err);
    if (!centrale)
        return 1;
    // Units whose code maps to no image family are refused before any dump is read.
    if (FamillePourCode(centrale->GetCentrale()) == FamilleImage::Aucune) {
        err << "dorvane-cli card build: unit '" << v["unit"]
            << "' is an autonomous unit (code 0): it is updated over the direct cable, not from a backup card\n";
        return 1;
    }
    QByteArray carte;
    if (!LitFichierCli("card build", v["card"], TailleCarte, carte, err))
        return 1;
    if (carte.size() < DumpMinimal) {
        err << "dorvane-cli card build: " << v["card"] << " is too short (" << carte.size()
            << " bytes): a card dump holds card addresses 0 to 48047 at least\n";
        return 1;
    }
    // Built over anything else, the image would carry that card's bytes.
    if (NatureDeLEntete(carte) == NatureEntete::Autre) {
        err << "dorvane-cli card build: " << v["card"]
            << " is neither a backup card's dump (header 55 AA with its checksum at byte 31) nor an erased "
               "card's (header of bytes 255)\n";
        return 1;
    }
    QByteArray entete = carte.left(TailleEntete);
    QByteArray secteur = carte.mid(CarteSauvegarde::AdresseSecteur, CarteSauvegarde::TailleSecteur);
    // The header and sector cut out here are the buffers spliced back into the dump below.
    const ImageConstruite r = PrepareMiseAJour(*centrale, entete, secteur, quand, false);
    // A full table stops the command before the output file is created.
    if (r.resultat == ResultatImage::TablePleine) {
        err << "dorvane-cli card build: the key table is full (more than 1500 keys with distinct serials); "
               "nothing written\n";
        return 1;
    }
    carte.replace(0, TailleEntete, entete);
    // Only the sector bytes from DebutReecrit up to FinReecrit are replaced. The rest of the input
    // dump is kept, so OUT is as long as IN.
    carte.replace(CarteSauvegarde::AdresseSecteur + DebutReecrit, FinReecrit - DebutReecrit,
        secteur.mid(DebutReecrit, FinReecrit - DebutReecrit));
    if (!ecritFichier(v["out"], carte, err))
        return 1;
    // A journal stamp is printed when PrepareMiseAJour returned one; otherwise only the key and
    // record counts are printed.
    if (r.tampon) {
        out << "id: " << r.tampon->id << "\n"
            << "keys: " << r.tampon->nbCles << "\n"
            << "key crc: " << r.tampon->crcCles << "\n"
            << "records: " << r.tampon->nbFiches << "\n"
            << "record crc: " << r.tampon->crcFiches << "\n";
    } else {
        out << "keys: " << r.nbCles << "\n"
            << "records: " << r.nbFiches << "\n";
    }
    // Left-out records only warn on the error stream, and the status stays 0.
    if (r.fichesIgnorees > 0)
        err << "warning: " << r.fichesIgnorees << " records beyond the record table were left out\n";
    return 0;
}

// Progress on one line of the error stream.
ProgresBlocs progres(QTextStream &err, const char *quoi)
{
    // err is captured by reference, so the stream must outlive the transfer. "\r" rewrites the
    // same line, and the newline comes once faits reaches total. The callback returns true on
    // every call.
    return [&err, quoi](int faits, int total) {
        err << "\r" << quoi << " block " << faits << "/" << total;
        if (faits == total)
            err << "\n";
        err.flush();
        return true;
    };
}

// Why the card in the slot does not take a write; empty for a backup card.
QString refusCarte(CarteEnPlace carte)
{
    // Both a backup card and a blank backup card take a write. SansReponse, and any value not
    // listed, falls through to the last message.
    switch (carte) {
    case CarteEnPlace::Sauvegarde:
    case CarteEnPlace::SauvegardeVierge:
        return {};
    case CarteEnPlace::Aucune:
        return QStringLiteral("no card in the programmer's slot");
    case CarteEnPlace::Autre:
        return QStringLiteral("the card in the slot is not a backup card (--force writes it anyway)");
    case CarteEnPlace::SansReponse:
        break;
    }
    return QStringLiteral("the programmer gave no valid answer about the card in its slot");
}

int transfert(bool lecture, const QStringList &args, QTextStream &out, QTextStream &err)
{
    // --force is accepted only by write.
    const SyntaxeCommande syntaxe { lecture ? "card read" : "card write", usage, { "dump", "data-dir" },
        lecture ? QStringList() : QStringList { "force" } };
    LigneCommande ligne;
    if (const int statut = LitLigneCommande(syntaxe, args, ligne, out, err); statut >= 0)
        return statut;
    if (!OptionsPresentes(syntaxe, ligne, { "dump" }, err))
        return 2;
    const QMap<QString, QString> &v = ligne.options;
    // --force skips both the check of the file's header and the check of the card in the slot.
    const bool force = ligne.contient("force");
    QByteArray carte;
    if (!lecture) {
        if (!LitFichierCli("card write", v["dump"], TailleCarte, carte, err))
            return 1;
        if (carte.size() < DumpMinimal) {
            err << "dorvane-cli card write: " << v["dump"] << " is too short (" << carte.size()
                << " bytes): a card dump holds card addresses 0 to 48047 at least\n";
            return 1;
        }
        // Unlike build, write takes only a backup-card header, not an erased card's.
        if (!force && NatureDeLEntete(carte) != NatureEntete::Sauvegarde) {
            err << "dorvane-cli card write: " << v["dump"]
                << " is not a backup-card image (header 55 AA with its checksum at byte 31); nothing written "
                   "(--force writes it anyway)\n";
            return 1;
        }
    }
    // The settings are loaded only after the dump checks pass, so a bad file fails without
    // contacting the programmer.
    ChargeReglagesCli(v.value("data-dir"));
    StreamPrompter prompter(err);
    SerialControl control;
    // The programmer is found first, then reopened in the link mode from the settings. Either step
    // failing gives status 1.
    if (!LocateProg(control, false) || !ReopenProg(Parametres().modeLiaison, control, false)) {
        err << "dorvane-cli card: no programmer answered\n";
        return 1;
    }
    int statut = 0;
    if (lecture) {
        QString code = CodeAcces();
        // A result above 0 is taken as no answer.
        if (InitLiaison(control, FacteurCarte, 0, 255, code) > 0) {
            err << "dorvane-cli card read: no answer from the programmer\n";
            statut = 1;
        } else if (LitCarte(control, FacteurCarte, 0, TailleCarte, carte, progres(err, "reading")) != 0) {
            err << "\ndorvane-cli card read: the card could not be read\n";
            statut = 1;
        } else if (!ecritFichier(v["dump"], carte, err)) {
            statut = 1;
        } else {
            out << "read " << carte.size() << " bytes into " << v["dump"] << "\n";
        }
    } else if (const QString refus = force ? QString() : refusCarte(VerifieCarteEnPlace(control)); !refus.isEmpty()) {
        err << "dorvane-cli card write: " << refus << "; nothing written\n";
        statut = 1;
    } else {
        QByteArray secteur = carte.mid(CarteSauvegarde::AdresseSecteur, CarteSauvegarde::TailleSecteur);
        secteur.append('\0');
        // The header is the dump's first TailleEntete bytes, passed apart from the sector.
        switch (EcritSauvegarde(control, carte.left(TailleEntete), secteur, progres(err, "writing"))) {
        case IssueCarte::Ok:
            out << "card written from " << v["dump"] << "\n";
            break;
        case IssueCarte::PasDeProgrammateur:
            err << "dorvane-cli card write: no programmer, or a card with another access code\n";
            statut = 1;
            break;
        // Any other outcome is reported as an interruption with the header left unwritten.
        default:
            err << "\ndorvane-cli card write: interrupted; the card's header was not written\n";
            statut = 1;
            break;
        }
    }
    // Once the programmer was reopened, the port is closed on every path, failures included.
    ClosePort(control);
    return statut;
}
} // namespace

CliCommand CardCommand()
{
    return { "card", "backup cards: build (offline card image), read, write (through the programmer)",
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            // With no arguments, value(0) is empty, so the usage is printed with status 2.
            const QString commande = args.value(0);
            if (commande == "--help" || commande == "-h") {
                out << usage;
                return 0;
            }
            if (commande == "build")
                return build(args.mid(1), out, err);
            if (commande == "read" || commande == "write")
                return transfert(commande == "read", args.mid(1), out, err);
            err << usage;
            return 2;
        } };
}
