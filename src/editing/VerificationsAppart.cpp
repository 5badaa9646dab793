/*
 * Checks the entries of the apartment and key dialogs: time ranges, key and record limits, phone
 * and call numbers, and the intercom records of the two intercom families. Each check returns the
 * first refusal in a fixed order, or an empty Refus when the entries pass. A refusal names the
 * field to focus through names built by NomIndexe, such as "TxtAppel(2)". VerifFichesPlatine also
 * rewrites, inside the caller's lines, the call numbers it reaches into their four-digit stored
 * form, and compares them with the records of the unit's other apartments.
 */
#include "VerificationsAppart.h"

#include "EditionAppart.h"

#include "model/CAppart.h"
#include "model/CCentrale.h"
#include "model/FormesTexte.h"
#include "startup/Textes.h"

namespace {
Refus refusMessage(const char *cle, const QString &defaut, const QVariantList &valeurs, const QString &champ = {})
{
    // Carries the X1, X2 … values that Refus::texte puts into the message.
    Refus r = refus(cle, defaut, champ);
    r.valeurs = valeurs;
    return r;
}

// Minutes since midnight of an "hh:mm" text that HeureValide accepted.
int minutes(const QString &heure)
{
    // The hour is the first two characters and the minutes are characters 3 and 4: "08:30" gives
    // 510 and "24:00" gives 1440.
    return heure.left(2).toInt() * 60 + heure.mid(3, 2).toInt();
}

QString debutPlage(int r)
{
    return NomIndexe("TxtPlageDeb", r);
}

QString finPlage(int r)
{
    return NomIndexe("TxtPlageFin", r);
}

QString defautDebut(int)
{
    return QStringLiteral("00:00");
}

// Range 1 defaults to the whole day, 00:00 to 24:00; ranges 2 and 3 default to the empty range
// 00:00 to 00:00.
QString defautFin(int r)
{
    return r == 0 ? QStringLiteral("24:00") : QStringLiteral("00:00");
}

const Refus FormatHoraire = refus(
    "FormatHoraire", QStringLiteral("Le format horaire doit être comme ceci : 'hh:mm  hh:mm' soit '00:00  24:00' !"));

// Format of range r (0-based): the failing box gets its default back.
Refus formatPlage(const QString &debut, const QString &fin, int r)
{
    // The start is tested first, so when both boxes are malformed only the start box is reset and
    // focused.
    if (!HeureValide(debut)) {
        Refus f = FormatHoraire;
        f.champ = debutPlage(r);
        f.remetA = defautDebut(r);
        return f;
    }
    if (!HeureValide(fin)) {
        Refus f = FormatHoraire;
        f.champ = finPlage(r);
        f.remetA = defautFin(r);
        return f;
    }
    return {};
}

bool estNombre(const QString &texte)
{
    return EstNumerique(texte);
}

// Value of a digits-only text of at most a few characters.
qint64 valeur(const QString &chiffres)
{
    qint64 v = 0;
    for (QChar c : chiffres) {
        // Stops growing past 100000000 so that long digit strings cannot overflow. The callers
        // only compare the value with 0 or 1, and a saturated value passes both tests.
        if (v > 100000000)
            return v;
        v = v * 10 + c.digitValue();
    }
    return v;
}
} // namespace

QString NomIndexe(const char *nom, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(nom)).arg(index);
}

bool HeureValide(const QString &heure)
{
    if (heure.size() != 5)
        return false;
    const QString h = heure.left(2);
    const QString m = heure.mid(3, 2);
    if (!estNombre(h) || !estNombre(m))
        return false;
    const int hh = h.toInt();
    const int mm = m.toInt();
    // Accepts 00:00 to 23:59, plus 24:00 alone to end a range at midnight: "24:01" and "23:60" are
    // refused.
    return mm <= 59 && (hh < 24 || (hh == 24 && mm == 0));
}

QString SaisiePlages::texte(int n) const
{
    // n is the range number from 1 to 3; any other number gives an empty text. Two empty boxes
    // give the default range's text.
    if (n < 1 || n > 3)
        return {};
    const int r = n - 1;
    if (debut[r].isEmpty() && fin[r].isEmpty())
        return PlageParDefaut(n);
    return TextePlage(debut[r], fin[r]);
}

