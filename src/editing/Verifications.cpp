/*
 * Runs the checks of the residence and unit dialogs. Each function tests the entries in a fixed
 * order and returns the first refusal, or an empty Refus when all of them pass. Refus::texte then
 * turns that refusal into the text to show, read from the language file. Numeric fields go through
 * EstNumerique before valeur reads them, so valeur only sees ASCII digits.
 */
#include "Verifications.h"

#include "startup/Textes.h"

#include <limits>

namespace {
// Value of a digits-only text; texts too long for the type saturate, which
// every range test below refuses all the same.
long long valeur(const QString &chiffres)
{
    long long v = 0;
    for (QChar c : chiffres) {
        // The test comes before the multiplication, so v*10+9 stays far below the type's maximum.
        // The saturated value is half the maximum so that adding two of them, as the
        // boxes-plus-tables test does, cannot overflow.
        if (v > std::numeric_limits<long long>::max() / 20)
            return std::numeric_limits<long long>::max() / 2;
        v = v * 10 + c.digitValue();
    }
    return v;
}
} // namespace

QString Refus::texte() const
{
    // A message with X1, X2 … placeholders is read through LitMessage with its values; a plain
    // message is read through LitTexte.
    if (!valeurs.isEmpty())
        return LitMessage(QStringLiteral("MsgBox"), cle, defaut, valeurs);
    return LitTexte(QStringLiteral("MsgBox"), cle, defaut);
}

bool EstNumerique(const QString &texte)
{
    if (texte.isEmpty())
        return false;
    for (QChar c : texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

Refus VerifieNomResidence(const QString &nom, const QStringList &nomsResidences, const QString &nomCourant)
{
    if (nom.isEmpty())
        return refus("NomResVide", QStringLiteral("Veuillez entrer un nom de résidence !"), "Txtresidence");
    for (const QString &autre : nomsResidences) {
        const bool memeNom = autre.compare(nom, Qt::CaseInsensitive) == 0;
        // Renaming "Les Pins" to "les pins": the entry "Les Pins" matches without regard to case
        // but equals nomCourant exactly, so it is skipped. In creation nomCourant is null, so
        // every match is refused.
        const bool estLaCourante = !nomCourant.isNull() && autre == nomCourant;
        if (memeNom && !estLaCourante)
            return refus("ErrNomRes", QStringLiteral("Ce nom de résidence existe déjà, veuillez en trouver un autre !"),
                "Txtresidence", true);
    }
    return {};
}

Refus VerifieCentrale(const SaisieCentrale &s)
{
    if (s.nom.isEmpty())
        return refus("NomCenVide", QStringLiteral("Veuillez entrer un nom de centrale !"), "Txtcentrale");
    if (!s.residenceChoisie)
        return refus("ErrSelRes",
            QStringLiteral("Veuillez entrer ou sélectionner une résidence associée à la centrale à créer !"),
            "cboresidence");
    if (s.code < 0)
        return refus("NonSelCen", QStringLiteral("Veuillez sélectionner le type de centrale !"));
    // The address is checked only for family 0 and only when one is given: "0", "251" and any text
    // with a non-digit are refused.
    if (s.code == 0 && !s.canon.isEmpty()) {
        const bool adresseValide = EstNumerique(s.canon) && valeur(s.canon) >= 1 && valeur(s.canon) <= 250;
        if (!adresseValide)
            return refus("InterAdresse", QStringLiteral("L'adresse doit être un entier compris en 1 et 250 inclus !"),
                "Txtcanon");
    }
    if (!s.motDePasse.isEmpty() && (!EstNumerique(s.motDePasse) || s.motDePasse.size() < 4 || s.motDePasse.size() > 8))
        return refus("ErrMDPCen", QStringLiteral("Le mot de passe de la centrale est incorrect !"), "Txtpasse", true);
    if (s.code == 4) {
        if (s.nbBoites.isEmpty())
            return refus(
                "NbBoiteVide", QStringLiteral("Veuillez entrer le nombre de boîtes aux lettres !"), "TxtNbBoite");
        if (!EstNumerique(s.nbBoites) || valeur(s.nbBoites) > 59)
            return refus("ErrNbBoite",
                QStringLiteral("Le nombre de boîtes aux lettres doit être un nombre compris entre 0 et 59 inclus!"),
                "TxtNbBoite", true);
        if (s.nbTableaux.isEmpty())
            return refus("NbTableauVide", QStringLiteral("Veuillez entrer le nombre de tableaux !"), "TxtNbTableaux");
        if (!EstNumerique(s.nbTableaux))
            return refus("ErrNbTableau", QStringLiteral("Le nombre de tableaux doit être un nombre entier positif !"),
                "TxtNbTableaux", true);
        // Both counts are known to be digits here. For example, 40 boxes and 20 tables make 60 and
        // are refused, while 59 boxes and 0 tables pass.
        if (valeur(s.nbBoites) + valeur(s.nbTableaux) > 59)
            return refus("ErrSomTabBoit",
                QStringLiteral("La somme du nombre de boîtes et de tableaux ne doit pas dépasser 59 inclus!"),
                "TxtNbTableaux", true);
    }
    // Unlike residence names, unit names are compared with regard to case, so "Hall" and "hall"
    // can both exist in one residence.
    if (s.autresNoms.contains(s.nom, Qt::CaseSensitive))
        return refus("ErrNomCen", QStringLiteral("Ce nom de centrale existe déjà, veuillez en trouver un autre !"),
            "Txtcentrale", true);
    return {};
}
