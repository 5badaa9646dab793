/*
 * Builds the text rows of the main grid from a unit's model, keeping those that pass the filter
 * boxes, and maps a selected row back to the model objects it shows. LignesGrille walks apartments
 * and then their keys or records. ChoisitDepuisLigne rebuilds a model apartment and key or record
 * from the row's texts and looks for equal ones in the current unit. It also reports whether a
 * unit is full of keys and copies a key's rights for duplication.
 */
#include "ContenuGrille.h"

#include "ContexteSelection.h"
#include "GrilleLignes.h"
#include "model/CCentrale.h"
#include "model/FormesTexte.h"

namespace {
const QString &filtre(const FiltresGrille &f, Filtre quel)
{
    return f[size_t(quel)];
}

// The RTC record view matches apartments on their telephone number; the other record views match
// on the internal number.
QString numeroAppartement(const CAppart &appart, int vue)
{
    return vue == VuePlatineRTC ? appart.GetNumTel() : appart.GetNumCombine();
}

// The two key views that have their own row form use it; every other view coming here gets the
// generic key row.
QStringList ligneCle(int vue, const CAppart &appart, const CCle &cle)
{
    switch (vue) {
    case VueClesVirdel:
        return LigneCleVirdel(appart, cle);
    case VueClesBoite:
        return LigneCleBoite(appart, cle);
    default:
        return LigneCle(appart, cle);
    }
}
} // namespace

bool PasseFiltre(const QString &champ, const QString &filtre)
{
    if (filtre.isEmpty())
        return true;
    // A field shorter than the filter fails before the comparison; e.g. field "AB" with filter
    // "abc" fails here, while filter "ab" passes below.
    if (filtre.size() > champ.size())
        return false;
    return QStringView(champ).left(filtre.size()).compare(filtre, Qt::CaseInsensitive) == 0;
}

QList<QStringList> LignesGrille(
    const CCentrale &centrale, int vue, const FiltresGrille &f, const void *cherche, int *ligneTrouvee)
{
    QList<QStringList> lignes;
    // Reset first, so a sought object that is filtered out, or an invalid view, reports 0.
    if (ligneTrouvee)
        *ligneTrouvee = 0;
    // Called right after each append, so lignes.size() is then the 1-based row of the object just
    // added.
    const auto note = [&](const void *objet) {
        if (ligneTrouvee && cherche && objet == cherche)
            *ligneTrouvee = int(lignes.size());
    };
    if (!EstVueValide(vue))
        return lignes;
    const bool cles = EstVueCles(vue);
    // Reserves the unit's unfiltered count, an upper bound, since filters only drop rows.
    lignes.reserve(cles ? centrale.GetNbCle() : centrale.GetNbPlatine());
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart &appart = *centrale.GetAppart(a);
        // The apartment-name filter applies in every view; the label filter tests the apartment's
        // label in key views but the record's name in record views.
        if (!PasseFiltre(appart.GetNom(), filtre(f, Filtre::Appart)))
            continue;
        if (cles) {
            if (!PasseFiltre(appart.GetLabel(), filtre(f, Filtre::Label)))
                continue;
            for (qint32 c = 1; c <= appart.GetNbCle(); ++c) {
                const CCle &cle = *appart.GetCle(c);
                if (PasseFiltre(cle.GetSerie(), filtre(f, Filtre::Serie))) {
                    lignes.append(ligneCle(vue, appart, cle));
                    note(&cle);
                }
            }
        } else {
            // Record views drop a whole apartment on its number first, then test each record on
            // name, identifier and call number.
            if (!PasseFiltre(numeroAppartement(appart, vue), filtre(f, Filtre::Combine)))
                continue;
            for (qint32 p = 1; p <= appart.GetNbPlatine(); ++p) {
                const CPlatine &fiche = *appart.GetPlatine(p);
                if (PasseFiltre(fiche.GetNom(), filtre(f, Filtre::Label))
                    && PasseFiltre(fiche.GetId(), filtre(f, Filtre::Id))
                    && PasseFiltre(fiche.GetNumAppel(), filtre(f, Filtre::Appel))) {
                    lignes.append(
                        vue == VuePlatineRTC ? LignePlatineRTC(appart, fiche) : LignePlatineCom(appart, fiche));
                    note(&fiche);
                }
            }
        }
    }
    return lignes;
}