bool SaisiePlages::vide(int n) const
{
    const int r = n - 1;
    // A range counts as empty when both boxes are empty or both read 00:00; one box at 00:00 with
    // the other empty does not count.
    const auto videOuZero = [](const QString &t) { return t == QLatin1String("00:00"); };
    if (debut[r].isEmpty() && fin[r].isEmpty())
        return true;
    return videOuZero(debut[r]) && videOuZero(fin[r]);
}

Refus VerifPlages(const SaisiePlages &p)
{
    // A range with only one box filled is refused before any format test, with the focus on that
    // range's start box.
    for (int r = 0; r < 3; ++r)
        if (p.debut[r].isEmpty() != p.fin[r].isEmpty())
            return refus("PlageHoraireVide",
                QStringLiteral("Vous devez entrez l'heure de début et l'heure de fin de plage horaire !"),
                debutPlage(r));

    // Two empty boxes stand for the range's default.
    std::array<QString, 3> d, f;
    for (int r = 0; r < 3; ++r) {
        const bool rien = p.debut[r].isEmpty() && p.fin[r].isEmpty();
        d[r] = rien ? defautDebut(r) : p.debut[r];
        f[r] = rien ? defautFin(r) : p.fin[r];
    }
    // When every range equals its default, for instance when all six boxes are empty, the ranges
    // are accepted without any format check.
    bool defauts = true;
    for (int r = 0; r < 3; ++r)
        defauts = defauts && d[r] == defautDebut(r) && f[r] == defautFin(r);
    if (defauts)
        return {};

    if (Refus r = formatPlage(d[0], f[0], 0); !r.accepte())
        return r;
    if (minutes(d[0]) >= minutes(f[0]))
        return refus("InfPlageHoraire1",
            QStringLiteral("L'heure de début doit être inférieur à l'heure de fin d'accès pour la plage n°1!"),
            debutPlage(0));

    // vide takes the 1-based number, so vide(2) is the second range (index 1). A filled third
    // range after an empty second one is refused.
    if (p.vide(2)) {
        if (!p.vide(3))
            return refus("ErrPlage3NonVide",
                QStringLiteral("Si la plage horaire n°2 est vide, la plage n°3 doit être vide aussi !"), debutPlage(2));
        return {};
    }
    if (Refus r = formatPlage(d[1], f[1], 1); !r.accepte())
        return r;
    if (minutes(d[1]) >= minutes(f[1]))
        return refus("InfPlageHoraire2",
            QStringLiteral("L'heure de début doit être inférieur à l'heure de fin d'accès pour la plage n°2!"),
            debutPlage(1));
    // Ranges must follow each other without touching: 08:00-12:00 then 12:00-18:00 is refused,
    // since 720 <= 720. When range 1 is left empty it becomes 00:00-24:00, so any filled range 2
    // is refused as overlapping.
    if (minutes(d[1]) <= minutes(f[0]))
        return refus("ChevochPlage12", QStringLiteral("Les plages horaires n°1 et n°2 ne doivent pas se chevaucher !"),
            debutPlage(1));

    if (p.vide(3))
        return {};
    if (Refus r = formatPlage(d[2], f[2], 2); !r.accepte())
        return r;
    if (minutes(d[2]) >= minutes(f[2]))
        return refus("InfPlageHoraire3",
            QStringLiteral("L'heure de début doit être inférieur à l'heure de fin d'accès pour la plage n°3!"),
            debutPlage(2));
    if (minutes(d[2]) <= minutes(f[1]))
        return refus("ChevochPlage23", QStringLiteral("Les plages horaires n°2 et n°3 ne doivent pas se chevaucher !"),
            debutPlage(2));
    return {};
}

