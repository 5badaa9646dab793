#pragma once

#include "DialogueEdition.h"
#include "editing/VerificationsAppart.h"

#include <QGroupBox>
#include <array>

class CAppart;
class CPlatine;
class QComboBox;
class QLabel;
class QLineEdit;

// The intercom record frame "Noms affichés sur la Platine": the
// apartment's handset (TxtNum) or telephone number (TxtTelApp) and four
// record lines (Txtnom(i), TxtId(i), TxtAppel(i), CboAffiche(i), and the
// hidden record telephone TxtTel(i)). It only shows and gathers; the
// dialog holding it runs the checks.
class CadreFiches : public QGroupBox {
    Q_OBJECT
public:
    enum class Numero { Combine, Telephone };
    // libelle: caption of the number; groupeVide: the group boxes start
    // with no choice instead of "Normal".
    CadreFiches(Numero numero, const QString &libelle, bool groupeVide, QWidget *parent);

    LignesFiche lignes() const;
    // Call numbers as the checks completed them.
    void ecritAppels(const LignesFiche &lignes);
    QString numero() const;
    void setNumero(const QString &numero);
    QLineEdit *champNumero() const { return m_numero; }
    QLineEdit *appel(int ligne) const { return m_appel[size_t(ligne)]; }

    void charge(const CAppart &appart); // records 1-4 into lines 0-3
    void chargeLigne(int ligne, const CPlatine &fiche);
    void masqueLignesApres(int derniere); // lines after it hidden
    void lectureSeule();

signals:
    void appelQuitte(int ligne);
    void numeroQuitte();

private:
    QLineEdit *m_numero;
    std::array<QLineEdit *, NbLignesFiche> m_nom {};
    std::array<QLineEdit *, NbLignesFiche> m_id {};
    std::array<QLineEdit *, NbLignesFiche> m_appel {};
    std::array<QComboBox *, NbLignesFiche> m_groupe {};
    std::array<QLineEdit *, NbLignesFiche> m_tel {};
    bool m_groupeVide;
};

// Base of the apartment and record dialogs: refusals that give a box its
// default back, and the field exits of the record frame.
class DialogueAppart : public DialogueEdition {
    Q_OBJECT
public:
    using DialogueEdition::DialogueEdition;

protected:
    // The refusal's box takes its text back (a time range), then the
    // message and the focus.
    void refuseChamp(const Refus &refus);
    // A call number leaving its box.
    void quitteAppel(CadreFiches *cadre, int ligne, bool superieurAZero);
    // The telephone number leaving its box: blanks go, other characters are
    // refused, and a number another apartment has asks first (cle, defaut:
    // the question of this dialog).
    void quitteTelephone(CadreFiches *cadre, const char *cle, const QString &defaut);
};
