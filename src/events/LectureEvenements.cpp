/*
 * Reads a unit's event list through the programmer's serial line, from the backup card or from the
 * portable terminal, or from a card dump already in memory. LitEvenements saves the exchange
 * state, reopens the port with the source's line settings and hands over to litCarte or
 * litTerminal. These detect the device, ask whether to retry, identify the unit from its serial
 * and decode the ring. Device access goes through AccesEvenements; progress and stop requests go
 * through EtatCom's byte counters and state. Each outcome is an IssueLecture in the
 * ReleveEvenements returned, and MessageEvenements turns it into the text to show.
 */
#include "LectureEvenements.h"

#include "programmer/DeviceSecrets.h"
#include "programmer/Identification.h"
#include "programmer/ProgrammerSearch.h"
#include "programmer/SerialControl.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

using namespace ZoneEvenements;

namespace {
const QString sectionP0027 = QStringLiteral("P0027");
// The model and address passed to initLiaison: 0 and 255 for the card, 4 and 251 for the terminal.
constexpr int ModeleCarte = 0;
constexpr int AdresseCarte = 255;
constexpr int ModeleTerminal = 4;
constexpr int AdresseTerminal = 251;

bool arretDemande()
{
    // Polled between blocks, so a stop takes effect after the block in progress.
    return EtatCom().etat == EtatEchange::Stop;
}

// Card bytes [adresse, adresse + blocs × 132) into out; -1 stopped, 1 failure.
int litBlocs(AccesEvenements &acces, int adresse, int blocs, QByteArray &out)
{
    // Example: adresse 0 with 2 blocks reads bytes 0 to 263. A block shorter than 132 bytes is a
    // failure, a longer one is cut to 132, and each block adds 132 to the progress count.
    out.clear();
    for (int b = 0; b < blocs; ++b) {
        if (arretDemande())
            return -1;
        QByteArray bloc;
        if (acces.litBloc(adresse + b * BlocCarte, bloc) != 0 || bloc.size() < BlocCarte)
            return 1;
        out += bloc.left(BlocCarte);
        EtatCom().octetsFaits += BlocCarte;
    }
    return 0;
}

// Takes the record by value and returns it with its issue set, so callers can return in one line.
ReleveEvenements fin(ReleveEvenements releve, IssueLecture issue)
{
    releve.issue = issue;
    return releve;
}

// Steps common to the card read through the programmer and a card dump:
// identification from the first 264 bytes, then the ring.
ReleveEvenements identifie(QByteArrayView entete, QString *serie)
{
    // The serial goes out through *serie even when identification fails, so the caller can keep it
    // in the record it returns.
    ReleveEvenements releve;
    *serie = SerieCarte(entete);
    // A new unit is reported before the pro check, which a blank or all-zero serial would also
    // fail.
    if (CentraleNeuveCarte(entete))
        return fin(releve, IssueLecture::CentraleNeuve);
    if (!EstCentralePro(*serie))
        return fin(releve, IssueLecture::PasPro);
    releve.serie = *serie;
    releve.identifiee = true;
    releve.issue = IssueLecture::Ok;
    return releve;
}

ReleveEvenements decode(ReleveEvenements releve, QByteArrayView zone, const BornesAnneau &bornes)
{
    releve.evenements = ListeEvenements(DecodeAnneau(zone, bornes));
    // DecodeAnneau drops records with invalid dates, so a ring holding only those also reports no
    // event.
    releve.issue = releve.evenements.isEmpty() ? IssueLecture::AucunEvenement : IssueLecture::Ok;
    return releve;
}

ReleveEvenements litCarte(SerialControl &control, AccesEvenements &acces)
{
    ReleveEvenements releve;
    const int mode = Parametres().modeLiaison;
    // Loops until a flash card answers. A no to the question closes the port and abandons; a yes
    // tries again, after reopening the port if it was closed.
    for (;;) {
        CarteLue carte;
        if (DetecteCarte(control, carte) == 0 && carte.type == TypeCarte::Flash)
            break;
        if (!Boite().question(LitTexte(sectionP0027, QStringLiteral("PasCarteFlash"),
                QStringLiteral("Pas de carte flash dans le programmateur !*/*Voulez vous continuer?")))) {
            ClosePort(control);
            return fin(releve, IssueLecture::Abandon);
        }
        if (!control.isOpen() && !ReopenProg(mode, control))
            return fin(releve, IssueLecture::Abandon);
    }

    if (arretDemande())
        return fin(releve, IssueLecture::Arret);
    // The progress total for the reads below: two header blocks, the header block read again, then
    // the ring blocks.
    EtatCom().octetsTotal = 2 * BlocCarte + BlocCarte + BlocsEvenements * BlocCarte;
    QByteArray entete;
    // For the card, a positive result from initLiaison is a failure; 0 or less goes on.
    if (acces.initLiaison(ModeleCarte, AdresseCarte, Secrets().accessCode) > 0)
        return fin(releve, IssueLecture::ErreurLecture);
    if (const int r = litBlocs(acces, 0, 2, entete); r != 0)
        return fin(releve, r < 0 ? IssueLecture::Arret : IssueLecture::ErreurLecture);
    QString serie;
    releve = identifie(entete, &serie);
    releve.serie = serie;
    if (releve.issue != IssueLecture::Ok)
        return releve;

    // The link is opened again before the second header read, which gives the ring pointers from
    // block 0.
    if (acces.initLiaison(ModeleCarte, AdresseCarte, Secrets().accessCode) > 0)
        return fin(releve, IssueLecture::ErreurLecture);
    if (const int r = litBlocs(acces, 0, 1, entete); r != 0)
        return fin(releve, r < 0 ? IssueLecture::Arret : IssueLecture::ErreurLecture);
    const BornesAnneau bornes = BornesCarte(entete);
    // An empty ring ends here, without reading its blocks.
    if (AnneauVide(bornes))
        return fin(releve, IssueLecture::AucunEvenement);
    QByteArray zone;
    if (const int r = litBlocs(acces, CarteDebut, BlocsEvenements, zone); r != 0)
        return fin(releve, r < 0 ? IssueLecture::Arret : IssueLecture::ErreurLecture);
    // Of the blocks read from 48048, only the first 16000 bytes are decoded.
    return decode(std::move(releve), QByteArrayView(zone).first(CarteTaille), bornes);
}

ReleveEvenements litTerminal(SerialControl &control, AccesEvenements &acces)
{
    ReleveEvenements releve;
    const int mode = Parametres().modeLiaison;
    for (;;) {
        // The opposite test from the card: a result of 0 or less means the terminal answered.
        if (acces.initLiaison(ModeleTerminal, AdresseTerminal, Secrets().accessCode) <= 0)
            break;
        if (!Boite().question(LitTexte(sectionP0027, QStringLiteral("PasTPMF"),
                QStringLiteral("Le Terminal Portatif n'a pas été détecté !*/*Voulez vous continuer?")))) {
            ClosePort(control);
            // On abandon the line goes back to the card's 19200-baud settings.
            control.settings = ReglageLigne(SourceEvenements::Carte);
            return fin(releve, IssueLecture::Abandon);
        }
        if (!control.isOpen() && !ReopenProg(mode, control))
            return fin(releve, IssueLecture::Abandon);
    }

    if (arretDemande())
        return fin(releve, IssueLecture::Arret);
    EtatCom().octetsTotal = TerminalMemoire;
    QByteArray memoire;
    // A negative result is a stop; any other nonzero result, or less than 64 KiB of memory, is a
    // read error.
    const int r = acces.litMemoireTerminal(memoire);
    if (r < 0)
        return fin(releve, IssueLecture::Arret);
    if (r != 0 || memoire.size() < TerminalMemoire)
        return fin(releve, IssueLecture::ErreurLecture);
    releve.serie = SerieTerminal(memoire);
    if (CentraleNeuve(releve.serie))
        return fin(releve, IssueLecture::CentraleNeuve);
    if (!EstCentralePro(releve.serie))
        return fin(releve, IssueLecture::PasPro);
    releve.identifiee = true;
    // The serial comes from bytes 16468 to 16471, and the ring is the 3200 bytes from 62080, read
    // with pointers 0 and 3200.
    return decode(std::move(releve), QByteArrayView(memoire).sliced(TerminalDebut, TerminalTaille), BornesTerminal());
}
} // namespace

