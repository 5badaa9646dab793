#pragma once

#include <QSet>
#include <QString>
#include <vector>

// Staging records: data coming from outside (a text file, a programmer's or
// a unit's memory) is first held in these flat records, one per line or per
// entry read. Each setter keeps its value and checks it; the first failure
// is kept as the record's error text (GetDoublon) and every later check of
// that record does nothing. Only records whose error text stays empty become
// model objects. Error texts come from section "Doublon" of the language
// file.
//
// CTVirdel: a key of a code 0 unit (doors 1 – 4); CTVirdelPro: a key of a
// code 1 – 3 unit (door 1); CTBoite: a key of a code 4 unit (door 1 and a
// letter-box number); CTPlatine: an intercom record of a code 2 or 3 unit.

// What the key checks compare a staged serial with: the unit's existing
// keys, then the keys staged so far. Serials are held in capitals: a badge
// is the same badge whatever the case of its digits.
class TemoinsCles {
public:
    void ajoute(const QString &serie);
    bool contient(const QString &serie) const;
    // The serial checks only run once the database has been read.
    bool baseLue = true;

private:
    QSet<QString> m_series;
};

// Common part of the three key records.
class CTCle {
public:
    virtual ~CTCle() = default;

    QString GetAppart() const { return m_appart; }
    QString GetLabel() const { return m_label; }
    QString GetSerie() const { return m_serie; }
    qint32 Get_Couleur() const { return m_couleur; }
    qint32 Get_TypeCle() const { return m_typeCle; }
    bool Get_Mestral() const { return m_mestral; }
    QString GetSemaine() const { return m_semaine; }
    QString GetPlage1() const { return m_plages[0]; }
    QString GetPlage2() const { return m_plages[1]; }
    QString GetPlage3() const { return m_plages[2]; }
    QString GetPlage(int n) const; // 1 – 3
    QString GetPorte1() const { return m_portes[0]; }
    QString GetPorte2() const { return m_portes[1]; }
    QString GetPorte3() const { return m_portes[2]; }
    QString GetPorte4() const { return m_portes[3]; }
    QString GetPorte(int n) const; // 1 – 4
    virtual QString GetNumBoite() const { return {}; }
    QString GetDoublon() const { return m_erreur; }

    void SetAppart(const QString &appart) { m_appart = appart; }
    void SetLabel(const QString &label) { m_label = label; }
    // Base-16 digits only, and no other key of the unit or of the file with
    // that serial. An empty serial is not checked.
    void SetSerie(const QString &serie, const TemoinsCles &temoins);
    void SetCouleur(qint32 couleur) { m_couleur = couleur; }
    void SetTypecle(qint32 type) { m_typeCle = type; }
    void SetMestral(bool mestral) { m_mestral = mestral; }
    // Seven characters among L M J V S D, "-", blank and "_" (either case).
    void SetSemaine(const QString &semaine);
    void SetPlage1(const QString &plage) { m_plages[0] = plage; }
    void SetPlage2(const QString &plage) { m_plages[1] = plage; }
    void SetPlage3(const QString &plage) { m_plages[2] = plage; }
    void SetPlage(int n, const QString &plage); // 1 – 3
    // Doors the record does not have (CTVirdelPro and CTBoite: 2 – 4) ignore it.
    void SetPorte1(const QString &ouvre) { SetPorte(1, ouvre); }
    void SetPorte2(const QString &ouvre) { SetPorte(2, ouvre); }
    void SetPorte3(const QString &ouvre) { SetPorte(3, ouvre); }
    void SetPorte4(const QString &ouvre) { SetPorte(4, ouvre); }
    void SetPorte(int n, const QString &ouvre);
    // CTBoite: a number from 0 to 62; the others ignore it.
    virtual void SetNumBoite(const QString &numBoite) { Q_UNUSED(numBoite); }
    // Only the first error is kept.
    void setDoublon(const QString &erreur);

    // Checks of the three time ranges, in order; the first failure is kept.
    void Test_Plage();
    // Test_Plage, then true when the record holds an error.
    bool TestDoublon();

    // The week text as the key stores it: blanks and "_" mean "-", letters
    // in capitals.
    QString SemaineNormalisee() const;

protected:
    CTCle();
    virtual int nombrePortes() const = 0;

private:
    QString m_appart;
    QString m_label;
    QString m_serie;
    qint32 m_couleur = -1;
    qint32 m_typeCle = -1;
    bool m_mestral = true;
    QString m_semaine;
    QString m_plages[3];
    QString m_portes[4];
    QString m_erreur;
};

class CTVirdel final : public CTCle {
protected:
    int nombrePortes() const override { return 4; }
};

class CTVirdelPro final : public CTCle {
protected:
    int nombrePortes() const override { return 1; }
};

class CTBoite final : public CTCle {
public:
    QString GetNumBoite() const override { return m_numBoite; }
    void SetNumBoite(const QString &numBoite) override;

protected:
    int nombrePortes() const override { return 1; }

private:
    QString m_numBoite;
};

// A staged intercom record, or the copy of an existing one that the
// duplicate tests compare with (apartment name, call number, name,
// identifier, and the apartment's handset number or telephone number).
class CTPlatine {
public:
    QString GetAppart() const { return m_appart; }
    QString GetNom() const { return m_nom; }
    QString GetId() const { return m_id; }
    QString GetAppel() const { return m_appel; }
    QString GetCombine() const { return m_combine; }
    QString GetTel() const { return m_tel; }
    qint16 GetGroupe() const { return m_groupe; }
    QString GetDoublon() const { return m_erreur; }

    void SetAppart(const QString &appart) { m_appart = appart; }
    void SetNom(const QString &nom) { m_nom = nom; }
    void SetId(const QString &id) { m_id = id; }
    // Empty, or digits with a value above 0.
    void SetAppel(const QString &appel);
    // Digits with a value above 0.
    void SetCombine(const QString &combine);
    // Empty, or digits, "#", "*", "-" and blanks; the blanks are dropped.
    void SetTel(const QString &tel);
    void SetGroupe(qint16 groupe) { m_groupe = groupe; }
    void setDoublon(const QString &erreur);

    // Duplicate tests of a code 2 record against the records staged before
    // it, then the unit's records (copies); true when the record holds an
    // error afterwards.
    bool TestDoublon(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants);
    // The same for a code 3 record.
    bool TestDoublonRTC(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants);

private:
    bool teste(const std::vector<CTPlatine> &stages, const std::vector<CTPlatine> &existants, bool rtc);
    bool compare(const CTPlatine &item, bool rtc);

    QString m_appart;
    QString m_nom;
    QString m_id;
    QString m_appel;
    QString m_combine;
    QString m_tel;
    qint16 m_groupe = 1;
    QString m_erreur;
};

// Leading decimal number of a text, blanks before it skipped, an optional
// sign; 0 when there is none. Bounded to the 32-bit range.
qint32 ValeurNombre(const QString &texte);
