/*
 * Reads a delimited text file into staged keys and intercom records, then adds the rows without
 * error to a unit. The constructor copies the unit's key serials and records so that duplicates
 * can be checked. lit and litOctets wrap a device and hand it to litFlux, which calls prepare,
 * splits each line with DecoupeColonnes and passes the columns to stage. stage builds one key
 * and/or one record per line, using FaconneChamp and the duplicate checks. apercu and valeur show
 * the staged rows, and cree adds them, so a read must come first and the same unit must be given
 * back.
 */
#include "ImportTexte.h"

#include "LecteurLignes.h"
#include "model/CCentrale.h"
#include "model/FormesTexte.h"
#include "startup/CodePage.h"
#include "startup/ErreursSysteme.h"
#include "startup/FichierExterieur.h"
#include "startup/NomsFichiers.h"
#include "startup/Textes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {
// Indexed by ChampImport. VerifieConfigImport gives caseACocher as the control that takes the
// focus when a ticked field is not offered for the family.
const DescriptionChamp Champs[NbChampsImport] = {
    { "Chkappart", "Appartement", "apartment" },
    { "Chklabel", "Commentaires", "label" },
    { "Chkserie", "N° série", "serial" },
    { "Chkcouleur", "Couleur", "colour" },
    { "Chktypecle", "Type de clé", "keytype" },
    { "Chkmestral", "Clé Mestral (o/n)", "maker" },
    { "Chksemaine", "Semaine", "week" },
    { "Chkplage1", "Plage horaire n°1", "range1" },
    { "Chkplage2", "Plage horaire n°2", "range2" },
    { "Chkplage3", "Plage horaire n°3", "range3" },
    { "Chkporte1", "Accès porte n°1", "door1" },
    { "Chkporte2", "Accès porte n°2", "door2" },
    { "Chkporte3", "Accès porte n°3", "door3" },
    { "Chkporte4", "Accès porte n°4", "door4" },
    { "Chknom", "Nom affiché", "name" },
    { "ChkId", "Identifiant affiché", "id" },
    { "Chkappel", "N° d'appel", "call" },
    { "Chkcombine", "N° de combiné", "handset" },
    { "Chkgroupe", "Groupe d'affichage", "group" },
    { "ChkTelephone", "N° de téléphone", "tel" },
    { "Chkboite", "N° de boite", "box" },
};

// By field, in the order of Champs: the preview's column titles (section
// "Dynamique") and the messages of a missing position (section "MsgBox"),
// as plain tables of texts, which the language tools read.
const char *const ClesTitre[]
    = { "Appartement", "Label", "Serie", "Color", "TypeCle", "CleMestral", "Semaine", "Plage1", "Plage2", "Plage3",
          "Porte1", "Porte2", "Porte3", "Porte4", "Nom", "ID", "NumAppel", "Combine", "GrpAff", "NTel", "NumBoite" };
// Default texts for apercu's column titles, used when the "Dynamique" section has no text under
// the matching ClesTitre key. They are decoded as UTF-8 because of the accented letters.
const char *const TitresDefaut[] = { "Appartement", "Label", "N° de serie", "Couleur", "Type de clé", "Clé Mestral",
    "Semaine", "Plage n°1", "Plage n°2", "Plage n°3", "Porte n°1", "Porte n°2", "Porte n°3", "Porte n°4", "Nom",
    "Identifiant", "N° d'appel", "N° de combiné", "Groupe d'affichage", "N° de Tél.", "N° de boite" };
// Message keys that VerifieConfigImport passes to refus, with the MessagesPosition text at the
// same index as the default.
const char *const ClesPosition[] = { "PosAppart", "PosLabel", "PosSerie", "PosCouleur", "PosTypeCle", "PosMestral",
    "PosSemaine", "PosPlage1", "PosPlage2", "PosPlage3", "PosPorte1", "PosPorte2", "PosPorte3", "PosPorte4", "PosNom",
    "PosID", "PosAppel", "PosCombine", "PosGroupe", "PosTelephone", "PosBoite" };
