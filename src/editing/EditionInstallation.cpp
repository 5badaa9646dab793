/*
 * Carries out the residence and unit dialogs on the installation held by a ContexteSelection. Each
 * operation strips commas from the typed texts and runs its check (VerifieNomResidence, or
 * VerifieCentrale through verifie). A refused check returns its Refus before any list or selection
 * is touched. Creations call aucuneResidence or aucuneCentrale, append the new item at the end and
 * make it current with its 1-based index. Deletions find the item by name, clear the selection,
 * then remove it.
 */
#include "EditionInstallation.h"

#include "ContexteSelection.h"
#include "startup/Textes.h"

namespace {
QStringList nomsResidences(const Residences &residences)
{
    QStringList noms;
    for (const auto &residence : residences)
        noms.append(residence->GetNom());
    return noms;
}

// Every text field loses its commas, door names and both letter-box counts included; the family
// code stays as typed.
void oteVirgules(FicheCentrale &f)
{
    f.nom = OteVirgules(f.nom);
    f.canon = OteVirgules(f.canon);
    f.motDePasse = OteVirgules(f.motDePasse);
    for (QString &porte : f.portes)
        porte = OteVirgules(porte);
    f.nbBoites = OteVirgules(f.nbBoites);
    f.nbTableaux = OteVirgules(f.nbTableaux);
}

// Names of the residence's units other than `exclue` (by the units' own
// equality); every unit when exclue is null.
QStringList autresNoms(const CResidence *residence, const CCentrale *exclue)
{
    QStringList noms;
    if (!residence)
        return noms;
    for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i) {
        const CCentrale *c = residence->GetCentrale(i);
        if (!exclue || !c->EstEgal(*exclue))
            noms.append(c->GetNom());
    }
    return noms;
}

// On creation courante is null, so the new name is compared with every unit of the residence. On
// modification the unit being edited is left out, so its own name is not among those compared.
Refus verifie(const ContexteSelection &ctx, const FicheCentrale &f, const CCentrale *courante)
{
    SaisieCentrale s;
    s.nom = f.nom;
    s.residenceChoisie = ctx.residenceCourante != nullptr;
    s.code = f.code;
    s.canon = f.canon;
    s.motDePasse = f.motDePasse;
    s.nbBoites = f.nbBoites;
    s.nbTableaux = f.nbTableaux;
    s.autresNoms = autresNoms(ctx.residenceCourante, courante);
    return VerifieCentrale(s);
}
} // namespace

Refus CreeResidence(ContexteSelection &ctx, const QString &saisie)
{
    const QString nom = OteVirgules(saisie);
    Refus refus = VerifieNomResidence(nom, nomsResidences(ctx.residences));
    if (!refus.accepte())
        return refus;
    ctx.aucuneResidence();
    ctx.residenceCourante = ctx.residences.Ajoute(CResidence(nom));
    // The new residence is last in the list, so its 1-based index is the new count: with two
    // residences before, it becomes 3.
    ctx.indexResidence = ctx.residences.Count();
    return {};
}

Refus RenommeResidence(ContexteSelection &ctx, const QString &saisie)
{
    const QString nom = OteVirgules(saisie);
    const QString courant = ctx.residenceCourante ? ctx.residenceCourante->GetNom() : QString();
    Refus refus = VerifieNomResidence(nom, nomsResidences(ctx.residences), courant);
    // With no current residence, an accepted check returns an accepted Refus and nothing is
    // renamed.
    if (!refus.accepte() || !ctx.residenceCourante)
        return refus;
    ctx.residenceCourante->SetNom(nom);
    return {};
}

bool ResidenceNonVide(const ContexteSelection &ctx)
{
    return ctx.residenceCourante && ctx.residenceCourante->Get_QteCentrales() > 0;
}

void SupprimeResidenceCourante(ContexteSelection &ctx)
{
    if (!ctx.residenceCourante)
        return;
    // The position is looked up by name while the current residence is still set; the selection is
    // cleared before the removal.
    const qint32 position = ctx.residences.Position(ctx.residenceCourante->GetNom());
    ctx.aucuneResidence();
    ctx.residences.Supprime(position);
}

Refus CreeCentrale(ContexteSelection &ctx, FicheCentrale f)
{
    oteVirgules(f);
    Refus refus = verifie(ctx, f, nullptr);
    if (!refus.accepte())
        return refus;
    // Dereferenced without a null test; the check was told through residenceChoisie whether a
    // residence is current.
    CResidence &residence = *ctx.residenceCourante;
    const qint32 position = residence.Get_QteCentrales() + 1;
    const bool boite = f.code == CodeBoite;
    // Counts are read only for the letter-box family, where a non-numeric text gives 0 through
    // toShort; any other family stores 0 for both.
    CCentrale *centrale = residence.AjouteCentrale(f.nom, position, f.code, f.motDePasse, f.canon, f.portes[0],
        f.portes[1], f.portes[2], f.portes[3], boite ? qint16(f.nbBoites.toShort()) : qint16(0),
        boite ? qint16(f.nbTableaux.toShort()) : qint16(0));
    ctx.aucuneCentrale();
    ctx.centraleCourante = centrale;
    ctx.indexCentrale = position;
    ctx.vueGrille = f.code;
    return {};
}

Refus ModifieCentrale(ContexteSelection &ctx, FicheCentrale f)
{
    oteVirgules(f);
    CCentrale *centrale = ctx.centraleCourante;
    Refus refus = verifie(ctx, f, centrale);
    if (!refus.accepte() || !centrale)
        return refus;
    // The family comes from the unit, not from f.code. It decides how many door names are written
    // (4 for CodeVirdel, else 1), whether canon is stored as address or as serial number, and
    // whether the letter-box counts are stored.
    const int code = centrale->GetCentrale();
    centrale->SetNom(f.nom);
    centrale->SetMotdepasse(f.motDePasse);
    for (qint16 porte = 1; porte <= (code == CodeVirdel ? 4 : 1); ++porte)
        centrale->SetNomPorte(f.portes[porte - 1], porte);
    if (code == CodeVirdel)
        centrale->SetAdresse(f.canon);
    else
        centrale->SetNumCanon(f.canon);
    if (code == CodeBoite) {
        centrale->SetNbBoite(f.nbBoites.toShort());
        centrale->SetNbTableaux(f.nbTableaux.toShort());
    }
    return {};
}

bool CentraleNonVide(const ContexteSelection &ctx)
{
    return ctx.centraleCourante && ctx.centraleCourante->GetNbAppart() > 0;
}

void SupprimeCentraleCourante(ContexteSelection &ctx)
{
    if (!ctx.residenceCourante || !ctx.centraleCourante)
        return;
    // The name is copied before the selection is cleared; only the first unit with exactly that
    // name is removed.
    const QString nom = ctx.centraleCourante->GetNom();
    ctx.aucuneCentrale();
    for (qint32 i = 1; i <= ctx.residenceCourante->Get_QteCentrales(); ++i) {
        if (ctx.residenceCourante->GetCentrale(i)->GetNom() == nom) {
            ctx.residenceCourante->SupprimeCentrale(i);
            return;
        }
    }
}
