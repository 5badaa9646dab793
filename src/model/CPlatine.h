#pragma once

#include "FormesTexte.h"
#include "PoolObjets.h"

#include <QString>
#include <memory>

// An intercom record: a name that the door panel shows and calls.
// CPlatineCom rings a handset (code 2 units); CPlatineRTC also carries the
// telephone number it rings (code 3 units).
class CPlatine {
public:
    MODEL_STOCKAGE_EN_POOL
    virtual ~CPlatine() = default;

    QString GetNom() const { return m_nom; }
    QString GetId() const { return m_id; }
    QString GetNumAppel() const { return m_numAppel; }
    virtual QString GetNumTel() const { return {}; }
    qint16 GetGroupe() const { return m_groupe; }

    void SetNom(QString nom) { m_nom = std::move(nom); }
    void SetId(QString id) { m_id = std::move(id); }
    void SetNumAppel(QString numAppel) { m_numAppel = std::move(numAppel); }
    virtual void SetNumtel(QString numTel) { Q_UNUSED(numTel); }
    void SetGroupe(qint16 groupe) { m_groupe = groupe; }

    // Name, identifier and call number equal, ignoring case.
    bool EstEgal(const CPlatine &autre) const;

    virtual std::unique_ptr<CPlatine> Clone() const = 0;

protected:
    CPlatine() = default;
    CPlatine(const CPlatine &) = default;
    CPlatine &operator=(const CPlatine &) = default;

private:
    friend class EcrivainBase;
    QString m_nom;
    QString m_id;
    QString m_numAppel;
    qint16 m_groupe = GroupeNormal;
};

class CPlatineCom final : public CPlatine {
public:
    CPlatineCom() = default;
    explicit CPlatineCom(const CPlatine &autre) // the common fields of any record
        : CPlatine(autre)
    {
    }
    CPlatineCom(const CPlatineCom &) = default;
    CPlatineCom &operator=(const CPlatineCom &) = default;

    std::unique_ptr<CPlatine> Clone() const override { return std::make_unique<CPlatineCom>(*this); }
};

class CPlatineRTC final : public CPlatine {
public:
    CPlatineRTC() = default;
    explicit CPlatineRTC(const CPlatine &autre) // takes the telephone number too
        : CPlatine(autre)
        , m_numTel(autre.GetNumTel())
    {
    }
    CPlatineRTC(const CPlatineRTC &) = default;
    CPlatineRTC &operator=(const CPlatineRTC &) = default;

    QString GetNumTel() const override { return m_numTel; }
    void SetNumtel(QString numTel) override { m_numTel = std::move(numTel); }
    std::unique_ptr<CPlatine> Clone() const override { return std::make_unique<CPlatineRTC>(*this); }

private:
    QString m_numTel;
};
