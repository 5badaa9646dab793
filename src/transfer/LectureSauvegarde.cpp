/*
 * Turns the sector image of a backup card into the tab-separated text that the import reads.
 * VerifieEnteteSauvegarde classifies the header alone. LitContenuSauvegarde takes the family from
 * the settings byte, then converts the key slots, and the record slots for the panel and
 * telephone-line families, into CCle objects and CTPlatine records. TexteSauvegarde writes them
 * out with headings from the language file. The clesLues and fichesLues flags set by the reader
 * tell the writer which blocks exist, so the reader must run first.
 */
#include "LectureSauvegarde.h"

#include "model/CCle.h"
#include "startup/CodePage.h"
#include "startup/Textes.h"
#include "update/ImageCarte.h"

namespace {
// Column and block headings come from the "Dynamique" section, with the French text as the
// fallback.
QString dyn(const char *cle, const QString &defaut)
{
    return LitTexte("Dynamique", QString::fromLatin1(cle), defaut);
}

// One output row: the fields joined by tabs, encoded in the current code page and ended by CR LF.
void ligne(QByteArray &out, const QStringList &champs)
{
    CurrentCodePage().encodeAppend(champs.join(u'\t'), out);
    out.append("\r\n");
}

// The box family gives a CCleBoite carrying its box number, and every other family gives a
// CCleVirdel. Doors read as set become "X" and the others stay empty. Each range is start and end
// joined by '-', so "08:00" and "12:00" give "08:00-12:00". The arrays are 0-based while the slot
// numbers are 1-based.
std::unique_ptr<CCle> cleDe(const EnregistrementCle &lue, bool boite)
{
    std::unique_ptr<CCle> cle;
    if (boite) {
        auto b = std::make_unique<CCleBoite>();
        b->SetBoite(qint16(lue.boite));
        cle = std::move(b);
    } else {
        cle = std::make_unique<CCleVirdel>();
    }
    cle->SetSerie(lue.serie);
    for (int n = 1; n <= 4; ++n)
        cle->SetPorte(lue.portes[size_t(n - 1)] ? QStringLiteral("X") : QString(), n);
    cle->SetSemaine(lue.semaine);
    for (int n = 1; n <= 3; ++n)
        cle->SetPlage(lue.debut[size_t(n - 1)] + u'-' + lue.fin[size_t(n - 1)], n);
    return cle;
}
} // namespace

EtatEnteteSauvegarde VerifieEnteteSauvegarde(const QByteArray &entete)
{
    // Fewer than 12 bytes is treated as blank, which keeps the reads of bytes 8 and 11 in range.
    if (entete.size() < 12 || (quint8(entete[0]) != 0x55 && quint8(entete[1]) != 0xAA))
        return EtatEnteteSauvegarde::Vierge;
    const quint8 b11 = quint8(entete[11]);
    // Each nibble is one decimal digit: byte 0x73 gives 7 × 10 + 3 = 73, and byte 0x13 gives 13.
    const int c = (b11 >> 4) * 10 + (b11 & 0x0F);
    const int modele = quint8(entete[8]) & 0x0F;
    if (c >= 70 && c <= 79)
        return modele == 2 || modele == 4 || modele == 7 ? EtatEnteteSauvegarde::Valide
                                                         : EtatEnteteSauvegarde::NonGeree;
    if (c == 13)
        return EtatEnteteSauvegarde::NonGeree;
    return EtatEnteteSauvegarde::Inconnue;
}

FamilleSauvegarde FamilleDuSecteur(const QByteArray &secteur)
{
    // A sector too short to hold the settings byte has no family, so no slot is read.
    if (secteur.size() <= ImageCarte::OffsetReglages)
        return FamilleSauvegarde::Aucune;
    switch (quint8(secteur[ImageCarte::OffsetReglages])) {
    case 252:
    case 253:
        return FamilleSauvegarde::Platine;
    case 20:
    case 21:
        return FamilleSauvegarde::RTC;
    case 43:
        return FamilleSauvegarde::Boite;
    default:
        return FamilleSauvegarde::Aucune;
    }
}

