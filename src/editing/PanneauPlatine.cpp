/*
 * Sorts a unit's intercom records into three lists indexed by display group 0 to 2. A cursor made
 * of a list number and a 1-based position then steps through them. Built from nullptr, all the
 * lists stay empty and both steps return nullptr.
 */
#include "PanneauPlatine.h"

#include "model/CCentrale.h"

#include <algorithm>

PanneauPlatine::PanneauPlatine(const CCentrale *centrale)
{
    if (!centrale)
        return;
    // Orders by name, then identifier, comparing UTF-16 code units case-sensitively; the call
    // number takes no part.
    const auto avant = [](const Nom &a, const Nom &b) {
        const int c = a.nom.compare(b.nom, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.id.compare(b.id, Qt::CaseSensitive) < 0;
    };
    for (qint32 a = 1; a <= centrale->GetNbAppart(); ++a) {
        const CAppart *appart = centrale->GetAppart(a);
        for (qint32 f = 1; f <= appart->GetNbPlatine(); ++f) {
            const CPlatine *fiche = appart->GetPlatine(f);
            const qint16 groupe = fiche->GetGroupe();
            // Groups outside 0 to 2, group 3 among them, are never listed.
            if (groupe < 0 || groupe > 2)
                continue;
            QList<Nom> &liste = m_listes[size_t(groupe)];
            const Nom nom { fiche->GetNom(), fiche->GetId(), fiche->GetNumAppel() };
            // Before the records it equals: a later twin is shown first.
            liste.insert(std::lower_bound(liste.begin(), liste.end(), nom, avant), nom);
        }
    }
}

bool PanneauPlatine::vide() const
{
    return std::all_of(m_listes.cbegin(), m_listes.cend(), [](const QList<Nom> &l) { return l.isEmpty(); });
}

const PanneauPlatine::Nom *PanneauPlatine::courant() const
{
    const QList<Nom> &liste = m_listes[size_t(m_liste)];
    return m_position >= 1 && m_position <= liste.size() ? &liste.at(m_position - 1) : nullptr;
}

const PanneauPlatine::Nom *PanneauPlatine::suivant()
{
    if (vide())
        return nullptr;
    // The first step moves from position 0 to the first record of list 0, or of the first
    // non-empty list after it. With list sizes {0,2,1}, that is record 1 of list 1.
    ++m_position;
    // This ends because vide was checked: at least one list has a record.
    while (m_position > m_listes[size_t(m_liste)].size()) {
        m_liste = (m_liste + 1) % 3;
        m_position = 1;
    }
    return courant();
}

const PanneauPlatine::Nom *PanneauPlatine::precedent()
{
    if (vide())
        return nullptr;
    --m_position;
    while (m_position < 1) {
        // Adding 2 modulo 3 steps to the previous list. With sizes {0,2,1}, a first step back
        // lands on list 2's only record; an empty list leaves position 0 and the loop moves on.
        m_liste = (m_liste + 2) % 3;
        m_position = int(m_listes[size_t(m_liste)].size());
    }
    return courant();
}
