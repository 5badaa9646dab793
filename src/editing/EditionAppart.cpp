/*
 * Checks and applies the apartment dialogs' input against the unit current in the selection
 * context. The Verifie functions return a Refus and leave apartments, keys and records alone,
 * apart from completing the internal number typed in the form. Their matching Cree, Modifie and
 * Supprime functions then change apartments, keys and records, and keep the context's pointers
 * valid. For RTC dialogs and code CodeProRTC units, they also write key and record changes to the
 * unit's journal. The apply functions use the current unit, apartment and key without testing
 * them, so the matching check comes first. An apartment left with no key and no record is removed
 * through OteAppartSiVide.
 */
#include "EditionAppart.h"

#include "ContexteSelection.h"
#include "model/CCentrale.h"
#include "model/FormesTexte.h"
#include "startup/Textes.h"

#include <algorithm>

namespace {
// The ok flag is not read; the normalised text is used as NormaliseNumTel returns it.
QString numTelSaisi(const SaisieAppart &s)
{
    bool ok = false;
    return NormaliseNumTel(s.numTel, &ok);
}

CPlatine *ajouteFiche(CAppart &appart, const LigneFiche &l, const QString &telDefaut)
{
    std::unique_ptr<CPlatine> fiche;
    // The record's class follows the apartment's genre: CPlatineRTC for an RTC apartment,
    // CPlatineCom otherwise.
    if (appart.Genre() == GenreAppart::RTC)
        fiche = std::make_unique<CPlatineRTC>();
    else
        fiche = std::make_unique<CPlatineCom>();
    fiche->SetNom(FormeFiche(l.nom));
    fiche->SetId(FormeFiche(l.id));
    fiche->SetNumAppel(l.appel);
    // New records pass GroupeNormal as GroupeDeTexte's fallback; updates below pass the record's
    // current group instead.
    fiche->SetGroupe(GroupeDeTexte(l.groupe, GroupeNormal));
    fiche->SetNumtel(l.tel.isEmpty() ? telDefaut : l.tel);
    // fiche is destroyed on return, so the pointer handed back is the one AjoutePlatine gives, not
    // fiche's.
    return appart.AjoutePlatine(*fiche);
}

// Lines i stand for records i + 1: a named line updates or appends its
// record, a line without a name removes it. A record of a telephone-line
// unit rings the apartment's number: a line without a number of its own,
// or whose number is the apartment's previous one (telAvant), takes the
// apartment's number now (telDefaut); only a number of the record's own
// stays as it is.
void majFiches(CAppart &appart, LignesFiche lignes, const QString &telDefaut, const QString &telAvant = {})
{
    // Works on the by-value copy of the lines; e.g. with old number A and new number B, a line
    // still showing A is emptied here and so takes B below, while a line with its own number C
    // keeps C.
    for (LigneFiche &l : lignes)
        if (!telAvant.isEmpty() && l.tel == telAvant)
            l.tel.clear();
    // Counted before any change, so records appended in this loop never make later lines update
    // them.
    const qint32 avant = appart.GetNbPlatine();
    QList<qint32> otees;
    for (int i = 0; i < NbLignesFiche; ++i) {
        const LigneFiche &l = lignes[size_t(i)];
        if (i + 1 > avant) {
            if (!l.nom.isEmpty())
                ajouteFiche(appart, l, telDefaut);
            continue;
        }
        CPlatine *fiche = appart.GetPlatine(i + 1);
        if (l.nom.isEmpty()) {
            // Removal waits until the end, because deleting now would shift the positions that the
            // following lines refer to.
            otees.append(i + 1);
            continue;
        }
        fiche->SetGroupe(GroupeDeTexte(l.groupe, fiche->GetGroupe()));
        fiche->SetId(FormeFiche(l.id));
        fiche->SetNom(FormeFiche(l.nom));
        fiche->SetNumAppel(l.appel);
        fiche->SetNumtel(l.tel.isEmpty() ? telDefaut : l.tel);
    }
    // From the last: each removal leaves the earlier positions in place.
    std::sort(otees.begin(), otees.end(), std::greater<qint32>());
    for (qint32 position : otees)
        appart.SupprimePlatine(position);
}

// The lines against the apartment's records: count, telephone number, and
// each line's name, identifier and call number as typed (and group).
bool fichesChangees(const CAppart &appart, const LignesFiche &lignes, const QString &tel, bool avecGroupe)
{
    // A different count of filled lines or a different apartment number counts as a change at
    // once; e.g. three filled lines against two records returns true.
    const qint32 a = appart.GetNbPlatine();
    if (NbLignesRemplies(lignes) != a || tel != appart.GetNumTel())
        return true;
    for (int i = 0; i < NbLignesFiche && i < a; ++i) {
        const LigneFiche &l = lignes[size_t(i)];
        const CPlatine *f = appart.GetPlatine(i + 1);
        if (l.nom != f->GetNom() || l.id != f->GetId() || l.appel != f->GetNumAppel())
            return true;
        // The group is compared through GroupeDeTexte with the stored group as fallback, so a line
        // whose group text gives back the stored group counts as unchanged.
        if (avecGroupe && GroupeDeTexte(l.groupe, f->GetGroupe()) != f->GetGroupe())
            return true;
    }
    return false;
}

ContexteFiches contexteFiches(const ContexteSelection &ctx, const SaisieAppart &s, const CAppart *exclu)
{
    ContexteFiches c;
    c.code = ctx.codeCentrale();
    c.numCombine = s.numCombine;
    c.numTel = numTelSaisi(s);
    c.centrale = ctx.centraleCourante;
    c.exclu = exclu;
    return c;
}

Refus verifieLignes(
    const ContexteSelection &ctx, SaisieAppart &s, const CAppart *exclu, bool creation, bool avecLimite = true)
{
    const CCentrale &centrale = *ctx.centraleCourante;
    if (avecLimite) {
        // a is the number of records the edited apartment already holds, 0 for a creation;
        // LimiteFiches gets it with the unit's total and the count of filled lines.
        const qint32 a = exclu ? exclu->GetNbPlatine() : 0;
        Refus r
            = LimiteFiches(centrale.GetCentrale(), centrale.GetNbPlatine(), a, NbLignesRemplies(s.lignes), creation);
        if (!r.accepte())
            return r;
    }
    return VerifFichesPlatine(s.lignes, contexteFiches(ctx, s, exclu));
}

Refus memeAppart(const CCentrale &centrale, const QString &nom)
{
    // Compares stored names with the candidate in the form TexteStockable would store it, ignoring
    // case, so a typed name matches the stored name it would become.
    for (qint32 i = 1; i <= centrale.GetNbAppart(); ++i)
        if (centrale.GetAppart(i)->GetNom().compare(TexteStockable(nom), Qt::CaseInsensitive) == 0)
            return refus("ErrMemeAppart",
                QStringLiteral("Ce nom d'appartement est déjà enregistré pour cette centrale !"),
                QStringLiteral("TxtAppart"), true);
    return {};
}

Refus telephone(const SaisieAppart &s)
{
    // A blank number gets its own message before VerifieNumTel checks the format.
    if (s.numTel.trimmed().isEmpty())
        return refus("NumTelVide", QStringLiteral("Veuillez entrer le numéro de téléphone de l'appartement !"),
            QStringLiteral("TxtTelApp"));
    return VerifieNumTel(s.numTel);
}

qint32 positionCle(const CAppart &appart, const CCle *cle)
{
    // Matches by address rather than EstEgal, so the exact key is found even among equal ones;
    // returns -1 when the key is absent.
    for (qint32 i = 1; i <= appart.GetNbCle(); ++i)
        if (appart.GetCle(i) == cle)
            return i;
    return -1;
}
} // namespace

