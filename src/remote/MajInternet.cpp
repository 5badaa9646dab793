/*
 * Runs the two internet-update operations over FTP: uploading a unit's descriptor and database,
 * and fetching and acting on the server's status file. Both first read the internet account
 * through OuvreCompte, then open a SessionFtp whose state callback feeds SuiviPanneau, which turns
 * transfer states into panel texts. A failure is described twice: IssueDeLErreur gives the outcome
 * from the error's kind, and OuvreCompte or CauseFtp fill a ConnexionRefusee naming the setting,
 * host or account at fault. TextePasInternet and TexteEchecEnvoi turn both into the message to
 * show. The update number stored in CCentrale by the upload is what the status read later looks
 * for.
 */
#include "MajInternet.h"

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/Textes.h"

#include <QUrl>

namespace {

QString TexteServeurIndisponible()
{
    return LitTexte("Dynamique", "ServeurIndisponible",
        QStringLiteral("Le serveur est indisponible maintenant.*/*Veuillez réessayer plus tard."));
}

// Panel texts of the transfer states; `envoi` once the files are being sent.
struct SuiviPanneau {
    // Held by reference, so the context must outlive the tracker; both operations build it on the
    // stack from their own ctx argument.
    const ContexteInternet &ctx;
    // Set by the upload just before the first file is sent; from then on the waiting text is
    // skipped and an error reads as a send error rather than a connection error.
    bool envoi = false;

    void montre(const QString &texte) const
    {
        // An empty text shows nothing, and with no panel callback nothing is shown at all.
        if (ctx.panneau && !texte.isEmpty())
            ctx.panneau(texte);
    }

