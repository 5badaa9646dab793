#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <vector>

class CAppart;
class CCle;
class CCentrale;
class Residences;

// Where a key sits in the installation: 1-based positions of its
// residence, unit, apartment and key.
struct PositionCle {
    qint32 residence = 0;
    qint32 centrale = 0;
    qint32 appart = 0;
    qint32 cle = 0;
    friend bool operator==(const PositionCle &, const PositionCle &) = default;
};

// The key at that place, or nullptr when there is none any more.
const CCle *CleEn(const Residences &residences, const PositionCle &place);

// Every key of the installation by serial, to find a badge in any residence
// and unit. Serials are held in capitals (eight base-16 digits as the
// programmer reads them); a search ignores letter case. Serials of the
// usual form are kept as 32-bit numbers, so a prefix of base-16 digits is a
// range of numbers found by two binary searches; other serials (typed by
// hand, imported) are kept as capital texts in a second sorted table. Keys
// without a serial (not yet read) are not indexed.
//
// The index follows the installation through a change counter: `suit`
// rebuilds it when the counter has moved since the last build (the main
// window moves it after every change). Found places are checked against the
// installation before they are given out, so a key moved or deleted since
// the last build is never reported at its old place.
class IndexCles {
public:
    struct Resultat {
        std::vector<PositionCle> places; // serial order, then installation order
        std::size_t total = 0; // keys that match (places may be cut short)
    };

    // Rebuilt from the installation.
    void construit(const Residences &residences);
    // Rebuilt only when generation differs from that of the last build.
    // True when it was rebuilt.
    bool suit(const Residences &residences, quint64 generation);
    bool construitUneFois() const { return m_construit; }
    std::size_t taille() const { return m_numeros.size() + m_textes.size(); }

    // Keys whose serial starts with prefixe (blanks around it ignored, any
    // letter case). An empty prefix finds nothing. At most limite places.
    Resultat cherche(const Residences &residences, const QString &prefixe, std::size_t limite) const;

private:
    struct EntreeNombre {
        quint32 numero;
        PositionCle place;
    };
    struct EntreeTexte {
        QString serie; // capitals
        PositionCle place;
    };
    std::vector<EntreeNombre> m_numeros;
    std::vector<EntreeTexte> m_textes;
    quint64 m_generation = 0;
    bool m_construit = false;
};

// One line of the search list, with the texts the window and the command
// line show.
struct LigneRecherche {
    PositionCle place;
    QString serie; // as held
    QString residence;
    QString centrale;
    QString appart;
    QString droits;
};

// The rights of a key in one line: week, time ranges that open, and for an
// autonomous unit the doors it opens ("Portes : 1 3"), for a letter-box key
// its apartment's box.
QString TexteDroits(const CCentrale &centrale, const CAppart &appart, const CCle &cle);

std::vector<LigneRecherche> LignesRecherche(const Residences &residences, const std::vector<PositionCle> &places);