QString ReglageLigne(SourceEvenements source)
{
    return source == SourceEvenements::Terminal ? QStringLiteral("115200,N,8,1") : QStringLiteral("19200,N,8,1");
}

QString MessageEvenements(IssueLecture issue, SourceEvenements source)
{
    switch (issue) {
    case IssueLecture::ErreurLecture:
        return source == SourceEvenements::Carte
            ? LitTexte(sectionP0027, QStringLiteral("ErrLecFlash"),
                QStringLiteral("Erreur au cours de la lecture de la carte flash ! Vérifiez*/*que la carte flash est "
                               "correctement insérée sur son support !"))
            : LitTexte(sectionP0027, QStringLiteral("ErrLecTMPF"),
                QStringLiteral("Erreur au cours de la lecture de la mémoire du Terminal Portable !"));
    case IssueLecture::CentraleNeuve:
        return LitTexte(sectionP0027, QStringLiteral("ErrFlashVide"),
            QStringLiteral("Les données lues proviennent d'une centrale neuve !"));
    case IssueLecture::PasPro:
        return LitTexte(sectionP0027, QStringLiteral("ErrFlashPasPro"),
            QStringLiteral("Les données lues ne proviennent pas d'une centrale Virdel Pro !"));
    case IssueLecture::AucunEvenement:
        return LitTexte(QStringLiteral("Evt"), QStringLiteral("NonEvt"),
            QStringLiteral("Aucun événement enregistré sur cette centrale !"));
    // Any issue not listed above, Ok included, gives an empty text.
    default:
        return {};
    }
}