    void operator()(EtatTransfert etat, const QString &fichier, bool atteint) const
    {
        // The temporary suffix is stripped and only the last path part kept, so
        // "0123/Base.sgbd.part" shows as "Base.sgbd".
        const QString nom
            = fichier.endsWith(QLatin1String(SuffixeEnvoi)) ? fichier.chopped(int(qstrlen(SuffixeEnvoi))) : fichier;
        const QString feuille = nom.section(QLatin1Char('/'), -1);
        switch (etat) {
        case EtatTransfert::RechercheServeur:
            montre(LitTexte("Dynamique", "RechServeur", QStringLiteral("Recherche du serveur*/*à contacter.")));
            break;
        case EtatTransfert::Requete:
            montre(
                LitTexte("Dynamique", "DebEnvoiFichier", QStringLiteral("Début de l'envoi du fichier :*/*")) + feuille);
            break;
        case EtatTransfert::AttenteReponse:
            if (!envoi)
                montre(LitTexte("Dynamique", "WaitAnswer", QStringLiteral("En attente d'une réponse*/*du serveur...")));
            break;
        case EtatTransfert::ReponseRecue:
            montre(LitTexte("Dynamique", "RecuReponse",
                QStringLiteral("Le contrôle reçoit avec succès une réponse*/*en provenance de l'ordinateur hôte.")));
            break;
        case EtatTransfert::Deconnexion:
            montre(
                LitTexte("Dynamique", "ServeurDisconnect", QStringLiteral("Déconnexion en cours*/*avec le serveur")));
            break;
        case EtatTransfert::Deconnecte:
            montre(LitTexte("Dynamique", "FinComm", QStringLiteral("Fin de la communication*/*Opération réussie")));
            break;
        case EtatTransfert::Erreur:
            // Three texts by how far things got: a file send failed, the server answered but the
            // session failed, or nothing was reached.
            if (envoi)
                montre(LitTexte("Dynamique", "ErrEnvoiFichier", QStringLiteral("Erreur lors de l'envoi du fichier.")));
            else if (atteint)
                montre(TexteServeurIndisponible());
            else
                montre(LitTexte("Dynamique", "PasInternet", QStringLiteral("Pas de connexion internet disponible.")));
            break;
        case EtatTransfert::ReponseComplete:
            montre(LitTexte("Dynamique", "FinEnvoiFichier",
                QStringLiteral("Fin de l'envoi du fichier*/*Les données ont été reçues avec succès.")));
            break;
        case EtatTransfert::Connecte:
            break;
        }
    }
};

constexpr int CurlConnexionRefusee = 67; // CURLE_LOGIN_DENIED

QString HoteDe(const QString &adresse)
{
    const QUrl url(adresse);
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

// Tells the panel the server is being reached and reads the internet
// account. False when there is no account to use: the installer cancelled
// the page (`erreur` holds why), or `connexion` says what is at fault.
bool OuvreCompte(
    const SuiviPanneau &panneau, CompteInternet *compte, ErreurTransfert *erreur, ConnexionRefusee *connexion)
{
    const ContexteInternet &ctx = panneau.ctx;
    // Test mode reads another setting, which is why the key named in the message depends on
    // modeDebug.
    const QString adresse = AdressePageCompte(ctx.parametres, ctx.modeDebug);
    if (adresse.isEmpty()) {
        connexion->cause = ConnexionRefusee::Cause::NonConfiguree;
        connexion->reglage = ctx.modeDebug ? QStringLiteral("CompteTest") : QStringLiteral("Compte");
        return false;
    }
    panneau.montre(LitTexte("Dynamique", "ConnectToServer", QStringLiteral("Connexion au serveur")));
    ErreurTransfert erreurPage;
    *compte = LitCompte(ctx.parametres, ctx.modeDebug, ctx.pompe, &erreurPage);
    // A non-empty account is enough here; whether it works is only found out at the FTP login.
    if (!compte->vide())
        return true;
    *erreur = erreurPage;
    if (erreurPage.genre == ErreurTransfert::Genre::Annulee)
        return false;
    // A page that loaded without error, or a failure after the server answered, puts the fault on
    // the page and shows its full address; otherwise only host and port are shown as not
    // answering.
    const bool atteinte = erreurPage.genre == ErreurTransfert::Genre::Aucune || erreurPage.serveurAtteint;
    connexion->cause = atteinte ? ConnexionRefusee::Cause::PageSansCompte : ConnexionRefusee::Cause::Injoignable;
    connexion->hote = atteinte ? adresse : HoteDe(adresse);
    return false;
}

// An FTP session that failed: its host not answering, or its login refused.
ConnexionRefusee CauseFtp(const ErreurTransfert &e, const CompteFtp &compte)
{
    ConnexionRefusee c;
    // Any other failure leaves Cause::Aucune, so callers fall back to their generic texts.
    if (e.numero == CurlConnexionRefusee) {
        c.cause = ConnexionRefusee::Cause::CompteRefuse;
        c.hote = compte.hote;
        c.utilisateur = compte.utilisateur;
    } else if (e.genre == ErreurTransfert::Genre::Connexion && !e.serveurAtteint) {
        c.cause = ConnexionRefusee::Cause::Injoignable;
        c.hote = compte.hote;
    }
    return c;
}

// No account to use: stopped by the installer, or no server (the cause
// says which setting, host or page).
IssueInternet IssueSansCompte(const ErreurTransfert &erreur)
{
    return erreur.genre == ErreurTransfert::Genre::Annulee ? IssueInternet::Annulee : IssueInternet::PasInternet;
}

IssueInternet IssueDeLErreur(const ErreurTransfert &e, bool envoi)
{
    switch (e.genre) {
    case ErreurTransfert::Genre::Annulee:
        return IssueInternet::Annulee;
    case ErreurTransfert::Genre::Connexion:
        // A connection failure counts as the server being unavailable once it answered, and as no
        // internet before that; any other kind depends on whether a file was being sent.
        return e.serveurAtteint ? IssueInternet::ServeurIndisponible : IssueInternet::PasInternet;
    default:
        return envoi ? IssueInternet::ErreurEnvoi : IssueInternet::ServeurIndisponible;
    }
}

QString Etat(const char *nom)
{
    // Upper-cased like EtatMaj::etatCapitales, so states match whatever their case in the file.
    return QString::fromLatin1(nom).toUpper();
}
} // namespace

QByteArray BaseDeLaResidence(const CResidence &residence)
{
    return OctetsEnteteBase() + OctetsResidence(residence);
}

ResultatEnvoi EnvoieMajInternet(
    const CResidence &residence, CCentrale &centrale, const QDateTime &moment, const ContexteInternet &ctx)
{
    ResultatEnvoi r;
    const QString telephone = centrale.GetNumTel();
    // Checked first because the telephone number becomes the server's folder name and the tail of
    // the update number; nothing is contacted when it is not plain digits.
    if (!EstNumeroSimple(telephone)) {
        r.issue = IssueInternet::NumeroInvalide;
        return r;
    }
    r.numeroMaj = NumeroMAJ(moment, telephone);
    const QByteArray descripteur = EcritDescripteur({ centrale.GetNom(), telephone, r.numeroMaj });
    const QByteArray base = BaseDeLaResidence(residence);

    SuiviPanneau panneau { ctx };
    CompteInternet compte;
    if (!OuvreCompte(panneau, &compte, &r.erreur, &r.connexion)) {
        r.issue = IssueSansCompte(r.erreur);
        return r;
    }

    // The callback asks the session whether the server was reached, but the session does not exist
    // while its constructor runs; the pointer stays null until it is set after construction, so
    // states reported meanwhile count as not reached.
    const SessionFtp *session = nullptr;
    SessionFtp ftp(
        compte.envoi(), ctx.parametres,
        [&](EtatTransfert etat, const QString &fichier) {
            panneau(etat, fichier, session && session->serveurAtteint());
        },
        ctx.pompe);
    session = &ftp;

    const QString dossier = telephone + QLatin1Char('/');
    const QString descripteurFinal = dossier + QLatin1String(NomDescripteurMaj);
    const QString baseFinale = dossier + QLatin1String(NomBaseMaj);
    const QString descripteurPart = descripteurFinal + QLatin1String(SuffixeEnvoi);
    const QString basePart = baseFinale + QLatin1String(SuffixeEnvoi);
    auto echec = [&](bool envoi) {
        r.erreur = ftp.erreur();
        r.issue = IssueDeLErreur(r.erreur, envoi);
        r.connexion = CauseFtp(r.erreur, compte.envoi());
        return r;
    };
    // Not a send failure: panneau.envoi is still false, so both the panel and the outcome speak of
    // the connection.
    if (!ftp.creeDossier(telephone))
        return echec(false);
    panneau.envoi = true;
    // Both files go up under .part names first, so a failure here leaves at most .part files and
    // the earlier final files untouched.
    if (!ftp.envoie(descripteur, descripteurPart) || !ftp.envoie(base, basePart))
        return echec(true);
    // A descriptor left by an earlier upload goes first, so the folder is
    // never whole with the old descriptor and the new database.
    if (!ftp.supprime(descripteurFinal, true) || !ftp.renomme(basePart, baseFinale)
        || !ftp.renomme(descripteurPart, descripteurFinal))
        return echec(true);
    ftp.ferme();
    // The update number reaches the unit only after the last rename succeeded; a failed upload
    // leaves the previous number for status reads.
    centrale.SetNumMAJ(r.numeroMaj);
    r.issue = IssueInternet::Reussie;
    return r;
}

ResultatEtat LitEtatMajInternet(CCentrale &centrale, const ContexteInternet &ctx)
{
    ResultatEtat r;
    const QString numero = centrale.GetNumMAJ();
    // An empty number, such as one cleared after a final state, is refused here before any
    // connection, as a plain error.
    if (!EstNumeroSimple(numero)) {
        r.issue = IssueEtat::Erreur;
        r.erreur.genre = ErreurTransfert::Genre::Autre;
        r.erreur.description = QStringLiteral("the unit's update number is not a plain number");
        return r;
    }
    SuiviPanneau panneau { ctx };
    CompteInternet compte;
    if (!OuvreCompte(panneau, &compte, &r.erreur, &r.connexion)) {
        // Apart from a cancellation, a missing account is always shown in a message box with its
        // cause's text, unlike in the upload.
        if (IssueSansCompte(r.erreur) == IssueInternet::Annulee) {
            r.issue = IssueEtat::Annulee;
            return r;
        }
        r.issue = IssueEtat::PasInternet;
        r.boite = true;
        r.texte = TextePasInternet(r.connexion);
        return r;
    }
    const SessionFtp *session = nullptr;
    SessionFtp ftp(
        compte.etat(), ctx.parametres,
        [&](EtatTransfert etat, const QString &fichier) {
            // The status dialog shows only the connection's failures.
            if (etat == EtatTransfert::Erreur)
                panneau(etat, fichier, session && session->serveurAtteint());
        },
        ctx.pompe);
    session = &ftp;
    panneau.montre(LitTexte("Dynamique", "MAJVerif", QStringLiteral("Vérification de l'état*/*de la mise à jour.")));
    const QString fichier = numero + QStringLiteral(".etat");
    QByteArray octets;
    bool present = false;
    // The fetch is capped at the status file's size limit; present says whether the file was
    // there, and its absence reads as waiting below.
    if (!ftp.recoit(fichier, TailleMaxFichierMaj, &octets, &present)) {
        r.erreur = ftp.erreur();
        r.connexion = CauseFtp(r.erreur, compte.etat());
        // Mapped as a non-send failure, then refined: a failure that is not a connection one
        // becomes Erreur rather than ServeurIndisponible.
        switch (IssueDeLErreur(r.erreur, false)) {
        case IssueInternet::Annulee:
            r.issue = IssueEtat::Annulee;
            break;
        case IssueInternet::PasInternet:
            r.issue = IssueEtat::PasInternet;
            break;
        default:
            r.issue = r.erreur.genre == ErreurTransfert::Genre::Connexion ? IssueEtat::ServeurIndisponible
                                                                          : IssueEtat::Erreur;
            break;
        }
        // A named cause wins over the generic texts and goes to a message box only for
        // PasInternet; a plain Erreur shows a text only in test mode, with the error's number and
        // description.
        if (r.connexion.cause != ConnexionRefusee::Cause::Aucune) {
            r.texte = TextePasInternet(r.connexion);
            r.boite = r.issue == IssueEtat::PasInternet;
        } else if (r.issue == IssueEtat::ServeurIndisponible)
            r.texte = TexteServeurIndisponible();
        else if (r.issue == IssueEtat::PasInternet) {
            r.texte = TextePasInternet(r.connexion);
            r.boite = true;
        } else if (r.issue == IssueEtat::Erreur && ctx.modeDebug)
            r.texte = LitMessage(
                "Dynamique", "ErrNumber", QStringLiteral("Erreur n°X1, X2"), { r.erreur.numero, r.erreur.description });
        return r;
    }
    const auto attente = [&] {
        r.issue = IssueEtat::Attente;
        r.texte = LitTexte("Dynamique", "MAJAttente", QStringLiteral("Mise à jour en attente"));
    };
    // No file yet, or one that does not read: the update is still waiting.
    r.etat = present ? LitEtatMaj(octets) : std::nullopt;
    if (!r.etat) {
        attente();
        ftp.ferme();
        return r;
    }
    const QString e = r.etat->etatCapitales();
    if (e == Etat(EtatsMaj::EnAttente)) {
        attente();
    } else if (e == Etat(EtatsMaj::EnCours)) {
        r.issue = IssueEtat::EnCours;
        r.texte
            = LitMessage("Dynamique", "MAJEnCours", QStringLiteral("Mise à jour en cours*/*Fin prévu le X1 vers X2"),
                { r.etat->dateFin(), r.etat->heureFin() });
    } else {
        // Every state other than waiting or running is final, since the reader accepted only the
        // six names, so the unit forgets its update number before the text is chosen; a later
        // status read then stops on the empty number.
        centrale.SetNumMAJ(QString());
        if (e == Etat(EtatsMaj::Fini)) {
            r.issue = IssueEtat::Fini;
            // A unit without a journal gets one; if none can be made, the values are not stored
            // but the outcome stays Fini.
            CJournal *journal = centrale.GetJournal() ? centrale.GetJournal() : centrale.InitJournal();
            if (journal) {
                journal->ClearAction();
                journal->SetIDDorvane(r.etat->id);
                // LitEtatMaj bounded both CRCs to 0-255, so the casts lose nothing.
                journal->SetCRCCle(quint8(r.etat->crcCle));
                journal->SetCRCFiche(quint8(r.etat->crcFiche));
                journal->SetNbCle(r.etat->nbCle);
                journal->SetNbFiche(r.etat->nbFiche);
            }
            r.texte = LitTexte("Dynamique", "MAJTermine", QStringLiteral("Mise à jour terminée avec succès"));
        } else if (e == Etat(EtatsMaj::MDPIncorrect)) {
            r.issue = IssueEtat::MDPIncorrect;
            r.boite = true;
            r.texte = LitTexte("MsgBox", "MAJImpossible",
                QStringLiteral("Mise à jour de la centrale impossible,*/*le mot de passe de la centrale "
                               "est incorrect,*/*       entrez le bon et réessayez !"));
        } else if (e == Etat(EtatsMaj::DonneeInvalide)) {
            r.issue = IssueEtat::DonneeInvalide;
            r.texte = LitTexte("Dynamique", "MAJDonneeInvalide",
                QStringLiteral("Les données sont invalides,*/*vérifiez le n° de "
                               "téléphone et*/*le mot de passe de la centrale !"));
        } else {
            r.issue = IssueEtat::ErrCom;
            r.texte = LitTexte("Dynamique", "MAJErrCom",
                QStringLiteral("Mise à jour impossible,*/*erreur de communication,*/*"
                               "veuillez réessayer ultérieurement !"));
        }
        // A failed delete does not change the outcome; it is only flagged, and the unit's number
        // is already cleared.
        r.fichierRestant = !ftp.supprime(fichier, true);
    }
    ftp.ferme();
    return r;
}

QString TextePasInternet(const ConnexionRefusee &c)
{
    switch (c.cause) {
    case ConnexionRefusee::Cause::NonConfiguree:
        return LitMessage("MsgBox", "InternetNonConfigure",
            QStringLiteral("La mise à jour par Internet n'est pas configurée :*/*"
                           "renseignez la clé X1 de la section [Internet] de Dorvane.ini."),
            { c.reglage });
    case ConnexionRefusee::Cause::Injoignable:
        return LitMessage("MsgBox", "ServeurInjoignable",
            QStringLiteral("Le serveur X1 ne répond pas :*/*vérifiez la connexion Internet de ce poste."), { c.hote });
    case ConnexionRefusee::Cause::PageSansCompte:
        return LitMessage("MsgBox", "PageCompteInvalide",
            QStringLiteral("La page de compte X1 n'a pas donné de compte de mise à jour valide."), { c.hote });
    case ConnexionRefusee::Cause::CompteRefuse:
        return LitMessage("MsgBox", "CompteRefuse",
            QStringLiteral("Le serveur X1 refuse le compte X2 :*/*vérifiez le compte de mise à jour."),
            { c.hote, c.utilisateur });
    case ConnexionRefusee::Cause::Aucune:
        break;
    }
    // Aucune falls through to the general message.
    return LitTexte("MsgBox", "PasInternet", QStringLiteral("Aucune connexion Internet disponible"));
}

QString TexteEchecEnvoi(const ResultatEnvoi &r, bool modeDebug)
{
    // A PasInternet cause is left out because the caller shows it in the message box instead.
    if (r.connexion.cause != ConnexionRefusee::Cause::Aucune && r.issue != IssueInternet::PasInternet)
        return TextePasInternet(r.connexion); // the account refused
    switch (r.issue) {
    case IssueInternet::ServeurIndisponible:
        return TexteServeurIndisponible();
    case IssueInternet::ErreurEnvoi:
        if (modeDebug)
            return LitMessage(
                "Dynamique", "ErrNumber", QStringLiteral("Erreur n°X1, X2"), { r.erreur.numero, r.erreur.description });
        return LitTexte("Dynamique", "ErrEnvoiFichier", QStringLiteral("Erreur lors de l'envoi du fichier."));
    // Reussie, PasInternet, NumeroInvalide and Annulee give an empty text.
    default:
        return {};
    }
}