Refus VerifieNomAppartNeuf(const CCentrale &centrale, const QString &nom)
{
    return memeAppart(centrale, nom);
}

const CAppart *AppartDeNumTel(const CCentrale &centrale, const QString &numero, const CAppart *sauf)
{
    for (qint32 i = 1; i <= centrale.GetNbAppart(); ++i) {
        const CAppart *a = centrale.GetAppart(i);
        // An empty number never matches, so apartments without a number are never reported as
        // sharing one.
        if (a != sauf && !numero.isEmpty() && a->GetNumTel() == numero)
            return a;
    }
    return nullptr;
}

QString TexteStockable(const QString &texte)
{
    QString t = OteVirgules(texte);
    // Stored texts never hold a double quote: each one becomes a single quote.
    t.replace(u'"', u'\'');
    return t;
}

QString FormeFiche(const QString &texte)
{
    // Every accented letter, capitals included, keeps its base letter.
    QString base;
    base.reserve(texte.size());
    for (QChar c : TexteStockable(texte)) {
        const QString d = c.decomposition();
        // Only a decomposition that starts with an ASCII letter is used; e.g. 'É' decomposes to
        // 'E' plus an accent and gives 'E'. Any other character goes on unchanged to OteAccents.
        base += !d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter() ? d.at(0) : c;
    }
    return OteAccents(base);
}