ContenuSauvegarde LitContenuSauvegarde(const QByteArray &secteur)
{
    ContenuSauvegarde contenu;
    contenu.famille = FamilleDuSecteur(secteur);
    if (contenu.famille == FamilleSauvegarde::Aucune)
        return contenu;
    const bool boite = contenu.famille == FamilleSauvegarde::Boite;
    // Set even when no slot holds a key, so the writer still emits the key headings.
    contenu.clesLues = true;
    for (int slot = 1; slot <= ImageCarte::NbEmplacementsCles; ++slot) {
        const auto lue = boite ? LitCleBoite(secteur, ImageCarte::OffsetCles, slot)
                               : LitCle(secteur, ImageCarte::OffsetCles, slot);
        // Stops at the first unreadable slot or free serial, and later slots are not looked at.
        if (!lue || lue->serie == QLatin1String("FFFFFFFF"))
            break;
        contenu.cles.push_back(cleDe(*lue, boite));
    }
    if (contenu.famille == FamilleSauvegarde::RTC) {
        contenu.fichesLues = true;
        for (int slot = 1; slot <= ImageCarte::NbEmplacementsFichesRTC; ++slot) {
            const auto lue = LitFicheRTC(secteur, ImageCarte::OffsetFiches, slot);
            // Telephone-line records stop at the first empty or starred number.
            if (!lue || lue->telephone.isEmpty() || lue->telephone == QLatin1String("************"))
                break;
            CTPlatine fiche;
            fiche.SetCombine(lue->combine);
            fiche.SetTel(lue->telephone);
            fiche.SetAppel(lue->appel);
            fiche.SetNom(lue->nom);
            fiche.SetId(lue->id);
            fiche.SetGroupe(qint16(lue->groupe));
            contenu.fiches.push_back(fiche);
        }
    } else if (contenu.famille == FamilleSauvegarde::Platine) {
        for (int slot = 1; slot <= ImageCarte::NbEmplacementsFiches; ++slot) {
            const auto lue = LitFiche(secteur, ImageCarte::OffsetFiches, slot);
            // Panel slots with handset "FFFF" are skipped rather than ending the scan. fichesLues
            // becomes true only once a record is found, which is what drops the key title for a
            // panel unit without records.
            if (!lue || lue->combine == QLatin1String("FFFF"))
                continue;
            CTPlatine fiche;
            fiche.SetCombine(lue->combine);
            fiche.SetAppel(lue->appel);
            fiche.SetNom(lue->nom);
            fiche.SetId(lue->id);
            fiche.SetGroupe(qint16(lue->groupe));
            contenu.fiches.push_back(fiche);
            contenu.fichesLues = true;
        }
    }
    return contenu;
}

QByteArray TexteSauvegarde(const ContenuSauvegarde &contenu)
{
    QByteArray out;
    const bool boite = contenu.famille == FamilleSauvegarde::Boite;
    if (contenu.clesLues) {
        // The title is omitted only for a panel unit whose record block is empty.
        if (!(contenu.famille == FamilleSauvegarde::Platine && !contenu.fichesLues))
            ligne(out, { dyn("EnrCle", QStringLiteral("Enregistrements Clé")) });
        QStringList tetes { dyn("Serie", QStringLiteral("N° serie")), dyn("Semaine", QStringLiteral("Semaine")),
            dyn("Plage1", QStringLiteral("Plage n°1")), dyn("Plage2", QStringLiteral("Plage n°2")),
            dyn("Plage3", QStringLiteral("Plage n°3")), dyn("Porte", QStringLiteral("Porte")) };
        if (boite)
            tetes.append(dyn("NumBoite", QStringLiteral("N° de boite")));
        ligne(out, tetes);
        for (const auto &cle : contenu.cles) {
            // Only the first door's value fills the Porte column.
            QStringList champs { cle->GetSerie(), cle->GetSemaine(), cle->GetPlageHoraire(1), cle->GetPlageHoraire(2),
                cle->GetPlageHoraire(3), cle->GetOuvreporte(1) };
            if (boite)
                champs.append(QString::number(cle->GetNumBoite()));
            ligne(out, champs);
        }
    }
    if (contenu.fichesLues) {
        // The empty line separating the blocks is written only when a key block came first.
        if (contenu.clesLues)
            out.append("\r\n");
        // Only the telephone-line family has a telephone column. The box family never sets
        // fichesLues, so the other branch serves panel units.
        if (contenu.famille == FamilleSauvegarde::RTC) {
            ligne(out, { dyn("FicheRTC", QStringLiteral("Fiches Interphonie RTC")) });
            ligne(out,
                { dyn("NumAppart", QStringLiteral("N° appartement")), dyn("NumTel", QStringLiteral("N° Téléphone")),
                    dyn("Nom", QStringLiteral("Nom")), dyn("ID", QStringLiteral("Identifiant")),
                    dyn("NumAppel", QStringLiteral("N° d'appel")), dyn("Groupe", QStringLiteral("Groupe")) });
            for (const CTPlatine &f : contenu.fiches)
                ligne(out,
                    { f.GetCombine(), f.GetTel(), f.GetNom(), f.GetId(), f.GetAppel(),
                        QString::number(f.GetGroupe()) });
        } else {
            ligne(out, { dyn("Fiche", QStringLiteral("Fiches Interphonie")) });
            ligne(out,
                { dyn("Combine", QStringLiteral("N° combiné")), dyn("Nom", QStringLiteral("Nom")),
                    dyn("ID", QStringLiteral("Identifiant")), dyn("NumAppel", QStringLiteral("N° d'appel")),
                    dyn("Groupe", QStringLiteral("Groupe")) });
            for (const CTPlatine &f : contenu.fiches)
                ligne(out, { f.GetCombine(), f.GetNom(), f.GetId(), f.GetAppel(), QString::number(f.GetGroupe()) });
        }
    }
    return out;
}
