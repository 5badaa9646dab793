#pragma once

#include "Staging.h"
#include "editing/Verifications.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCentrale;
class QIODevice;

// Import of a delimited text file (one line per person or apartment) into
// a central unit: the wizard P0011 and `dorvane-cli import` share this
// code. The file's lines are read into staging records (Staging.h) within
// the unit's remaining capacity, checked, shown, and the records without an
// error become apartments, keys and intercom records of the unit.

// The fields a line can give, in the wizard's order.
enum ChampImport : int {
    ChampAppart = 0,
    ChampLabel,
    ChampSerie,
    ChampCouleur,
    ChampTypeCle,
    ChampMestral,
    ChampSemaine,
    ChampPlage1,
    ChampPlage2,
    ChampPlage3,
    ChampPorte1,
    ChampPorte2,
    ChampPorte3,
    ChampPorte4,
    ChampNom,
    ChampId,
    ChampAppel,
    ChampCombine,
    ChampGroupe,
    ChampTel,
    ChampBoite,
};
inline constexpr int NbChampsImport = 21;

struct DescriptionChamp {
    const char *caseACocher; // object name of the wizard's check box
    const char *libelle; // its caption
    const char *nomCli; // name on the command line
};
const DescriptionChamp &Champ(int champ);
// The field's index for a command-line name, or -1.
int ChampParNomCli(const QString &nom);
// Fields offered for a family: 0 – 10 always, doors 2 – 4 for code 0, the
// record fields for codes 2 and 3 (the handset number for 2, the telephone
// number for 3), the letter-box number for code 4.
bool ChampOffert(int champ, int codeCentrale);
bool EstChampCle(int champ); // serial to door 4
bool EstChampFiche(int champ); // name to telephone number

// Column reader: the columns of a line separated by one character. Double
// quotes are skipped wherever they are; commas become blanks (they never
// enter the model). Only the first nbColonnes columns are built, so a huge
// line costs one scan up to them.
QStringList DecoupeColonnes(QStringView ligne, QChar separateur, int nbColonnes);
// The text a field takes from its column (widths, zeros in front ...).
QString FaconneChamp(int champ, const QString &texte);

inline constexpr int ColonneMax = 9999;

struct ConfigImport {
    QString fichier;
    QChar separateur = QLatin1Char('\t');
    // Column (from 1) of each field; 0: not ticked; any other value below
    // 1 or above ColonneMax: ticked without a valid position.
    std::array<int, NbChampsImport> positions {};
};

// Checks of the wizard's page 1, in order: the file exists, the apartment
// field is ticked, every field is offered for the family, every ticked
// field has a position. The refusal names the message (section "MsgBox")
// and the control that takes the focus.
Refus VerifieConfigImport(const ConfigImport &config, int codeCentrale);

// One row of the preview: the staged key and record of one file line.
struct LigneImport {
    qint64 ligneFichier = 0; // line of the file, from 1
    int cle = -1; // index in cles(), -1: none
    int fiche = -1; // index in fiches(), -1: none
    QString erreur; // the key's error, else the record's
};

struct Apercu {
    QStringList titres;
    QList<QStringList> lignes;
    QList<bool> enErreur;
    bool colonneErreur = false; // column 0 holds the error texts
};

// The longest line the import reads: room for every column a position can
// name, each far wider than any field takes. A longer line is refused as
// such without being held.
inline constexpr qsizetype LongueurLigneMax = 256 * 1024;

// True when the text holds a control character (C0, DEL or C1): such a
// field is refused, never stored.
bool ContientControle(QStringView texte);

class ImportTexte {
public:
    // The unit's existing keys and records are copied for the duplicate
    // checks; the unit is not kept.
    explicit ImportTexte(const CCentrale &centrale);
    ~ImportTexte();

    // Reads the file (or bytes) with a configuration that passed
    // VerifieConfigImport; an unreadable file, or anything but a regular
    // file, gives false and the reason. Lines end at CR, LF or CR LF. A line
    // is read whole (its key and its record) or, once one part no longer
    // fits in the unit, not at all: the lines from there on are only
    // counted (nonLues()). progression(done, total) is called every few
    // hundred lines.
    using Progression = std::function<void(qint64 fait, qint64 total)>;
    bool lit(const ConfigImport &config, QString *erreur = nullptr, const Progression &progression = {});
    void litOctets(QByteArrayView octets, const ConfigImport &config, const Progression &progression = {});
    // The same from any source open for reading, taken piece by piece.
    void litFlux(QIODevice &source, const ConfigImport &config, const Progression &progression = {});

    // Lines past the unit's capacity, not read; what filled the unit (its
    // keys or its records) and how many of them it holds.
    qint64 nonLues() const { return m_nonLues; }
    enum class Limite { Cles, Fiches };
    Limite limite() const { return m_limite; }
    qint32 capacite() const;
    // That fact in the program's words, for the preview; empty when every
    // line was read.
    QString texteNonLues() const;

    bool clesLues() const { return m_clesLues; }
    bool fichesLues() const { return m_fichesLues; }
    const std::vector<std::unique_ptr<CTCle>> &cles() const { return m_cles; }
    const std::vector<CTPlatine> &fiches() const { return m_fiches; }
    const std::vector<LigneImport> &lignes() const { return m_lignes; }
    int nombreRefuses() const;

    Apercu apercu() const;

    // Creates the apartments, keys and records of the rows without error in
    // the unit (which must be the one given at construction) and returns
    // the number of rows created. A code 3 unit with a journal records the
    // additions in it.
    int cree(CCentrale &centrale) const;

private:
    QString valeur(int champ, const LigneImport &ligne) const;
    void prepare(const ConfigImport &config);
    bool placePourLigne();
    void stage(const QStringList &colonnes, qint64 numero);
    void refuseLigne(qint64 numero, const QString &erreur);

    qint32 m_code;
    qint32 m_resteCles;
    qint32 m_resteFiches;
    TemoinsCles m_temoins;
    std::vector<CTPlatine> m_existants;
    ConfigImport m_config;
    std::vector<int> m_ordre; // ticked fields in column order
    int m_nbColonnes = 0;
    bool m_clesLues = false;
    bool m_fichesLues = false;
    qint64 m_nonLues = 0;
    Limite m_limite = Limite::Cles;
    std::vector<std::unique_ptr<CTCle>> m_cles;
    std::vector<CTPlatine> m_fiches;
    std::vector<LigneImport> m_lignes;
};