int PortesUtilisables(int code)
{
    return code == CodeVirdel ? 4 : 1;
}

void Journalise(CCentrale &centrale, quint8 operation, const QString &ident)
{
    if (CJournal *journal = centrale.GetJournal())
        journal->Ajout(CAction(operation, ident));
}

QString IdentFiches(const CAppart &appart)
{
    const QString numero = appart.GetNumCombine();
    // Records of an apartment without an internal number are logged under 0000.
    return numero.isEmpty() ? QStringLiteral("0000") : numero;
}

QString ProchainNumeroInterne(const CCentrale &centrale)
{
    // An empty unit starts at 0001.
    if (centrale.GetNbAppart() == 0)
        return QStringLiteral("0001");
    // Starts at 1, and only numeric numbers of at most nine digits count, well inside qint64; e.g.
    // 0003, 0012 and ABCD give 12 to NumeroInterneApres.
    qint64 plusGrand = 1;
    for (qint32 i = 1; i <= centrale.GetNbAppart(); ++i) {
        const QString numero = centrale.GetAppart(i)->GetNumCombine();
        if (EstNumerique(numero) && numero.size() <= 9)
            plusGrand = std::max<qint64>(plusGrand, numero.toLongLong());
    }
    return NumeroInterneApres(plusGrand);
}

