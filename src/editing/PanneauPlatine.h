#pragma once

#include <QList>
#include <QString>
#include <array>

class CCentrale;

// The door panel's view of a unit's intercom records: three lists, one per
// shown display group ("En premier", "Normal", "En dernier"), each sorted
// by name then identifier (by character code); records of group 3 are
// never shown. ">>" and "<<" walk through the lists in that order and wrap
// around in both directions, skipping empty lists.
class PanneauPlatine {
public:
    struct Nom {
        QString nom;
        QString id;
        QString appel;
    };

    explicit PanneauPlatine(const CCentrale *centrale = nullptr);

    bool vide() const;
    // The record shown after the step; nullptr when every list is empty.
    const Nom *suivant();
    const Nom *precedent();
    const Nom *courant() const; // nullptr before the first step

    const QList<Nom> &liste(int groupe) const { return m_listes[size_t(groupe)]; }

private:
    std::array<QList<Nom>, 3> m_listes;
    int m_liste = 0;
    int m_position = 0; // 1-based in the current list, 0: nothing shown
};
