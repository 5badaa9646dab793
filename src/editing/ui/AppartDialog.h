#pragma once

#include "CadreFiches.h"
#include "editing/EditionAppart.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The apartment and key dialog, one implementation for the four forms it
// appears as: P0005 (creation, codes 0-2), P0006 (modification and
// deletion, codes 0-2), P0020 (telephone-line units, every mode, with the
// journal) and P0022 (letter-box units, every mode, with the letter-box
// list). The form identifier and the operation mode the main window set
// decide the fields shown; the checks and changes live in the editing
// layer (EditionAppart).
class AppartDialog : public DialogueAppart {
    Q_OBJECT
public:
    AppartDialog(MainWindow &principale, const QString &formulaire);

private:
    QWidget *construitAppart();
    QWidget *construitSemaine();
    QWidget *construitPortes();
    QWidget *construitPlages();
    QWidget *construitBoites();
    QWidget *construitCommandes();
    void chargeCle();
    void titre();

    SaisieAppart saisie() const;
    void creer();
    void modifier();
    void supprimer();
    void quitteNom();
    void quitteNbCles();
    void coche(QListWidgetItem *item);

    GenreDialogue m_genre;
    int m_mode;
    int m_code;
    bool m_avecFiches = false;
    bool m_labelTouche = false;
    bool m_semaineTouchee = false;
    bool m_portesTouchees = false;
    bool m_plagesTouchees = false;
    QLineEdit *m_appart = nullptr;
    QComboBox *m_cboAppart = nullptr;
    QLineEdit *m_label = nullptr;
    QLineEdit *m_nbCles = nullptr;
    QLineEdit *m_serie = nullptr;
    QLabel *m_lblNbCles = nullptr;
    QLabel *m_lblSerie = nullptr;
    std::array<QCheckBox *, 7> m_jours {};
    std::array<QCheckBox *, 4> m_portes {};
    std::array<QLineEdit *, 3> m_debut {};
    std::array<QLineEdit *, 3> m_fin {};
    CadreFiches *m_fiches = nullptr;
    QListWidget *m_boites = nullptr;
};