const char *const MessagesPosition[] = { "Veuillez préciser la position dans le fichier du champ 'appartement' !",
    "Veuillez préciser la position dans le fichier du champ 'label' !",
    "Veuillez préciser la position dans le fichier du champ 'N° Serie' !",
    "Veuillez préciser la position dans le fichier du champ 'couleur' !",
    "Veuillez préciser la position dans le fichier du champ 'type de clé' !",
    "Veuillez préciser la position dans le fichier du champ 'clé Mestral' !",
    "Veuillez préciser la position dans le fichier du champ 'semaine' !",
    "Veuillez préciser la position dans le fichier du champ 'plage n°1' !",
    "Veuillez préciser la position dans le fichier du champ 'plage n°2' !",
    "Veuillez préciser la position dans le fichier du champ 'plage n°3' !",
    "Veuillez préciser la position dans le fichier du champ 'porte n°1' !",
    "Veuillez préciser la position dans le fichier du champ 'porte n°2' !",
    "Veuillez préciser la position dans le fichier du champ 'porte n°3' !",
    "Veuillez préciser la position dans le fichier du champ 'porte n°4' !",
    "Veuillez préciser la position dans le fichier du champ 'nom' !",
    "Veuillez préciser la position dans le fichier du champ 'Identifiant' !",
    "Veuillez préciser la position dans le fichier du champ 'N° d'Appel' !",
    "Veuillez préciser la position dans le fichier du champ 'N°Combine' !",
    "Veuillez préciser la position dans le fichier du champ 'Groupe d'affichage' !",
    "Veuillez préciser la position dans le fichier du champ 'N° de Téléphone' !",
    "Veuillez préciser la position dans le fichier du champ 'N° boite' !" };
// Every table is indexed by field number, so each one needs exactly one entry per field or an
// index could run past its end.
static_assert(std::size(ClesTitre) == NbChampsImport && std::size(TitresDefaut) == NbChampsImport
    && std::size(ClesPosition) == NbChampsImport && std::size(MessagesPosition) == NbChampsImport);

// Pads on the left with zeros, or cuts on the right when the text is too long: ("42", 4) gives
// "0042" and ("123456789", 8) gives "12345678".
QString zerosDevant(const QString &texte, int largeur)
{
    if (texte.size() > largeur)
        return texte.left(largeur);
    return QString(largeur - texte.size(), QLatin1Char('0')) + texte;
}

