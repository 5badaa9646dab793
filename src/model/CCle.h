#pragma once

#include "CPlage.h"
#include "CPorte.h"
#include "PoolObjets.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A key (contactless badge) and its rights: week days, three daily time
// ranges and the doors it opens. Only rights that differ from the defaults
// are stored: a range entry per range that is not its default, a door entry
// per door the key does not open.
//
// CCleVirdel is the key every apartment holds; CCleBoite adds a letter-box
// number and is the read-back form of keys of letter-box units.
class CCle {
    enum class FormeSerie : quint8 { Vide, Nombre, Texte };

public:
    MODEL_STOCKAGE_EN_POOL
    virtual ~CCle();

    QString GetSerie() const;
    // The serial as a number when it is exactly eight capital base-16
    // digits (the form badges are read in); nothing otherwise.
    std::optional<quint32> SerieNumerique() const
    {
        return m_formeSerie == FormeSerie::Nombre ? std::optional<quint32>(m_serieNombre) : std::nullopt;
    }
    qint32 GetCouleur() const { return m_couleur; }
    qint32 GetTypeCle() const { return m_typeCle; }
    bool GetMestral() const { return m_mestral; }
    QString GetSemaine() const { return semaine(); }
    virtual qint16 GetNumBoite() const { return 0; }
    qint32 GetNbPorte() const;
    qint32 GetNbPlage() const;

    // Stored text of range n, or its default ("00:00-24:00" for 1,
    // "00:00-00:00" for 2 and 3).
    QString GetPlageHoraire(qint32 n) const;
    // The stored range numbered n, or nullptr.
    CPlage *GetPlage(qint32 n);
    const CPlage *GetPlage(qint32 n) const;

    // "X" when the key opens door n (no entry for it), else empty.
    QString GetOuvreporte(qint32 n) const;
    bool GetBoolporte(qint32 n) const;
    // The door entry numbered n, or nullptr.
    CPorte *GetPorteNum(qint32 n);
    const CPorte *GetPorteNum(qint32 n) const;
    // The i-th door entry (1-based), or nullptr.
    CPorte *GetPorte(qint32 i);
    const CPorte *GetPorte(qint32 i) const;

    void SetSerie(const QString &serie);
    void SetCouleur(qint32 couleur) { m_couleur = couleur; }
    void SetTypecle(qint32 type) { m_typeCle = type; }
    void SetMestral(bool mestral) { m_mestral = mestral; }
    // Exactly seven characters: a shorter text is padded with blanks, a
    // longer one cut.
    void SetSemaine(const QString &semaine);

    // Range n (1 – 3). An empty text changes nothing. Range 1 set to the
    // whole day clears every stored range; range 2 or 3 set to no window
    // removes its entry; any other text updates or appends the entry.
    void SetPlage(const QString &horaire, qint32 n);
    // Door n. "X" removes the door's entry (the key opens it); any other
    // text appends an entry unless one with that number already exists.
    void SetPorte(const QString &ouvre, qint32 n);
    // Letter-box number: kept by CCleBoite, ignored by CCleVirdel.
    virtual void setBoite(qint16 numBoite) { Q_UNUSED(numBoite); }
    void SetBoite(qint16 numBoite) { setBoite(numBoite); }

    // Copies serial, colour, type, Mestral flag and week text, and appends
    // the other key's range and door entries to this key's own.
    void Import(const CCle &autre);

    // Serial, week text and the three range texts equal ignoring case, and
    // the four door answers equal. Colour, type and Mestral flag do not
    // count. CCleBoite also compares the letter-box number.
    virtual bool EstEgal(const CCle &autre) const;

    virtual std::unique_ptr<CCle> Clone() const = 0;

    // Tag of the constructors that skip the language lookup of the default
    // week text: for readers that set every field themselves.
    struct SansDefauts { };

    // Entries in stored order (the database file keeps this order).
    using ListePlages = std::vector<CPlage, AllocateurPool<CPlage>>;
    using ListePortes = std::vector<CPorte, AllocateurPool<CPorte>>;
    const ListePlages &Plages() const;
    const ListePortes &Portes() const;

protected:
    CCle();
    explicit CCle(SansDefauts);
    CCle(const CCle &autre);
    CCle &operator=(const CCle &autre);
    CCle(CCle &&) noexcept = default;
    CCle &operator=(CCle &&) noexcept = default;

    // A key is kept small: hundreds of thousands of them are held at once.
    // The serial is a number when it has the usual eight capital digits,
    // the week the number of a shared text. The door and range entries
    // (most keys have none) live in a block that exists only when needed;
    // texts a key rarely has (a serial of another kind, its week when the
    // shared table of weeks is full) in a further block of that one.
    struct TextesAPart {
        MODEL_STOCKAGE_EN_POOL
        QString serie;
        QString semaine;
    };
    struct Restrictions {
        MODEL_STOCKAGE_EN_POOL
        Restrictions() = default;
        Restrictions(const Restrictions &autre);
        Restrictions &operator=(const Restrictions &) = delete;
        ListePlages plages;
        ListePortes portes;
        std::unique_ptr<TextesAPart> textes;
    };
    Restrictions &restrictions();
    TextesAPart &textesAPart();
    void libereSiVide();
    void setSerieNumerique(quint32 serie);
    bool memeSerie(const CCle &autre) const;
    const QString &semaine() const;
    // A text of exactly seven characters.
    void setSemaineExacte(const QString &semaine);

    friend class LecteurBase;
    friend class EcrivainBase;
    quint32 m_serieNombre = 0;
    qint32 m_couleur = -1;
    qint32 m_typeCle = -1;
    quint16 m_semaine = 0;
    bool m_mestral = true;
    FormeSerie m_formeSerie = FormeSerie::Vide;
    std::unique_ptr<Restrictions> m_restrictions;
};

class CCleVirdel final : public CCle {
public:
    CCleVirdel() = default;
    explicit CCleVirdel(const CCle &autre); // the common fields of any key
    CCleVirdel(const CCleVirdel &) = default;
    CCleVirdel &operator=(const CCleVirdel &) = default;
    CCleVirdel(CCleVirdel &&) noexcept = default;
    CCleVirdel &operator=(CCleVirdel &&) noexcept = default;

    explicit CCleVirdel(SansDefauts s)
        : CCle(s)
    {
    }

    std::unique_ptr<CCle> Clone() const override { return std::make_unique<CCleVirdel>(*this); }
};

class CCleBoite final : public CCle {
public:
    CCleBoite() = default;
    CCleBoite(const CCleBoite &) = default;
    CCleBoite &operator=(const CCleBoite &) = default;
    CCleBoite(CCleBoite &&) noexcept = default;
    CCleBoite &operator=(CCleBoite &&) noexcept = default;

    qint16 GetNumBoite() const override { return m_numBoite; }
    void setBoite(qint16 numBoite) override { m_numBoite = numBoite; }
    bool EstEgal(const CCle &autre) const override;
    std::unique_ptr<CCle> Clone() const override { return std::make_unique<CCleBoite>(*this); }

private:
    qint16 m_numBoite = -1;
};