Refus VerifieSaisieCle(const SaisieCle &s, GenreDialogue genre, bool creation)
{
    if (s.nom.isEmpty())
        return refus("NomAppVide", QStringLiteral("Veuillez entrer un nom d'appartement !"), s.champNom);
    // One key, two defaults: the language file holds the first, which fits
    // both dialogs.
    if (creation && !EstNumerique(s.nbCles) && genre != GenreDialogue::Standard)
        return refus("ErrNbCle", QStringLiteral("Le nombre de clé à créer doit être un nombre entier positif!"),
            QStringLiteral("TxtNbCle"));
    if (creation && !EstNumerique(s.nbCles))
        return refus(
            "ErrNbCle", QStringLiteral("Le nombre de clé doit être un nombre entier !"), QStringLiteral("TxtNbCle"));
    // Ranges, days and doors are checked only when the dialog reports them as touched, so
    // untouched defaults are never refused.
    if (s.plagesTouchees)
        if (Refus r = VerifPlages(s.plages); !r.accepte())
            return r;
    if (s.semaineTouchee) {
        bool unJour = false;
        for (bool j : s.jours)
            unJour = unJour || j;
        if (!unJour)
            return refus("MinUnJour", QStringLiteral("Veuillez sélectionner au moins un jour de la semaine !"),
                QStringLiteral("Chklundi"));
    }
    if (genre == GenreDialogue::Standard && s.portesTouchees) {
        bool unePorte = false;
        for (bool p : s.portes)
            unePorte = unePorte || p;
        if (!unePorte)
            return refus("MinUnePorte", QStringLiteral("Veuillez sélectionner au moins une porte !"),
                QStringLiteral("Chkporte1"));
    }
    return {};
}

Refus LimiteCles(GenreDialogue genre, int code, qint32 nbCles, qint64 nouvelles)
{
    // Standard dialogs use the limit of the unit's family; the other dialogs use a fixed 1500.
    const qint64 limite = genre == GenreDialogue::Standard ? MaxClesCentrale(code) : 1500;
    if (nbCles + nouvelles <= limite)
        return {};
    // With a limit of 1500, 1490 keys and 20 new ones, the total of 1510 exceeds the limit and
    // reste is 10, which gives MaxXCle with X1 = 10. reste 1 and reste 0 have their own messages,
    // and a unit already over the limit counts as 0.
    const qint64 reste = std::max<qint64>(0, limite - nbCles);
    const QString champ = QStringLiteral("TxtNbCle");
    if (reste == 0)
        return genre == GenreDialogue::Standard
            ? refus("MaxNbCle", QStringLiteral("Vous ne pouvez plus ajouter de clés dans cette centrale !"), champ)
            : refus("MaxCle", QStringLiteral("Vous ne pouvez plus ajouter de clés dans cette centrale !"), champ);
    if (reste == 1)
        return refus("MaxUneCle", QStringLiteral("Vous ne pouvez ajouter plus qu'une clé !"), champ);
    return refusMessage(
        "MaxXCle", QStringLiteral("Vous ne pouvez ajouter plus que X1 clés !"), { QVariant(reste) }, champ);
}

