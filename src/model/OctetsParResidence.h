#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CCentrale;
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

// A state of the installation as the thread that edits it hands it to the
// thread that writes it: every residence's name and units in order, and a
// copy of each unit that may have changed since the previous state handed
// over. The copies belong to the state alone, so the writer never reads
// objects the editing thread may be changing. Building one costs a walk
// over the units and the copy of the marked ones, whatever the number of
// keys elsewhere.
struct EtatCentrale {
    quint64 numero = 0; // CCentrale::Numero of the unit in the tree
    std::shared_ptr<const CCentrale> copie; // null: as in the previous state
};
struct EtatResidence {
    QString nom;
    std::vector<EtatCentrale> centrales;
};
using EtatInstallation = std::vector<EtatResidence>;

// On the editing thread: which units were handed over, and which may have
// changed since.
//
// A unit is copied into the next state when it was marked (whoever changes
// anything below a unit marks it; the main window marks the unit its
// dialogs work on), or when it was never handed over (a new unit: the
// object at an address is known by CCentrale::Numero). Removed, reordered
// and renamed residences, and removed or reordered units, need no mark.
// What was not marked is taken as it was: a change below an unmarked unit
// is not seen, which is why the mark is cheap and must not be forgotten.
class ReleveModifications {
public:
    // May have changed: copied into the next state. Only the address is
    // kept (it is never followed).
    void marque(const CCentrale *centrale);
    // Every unit of the residence copied into the next state.
    void marque(const CResidence *residence);
    // Every unit copied into the next state.
    void toutMarque();
    // Every unit of the installation taken as handed over already, as it is
    // (the state the writer was given by OctetsParResidence::depuisFichier).
    void connaitTout(const Residences &residences);

    // The next state. changeEventuel tells whether it may differ from the
    // previous one (something copied, or another layout of units or names);
    // false means it is that state again.
    EtatInstallation releve(const Residences &residences, bool *changeEventuel = nullptr);

private:
    std::unordered_map<const CCentrale *, quint64> m_connues;
    std::unordered_set<const CCentrale *> m_marques;
    bool m_toutMarque = true;
    std::vector<QString> m_noms; // the residences' names of the previous state
    std::vector<quint64> m_disposition; // the units of the previous state, each residence ended by 0
};

// On the writing thread: the bytes of Base.sgbd kept unit by unit, so that
// a save after a change serialises only the units handed over as copies.
class OctetsParResidence {
public:
    // Brings the parts up to the state (each state handed over, in order:
    // a state tells only what changed since the previous one). True when
    // the bytes of the file differ from those of the previous state (always
    // the first time).
    bool applique(const EtatInstallation &etat);
    // The parts of the installation just read from fichier (LitBase with
    // OptionsLecture::situerResidences; lues in the order of residences):
    // a unit the reader found as the writer puts it keeps its slice of the
    // file, the others are serialised. What a first state of the whole
    // installation gives, without writing again what the file holds. It
    // reads the tree: called where the tree was read, before it is edited.
    void depuisFichier(const Residences &residences, const QByteArray &fichier, const std::vector<ResidenceLue> &lues);

    // The file: the version line, then each residence's items and each of
    // its units' bytes, in order. The parts are shared, cheap to copy.
    const std::vector<Morceau> &parties() const { return m_parties; }
    qsizetype taille() const { return m_taille; }
    // How many units depuisFichier had to serialise.
    qsizetype serialiseesALaLecture() const { return m_serialiseesALaLecture; }
    // The parts one after the other into out (its memory reused).
    static void assemble(const std::vector<Morceau> &parties, QByteArray &out);

private:
    std::unordered_map<quint64, Morceau> m_centrales;
    std::vector<Morceau> m_parties;
    qsizetype m_taille = 0;
    qsizetype m_serialiseesALaLecture = 0;
};
