#pragma once

#include "CAppart.h"
#include "CJournal.h"
#include "NumeroObjet.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Family codes of central units, fixed at creation.
enum CodeCentrale : qint32 {
    CodeVirdel = 0, // autonomous unit, 1 to 4 doors (CCenVirdel, CAppartSeul)
    CodeProSeul = 1, // mini unit, keys only (CCenPro, CAppartSeul)
    CodeProPlatine = 2, // mini unit with a door panel ringing handsets (CAppartPlatine)
    CodeProRTC = 3, // mini unit calling over the telephone line (CAppartRTC, journal)
    CodeBoite = 4, // letter-box unit (CCenBoite, CAppartBoite)
};

// Capacity of a unit, checked by the editing dialogs and the imports before
// they add (the model's own Ajoute… operations do not check).
qint32 MaxClesCentrale(qint32 code); // 2000 for code 0, 1500 for the others
qint32 MaxFichesCentrale(qint32 code); // 500 for code 2, 400 for code 3, else 0
inline constexpr qint16 MaxBoitesEtTableaux = 59; // boxes + boards of a code 4 unit
inline constexpr int AdresseMin = 1; // bus address of a code 0 unit
inline constexpr int AdresseMax = 250;
// Message for the room left for keys or records: none, one, or reste (X1).
QString MessageLimiteCles(qint32 reste);
QString MessageLimiteFiches(qint32 reste);

// A central unit. Accessors of a field the family does not have give an
// empty text, 0 or nullptr, and its setters do nothing. Positions are
// 1-based; an out-of-range position gives nullptr or changes nothing.
// Apartments live in the unit: pointers to them stay valid until they are
// removed.
class CCentrale {
public:
    virtual ~CCentrale();

    QString GetNom() const { return m_nom; }
    // A number no other unit object of this process has had (a clone gets
    // a new one): the save keeps each unit's bytes under it.
    quint64 Numero() const { return m_numero.valeur; }
    virtual QString GetAdresse() const { return {}; }
    virtual QString GetNumCanon() const { return {}; }
    virtual QString GetNumMAJ() const { return {}; }
    virtual QString GetNumTel() const { return {}; }
    QString GetMotdepasse() const { return m_motdepasse; }
    virtual qint16 GetNbBoite() const { return 0; }
    virtual qint16 GetNbTableaux() const { return 0; }
    // Door name (door 1 for every family, doors 1 – 4 for CCenVirdel).
    virtual QString GetNomPorte(qint16 porte) const;
    qint32 GetNbAppart() const { return qint32(m_apparts.size()); }
    qint32 GetNbCle() const; // sum over the apartments
    virtual qint32 GetNbPlatine() const { return 0; }
    virtual qint32 GetCentrale() const = 0; // family code
    CAppart *GetAppart(qint32 position);
    const CAppart *GetAppart(qint32 position) const;
    // Position of the first apartment whose name equals the given one's
    // (case-sensitive), else -1.
    qint32 GetPosAppart(const CAppart &appart) const;
    virtual CJournal *GetJournal() { return nullptr; }
    virtual const CJournal *GetJournal() const { return nullptr; }
    // CCenPro: a new empty journal replaces the current one and is returned.
    virtual CJournal *InitJournal() { return nullptr; }

    virtual void SetCentrale(qint32 code) { Q_UNUSED(code); }
    void SetMotdepasse(const QString &motdepasse) { m_motdepasse = motdepasse; }
    virtual void SetAdresse(const QString &adresse) { Q_UNUSED(adresse); }
    virtual void SetNumCanon(const QString &numCanon) { Q_UNUSED(numCanon); }
    virtual void SetNumMAJ(const QString &numMaj) { Q_UNUSED(numMaj); }
    virtual void SetNumTel(const QString &numTel) { Q_UNUSED(numTel); }
    void SetNom(const QString &nom) { m_nom = nom; }
    virtual void SetNbBoite(qint16 nb) { Q_UNUSED(nb); }
    virtual void SetNbTableaux(qint16 nb) { Q_UNUSED(nb); }
    virtual void SetNomPorte(const QString &nom, qint16 porte);

    // Appends the apartment (no check) and returns it.
    CAppart *AjouteAppart(std::unique_ptr<CAppart> appart);
    void SupprimeAppart(qint32 position);
    // A new apartment of the kind this family holds (not yet appended).
    std::unique_ptr<CAppart> NouvelAppart() const { return CreeAppart(GetCentrale()); }
    // CCenPro: the journal becomes the unit's own; others ignore it.
    virtual void SetJournal(CJournal journal) { Q_UNUSED(journal); }
    // CCenPro: the unit has no journal any more.
    virtual void OteJournal() { }

