/*
 * Converts between grid rows and model objects in both directions. A key row has seven shared
 * cells (apartment name, label, serial, week, three ranges), then one door cell per usable door,
 * then the letter box for letter-box units. An intercom row holds apartment name, record name,
 * identifier, call number and the apartment's handset or telephone number. The readers undo the
 * writers cell by cell and leave default texts ("X", the range defaults) unset, so a rebuilt key
 * matches one that stores nothing for them.
 */
#include "GrilleLignes.h"

#include "GrilleVues.h"
#include "model/CAppart.h"
#include "model/CCle.h"
#include "model/CPlatine.h"
#include "model/FormesTexte.h"

namespace {
// Door cell: "X" when the key opens the door, else the mark held for it.
QString marquePorte(const CCle &cle, int porte)
{
    const CPorte *entree = cle.GetPorteNum(porte);
    return entree ? entree->Get_Ouvre() : QStringLiteral("X");
}

// Range n as the grid shows it: its text, or the default of a range the
// key does not store (one shared text: most keys have no range).
QString plage(const CCle &cle, int n)
{
    // Built once from the UTF-16 constants and shared by every call.
    static const QString jourEntier = QString::fromUtf16(PlageJourEntier);
    static const QString aucune = QString::fromUtf16(PlageAucune);
    // A key without stored ranges shows the whole-day default for range 1 and the none default for
    // ranges 2 and 3.
    if (cle.GetNbPlage() == 0)
        return n == 1 ? jourEntier : aucune;
    return cle.GetPlageHoraire(n);
}

QStringList debutLigneCle(const CAppart &appart, const CCle &cle, int nbCellules)
{
    QStringList l;
    l.reserve(nbCellules);
    l << appart.GetNom() << appart.GetLabel() << cle.GetSerie() << cle.GetSemaine() << plage(cle, 1) << plage(cle, 2)
      << plage(cle, 3);
    return l;
}

std::unique_ptr<CCleVirdel> cleDeLigne(const QStringList &l, int nbPortes)
{
    auto cle = std::make_unique<CCleVirdel>();
    QString serie = l.value(2);
    // A "T-" or "S-" prefix is dropped and at most eight characters after it are kept:
    // "T-12345678" becomes "12345678".
    if (serie.startsWith(QLatin1String("T-")) || serie.startsWith(QLatin1String("S-")))
        serie = serie.mid(2, 8);
    cle->SetSerie(serie);
    cle->SetSemaine(l.value(3));
    if (l.value(4) != QStringView(PlageJourEntier))
        cle->SetPlage(l.value(4), 1);
    for (int n = 2; n <= 3; ++n)
        if (l.value(3 + n) != QStringView(PlageAucune))
            cle->SetPlage(l.value(3 + n), n);
    // Door cells start at cell 7. "X" is what marquePorte writes for a door the key holds no entry
    // for, so no door is set from it.
    for (int porte = 1; porte <= nbPortes; ++porte) {
        const QString marque = l.value(6 + porte);
        if (marque != QLatin1String("X"))
            cle->SetPorte(marque, porte);
    }
    return cle;
}

// The number a text begins with (blanks first skipped), 0 when none.
qint16 nombreEnTete(QStringView texte)
{
    // Blanks are trimmed, then digits accumulate from the left until the first non-digit: " 12a"
    // gives 12, "a" gives 0.
    texte = texte.trimmed();
    int n = 0;
    for (QChar c : texte) {
        if (!c.isDigit() || n > 9999)
            break;
        n = n * 10 + c.digitValue();
    }
    return qint16(n);
}

template <typename Fiche> std::unique_ptr<Fiche> platineDeLigne(const QStringList &l)
{
    auto fiche = std::make_unique<Fiche>();
    fiche->SetNom(l.value(1));
    fiche->SetId(l.value(2));
    fiche->SetNumAppel(l.value(3));
    return fiche;
}
} // namespace

QStringList LigneCleVirdel(const CAppart &appart, const CCle &cle)
{
    QStringList l = debutLigneCle(appart, cle, 11);
    for (int porte = 1; porte <= 4; ++porte)
        l << marquePorte(cle, porte);
    return l;
}

QStringList LigneCle(const CAppart &appart, const CCle &cle)
{
    QStringList l = debutLigneCle(appart, cle, 8);
    l << marquePorte(cle, 1);
    return l;
}

QStringList LigneCleBoite(const CAppart &appart, const CCle &cle)
{
    // Nine cells: the shared seven, door 1, and the apartment's letter box as displayed, which
    // NumBoiteDeTexte reads back.
    QStringList l = debutLigneCle(appart, cle, 9);
    l << marquePorte(cle, 1) << appart.AfficheBoite();
    return l;
}

QStringList LignePlatineCom(const CAppart &appart, const CPlatine &fiche)
{
    // Cell 4 holds the combined number on a view-2 row and the telephone number on a view-3 row.
    return { appart.GetNom(), fiche.GetNom(), fiche.GetId(), fiche.GetNumAppel(), appart.GetNumCombine() };
}

QStringList LignePlatineRTC(const CAppart &appart, const CPlatine &fiche)
{
    return { appart.GetNom(), fiche.GetNom(), fiche.GetId(), fiche.GetNumAppel(), appart.GetNumTel() };
}

bool NumBoiteDeTexte(const QString &texte, qint16 *numBoite)
{
    // Only the first five characters decide: for "Boite 12" the rest, " 12", goes to nombreEnTete
    // and gives 12.
    const QStringView debut = QStringView(texte).left(5);
    if (debut == QLatin1String("Local"))
        *numBoite = 0;
    else if (debut == QLatin1String("Les b"))
        *numBoite = 62;
    else if (debut == QLatin1String("Les t"))
        *numBoite = 61;
    else if (debut == QLatin1String("Boite"))
        *numBoite = nombreEnTete(QStringView(texte).mid(5));
    else
        return false;
    return true;
}

std::unique_ptr<CAppart> AppartDeLigne(int codeCentrale, int vue, const QStringList &l)
{
    std::unique_ptr<CAppart> appart = CreeAppart(codeCentrale);
    if (!appart)
        return nullptr;
    appart->SetNom(l.value(0));
    if (EstVuePlatine(vue)) {
        // A cell 4 can hold either number, so both fields take it.
        appart->SetNumCombine(l.value(4));
        appart->SetNumtel(l.value(4));
    } else {
        appart->SetLabel(l.value(1));
    }
    if (vue == VueClesBoite) {
        qint16 numBoite = 0;
        // A box text with no known start leaves the apartment's box unset.
        if (NumBoiteDeTexte(l.value(8), &numBoite))
            appart->SetNumBoite(numBoite);
    }
    return appart;
}

std::unique_ptr<CCleVirdel> CleVirdelDeLigne(const QStringList &ligne)
{
    return cleDeLigne(ligne, 4);
}

std::unique_ptr<CCleVirdel> CleDeLigne(const QStringList &ligne)
{
    return cleDeLigne(ligne, 1);
}

std::unique_ptr<CPlatineCom> PlatineComDeLigne(const QStringList &ligne)
{
    return platineDeLigne<CPlatineCom>(ligne);
}

std::unique_ptr<CPlatineRTC> PlatineRTCDeLigne(const QStringList &ligne)
{
    return platineDeLigne<CPlatineRTC>(ligne);
}
