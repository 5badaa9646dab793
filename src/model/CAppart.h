#pragma once

#include "CCle.h"
#include "CPlatine.h"

#include <QString>
#include <memory>
#include <vector>

// The kinds of apartment; the unit's family code decides which one a unit
// holds (see CCentrale.h).
enum class GenreAppart { Seul, Platine, RTC, Boite };

// An apartment of a central unit: its keys and, for intercom families, the
// records that the door panel shows. Positions are 1-based; a position out
// of range gives nullptr or changes nothing. Keys and records live in the
// apartment: pointers to them stay valid until they are removed.
class CAppart {
public:
    MODEL_STOCKAGE_EN_POOL
    virtual ~CAppart();

    virtual GenreAppart Genre() const = 0;

    QString GetNom() const { return m_nom; }
    QString GetLabel() const { return m_label; }
    virtual QString GetNumCombine() const { return {}; }
    virtual QString GetNumTel() const { return {}; }
    // Letter-box text of a CAppartBoite (TexteBoite); empty for other kinds.
    virtual QString AfficheBoite() const { return {}; }
    virtual qint16 GetNumBoite() const { return 0; }

    qint32 GetNbCle() const { return qint32(m_cles.size()); }
    virtual qint32 GetNbPlatine() const { return 0; }

    CCle *GetCle(qint32 position);
    const CCle *GetCle(qint32 position) const;
    virtual CPlatine *GetPlatine(qint32 position);
    virtual const CPlatine *GetPlatine(qint32 position) const;

    // Position of the first key that EstEgal the given one, else -1.
    qint32 GetPosCle(const CCle &cle) const;
    // The same for records; 0 for kinds without records.
    virtual qint32 GetPosPlatine(const CPlatine &fiche) const;

    void SetNom(QString nom) { m_nom = std::move(nom); }
    void SetLabel(QString label) { m_label = std::move(label); }
    // Setters of a field the kind does not have do nothing.
    virtual void SetNumCombine(QString numCombine) { Q_UNUSED(numCombine); }
    virtual void SetNumtel(QString numTel) { Q_UNUSED(numTel); }
    virtual void SetNumBoite(qint16 numBoite) { Q_UNUSED(numBoite); }

    // Appends a copy of the key (kept as a CCleVirdel) and returns it.
    CCle *AjouteVirdel(const CCle &cle);
    CCle *AjouteVirdel(CCleVirdel &&cle);
    CCle *AjouteVirdel(std::unique_ptr<CCleVirdel> cle);
    void SupprimeVirdel(qint32 position);
    // Appends a copy of the record, kept as the apartment's record kind;
    // nullptr (and no effect) for kinds without records.
    virtual CPlatine *AjoutePlatine(const CPlatine &fiche);
    virtual void SupprimePlatine(qint32 position) { Q_UNUSED(position); }

    // CAppartSeul and CAppartBoite: name and label; CAppartPlatine and
    // CAppartRTC: name only. Ignoring case.
    virtual bool EstEgal(const CAppart &autre) const = 0;

    virtual std::unique_ptr<CAppart> Clone() const = 0;

    // Room for n keys before they are appended one by one.
    void ReserveCles(qint32 n);

protected:
    CAppart() = default;
    CAppart(const CAppart &autre);
    CAppart &operator=(const CAppart &) = delete;

    bool memeNom(const CAppart &autre) const;

private:
    friend class EcrivainBase;
    QString m_nom;
    QString m_label;
    ListeEnPool<CCleVirdel> m_cles;
};

class CAppartSeul final : public CAppart {
public:
    CAppartSeul() = default;
    CAppartSeul(const CAppartSeul &) = default;

    GenreAppart Genre() const override { return GenreAppart::Seul; }
    QString GetNumCombine() const override { return m_numCombine; }
    void SetNumCombine(QString numCombine) override { m_numCombine = std::move(numCombine); }
    bool EstEgal(const CAppart &autre) const override;
    std::unique_ptr<CAppart> Clone() const override { return std::make_unique<CAppartSeul>(*this); }

private:
    QString m_numCombine;
};

// The two apartment kinds with intercom records.
class CAppartInterphone : public CAppart {
public:
    QString GetNumCombine() const override { return m_numCombine; }
    void SetNumCombine(QString numCombine) override { m_numCombine = std::move(numCombine); }

    qint32 GetNbPlatine() const override { return qint32(m_fiches.size()); }
    CPlatine *GetPlatine(qint32 position) override;
    const CPlatine *GetPlatine(qint32 position) const override;
    qint32 GetPosPlatine(const CPlatine &fiche) const override;
    CPlatine *AjoutePlatine(const CPlatine &fiche) override;
    // Takes the record over (a record of the other kind is copied into the
    // apartment's kind).
    CPlatine *AjoutePlatine(std::unique_ptr<CPlatine> fiche);
    void SupprimePlatine(qint32 position) override;
    // Name only, ignoring case.
    bool EstEgal(const CAppart &autre) const override;

protected:
    CAppartInterphone() = default;
    CAppartInterphone(const CAppartInterphone &autre);
    virtual std::unique_ptr<CPlatine> copieFiche(const CPlatine &fiche) const = 0;
    virtual bool deMonGenre(const CPlatine &fiche) const = 0;

private:
    QString m_numCombine;
    ListeEnPool<CPlatine> m_fiches;
};

class CAppartPlatine final : public CAppartInterphone {
public:
    CAppartPlatine() = default;
    CAppartPlatine(const CAppartPlatine &) = default;

    GenreAppart Genre() const override { return GenreAppart::Platine; }
    std::unique_ptr<CAppart> Clone() const override { return std::make_unique<CAppartPlatine>(*this); }

protected:
    std::unique_ptr<CPlatine> copieFiche(const CPlatine &fiche) const override;
    bool deMonGenre(const CPlatine &fiche) const override;
};

class CAppartRTC final : public CAppartInterphone {
public:
    CAppartRTC() = default;
    CAppartRTC(const CAppartRTC &) = default;

    GenreAppart Genre() const override { return GenreAppart::RTC; }
    QString GetNumTel() const override { return m_numTel; }
    void SetNumtel(QString numTel) override { m_numTel = std::move(numTel); }
    std::unique_ptr<CAppart> Clone() const override { return std::make_unique<CAppartRTC>(*this); }

protected:
    std::unique_ptr<CPlatine> copieFiche(const CPlatine &fiche) const override;
    bool deMonGenre(const CPlatine &fiche) const override;

private:
    QString m_numTel;
};

class CAppartBoite final : public CAppart {
public:
    CAppartBoite() = default;
    CAppartBoite(const CAppartBoite &) = default;

    GenreAppart Genre() const override { return GenreAppart::Boite; }
    QString AfficheBoite() const override { return TexteBoite(m_numBoite); }
    qint16 GetNumBoite() const override { return m_numBoite; }
    void SetNumBoite(qint16 numBoite) override { m_numBoite = numBoite; }
    bool EstEgal(const CAppart &autre) const override;
    std::unique_ptr<CAppart> Clone() const override { return std::make_unique<CAppartBoite>(*this); }

private:
    qint16 m_numBoite = -1;
};

// A new apartment of the kind a unit of that family code holds; nullptr for
// an unknown code.
std::unique_ptr<CAppart> CreeAppart(qint32 codeCentrale);
// The kind of apartment a unit of that family code holds (CreeAppart's);
// Seul for an unknown code.
GenreAppart GenreAppartsDe(qint32 codeCentrale);