int NombreLignesGrille(const CCentrale &centrale, int vue)
{
    // An unfiltered count; a view that is neither a key view nor a record view counts 0.
    return EstVueCles(vue) ? centrale.GetNbCle() : EstVuePlatine(vue) ? centrale.GetNbPlatine() : 0;
}

void ChoisitDepuisLigne(ContexteSelection &ctx, const QStringList &ligne)
{
    // Cleared first, so each early return leaves nothing current.
    ctx.appartCourant = nullptr;
    ctx.cleCourante = nullptr;
    ctx.platineCourante = nullptr;
    CCentrale *centrale = ctx.centraleCourante;
    if (!centrale)
        return;
    const int vue = ctx.vueGrille;
    // The row is turned back into a model apartment using the unit's family code, and the loop
    // stops at the first apartment EstEgal to it.
    const std::unique_ptr<CAppart> modele = AppartDeLigne(centrale->GetCentrale(), vue, ligne);
    if (!modele)
        return;
    for (qint32 a = 1; a <= centrale->GetNbAppart() && !ctx.appartCourant; ++a)
        if (centrale->GetAppart(a)->EstEgal(*modele))
            ctx.appartCourant = centrale->GetAppart(a);
    CAppart *appart = ctx.appartCourant;
    if (!appart)
        return;
    if (EstVueCles(vue)) {
        const std::unique_ptr<CCle> cle = vue == VueClesVirdel ? CleVirdelDeLigne(ligne) : CleDeLigne(ligne);
        // This loop does not stop on a match, which is how the last equal key ends up current; the
        // record loop below does the same.
        for (qint32 c = 1; c <= appart->GetNbCle(); ++c)
            if (appart->GetCle(c)->EstEgal(*cle))
                ctx.cleCourante = appart->GetCle(c);
    } else if (EstVuePlatine(vue)) {
        const std::unique_ptr<CPlatine> fiche
            = vue == VuePlatineRTC ? std::unique_ptr<CPlatine>(PlatineRTCDeLigne(ligne)) : PlatineComDeLigne(ligne);
        for (qint32 p = 1; p <= appart->GetNbPlatine(); ++p)
            if (appart->GetPlatine(p)->EstEgal(*fiche))
                ctx.platineCourante = appart->GetPlatine(p);
    }
}

bool CentralePleine(const CCentrale &centrale)
{
    // The limit depends on the unit's family code, and a count above it also counts as full.
    return centrale.GetNbCle() >= MaxClesCentrale(centrale.GetCentrale());
}

CCle *DupliqueCle(CAppart &appart, const CCle &source, int vue)
{
    // The copy is always built as a CCleVirdel, whatever the source's class.
    CCleVirdel cle;
    cle.SetSerie(QString());
    // Only the ranges the source holds are copied; a missing one keeps the new key's default.
    for (qint32 n = 1; n <= NbPlages; ++n)
        if (const CPlage *plage = source.GetPlage(n))
            cle.SetPlage(plage->Get_Horaire(), n);
    // Four doors are copied in the VueClesVirdel view and one otherwise; e.g. a copy made in
    // VueClesBoite takes door 1 only.
    const int nbPortes = vue == VueClesVirdel ? 4 : 1;
    for (int porte = 1; porte <= nbPortes; ++porte)
        cle.SetPorte(source.GetOuvreporte(porte), porte);
    cle.SetSemaine(source.GetSemaine());
    return appart.AjouteVirdel(std::move(cle));
}
