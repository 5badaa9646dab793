#pragma once

#include "CCentrale.h"
#include "NumeroObjet.h"

#include <QString>
#include <memory>
#include <vector>

// A building site and its central units, in insertion order. Positions are
// 1-based; an out-of-range position gives nullptr or changes nothing. Units
// live in the residence: pointers to them stay valid until they are
// removed. Copying a residence copies the whole tree below it.
class CResidence {
public:
    CResidence() = default;
    explicit CResidence(const QString &nom)
        : m_nom(nom)
    {
    }
    CResidence(const CResidence &autre);
    CResidence &operator=(const CResidence &autre);
    CResidence(CResidence &&) noexcept = default;
    CResidence &operator=(CResidence &&) noexcept = default;
    ~CResidence();

    QString GetNom() const { return m_nom; }
    void SetNom(const QString &nom) { m_nom = nom; }

    // A number no other residence object of this process has had: a copy
    // gets a new one, a move takes it along (the moved-from object gets a
    // new one). The save keeps each residence's bytes under it, so a
    // residence created where a removed one was is never taken for it.
    quint64 Numero() const { return m_numero.valeur; }

    // The count kept for the file; AjouteCentrale and SupprimeCentrale keep
    // it. The database writer writes the real number of units.
    qint32 Get_NbCentrale() const { return m_nbCentrale; }
    void Set_NbCentrale(qint32 nb) { m_nbCentrale = nb; }
    // The real number of units.
    qint32 Get_QteCentrales() const { return qint32(m_centrales.size()); }

    CCentrale *GetCentrale(qint32 position);
    const CCentrale *GetCentrale(qint32 position) const;
    // First position whose unit EstEgal the given one, else -1.
    qint32 Get_PosCentrale(const CCentrale &centrale) const;

    // Creates a unit of the family of that code and appends it; the stored
    // count becomes nouveauNb (callers pass the number of units + 1).
    // serieOuAdresse is the address of a code 0 unit, the serial number of
    // the others. An unknown code creates nothing and returns nullptr.
    CCentrale *AjouteCentrale(const QString &nom, qint32 nouveauNb, qint32 code, const QString &motdepasse,
        const QString &serieOuAdresse, const QString &porte1, const QString &porte2, const QString &porte3,
        const QString &porte4, qint16 nbBoite, qint16 nbTableaux);
    // Appends a unit as it is (readers, imports); the stored count follows.
    CCentrale *AjouteCentrale(std::unique_ptr<CCentrale> centrale);
    // Removes the unit at that position and decreases the stored count.
    void SupprimeCentrale(qint32 position);

private:
    QString m_nom;
    NumeroObjet m_numero;
    qint32 m_nbCentrale = 0;
    std::vector<std::unique_ptr<CCentrale>> m_centrales;
};

// The whole installation: the residences in database-file order. Positions
// are 1-based; residences keep their address until they are removed.
class Residences {
public:
    Residences() = default;
    Residences(const Residences &autre);
    Residences &operator=(const Residences &autre);
    Residences(Residences &&) noexcept = default;
    Residences &operator=(Residences &&) noexcept = default;

    qint32 Count() const { return qint32(m_residences.size()); }
    bool isEmpty() const { return m_residences.empty(); }
    CResidence *Item(qint32 position);
    const CResidence *Item(qint32 position) const;
    // Position of the first residence of that name (case-sensitive), else 0.
    qint32 Position(const QString &nom) const;
    CResidence *ParNom(const QString &nom);

    CResidence *Ajoute(CResidence residence);
    void Supprime(qint32 position);
    void Vide() { m_residences.clear(); }

    // Iteration in order: for (const auto &residence : residences) residence->GetNom().
    auto begin() const { return m_residences.begin(); }
    auto end() const { return m_residences.end(); }

private:
    std::vector<std::unique_ptr<CResidence>> m_residences;
};
