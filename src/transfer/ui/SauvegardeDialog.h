#pragma once

#include "editing/ui/DialogueEdition.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// P0017: backs the whole installation up to the removable medium or a
// folder (base.sgbd), or restores it from there, replacing everything in
// memory; the main window then has nothing selected, and its activation
// writes the restored installation into Base.sgbd.
class SauvegardeDialog : public DialogueEdition {
    Q_OBJECT
public:
    // cheminBase: the program's database file, which a backup never replaces.
    SauvegardeDialog(MainWindow &principale, const QString &cheminBase);

    int modeSvg() const { return m_mode; } // 0 save, 1 restore
    int supportSvg() const { return m_support; } // 0 removable medium, 1 folder

private:
    void choisitSupport(int support);
    void parcourt();
    void valide();
    void sauve();
    void restaure();
    // The medium answers, or the installer gave up.
    bool attendDisque();
    void restaureDepuis(const QString &fichier);

    QString m_cheminBase;
    int m_mode = 0;
    int m_support = 0;
    QRadioButton *m_modes[2] {};
    QRadioButton *m_supports[2] {};
    QLabel *m_libelle = nullptr;
    QLineEdit *m_dossier = nullptr;
    QPushButton *m_parcourir = nullptr;
};
