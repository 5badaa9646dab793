#pragma once

#include "DialogueEdition.h"
#include "editing/ChoixFamille.h"

class QCheckBox;
class QLabel;
class QLineEdit;
struct FicheCentrale;

// P0003: creates, modifies or deletes a central unit of the current
// residence. The family boxes decide the unit's family code, which the
// grid view follows while the dialog is open; cancelling restores the view.
class CentraleDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit CentraleDialog(MainWindow &principale);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void coche(ChoixFamille::Case quelle, bool cochee);
    void montreChoix();
    FicheCentrale fiche() const;
    void cree();
    void modifie();
    void supprime();
    void quitte();

    int m_mode;
    int m_vueSauvee;
    bool m_vueGardee = false;
    ChoixFamille m_choix;
    QLineEdit *m_nom;
    QLineEdit *m_canon;
    QLabel *m_libelleCanon;
    QLineEdit *m_passe;
    QLineEdit *m_portes[4];
    QLabel *m_libellesPortes[4];
    QLineEdit *m_nbBoites;
    QLineEdit *m_nbTableaux;
    QLabel *m_libelleBoites;
    QLabel *m_libelleTableaux;
    QCheckBox *m_virdel;
    QCheckBox *m_mini;
    QCheckBox *m_platine;
    QCheckBox *m_platineRTC;
    QCheckBox *m_boite;
};
