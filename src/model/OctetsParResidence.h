#pragma once

#include <QByteArray>

#include <unordered_map>
#include <unordered_set>
#include <vector>

class CResidence;
class Residences;
struct ResidenceLue;

// The bytes of one part of the file: a block of its own, or a slice of a
// block shared with other parts (the file as it was read). Cheap to copy.
class Morceau {
public:
    Morceau() = default;
    explicit Morceau(QByteArray octets)
        : m_bloc(std::move(octets))
        , m_taille(m_bloc.size())
    {
    }
    Morceau(QByteArray bloc, qsizetype debut, qsizetype taille)
        : m_bloc(std::move(bloc))
        , m_debut(debut)
        , m_taille(taille)
    {
    }

    const char *data() const { return m_bloc.constData() + m_debut; }
    qsizetype size() const { return m_taille; }
    bool operator==(const Morceau &autre) const;
    bool operator!=(const Morceau &autre) const { return !(*this == autre); }

private:
    QByteArray m_bloc;
    qsizetype m_debut = 0;
    qsizetype m_taille = 0;
};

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
    // The parts of the installation just read from fichier (LitBase with
    // OptionsLecture::situerResidences; lues in the order of residences):
    // a residence the reader found as the writer puts it keeps its slice of
    // the file, the others are serialised. What a first metAJour gives,
    // without writing again what the file already holds.
    void depuisFichier(const Residences &residences, const QByteArray &fichier, const std::vector<ResidenceLue> &lues);

    // The file: the version line, then each residence's bytes, in order.
    // The parts are shared, cheap to copy and to hand to another thread.
    const std::vector<Morceau> &parties() const { return m_parties; }
    qsizetype taille() const { return m_taille; }
    // How many residences depuisFichier had to serialise.
    qsizetype serialiseesALaLecture() const { return m_serialiseesALaLecture; }
    // The parts one after the other into out (its memory reused).
    static void assemble(const std::vector<Morceau> &parties, QByteArray &out);

private:
    struct Entree {
        quint64 numero = 0;
        Morceau octets;
    };
    std::unordered_map<const CResidence *, Entree> m_cache;
    std::unordered_set<const CResidence *> m_marques;
    bool m_toutMarque = true;
    std::vector<Morceau> m_parties;
    std::vector<std::pair<const CResidence *, quint64>> m_ordre;
    qsizetype m_taille = 0;
    qsizetype m_serialiseesALaLecture = 0;
};
