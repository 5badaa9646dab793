/*
 * Sends a telephone-line unit's update over the internet, or asks the update server how that
 * update went. RemoteInternet parses the options after the command word, loads the settings, takes
 * the database lock and reads the database. It then finds the unit and fills a ContexteInternet
 * whose panneau prints the transfer states on the error stream. The database is saved only after a
 * successful upload, or when status reports a final state.
 */
#include "RemoteInternetCommand.h"
#include "LigneCommande.h"

#include "remote/MajInternet.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"

#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/VerrouBase.h"

#include <QCoreApplication>

namespace {
const char usage[]
    = "Usage: dorvane-cli remote upload|status --db FILE --residence NAME --unit NAME [--data-dir DIR]\n\n"
      "  upload  send the internet update of the telephone-line unit to the update\n"
      "          server (the account page of [Internet] Compte, then FTP): its\n"
      "          residence's database and the descriptor, under the folder of its\n"
      "          telephone number. Prints 'update number: N' and saves the database\n"
      "          with the unit's update number.\n"
      "  status  ask the update server how the unit's pending internet update went.\n"
      "          Prints 'state: S' (EnAttente, EnCours with its expected end, Fini,\n"
      "          MDPIncorrect, DonneeInvalide, ERRDECOMM); a final state clears the\n"
      "          update number (Fini also stamps the journal) and saves the database.\n\n"
      "The unit's telephone number and password are those of the database. The\n"
      "transfer states go to standard error. Exit status 0 on success, 1 when the\n"
      "server cannot be reached or the transfer fails, 2 on a usage error.\n";

// Turns CRLF pairs and lone LF into spaces. A lone CR is left as it is.
QString Ligne(const QString &texte)
{
    QString t = texte;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// What the installer has to look at, as the internet dialogs tell it.
QString RaisonConnexion(const ConnexionRefusee &c)
{
    switch (c.cause) {
    case ConnexionRefusee::Cause::NonConfiguree:
        return QStringLiteral("the internet update is not configured: set the key %1 of section [Internet] of "
                              "Dorvane.ini")
            .arg(c.reglage);
    case ConnexionRefusee::Cause::Injoignable:
        return QStringLiteral("the update server %1 cannot be reached: check this computer's internet connection")
            .arg(c.hote);
    case ConnexionRefusee::Cause::PageSansCompte:
        return QStringLiteral("the account page %1 gave no valid update account").arg(c.hote);
    case ConnexionRefusee::Cause::CompteRefuse:
        return QStringLiteral("the update server %1 refuses the account %2: check the update account")
            .arg(c.hote, c.utilisateur);
    case ConnexionRefusee::Cause::Aucune:
        break;
    }
    return {};
}

// A connection refusal takes precedence. Next, a connection error is worded by whether the server
// was reached. Any other error is shown with its number and description.
QString RaisonEchec(const ErreurTransfert &e, const ConnexionRefusee &connexion, bool atteint)
{
    if (const QString raison = RaisonConnexion(connexion); !raison.isEmpty())
        return raison;
    if (e.genre == ErreurTransfert::Genre::Connexion)
        return atteint ? QStringLiteral("the update server refused the session or is unavailable")
                       : QStringLiteral("the update server cannot be reached (no internet connection?)");
    return QStringLiteral("transfer failed (%1, %2)").arg(e.numero).arg(e.description);
}
} // namespace

int RemoteInternet(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString commande = args.value(0);
    // The syntax has no switches and a plain-argument limit of 0. Any plain argument after the
    // command word is therefore a usage error.
    const SyntaxeCommande syntaxe { "remote " + commande, usage, { "db", "residence", "unit", "data-dir" } };
    LigneCommande ligne;
    // mid(1) drops the command word, which was read above.
    if (const int statut = LitLigneCommande(syntaxe, args.mid(1), ligne, out, err); statut >= 0)
        return statut;
    if (!OptionsPresentes(syntaxe, ligne, { "db", "residence", "unit" }, err))
        return 2;
    const QString db = ligne.valeur("db");
    const QString residenceNom = ligne.valeur("residence");
    const QString uniteNom = ligne.valeur("unit");
    ChargeReglagesCli(ligne.valeur("data-dir"));

    VerrouBase verrou(db);
    if (!verrou.prend()) {
        err << "dorvane-cli remote: " << verrou.raison() << "\n";
        return 1;
    }
    BaseDonnees base(db);
    Residences residences;
    const ResultatLecture lu = base.Charge(residences);
    // Unlike the telephone update, a read with warnings still goes on here.
    if (!lu.ok || lu.absent) {
        err << "dorvane-cli remote: cannot read the database " << db
            << (lu.erreur.isEmpty() ? QString() : ": " + lu.erreur) << "\n";
        return 1;
    }
    CResidence *residence = residences.ParNom(residenceNom);
    CCentrale *centrale = nullptr;
    // When no residence matches, the loop does not run. The missing residence is then reported as
    // an unknown unit.
    for (qint32 c = 1; residence && c <= residence->Get_QteCentrales() && !centrale; ++c)
        if (residence->GetCentrale(c)->GetNom() == uniteNom)
            centrale = residence->GetCentrale(c);
    if (!centrale) {
        err << "dorvane-cli remote: unknown unit: " << uniteNom << " in residence " << residenceNom << "\n";
        return 1;
    }
    if (centrale->GetCentrale() != CodeProRTC) {
        err << "dorvane-cli remote: " << uniteNom << " is not a telephone-line unit\n";
        return 1;
    }

    ContexteInternet ctx;
    ctx.parametres = LitParametresInternet();
    ctx.modeDebug = Parametres().modeDebug;
    ctx.panneau = [&err](const QString &texte) {
        err << Ligne(texte) << "\n";
        err.flush();
    };
    // Saves the whole tree and reports a failed write itself. Callers only test the result.
    auto sauve = [&]() {
        const ResultatEcriture ecrit = base.Sauve(residences);
        if (!ecrit.ok)
            err << "dorvane-cli remote: cannot save the database " << db << ": " << ecrit.erreur << "\n";
        return ecrit.ok;
    };

    if (commande == "upload") {
        if (centrale->GetMotdepasse().isEmpty()) {
            err << "dorvane-cli remote: the unit has no password\n";
            return 1;
        }
        // EstNumeroSimple decides whether the number is accepted. Per the message, the number must
        // be 1 to 32 digits.
        if (!EstNumeroSimple(centrale->GetNumTel())) {
            err << "dorvane-cli remote: the unit's telephone number must be digits only (1 to 32)\n";
            return 1;
        }
        const ResultatEnvoi r = EnvoieMajInternet(*residence, *centrale, QDateTime::currentDateTime(), ctx);
        if (r.issue != IssueInternet::Reussie) {
            err << "dorvane-cli remote: "
                << RaisonEchec(r.erreur, r.connexion, r.issue == IssueInternet::ServeurIndisponible) << "\n";
            return 1;
        }
        // The send has already succeeded, so the update number goes to the error stream and is not
        // lost when the save fails.
        if (!sauve()) {
            err << "dorvane-cli remote: the update was sent as number " << r.numeroMaj << "\n";
            return 1;
        }
        out << "update number: " << r.numeroMaj << "\n";
        return 0;
    }
    if (commande == "status") {
        // status needs the update number that a successful upload stored in the unit.
        if (centrale->GetNumMAJ().isEmpty()) {
            err << "dorvane-cli remote: the unit has no pending internet update\n";
            return 1;
        }
        const ResultatEtat r = LitEtatMajInternet(*centrale, ctx);
        if (!r.texte.isEmpty())
            ctx.panneau(r.texte);
        // These outcomes end with status 1; every other outcome goes on to print a state.
        switch (r.issue) {
        case IssueEtat::PasInternet:
        case IssueEtat::ServeurIndisponible:
        case IssueEtat::Erreur:
        case IssueEtat::Annulee:
            err << "dorvane-cli remote: "
                << RaisonEchec(r.erreur, r.connexion, r.issue == IssueEtat::ServeurIndisponible) << "\n";
            return 1;
        default:
            break;
        }
        // Only a final state changes the unit, so only then is the database saved. A failed save
        // ends with 1 before any state is printed.
        if (r.etat && r.etat->estFinal() && !sauve())
            return 1;
        if (r.fichierRestant)
            err << "dorvane-cli remote: the server's status file could not be deleted\n";
        // With no state read, the unit is shown as waiting (EnAttente). EnCours also gets the end
        // date and time the server expects.
        QString etat = r.etat ? r.etat->etat : QString::fromLatin1(EtatsMaj::EnAttente);
        if (r.issue == IssueEtat::EnCours)
            etat += QStringLiteral(" (end %1 %2)").arg(r.etat->dateFin(), r.etat->heureFin());
        out << "state: " << etat << "\n";
        return 0;
    }
    err << usage;
    return 2;
}
