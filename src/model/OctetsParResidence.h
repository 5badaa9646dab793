#pragma once

#include <QByteArray>

#include <unordered_map>
#include <unordered_set>
#include <vector>

class CResidence;
class Residences;

// The bytes of Base.sgbd kept residence by residence, so that a save after
// a change re-serialises only the residences that may have changed instead
// of the whole installation.
//
// A residence is serialised again when it was marked (marque: whoever
// changes anything below a residence marks it; the main window marks the
// residence its dialogs work on), when it is new, or when the object at its
// address is another residence (CResidence::Numero). Removed and reordered
// residences need no mark. What was not marked is taken as it was: a change
// below an unmarked residence is not seen, which is why the mark is cheap
// and must not be forgotten.
class OctetsParResidence {
public:
    // May have changed: serialised again at the next metAJour. Only the
    // address is kept (it is never followed).
    void marque(const CResidence *residence);
    // Every residence serialised again at the next metAJour.
    void toutMarque();

    // Brings the parts up to the installation; true when the bytes of the
    // file differ from those of the previous call (always the first time).
    bool metAJour(const Residences &residences);

    // The file: the version line, then each residence's bytes, in order.
    // The parts are shared, cheap to copy and to hand to another thread.
    const std::vector<QByteArray> &parties() const { return m_parties; }
    qsizetype taille() const { return m_taille; }
    // The parts one after the other into out (its memory reused).
    static void assemble(const std::vector<QByteArray> &parties, QByteArray &out);

private:
    struct Entree {
        quint64 numero = 0;
        QByteArray octets;
    };
    std::unordered_map<const CResidence *, Entree> m_cache;
    std::unordered_set<const CResidence *> m_marques;
    bool m_toutMarque = true;
    std::vector<QByteArray> m_parties;
    std::vector<std::pair<const CResidence *, quint64>> m_ordre;
    qsizetype m_taille = 0;
};