ReleveEvenements LitEvenements(SerialControl &control, SourceEvenements source, AccesEvenements &acces)
{
    const int mode = Parametres().modeLiaison;
    // A stop left from before is saved as rest, so restoring the state afterwards does not stop
    // the next read; setting Lecture also clears it for this one.
    const EtatEchange etatAvant = EtatCom().etat == EtatEchange::Stop ? EtatEchange::Repos : EtatCom().etat;
    EtatCom().etat = EtatEchange::Lecture;
    EtatCom().octetsFaits = 0;
    EtatCom().octetsTotal = 0;
    // The port is closed and reopened at the source's speed; the port number from the parameters
    // is used when the control has none.
    ClosePort(control);
    control.settings = ReglageLigne(source);
    if (control.commPort <= 0 && Parametres().portProg > 0)
        control.commPort = Parametres().portProg;
    if (!ReopenProg(mode, control)) {
        // A failed open does not leave the terminal's settings on the line.
        if (source == SourceEvenements::Terminal)
            control.settings = ReglageLigne(SourceEvenements::Carte);
        EtatCom().etat = etatAvant;
        ReleveEvenements releve;
        return fin(releve, IssueLecture::Abandon);
    }
    ReleveEvenements releve
        = source == SourceEvenements::Carte ? litCarte(control, acces) : litTerminal(control, acces);
    EtatCom().etat = etatAvant;
    return releve;
}

ReleveEvenements LitEvenementsDump(const QByteArray &carte)
{
    ReleveEvenements releve;
    // The dump must reach the end of the decoded area, 48048 + 16000 bytes. The same
    // identification, pointers and decoding as the card read follow, with no device.
    if (carte.size() < CarteDebut + CarteTaille)
        return fin(releve, IssueLecture::ErreurLecture);
    QString serie;
    releve = identifie(QByteArrayView(carte).first(2 * BlocCarte), &serie);
    releve.serie = serie;
    if (releve.issue != IssueLecture::Ok)
        return releve;
    const BornesAnneau bornes = BornesCarte(QByteArrayView(carte).first(BlocCarte));
    if (AnneauVide(bornes))
        return fin(releve, IssueLecture::AucunEvenement);
    return decode(std::move(releve), QByteArrayView(carte).sliced(CarteDebut, CarteTaille), bornes);
}
