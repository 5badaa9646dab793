#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Files the internet update exchanges with the update server: the update
// number, the upload descriptor "info.maj" and the status file
// "<update number>.etat". The program (upload, status) and the server
// (dorvane-server) read and write them through these functions only.
// Every file is in the configured single-byte code page, lines end with
// CR LF when written and with CR LF or LF when read.

// Update number: day (2 digits), month (2), year (4), minutes (2),
// seconds (2) of the moment, then the last four characters of the
// telephone number (all of it when shorter). The hour is not part of it.
QString NumeroMAJ(const QDateTime &moment, const QString &telephone);

// A plain telephone number, usable as a folder name on either side:
// digits only, 1 to 32 of them. Anything else is refused.
bool EstNumeroSimple(const QString &texte);

// Upload descriptor "info.maj": the unit's name, its telephone number and
// the update number, one a line.
struct DescripteurMaj {
    QString nom;
    QString telephone;
    QString numeroMaj;
};

// Largest descriptor or status file read (a bigger file is refused).
inline constexpr qsizetype TailleMaxFichierMaj = 4096;
// Largest uploaded database the update server reads unless set otherwise:
// a residence's database is far smaller, and reading one takes up to six
// times its size in memory.
inline constexpr qint64 TailleMaxBaseMaj = qint64(64) * 1024 * 1024;

// Three CR LF lines; a control character inside a value (a line break)
// becomes a blank, so a value can never add a line.
QByteArray EcritDescripteur(const DescripteurMaj &descripteur);
// Three lines (the last line end optional, empty lines after them
// allowed). Refused: a bigger file, fewer or more lines, a control
// character inside a value, an empty name or telephone number.
std::optional<DescripteurMaj> LitDescripteur(const QByteArray &octets);

// States of the status file as the server writes them; they are compared
// in capitals (see EtatMaj::etatCapitales).
namespace EtatsMaj {
inline constexpr char EnAttente[] = "EnAttente";
inline constexpr char EnCours[] = "EnCours";
inline constexpr char Fini[] = "Fini";
inline constexpr char MDPIncorrect[] = "MDPIncorrect";
inline constexpr char DonneeInvalide[] = "DonneeInvalide";
inline constexpr char ErrCom[] = "ERRDECOMM";
} // namespace EtatsMaj

// Status file "<update number>.etat": seven values one a line: state,
// expected end ("dd/MM/yyyy HH:mm"), data-set identifier, number of keys,
// key-table CRC, number of records, record-table CRC.
struct EtatMaj {
    QString etat;
    QString fin;
    QString id;
    int nbCle = 0;
    int crcCle = 0;
    int nbFiche = 0;
    int crcFiche = 0;

    QString etatCapitales() const { return etat.toUpper(); }
    // Characters 1-10 of the end (the date) and 12-16 (the time).
    QString dateFin() const { return fin.mid(0, 10); }
    QString heureFin() const { return fin.mid(11, 5); }
    // A state after which the server does nothing more with the update:
    // Fini, MDPIncorrect, DonneeInvalide, ERRDECOMM.
    bool estFinal() const;
};

// The expected end as the status file holds it: "dd/MM/yyyy HH:mm".
QString TexteFinMaj(const QDateTime &moment);

// Seven CR LF lines; control characters inside the texts become blanks.
QByteArray EcritEtatMaj(const EtatMaj &etat);
// Seven lines (last line end optional). Refused: a bigger file, fewer
// lines, a state that is none of the six, a number that is not a whole
// number (an empty number reads 0), a count outside 0-65535 or a CRC
// outside 0-255.
std::optional<EtatMaj> LitEtatMaj(const QByteArray &octets);