    // Equal by the family's rule (see each family), ignoring case.
    virtual bool EstEgal(const CCentrale &autre) const = 0;

    virtual std::unique_ptr<CCentrale> Clone() const = 0;

    void ReserveApparts(qint32 n);

protected:
    CCentrale() = default;
    CCentrale(const CCentrale &autre);
    CCentrale &operator=(const CCentrale &) = delete;

    bool memesCommuns(const CCentrale &autre) const; // name and password

private:
    NumeroObjet m_numero;
    QString m_nom;
    QString m_motdepasse;
    QString m_nomPorte1;
    std::vector<std::unique_ptr<CAppart>> m_apparts;
};

// Code 0: autonomous unit with a bus address and up to four doors. Equal
// when name, password, address and the four door names are equal.
class CCenVirdel final : public CCentrale {
public:
    CCenVirdel() = default;
    CCenVirdel(const CCenVirdel &) = default;

    qint32 GetCentrale() const override { return CodeVirdel; }
    QString GetAdresse() const override { return m_adresse; }
    void SetAdresse(const QString &adresse) override { m_adresse = adresse; }
    QString GetNomPorte(qint16 porte) const override;
    void SetNomPorte(const QString &nom, qint16 porte) override;
    bool EstEgal(const CCentrale &autre) const override;
    std::unique_ptr<CCentrale> Clone() const override { return std::make_unique<CCenVirdel>(*this); }

private:
    QString m_adresse;
    QString m_nomsPortes[3]; // doors 2 – 4
};

// Codes 1 – 3: mini units. A code 3 unit also has a telephone number, the
// identifier of a pending internet update and, once needed, a journal.
// Equal when name, password, serial number and door name 1 are equal.
class CCenPro final : public CCentrale {
public:
    // code 1, 2 or 3 (any other value gives 1).
    explicit CCenPro(qint32 code = CodeProSeul)
        : m_code(code >= CodeProSeul && code <= CodeProRTC ? code : CodeProSeul)
    {
    }
    CCenPro(const CCenPro &autre);

    qint32 GetCentrale() const override { return m_code; }
    // 1 – 3, and only while the unit holds no apartment of another kind.
    void SetCentrale(qint32 code) override;
    QString GetNumCanon() const override { return m_numCanon; }
    void SetNumCanon(const QString &numCanon) override { m_numCanon = numCanon; }
    QString GetNumTel() const override { return m_numTel; }
    void SetNumTel(const QString &numTel) override { m_numTel = numTel; }
    QString GetNumMAJ() const override { return m_numMaj; }
    void SetNumMAJ(const QString &numMaj) override { m_numMaj = numMaj; }
    qint32 GetNbPlatine() const override;
    CJournal *GetJournal() override { return m_journal ? &*m_journal : nullptr; }
    const CJournal *GetJournal() const override { return m_journal ? &*m_journal : nullptr; }
    CJournal *InitJournal() override;
    void SetJournal(CJournal journal) override { m_journal = std::move(journal); }
    void OteJournal() override { m_journal.reset(); }
    bool EstEgal(const CCentrale &autre) const override;
    std::unique_ptr<CCentrale> Clone() const override { return std::make_unique<CCenPro>(*this); }

private:
    qint32 m_code;
    QString m_numCanon;
    QString m_numTel;
    QString m_numMaj;
    std::optional<CJournal> m_journal;
};

// Code 4: letter-box unit. Equal when name, password, serial number, door
// name 1 and box count are equal (the board count does not count).
class CCenBoite final : public CCentrale {
public:
    CCenBoite() = default;
    CCenBoite(const CCenBoite &) = default;

    qint32 GetCentrale() const override { return CodeBoite; }
    QString GetNumCanon() const override { return m_numCanon; }
    void SetNumCanon(const QString &numCanon) override { m_numCanon = numCanon; }
    qint16 GetNbBoite() const override { return m_nbBoite; }
    void SetNbBoite(qint16 nb) override { m_nbBoite = nb; }
    qint16 GetNbTableaux() const override { return m_nbTableaux; }
    void SetNbTableaux(qint16 nb) override { m_nbTableaux = nb; }
    bool EstEgal(const CCentrale &autre) const override;
    std::unique_ptr<CCentrale> Clone() const override { return std::make_unique<CCenBoite>(*this); }

private:
    QString m_numCanon;
    qint16 m_nbBoite = 59;
    qint16 m_nbTableaux = 0;
};

// A new unit of the family of that code, or nullptr for an unknown code.
std::unique_ptr<CCentrale> CreeCentrale(qint32 code);