CAppart *AppartDeNom(CCentrale &centrale, const QString &nom, const CAppart *sauf)
{
    for (qint32 i = 1; i <= centrale.GetNbAppart(); ++i) {
        CAppart *a = centrale.GetAppart(i);
        if (a != sauf && a->GetNom().compare(nom, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

void EcritDroits(CCle &cle, const SaisieCle &s, int nbPortes, bool creation, bool tout)
{
    // With tout false, only the parts the form marks as touched are written, so an edit keeps the
    // key's untouched rights.
    if (tout || s.semaineTouchee)
        cle.SetSemaine(TexteSemaine(s.jours));
    if (tout || s.portesTouchees)
        for (int n = 1; n <= nbPortes; ++n) {
            // Only the first nbPortes doors are written; the others keep what they held.
            const bool ouvre = s.portes[size_t(n - 1)];
            // On an edit, each usable door is written open or closed; on a creation, only closed
            // doors are written, so an open door keeps the new key's default.
            if (!creation)
                cle.SetPorte(ouvre ? QString::fromUtf16(MarqueOuvre) : QString(), n);
            else if (!ouvre)
                cle.SetPorte(QString(), n);
        }
    if (tout || s.plagesTouchees)
        for (int n = 1; n <= NbPlages; ++n) {
            const QString texte = s.plages.texte(n);
            // On a creation, a range equal to that slot's default is not written.
            if (!creation || texte != PlageParDefaut(n))
                cle.SetPlage(texte, n);
        }
}

Refus VerifieCreation(const ContexteSelection &ctx, GenreDialogue genre, SaisieAppart &s)
{
    const CCentrale *centrale = ctx.centraleCourante;
    if (!centrale)
        return refus("NonSelCen", QStringLiteral("Veuillez sélectionner le type de centrale !"));
    const int code = centrale->GetCentrale();
    // P0020 and P0022 test the name as it leaves its box, before anything else.
    if (genre != GenreDialogue::Standard && !s.cle.nom.isEmpty())
        if (Refus r = memeAppart(*centrale, s.cle.nom); !r.accepte())
            return r;
    if (Refus r = VerifieSaisieCle(s.cle, genre, true); !r.accepte())
        return r;
    // The count warning shown on leaving the box is a refusal here: a unit
    // never holds more keys than it can take.
    if (Refus r = LimiteCles(genre, code, centrale->GetNbCle(), s.cle.nbCles.toLongLong()); !r.accepte())
        return r;
    if (genre == GenreDialogue::RTC)
        if (Refus r = telephone(s); !r.accepte())
            return r;
    // Standard dialog on a CodeProPlatine unit: the internal number is completed by CompleteQuatre
    // and written back into s, so creation uses the completed form; records are checked only when
    // a number or a filled line is given.
    if (code == CodeProPlatine && genre == GenreDialogue::Standard) {
        s.numCombine = CompleteQuatre(s.numCombine);
        if (!s.numCombine.isEmpty() || NbLignesRemplies(s.lignes) > 0)
            if (Refus r = verifieLignes(ctx, s, nullptr, true); !r.accepte())
                return r;
    }
    if (genre == GenreDialogue::RTC && NbLignesRemplies(s.lignes) > 0)
        if (Refus r = verifieLignes(ctx, s, nullptr, true); !r.accepte())
            return r;
    // In the standard dialog the name is checked only here, last; the other dialogs checked it at
    // the top when a name was typed.
    return memeAppart(*centrale, s.cle.nom);
}

void CreeAppartement(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s)
{
    CCentrale &centrale = *ctx.centraleCourante;
    const int code = centrale.GetCentrale();
    // The apartment is filled in before AjouteAppart takes it, and the pointer AjouteAppart
    // returns becomes current.
    std::unique_ptr<CAppart> nouvel = centrale.NouvelAppart();
    nouvel->SetNom(TexteStockable(s.cle.nom));
    nouvel->SetLabel(TexteStockable(s.cle.label));
    const QString tel = numTelSaisi(s);
    if (genre == GenreDialogue::RTC) {
        // The internal number is computed before this apartment is added, so it follows the unit's
        // existing numbers.
        nouvel->SetNumCombine(ProchainNumeroInterne(centrale));
        nouvel->SetNumtel(tel);
    } else if (code == CodeProPlatine) {
        nouvel->SetNumCombine(s.numCombine);
    }
    if (genre == GenreDialogue::Boite && s.boiteChoisie)
        nouvel->SetNumBoite(s.boite);
    CAppart *appart = centrale.AjouteAppart(std::move(nouvel));
    ctx.appartCourant = appart;

    CCleVirdel cle;
    // One set of rights is written once and then appended n times; e.g. nbCles "3" appends three
    // identical keys.
    EcritDroits(cle, s.cle, PortesUtilisables(code), true, false);
    const qint64 n = s.cle.nbCles.toLongLong();
    appart->ReserveCles(qint32(n));
    for (qint64 i = 0; i < n; ++i)
        appart->AjouteVirdel(cle);

    // Records are added only for CodeProPlatine and CodeProRTC units; each takes the apartment's
    // number when its line has none.
    if (code == CodeProPlatine || code == CodeProRTC) {
        for (const LigneFiche &l : s.lignes)
            if (l.remplie())
                ajouteFiche(*appart, l, tel);
        if (genre == GenreDialogue::RTC && appart->GetNbPlatine() > 0)
            Journalise(centrale, OpAjoutFiche, IdentFiches(*appart));
    }
}

Refus VerifieModification(const ContexteSelection &ctx, GenreDialogue genre, SaisieAppart &s)
{
    const CCentrale *centrale = ctx.centraleCourante;
    // Editing needs a current unit, apartment and key.
    if (!centrale || !ctx.appartCourant || !ctx.cleCourante)
        return refus("SelCleSup", QStringLiteral("Veuillez sélectionner l'enregistrement à supprimer !"));
    const int code = centrale->GetCentrale();
    if (s.cadreFiches)
        if (Refus r = NomFicheVide(s.lignes); !r.accepte())
            return r;
    if (Refus r = VerifieSaisieCle(s.cle, genre, false); !r.accepte())
        return r;
    const int l = NbLignesRemplies(s.lignes);
    if (genre == GenreDialogue::Standard && code == CodeProPlatine && s.cadreFiches) {
        s.numCombine = CompleteQuatre(s.numCombine);
        // Records are checked when lines are filled, or when an editable internal number is given;
        // the record count limit applies only when a line is filled (avecLimite is l > 0).
        if (l > 0 || (s.combineModifiable && !s.numCombine.isEmpty()))
            return verifieLignes(ctx, s, ctx.appartCourant, false, l > 0);
    }
    if (genre == GenreDialogue::RTC) {
        // Unlike creation, a blank number gets no message of its own here; VerifieNumTel alone
        // judges it.
        if (Refus r = VerifieNumTel(s.numTel); !r.accepte())
            return r;
        if (l > 0)
            return verifieLignes(ctx, s, ctx.appartCourant, false);
    }
    return {};
}

void ModifieFiches(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s)
{
    CCentrale &centrale = *ctx.centraleCourante;
    CAppart &appart = *ctx.appartCourant;
    const int code = centrale.GetCentrale();
    if (genre == GenreDialogue::Standard && code == CodeProPlatine && s.cadreFiches) {
        // With no filled line and a fixed internal number, the records and the number are left
        // alone.
        if (NbLignesRemplies(s.lignes) > 0 || s.combineModifiable) {
            // The default number is empty: a record without a number of its own gets none.
            majFiches(appart, s.lignes, {});
            appart.SetNumCombine(s.numCombine);
        }
        return;
    }
    if (genre != GenreDialogue::RTC)
        return;
    const QString tel = numTelSaisi(s);
    // Computed before any change, because majFiches and SetNumtel below alter what fichesChangees
    // reads.
    const bool changees = fichesChangees(appart, s.lignes, tel, false);
    if (NbLignesRemplies(s.lignes) > 0) {
        // The apartment's previous number is passed as telAvant before SetNumtel replaces it, so
        // lines still showing it move to the new number.
        majFiches(appart, s.lignes, tel, appart.GetNumTel());
    } else {
        // With no filled line, every record is removed, starting from the last.
        while (appart.GetNbPlatine() > 0)
            appart.SupprimePlatine(appart.GetNbPlatine());
    }
    appart.SetNumtel(tel);
    // Logged only on a real change: a modification while records remain, a deletion once none are
    // left.
    if (changees)
        Journalise(centrale, appart.GetNbPlatine() > 0 ? OpModifFiche : OpSupprFiche, IdentFiches(appart));
}

CibleCle CibleDeCle(ContexteSelection &ctx, const SaisieAppart &s, CAppart **autre)
{
    const QString nom = TexteStockable(s.cle.nom);
    *autre = nullptr;
    // The typed name in its stored form decides the target. The same name, ignoring case, keeps
    // the key where it is. Another existing apartment of that name receives the key. An unknown
    // name yields a new apartment.
    if (nom.compare(ctx.appartCourant->GetNom(), Qt::CaseInsensitive) == 0)
        return CibleCle::Reste;
    *autre = AppartDeNom(*ctx.centraleCourante, nom, ctx.appartCourant);
    return *autre ? CibleCle::Deplace : CibleCle::Nouvel;
}

void ModifieCle(ContexteSelection &ctx, GenreDialogue genre, const SaisieAppart &s, CibleCle cible, CAppart *autre)
{
    CCentrale &centrale = *ctx.centraleCourante;
    CAppart *appart = ctx.appartCourant;
    CCle *cle = ctx.cleCourante;
    const int code = centrale.GetCentrale();
    const int nbPortes = PortesUtilisables(code);
    const SaisieCle &k = s.cle;

    // Logged before any change, and only in the RTC dialog, for a key with a serial, when a right
    // was touched.
    if (genre == GenreDialogue::RTC && !cle->GetSerie().isEmpty()
        && (k.portesTouchees || k.plagesTouchees || k.semaineTouchee))
        Journalise(centrale, OpModifCle, cle->GetSerie());

    // The label is written only when touched, while the number and the box are written whenever
    // the dialog has them.
    if (cible == CibleCle::Reste) {
        if (k.labelTouche)
            appart->SetLabel(TexteStockable(k.label));
        if (genre == GenreDialogue::RTC)
            appart->SetNumtel(numTelSaisi(s));
        if (genre == GenreDialogue::Boite && s.boiteChoisie)
            appart->SetNumBoite(s.boite);
        EcritDroits(*cle, k, nbPortes, false, false);
        return;
    }

    // The key leaves its apartment: a new key (same badge) in the target.
    CCleVirdel nouvelle;
    // The new key takes the badge data (colour, key type, GetMestral value, serial) from the old
    // key and all its rights from the form, since tout is true.
    nouvelle.SetCouleur(cle->GetCouleur());
    nouvelle.SetTypecle(cle->GetTypeCle());
    nouvelle.SetMestral(cle->GetMestral());
    nouvelle.SetSerie(cle->GetSerie());
    EcritDroits(nouvelle, k, nbPortes, false, true);
    // The old key goes first, and its apartment may be removed; autre was found excluding that
    // apartment, so it survives the removal.
    appart->SupprimeVirdel(positionCle(*appart, cle));
    ctx.cleCourante = nullptr;
    OteAppartSiVide(ctx, appart);

    CAppart *cibleAppart = autre;
    if (cible == CibleCle::Nouvel) {
        std::unique_ptr<CAppart> nouvel = centrale.NouvelAppart();
        nouvel->SetLabel(TexteStockable(k.label));
        nouvel->SetNom(TexteStockable(k.nom));
        if (genre == GenreDialogue::RTC) {
            nouvel->SetNumtel(numTelSaisi(s));
            // The number is computed before the new apartment is added, as in CreeAppartement.
            nouvel->SetNumCombine(ProchainNumeroInterne(centrale));
        }
        if (genre == GenreDialogue::Boite && s.boiteChoisie)
            nouvel->SetNumBoite(s.boite);
        cibleAppart = centrale.AjouteAppart(std::move(nouvel));
    }
    ctx.appartCourant = cibleAppart;
    // The moved key becomes current in its new apartment.
    ctx.cleCourante = cibleAppart->AjouteVirdel(std::move(nouvelle));
}

Refus SupprimeCleCourante(ContexteSelection &ctx, GenreDialogue genre)
{
    CAppart *appart = ctx.appartCourant;
    if (!ctx.centraleCourante || !appart || !ctx.cleCourante)
        return refus("SelCleSup", QStringLiteral("Veuillez sélectionner l'enregistrement à supprimer !"));
    // GetPosCle below 1 means the current key is not in this apartment.
    const qint32 position = appart->GetPosCle(*ctx.cleCourante);
    if (position < 1)
        return refus("SelCleSup", QStringLiteral("Veuillez sélectionner l'enregistrement à supprimer !"));
    // The serial is copied before the removal so it can still be logged.
    const QString serie = appart->GetCle(position)->GetSerie();
    if (genre == GenreDialogue::RTC && !serie.isEmpty())
        Journalise(*ctx.centraleCourante, OpSupprCle, serie);
    appart->SupprimeVirdel(position);
    ctx.cleCourante = nullptr;
    OteAppartSiVide(ctx, appart);
    return {};
}

Refus VerifieFichesAppart(const ContexteSelection &ctx, SaisieAppart &s)
{
    if (!ctx.centraleCourante || !ctx.appartCourant)
        return refus("SelCleSup", QStringLiteral("Veuillez sélectionner l'enregistrement à supprimer !"));
    // Checks run in this order: record names, then the number for CodeProRTC units, then the
    // record rules; the first refusal is shown.
    if (Refus r = NomFicheVide(s.lignes); !r.accepte())
        return r;
    if (ctx.codeCentrale() == CodeProRTC)
        if (Refus r = VerifieNumTel(s.numTel); !r.accepte())
            return r;
    return VerifFichesPlatine(s.lignes, contexteFiches(ctx, s, ctx.appartCourant));
}

void ModifieFichesAppart(ContexteSelection &ctx, const SaisieAppart &s)
{
    CCentrale &centrale = *ctx.centraleCourante;
    CAppart *appart = ctx.appartCourant;
    if (centrale.GetCentrale() == CodeProRTC) {
        const QString tel = numTelSaisi(s);
        // Run before SetNumtel so the old number is still there to compare; here group changes
        // count too, unlike in ModifieFiches.
        const bool changees = fichesChangees(*appart, s.lignes, tel, true);
        const QString avant = appart->GetNumTel();
        appart->SetNumtel(tel);
        majFiches(*appart, s.lignes, tel, avant);
        if (changees)
            Journalise(centrale, appart->GetNbPlatine() > 0 ? OpModifFiche : OpSupprFiche, IdentFiches(*appart));
    } else {
        majFiches(*appart, s.lignes, {});
    }
    // Removing the last record can leave the apartment empty.
    OteAppartSiVide(ctx, appart);
}

void SupprimeFicheCourante(ContexteSelection &ctx)
{
    CAppart *appart = ctx.appartCourant;
    if (!ctx.centraleCourante || !appart || !ctx.platineCourante)
        return;
    const qint32 position = appart->GetPosPlatine(*ctx.platineCourante);
    // Cleared before the position test, so the record pointer never stays current after this call.
    ctx.platineCourante = nullptr;
    if (position < 1)
        return;
    appart->SupprimePlatine(position);
    // For CodeProRTC units, the log says modification while records remain and deletion once none
    // are left.
    if (ctx.codeCentrale() == CodeProRTC)
        Journalise(
            *ctx.centraleCourante, appart->GetNbPlatine() > 0 ? OpModifFiche : OpSupprFiche, IdentFiches(*appart));
    OteAppartSiVide(ctx, appart);
}

Refus AjouteCleVide(ContexteSelection &ctx)
{
    CCentrale *centrale = ctx.centraleCourante;
    // Without a current unit or apartment, nothing is added and no refusal is returned.
    if (!centrale || !ctx.appartCourant)
        return {};
    // The same limit as CentralePleine; e.g. at the maximum, the refusal is returned and no key is
    // added.
    if (centrale->GetNbCle() >= MaxClesCentrale(centrale->GetCentrale()))
        return refus("MaxCle", QStringLiteral("Vous ne pouvez plus ajouter de clés dans cette centrale !"));
    ctx.appartCourant->AjouteVirdel(CCleVirdel());
    return {};
}

bool OteAppartSiVide(ContexteSelection &ctx, CAppart *appart)
{
    CCentrale *centrale = ctx.centraleCourante;
    // An apartment holding a key or a record stays; the return value tells whether one was
    // removed.
    if (!centrale || !appart || appart->GetNbCle() > 0 || appart->GetNbPlatine() > 0)
        return false;
    // The apartment itself, even when another one bears the same name.
    for (qint32 i = 1; i <= centrale->GetNbAppart(); ++i) {
        if (centrale->GetAppart(i) == appart) {
            // The current apartment is cleared only when it is the removed one, so a caller that
            // already moved it elsewhere keeps its choice.
            if (ctx.appartCourant == appart)
                ctx.appartCourant = nullptr;
            centrale->SupprimeAppart(i);
            return true;
        }
    }
    return false;
}
