#pragma once

#include "editing/ui/DialogueEdition.h"
#include "transfer/ImportTexte.h"

#include <memory>

class GrilleModele;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;

// P0011: the text import wizard. Page 0 introduces, page 1 asks for the
// file, the separator and the column of each field the installer wants
// (the fields offered follow the unit's family), page 2 shows every line
// read with its error text (faulty rows in red) and how many lines were
// past the unit's capacity; "Terminé" creates the apartments, keys and
// records of the lines without error in the current unit and shows the end
// box P0012.
class AssistantImport : public DialogueEdition {
    Q_OBJECT
public:
    explicit AssistantImport(MainWindow &principale);
    ~AssistantImport() override;

    int page() const;
    GrilleModele &apercu() { return *m_modele; }
    // The settings of page 1 as they stand.
    ConfigImport config() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void suivant();
    void precedent();
    void choisitFichier();
    void montrePage(int page);
    bool litFichier();
    void termineImport();

    std::unique_ptr<ImportTexte> m_import;
    int m_code = -1;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_fichier = nullptr;
    QRadioButton *m_separateurs[4] {};
    QLineEdit *m_autre = nullptr;
    QCheckBox *m_cases[NbChampsImport] {};
    QLineEdit *m_positions[NbChampsImport] {};
    QLabel *m_libellesPos[NbChampsImport] {};
    GrilleModele *m_modele = nullptr;
    QTableView *m_grille = nullptr;
    QLabel *m_nonLues = nullptr; // lines past the unit's capacity
    QProgressBar *m_progression = nullptr;
    QPushButton *m_precedent = nullptr;
    QPushButton *m_suivant = nullptr;
    QPushButton *m_annuler = nullptr;
    bool m_occupe = false;
};