QString NormaliseNumTel(const QString &saisie, bool *ok)
{
    // Spaces are dropped, and any character other than digits, #, * and - makes the whole number
    // invalid. "01 23-45" gives "0123-45"; "01.23" gives an empty string with ok false. An empty
    // entry is valid and gives an empty number.
    QString numero;
    for (QChar c : saisie) {
        if (c == u' ')
            continue;
        if (!((c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u'-')) {
            if (ok)
                *ok = false;
            return {};
        }
        numero.append(c);
    }
    if (ok)
        *ok = true;
    return numero;
}

Refus VerifieNumTel(const QString &saisie)
{
    bool ok = false;
    NormaliseNumTel(saisie, &ok);
    if (ok)
        return {};
    return refus("ErrNumTel",
        QStringLiteral("Le numéro de téléphone est invalide*/*il doit être composer uniquement des caractères "
                       "suivants :*/*0,1,2,3,4,5,6,7,8,9,#,*,-*/*(le - correspondant à une pause)"),
        QStringLiteral("TxtTelApp"), true);
}

Refus VerifieNumAppel(const QString &saisie, int ligne, bool superieurAZero)
{
    const Refus erreur = refus("ErrNumAppel", QStringLiteral("Le numéro d'appel doit être un nombre entier positif!"),
        NomIndexe("TxtAppel", ligne), !superieurAZero);
    // With superieurAZero the number is required, must be at least 1, and the box keeps its text
    // on refusal. Otherwise an empty box is accepted, any digits pass, and the box is emptied on
    // refusal.
    if (superieurAZero)
        return EstNumerique(saisie) && valeur(saisie) > 0 ? Refus {} : erreur;
    return saisie.isEmpty() || EstNumerique(saisie) ? Refus {} : erreur;
}

QString CompleteQuatre(const QString &numero)
{
    // "7" becomes "0007"; an empty number, or one with four or more characters, is returned
    // unchanged.
    if (numero.isEmpty() || numero.size() >= 4)
        return numero;
    return QString(4 - numero.size(), u'0') + numero;
}

qint16 GroupeDeTexte(const QString &texte, qint16 sinon)
{
    // Indices 0 to 3 are the group values. The French texts match as well as the language's texts,
    // without regard to case, and any other text gives sinon.
    static const char16_t *const textes[] = { u"En premier", u"Normal", u"En dernier", u"Pas affiché" };
    for (qint16 g = 0; g < 4; ++g) {
        if (texte.compare(QString::fromUtf16(textes[g]), Qt::CaseInsensitive) == 0)
            return g;
        // The box shows the language's text: it counts as well.
        if (texte.compare(TexteGroupe(g), Qt::CaseInsensitive) == 0)
            return g;
    }
    return sinon;
}

Refus NomFicheVide(const LignesFiche &lignes)
{
    for (int i = 0; i < NbLignesFiche; ++i) {
        const LigneFiche &l = lignes[size_t(i)];
        // A line with an identifier or a call number but no name is refused, with the focus on its
        // name box.
        if (l.nom.isEmpty() && (!l.id.isEmpty() || !l.appel.isEmpty()))
            return refus("NomFicheVide", QStringLiteral("Veuillez entrez un nom correspondant à l'enregistrement !"),
                NomIndexe("Txtnom", i));
    }
    return {};
}

int NbLignesRemplies(const LignesFiche &lignes)
{
    int n = 0;
    for (const LigneFiche &l : lignes)
        n += l.remplie() ? 1 : 0;
    return n;
}

Refus LimiteFiches(int code, qint32 r, qint32 a, qint32 l, bool creation)
{
    const qint64 max = MaxFichesCentrale(code);
    // r is the unit's record count and a is the number of records this apartment already holds,
    // which a modification replaces. With a maximum of 100, r 98, a 3 and 6 lines in a
    // modification, 95 + 6 exceeds the maximum and reste is 5.
    const qint64 autres = creation ? qint64(r) : qint64(r) - a;
    if (autres + l <= max)
        return {};
    const qint64 reste = std::max<qint64>(0, max - autres);
    if (reste == 0)
        return refus(
            "MaxNbFiche", QStringLiteral("Vous ne pouvez plus ajouter de fiches Interphone dans cette centrale !"));
    if (reste == 1)
        return refus(
            "MaxUneFiche", QStringLiteral("Vous ne pouvez ajouter qu'une fiche Interphone dans cette centrale !"));
    return refusMessage("MaxXFiche",
        QStringLiteral("Vous ne pouvez ajouter que X1 fiches Interphone dans cette centrale !"), { QVariant(reste) });
}

Refus VerifFichesPlatine(LignesFiche &lignes, const ContexteFiches &c)
{
    // Only the two intercom families have records to check; any other code is accepted.
    if (c.code != CodeProPlatine && c.code != CodeProRTC)
        return {};
    const bool platine = c.code == CodeProPlatine;
    // Visits the unit's other apartments, counted from 1, skipping the one being edited (exclu),
    // until visite returns true. Without a unit, nothing is visited.
    const auto autres = [&c](auto &&visite) {
        if (!c.centrale)
            return;
        for (qint32 i = 1; i <= c.centrale->GetNbAppart(); ++i) {
            const CAppart *a = c.centrale->GetAppart(i);
            if (a != c.exclu && visite(*a))
                return;
        }
    };

    if (platine) {
        const QString champ = QStringLiteral("TxtNum");
        if (c.numCombine.isEmpty())
            return refus("NumCombineVide",
                QStringLiteral("Veuillez entrer un numéro de combiné correspondant à l'appartement!"), champ);
        // The handset number must be digits and at least 1, and no other apartment of the unit may
        // hold the same number. The first apartment found is named in the message.
        if (!EstNumerique(c.numCombine) || valeur(c.numCombine) <= 0)
            return refus("ErrNumCombine", QStringLiteral("Le numéro de combiné doit être un nombre positif !"), champ);
        Refus existe;
        autres([&](const CAppart &a) {
            if (a.GetNumCombine() != c.numCombine)
                return false;
            existe = refusMessage("NumCombineExiste",
                QStringLiteral("Ce numéro de combiné existe déjà pour l'appartement X1,*/*              vérifier la "
                               "plausibilité !"),
                { a.GetNom() }, champ);
            return true;
        });
        if (!existe.accepte())
            return existe;
    } else if (c.numTel.isEmpty()) {
        return refus("NumTelVide", QStringLiteral("Veuillez entrer le numéro de téléphone de l'appartement !"),
            QStringLiteral("TxtTelApp"));
    }

    // Lines are checked in order and the first failure stops the loop. The call number of each
    // line reached is padded in lignes itself, so the caller sees "12" as "0012" even when a later
    // line is refused.
    for (int j = 0; j < NbLignesFiche; ++j) {
        LigneFiche &lj = lignes[size_t(j)];
        if (!lj.remplie())
            continue;
        if (lj.nom.isEmpty())
            return refus(
                "NomAppVide", QStringLiteral("Veuillez entrer un nom d'appartement !"), NomIndexe("Txtnom", j));
        if (!lj.appel.isEmpty() && (!EstNumerique(lj.appel) || valeur(lj.appel) < 1))
            return refus("ErrNumAppel", QStringLiteral("Le numéro d'appel doit être un nombre entier positif!"),
                NomIndexe("TxtAppel", j));
        lj.appel = CompleteQuatre(lj.appel);
        for (int k = j + 1; k < NbLignesFiche; ++k) {
            const LigneFiche &lk = lignes[size_t(k)];
            if (!lk.remplie())
                continue;
            // Call numbers are compared as they will be stored.
            const QString appelK = CompleteQuatre(lk.appel);
            // "12" on one line and "0012" on a later line count as the same call number.
            const bool memeAppel
                = !lj.appel.isEmpty() && !appelK.isEmpty() && lj.appel.compare(appelK, Qt::CaseInsensitive) == 0;
            // Names and identifiers as the records will hold them.
            const auto stocke = [](const QString &t) { return FormeFiche(t); };
            const bool memeFiche = stocke(lj.nom).compare(stocke(lk.nom), Qt::CaseInsensitive) == 0
                && stocke(lj.id).compare(stocke(lk.id), Qt::CaseInsensitive) == 0;
            // The platine message focuses the later line's name; the RTC message focuses the
            // earlier line's name.
            if (memeAppel || memeFiche)
                return platine
                    ? refus("ErrDblPlatine",
                        QStringLiteral("Présence d'un doublon dans les*/*enregistrements de données platine !"),
                        NomIndexe("Txtnom", k))
                    : refus("ErrDblPlatineRTC",
                        QStringLiteral("Présence d'un doublon dans les*/*enregistrements de données platine RTC!"),
                        NomIndexe("Txtnom", j));
        }
        if (lj.appel.isEmpty())
            continue;
        Refus existe;
        autres([&](const CAppart &a) {
            for (qint32 f = 1; f <= a.GetNbPlatine(); ++f) {
                const CPlatine *fiche = a.GetPlatine(f);
                // lj.appel is already padded, so it is compared in its stored form with every
                // record of the other apartments.
                if (fiche->GetNumAppel() == lj.appel) {
                    existe = refusMessage("NumAppelExiste",
                        QStringLiteral("Ce numéro d'appel existe déjà pour X1 X2*/* de l'appartement X3,*/*vérifier la "
                                       "plausibilité !"),
                        { fiche->GetNom(), fiche->GetId(), a.GetNom() }, NomIndexe("TxtAppel", j));
                    return true;
                }
            }
            return false;
        });
        if (!existe.accepte())
            return existe;
    }
    return {};
}