// Clamps the value instead of letting it wrap: 70000 gives 32767 and -40000 gives -32768.
qint16 borne16(qint32 v)
{
    return qint16(std::clamp<qint32>(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// The localized "true" and "false" texts, shown in the preview's Mestral column.
QString texteBooleen(bool valeur)
{
    return valeur ? LitTexte("Dynamique", "Vrai", QStringLiteral("Vrai"))
                  : LitTexte("Dynamique", "Faux", QStringLiteral("Faux"));
}
} // namespace

// An index out of range is clamped rather than refused: -1 gives the apartment field and 25 gives
// the letter-box field.
const DescriptionChamp &Champ(int champ)
{
    return Champs[std::clamp(champ, 0, NbChampsImport - 1)];
}

// Linear search that ignores case, so "SERIAL" and "serial" both give 2.
int ChampParNomCli(const QString &nom)
{
    for (int i = 0; i < NbChampsImport; ++i)
        if (nom.compare(QLatin1String(Champs[i].nomCli), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The tests rely on the order of the enum and of the family codes, and they are tried in sequence.
// For example, door 2 (11) passes the door-1 test, then needs CodeVirdel. A field that gets past
// every test is name, id, call or group.
bool ChampOffert(int champ, int code)
{
    if (champ < 0 || champ >= NbChampsImport || code < CodeVirdel || code > CodeBoite)
        return false;
    if (champ <= ChampPorte1)
        return true;
    if (champ <= ChampPorte4)
        return code == CodeVirdel;
    if (champ == ChampCombine)
        return code == CodeProPlatine;
    if (champ == ChampTel)
        return code == CodeProRTC;
    if (champ == ChampBoite)
        return code == CodeBoite;
    return code == CodeProPlatine || code == CodeProRTC; // name, id, call, group
}

// Only the range from serial to door 4 counts: apartment, label and letter-box number are not key
// fields here.
bool EstChampCle(int champ)
{
    return champ >= ChampSerie && champ <= ChampPorte4;
}

bool EstChampFiche(int champ)
{
    return champ >= ChampNom && champ <= ChampTel;
}

// For example, with a TAB separator and 2 columns, the line a,b TAB "c" TAB d gives ["a b", "c"].
// The comma becomes a blank, the quotes are dropped, and d is never copied. An empty line gives
// one empty column.
QStringList DecoupeColonnes(QStringView ligne, QChar separateur, int nbColonnes)
{
    QStringList colonnes;
    if (nbColonnes <= 0)
        return colonnes;
    // Plain runs are copied whole; only separators, quotes and commas stop them.
    QString courante;
    qsizetype debut = 0;
    const qsizetype n = ligne.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ligne[i];
        if (c != separateur && c != QLatin1Char('"') && c != QLatin1Char(','))
            continue;
        // The run of plain characters since the last stop is copied before the stopping character
        // is handled.
        courante.append(ligne.sliced(debut, i - debut));
        debut = i + 1;
        if (c == separateur) {
            colonnes.append(courante);
            courante.clear();
            // Stops as soon as enough columns are built, so the rest of a long line is never
            // copied.
            if (colonnes.size() >= nbColonnes)
                return colonnes;
        } else if (c == QLatin1Char(',')) {
            courante.append(QLatin1Char(' '));
        }
    }
    // The text after the last separator becomes the last column. A short line therefore gives
    // fewer columns than asked, and no line gives more.
    courante.append(ligne.sliced(debut));
    colonnes.append(courante);
    return colonnes;
}

// For example, serial "123" gives "00000123", while an empty serial or call number stays empty. An
// empty handset number becomes "0000". Name and id are cut to 12 characters before accents are
// removed.
QString FaconneChamp(int champ, const QString &texte)
{
    switch (champ) {
    case ChampAppart:
    case ChampLabel:
        return texte.left(20);
    case ChampSerie:
        return texte.isEmpty() ? texte : zerosDevant(texte, 8);
    case ChampSemaine:
        return texte.left(JoursParSemaine);
    case ChampPlage1:
    case ChampPlage2:
    case ChampPlage3:
        return texte.left(11);
    case ChampPorte1:
    case ChampPorte2:
    case ChampPorte3:
    case ChampPorte4:
        return texte.left(1);
    case ChampNom:
    case ChampId:
        return OteAccents(texte.left(12));
    case ChampAppel:
        return texte.isEmpty() ? texte : zerosDevant(texte, 4);
    case ChampCombine:
        return zerosDevant(texte, 4);
    default:
        return texte;
    }
}

// Returns the first refusal found, or an empty Refus when every check passes.
Refus VerifieConfigImport(const ConfigImport &config, int code)
{
    if (config.fichier.isEmpty() || !EstFichier(config.fichier))
        return refus("FichierInvalide", QStringLiteral("Le fichier contenant les données n'existe pas !"),
            QStringLiteral("Txtfichier"));
    if (config.positions[ChampAppart] == 0)
        return refus("NomAppOblig", QStringLiteral("Le nom de l'appart est obligatoire pour l'importation de donnée !"),
            QStringLiteral("Chkappart"));
    for (int i = 0; i < NbChampsImport; ++i) {
        // An unticked field (position 0) is never tested against the family.
        if (config.positions[i] == 0 || ChampOffert(i, code))
            continue;
        return refus("ChampNonOffert", QStringLiteral("Ce champ n'est pas proposé pour cette famille de centrale !"),
            QString::fromLatin1(Champs[i].caseACocher));
    }
    for (int i = 0; i < NbChampsImport; ++i) {
        const int p = config.positions[i];
        // Position 0 means the field is not ticked. Any other value outside 1 – ColonneMax is
        // refused with that field's own message, and the focus goes to TxtPos(i).
        if (p == 0 || (p >= 1 && p <= ColonneMax))
            continue;
        return refus(ClesPosition[i], QString::fromUtf8(MessagesPosition[i]), QStringLiteral("TxtPos(%1)").arg(i));
    }
    return {};
}

// The room left is floored at 0, so a unit already past its maximum gives no room at all. Existing
// records are copied with the apartment's name and with its telephone number (code 3) or its
// handset number (other codes), so the staged records can be compared with them.
ImportTexte::ImportTexte(const CCentrale &centrale)
    : m_code(centrale.GetCentrale())
    , m_resteCles(std::max(0, MaxClesCentrale(centrale.GetCentrale()) - centrale.GetNbCle()))
    , m_resteFiches(std::max(0, MaxFichesCentrale(centrale.GetCentrale()) - centrale.GetNbPlatine()))
{
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (qint32 k = 1; k <= appart->GetNbCle(); ++k)
            m_temoins.ajoute(appart->GetCle(k)->GetSerie());
        for (qint32 f = 1; f <= appart->GetNbPlatine(); ++f) {
            const CPlatine *fiche = appart->GetPlatine(f);
            CTPlatine copie;
            copie.SetAppart(appart->GetNom());
            copie.SetNom(fiche->GetNom());
            copie.SetId(fiche->GetId());
            copie.SetAppel(fiche->GetNumAppel());
            copie.SetGroupe(fiche->GetGroupe());
            if (m_code == CodeProRTC)
                copie.SetTel(appart->GetNumTel());
            else
                copie.SetCombine(appart->GetNumCombine());
            m_existants.push_back(copie);
        }
    }
}

ImportTexte::~ImportTexte() = default;

// Counts the rows that carry an error text: refused lines, duplicates and lines with an empty
// apartment name.
int ImportTexte::nombreRefuses() const
{
    return int(
        std::count_if(m_lignes.begin(), m_lignes.end(), [](const LigneImport &l) { return !l.erreur.isEmpty(); }));
}

// The unit's full maximum for the limiting part, not the room that was left before reading.
qint32 ImportTexte::capacite() const
{
    return m_limite == Limite::Fiches ? MaxFichesCentrale(m_code) : MaxClesCentrale(m_code);
}

// X1 is the number of lines not read and X2 the capacity of the part that filled the unit.
QString ImportTexte::texteNonLues() const
{
    if (m_nonLues == 0)
        return {};
    if (m_limite == Limite::Fiches)
        return LitMessage("P0011", "NonLuesFiches",
            QStringLiteral("X1 lignes non lues : la centrale contient au plus X2 fiches d'interphonie."),
            { m_nonLues, capacite() });
    return LitMessage("P0011", "NonLuesCles",
        QStringLiteral("X1 lignes non lues : la centrale contient au plus X2 clés."), { m_nonLues, capacite() });
}

// Uses QChar's Other_Control category, which covers C0, DEL and C1.
bool ContientControle(QStringView texte)
{
    return std::any_of(texte.begin(), texte.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A read error found after litFlux still returns false, even though the rows read before it stay
// staged. erreur may be null.
bool ImportTexte::lit(const ConfigImport &config, QString *erreur, const Progression &progression)
{
    QFile fichier;
    IssueFichier issue = IssueFichier::Ok;
    int numero = 0;
    if (!OuvreFichierExterieur(fichier, config.fichier, &issue, &numero)) {
        if (erreur)
            *erreur = TexteIssueFichier(issue, numero, 0);
        return false;
    }
    litFlux(fichier, config, progression);
    if (fichier.error() != QFileDevice::NoError) {
        if (erreur)
            *erreur = TexteErreurFichier(fichier);
        return false;
    }
    return true;
}

void ImportTexte::litOctets(QByteArrayView octets, const ConfigImport &config, const Progression &progression)
{
    // fromRawData wraps the bytes without copying them, so octets must stay valid until litFlux
    // returns. The buffer is only read.
    QByteArray donnees = QByteArray::fromRawData(octets.data(), octets.size());
    QBuffer tampon(&donnees);
    tampon.open(QIODevice::ReadOnly);
    litFlux(tampon, config, progression);
}

// Clears everything from an earlier read, so the same object can read again. m_ordre keeps only
// the offered fields with a valid position, and m_nbColonnes is the highest such position, where
// DecoupeColonnes stops.
void ImportTexte::prepare(const ConfigImport &config)
{
    m_config = config;
    m_cles.clear();
    m_fiches.clear();
    m_lignes.clear();
    m_ordre.clear();
    m_nbColonnes = 0;
    m_nonLues = 0;
    bool champCle = false, champFiche = false;
    for (int i = 0; i < NbChampsImport; ++i) {
        const int p = config.positions[i];
        if (p < 1 || p > ColonneMax || !ChampOffert(i, m_code))
            continue;
        m_ordre.push_back(i);
        m_nbColonnes = std::max(m_nbColonnes, p);
        champCle |= EstChampCle(i);
        champFiche |= EstChampFiche(i);
    }
    // The sort is stable, so two fields given the same column keep their field order and both read
    // that column.
    std::stable_sort(
        m_ordre.begin(), m_ordre.end(), [&](int a, int b) { return config.positions[a] < config.positions[b]; });
    const bool interphone = m_code == CodeProPlatine || m_code == CodeProRTC;
    // Keys are always read for units other than codes 2 and 3. On those two, records are read only
    // when a record field is ticked, and keys are read when a key field is ticked or when no
    // record field is. For example, code 2 with apartment and name ticked reads records only.
    m_fichesLues = interphone && champFiche;
    m_clesLues = !interphone || champCle || !champFiche;
    // The part with the least room fills first.
    m_limite = m_fichesLues && (!m_clesLues || m_resteFiches < m_resteCles) ? Limite::Fiches : Limite::Cles;
}

// rang counts every row, refused ones included, so refused lines use room too. With 3 keys of
// room, rows 0, 1 and 2 fit and the fourth line is not read.
bool ImportTexte::placePourLigne()
{
    const qint32 rang = qint32(m_lignes.size()); // lines read before this one
    return (!m_clesLues || rang < m_resteCles) && (!m_fichesLues || rang < m_resteFiches);
}

void ImportTexte::litFlux(QIODevice &source, const ConfigImport &config, const Progression &progression)
{
    prepare(config);
    // A sequential source has no size, so progress is reported as 0 of 0.
    const qint64 total = source.isSequential() ? 0 : source.size();
    // A file saved with a UTF-8 mark is read as UTF-8; any other in the
    // configured single-byte code page.
    static constexpr QByteArrayView MarqueUtf8("\xEF\xBB\xBF", 3);
    bool utf8 = false;
    const CodePage &page = CurrentCodePage();
    const QString tropLongue = LitTexte("Doublon", "ErrLigneLongue", QStringLiteral("Ligne trop longue"));
    LecteurLignes lecteur(source, LongueurLigneMax);
    qint64 numero = 0;
    bool plein = false;
    QString ligne;
    for (LecteurLignes::Lu lu; (lu = lecteur.suivante()) != LecteurLignes::Lu::Fin;) {
        QByteArrayView brute = lecteur.ligne();
        if (++numero == 1 && brute.startsWith(MarqueUtf8)) {
            utf8 = true;
            brute = brute.sliced(MarqueUtf8.size());
        }
        // Reported every 256 lines, and clamped so that done never exceeds total.
        if (progression && numero % 256 == 0)
            progression(std::min(lecteur.consommes(), total), total);
        // A blank line uses no room and is not counted in nonLues.
        if (lu == LecteurLignes::Lu::Ligne && brute.isEmpty())
            continue; // blank lines hold nobody
        // Once a part of the lines no longer fits, no line is read: a line
        // is never created without its key or its record.
        plein = plein || !placePourLigne();
        if (plein) {
            ++m_nonLues;
            continue;
        }
        // A line that is too long is refused after the room check, so it takes a row of capacity
        // like any other line.
        if (lu == LecteurLignes::Lu::TropLongue) {
            refuseLigne(numero, tropLongue);
            continue;
        }
        // decodeAppend appends, so the buffer, reused from line to line, must be emptied first.
        ligne.clear();
        if (utf8)
            ligne = QString::fromUtf8(brute);
        else
            page.decodeAppend(brute, ligne);
        stage(DecoupeColonnes(ligne, m_config.separateur, m_nbColonnes), numero);
    }
    if (progression)
        progression(total, total);
}

// A refused row has neither key nor record (both indices stay -1), only its line number and error.
void ImportTexte::refuseLigne(qint64 numero, const QString &erreur)
{
    LigneImport ligne;
    ligne.ligneFichier = numero;
    ligne.erreur = erreur;
    m_lignes.push_back(ligne);
}

// The key type follows the family: Virdel for code 0, letter box for code 4, the Pro key
// otherwise. The record exists only when records are read.
void ImportTexte::stage(const QStringList &colonnes, qint64 numero)
{
    LigneImport ligne;
    ligne.ligneFichier = numero;
    std::unique_ptr<CTCle> cle;
    std::optional<CTPlatine> fiche;
    if (m_clesLues) {
        if (m_code == CodeVirdel)
            cle = std::make_unique<CTVirdel>();
        else if (m_code == CodeBoite)
            cle = std::make_unique<CTBoite>();
        else
            cle = std::make_unique<CTVirdelPro>();
    }
    if (m_fichesLues)
        fiche.emplace();

    // A line shorter than a position gives an empty field.
    auto colonne = [&](int champ) {
        const int p = m_config.positions[champ];
        return p <= colonnes.size() ? colonnes[p - 1] : QString();
    };
    // A control character (NUL, escape sequences ...) in any field read
    // refuses the whole line; the fields are still shown.
    if (std::any_of(m_ordre.begin(), m_ordre.end(), [&](int champ) { return ContientControle(colonne(champ)); })) {
        const QString raison
            = LitTexte("Doublon", "ErrCaractereControle", QStringLiteral("Caractère de contrôle dans un champ"));
        if (cle)
            cle->setDoublon(raison);
        if (fiche)
            fiche->setDoublon(raison);
    }

    for (int champ : m_ordre) {
        const QString texte = FaconneChamp(champ, colonne(champ));
        if (cle) {
            switch (champ) {
            case ChampAppart:
                cle->SetAppart(texte);
                break;
            case ChampLabel:
                cle->SetLabel(texte);
                break;
            case ChampSerie:
                // The serial is set together with the serials already known, which are those of
                // the unit and of the earlier staged lines.
                cle->SetSerie(texte, m_temoins);
                break;
            case ChampCouleur:
                cle->SetCouleur(ValeurNombre(texte));
                break;
            case ChampTypeCle:
                cle->SetTypecle(ValeurNombre(texte));
                break;
            case ChampMestral:
                // Only the exact text "Faux" gives false: an empty column or any other word gives
                // true.
                cle->SetMestral(texte != QLatin1String("Faux"));
                break;
            case ChampSemaine:
                cle->SetSemaine(texte);
                break;
            case ChampPlage1:
            case ChampPlage2:
            case ChampPlage3:
                // An empty column leaves the range at its default, as the
                // key itself does.
                if (!texte.isEmpty())
                    cle->SetPlage(champ - ChampPlage1 + 1, texte);
                // Runs for every ticked range column, including an empty one.
                cle->Test_Plage();
                break;
            case ChampPorte1:
            case ChampPorte2:
            case ChampPorte3:
            case ChampPorte4:
                cle->SetPorte(champ - ChampPorte1 + 1, texte);
                break;
            case ChampBoite:
                cle->SetNumBoite(texte);
                break;
            default:
                break;
            }
        }
        if (fiche) {
            switch (champ) {
            case ChampAppart:
                fiche->SetAppart(texte);
                break;
            case ChampNom:
                fiche->SetNom(texte);
                break;
            case ChampId:
                fiche->SetId(texte);
                break;
            case ChampAppel:
                fiche->SetAppel(texte);
                break;
            case ChampCombine:
                fiche->SetCombine(texte);
                break;
            case ChampGroupe:
                fiche->SetGroupe(borne16(ValeurNombre(texte)));
                break;
            case ChampTel:
                fiche->SetTel(texte);
                break;
            default:
                break;
            }
        }
    }
    // An apartment name made only of blanks is an error, for the key and for the record alike.
    const QString appartVide = LitTexte("Doublon", "ErrAppVide", QStringLiteral("Nom d'appartement vide"));
    if (cle) {
        if (cle->GetAppart().trimmed().isEmpty())
            cle->setDoublon(appartVide);
        cle->TestDoublon();
        // The serial joins the known ones even when this line is refused, so later lines are
        // compared with it.
        m_temoins.ajoute(cle->GetSerie());
        // The index is taken before push_back, so it is this key's place in m_cles.
        ligne.cle = int(m_cles.size());
        ligne.erreur = cle->GetDoublon();
        m_cles.push_back(std::move(cle));
    }
    if (fiche) {
        if (fiche->GetAppart().trimmed().isEmpty())
            fiche->setDoublon(appartVide);
        // Code 3 records use the telephone-line check. Both checks compare with the earlier staged
        // records and with the unit's existing ones.
        if (m_code == CodeProRTC)
            fiche->TestDoublonRTC(m_fiches, m_existants);
        else
            fiche->TestDoublon(m_fiches, m_existants);
        ligne.fiche = int(m_fiches.size());
        // The key's error wins, and the record's error shows only when the key has none.
        if (ligne.erreur.isEmpty())
            ligne.erreur = fiche->GetDoublon();
        m_fiches.push_back(std::move(*fiche));
    }
    m_lignes.push_back(ligne);
}

// Gives the preview text of one field of a row. The apartment comes from the record first, then
// from the key. A field of the other part, or of a part not read, gives an empty text.
QString ImportTexte::valeur(int champ, const LigneImport &ligne) const
{
    const CTCle *cle = ligne.cle >= 0 ? m_cles[size_t(ligne.cle)].get() : nullptr;
    const CTPlatine *fiche = ligne.fiche >= 0 ? &m_fiches[size_t(ligne.fiche)] : nullptr;
    if (champ == ChampAppart) {
        if (fiche)
            return fiche->GetAppart();
        return cle ? cle->GetAppart() : QString();
    }
    if (EstChampFiche(champ)) {
        if (!fiche)
            return {};
        switch (champ) {
        case ChampNom:
            return fiche->GetNom();
        case ChampId:
            return fiche->GetId();
        case ChampAppel:
            return fiche->GetAppel();
        case ChampCombine:
            return fiche->GetCombine();
        case ChampGroupe:
            return TexteGroupe(fiche->GetGroupe());
        default:
            // The only record field left here is the telephone number.
            return fiche->GetTel();
        }
    }
    if (!cle)
        return {};
    switch (champ) {
    case ChampLabel:
        return cle->GetLabel();
    case ChampSerie:
        return cle->GetSerie();
    case ChampCouleur:
        return QString::number(cle->Get_Couleur());
    case ChampTypeCle:
        return QString::number(cle->Get_TypeCle());
    case ChampMestral:
        return texteBooleen(cle->Get_Mestral());
    case ChampSemaine:
        return cle->GetSemaine();
    case ChampPlage1:
    case ChampPlage2:
    case ChampPlage3:
        return cle->GetPlage(champ - ChampPlage1 + 1);
    case ChampBoite:
        return cle->GetNumBoite();
    default:
        // The only key fields left here are the four doors.
        return cle->GetPorte(champ - ChampPorte1 + 1);
    }
}

// The error column comes first and only when some row is refused. The other columns follow
// m_ordre, and enErreur runs parallel to lignes.
Apercu ImportTexte::apercu() const
{
    Apercu a;
    a.colonneErreur = nombreRefuses() > 0;
    if (a.colonneErreur)
        a.titres.append(LitTexte("Doublon", "Erreur", QStringLiteral("Erreur")));
    for (int champ : m_ordre)
        a.titres.append(
            LitTexte("Dynamique", QString::fromLatin1(ClesTitre[champ]), QString::fromUtf8(TitresDefaut[champ])));
    a.lignes.reserve(qsizetype(m_lignes.size()));
    for (const LigneImport &ligne : m_lignes) {
        QStringList cellules;
        cellules.reserve(a.titres.size());
        if (a.colonneErreur)
            cellules.append(ligne.erreur);
        for (int champ : m_ordre)
            cellules.append(valeur(champ, ligne));
        a.lignes.append(cellules);
        a.enErreur.append(!ligne.erreur.isEmpty());
    }
    return a;
}

namespace {
// The unit's apartments by exact name (the first of a name wins), and the
// highest internal number of a telephone-line unit's apartments.
struct Apparts {
    // plusGrand is the highest numeric value among the apartments' handset numbers.
    explicit Apparts(CCentrale &centrale)
        : centrale(centrale)
    {
        for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
            CAppart *appart = centrale.GetAppart(a);
            parNom.insert(appart->GetNom(), appart); // keeps the first
            plusGrand = std::max(plusGrand, ValeurNombre(appart->GetNumCombine()));
        }
    }

    CAppart *trouve(const QString &nom) const { return parNom.value(nom, nullptr); }

    // Adds the apartment to the unit and to parNom, so that later rows with the same name join it
    // rather than creating another.
    CAppart *ajoute(std::unique_ptr<CAppart> appart)
    {
        if (centrale.GetCentrale() == CodeProRTC) {
            // Internal number: one more than the greatest of 1 and the
            // apartments' numbers; "0001" for the first apartment.
            const bool premier = centrale.GetNbAppart() == 0;
            const QString numero = NumeroInterneApres(premier ? 0 : std::max<qint32>(1, plusGrand));
            appart->SetNumCombine(numero);
            // plusGrand follows each new number, so several apartments added in one cree get
            // increasing numbers.
            plusGrand = std::max(plusGrand, qint32(numero.toInt()));
        }
        CAppart *ajoute = centrale.AjouteAppart(std::move(appart));
        parNom.insert(ajoute->GetNom(), ajoute);
        return ajoute;
    }

    CCentrale &centrale;
    QHash<QString, CAppart *> parNom;
    qint32 plusGrand = 0;
};

// Converts a staged key into a unit key with the normalized week, NbPlages ranges and 4 doors.
// Label and letter-box number go to the apartment instead, in cree.
CCleVirdel cleDe(const CTCle &t)
{
    CCleVirdel cle;
    cle.SetSerie(t.GetSerie());
    cle.SetCouleur(t.Get_Couleur());
    cle.SetTypecle(t.Get_TypeCle());
    cle.SetMestral(t.Get_Mestral());
    cle.SetSemaine(t.SemaineNormalisee());
    for (int n = 1; n <= NbPlages; ++n)
        cle.SetPlage(t.GetPlage(n), n);
    for (int n = 1; n <= 4; ++n)
        cle.SetPorte(t.GetPorte(n), n);
    return cle;
}
} // namespace

// Rows with an error are skipped, and each remaining row is joined to its apartment by exact name,
// which is created when missing. A new apartment takes its label and clamped letter-box number
// from the key, and its telephone number (and its handset number on code 2) from the record.
int ImportTexte::cree(CCentrale &centrale) const
{
    Apparts apparts(centrale);
    CJournal *journal = centrale.GetCentrale() == CodeProRTC ? centrale.GetJournal() : nullptr;
    int crees = 0;
    for (const LigneImport &ligne : m_lignes) {
        if (!ligne.erreur.isEmpty())
            continue;
        const CTCle *cle = ligne.cle >= 0 ? m_cles[size_t(ligne.cle)].get() : nullptr;
        const CTPlatine *fiche = ligne.fiche >= 0 ? &m_fiches[size_t(ligne.fiche)] : nullptr;
        // A row with no error always has a key or a record. This check keeps the dereference below
        // out of the remaining case.
        if (!cle && !fiche)
            continue;
        const QString nom = fiche ? fiche->GetAppart() : cle->GetAppart();
        CAppart *appart = apparts.trouve(nom);
        // Taken before this row adds its record. A second row for an apartment created just above
        // therefore finds records there and is journaled as a change.
        const bool avaitFiches = appart && appart->GetNbPlatine() > 0;
        if (!appart) {
            std::unique_ptr<CAppart> nouveau = centrale.NouvelAppart();
            nouveau->SetNom(nom);
            nouveau->SetLabel(cle ? cle->GetLabel() : QString());
            if (cle && !cle->GetNumBoite().isEmpty())
                nouveau->SetNumBoite(borne16(ValeurNombre(cle->GetNumBoite())));
            if (fiche) {
                nouveau->SetNumtel(fiche->GetTel());
                if (centrale.GetCentrale() == CodeProPlatine)
                    nouveau->SetNumCombine(fiche->GetCombine());
            }
            appart = apparts.ajoute(std::move(nouveau));
        } else if (fiche && centrale.GetCentrale() == CodeProPlatine && !fiche->GetCombine().isEmpty()) {
            appart->SetNumCombine(fiche->GetCombine());
        }
        if (cle) {
            appart->AjouteVirdel(cleDe(*cle));
            if (journal && !cle->GetSerie().isEmpty())
                journal->Ajout(CAction(OpAjoutCle, cle->GetSerie()));
        }
        if (fiche) {
            std::unique_ptr<CPlatine> record;
            if (centrale.GetCentrale() == CodeProRTC) {
                auto rtc = std::make_unique<CPlatineRTC>();
                rtc->SetNumtel(fiche->GetTel());
                record = std::move(rtc);
            } else {
                record = std::make_unique<CPlatineCom>();
            }
            record->SetNom(fiche->GetNom());
            record->SetId(fiche->GetId());
            record->SetNumAppel(fiche->GetAppel());
            record->SetGroupe(fiche->GetGroupe());
            appart->AjoutePlatine(*record);
            if (journal) {
                const QString numero
                    = appart->GetNumCombine().isEmpty() ? QStringLiteral("0000") : appart->GetNumCombine();
                journal->Ajout(CAction(avaitFiches ? OpModifFiche : OpAjoutFiche, numero));
            }
        }
        // Counts rows, not objects: a row that adds a key and a record counts once.
        ++crees;
    }
    return crees;
}
