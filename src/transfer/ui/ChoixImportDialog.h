#pragma once

#include "editing/ui/DialogueEdition.h"

class QRadioButton;

// P0010: the import source choice. The text file leads to the wizard
// P0011; the programmer (backup card) and the 1 to 4 door unit lead to the
// windows registered as "P0016" and "P0018", and are disabled while those
// are not registered. The chosen window takes the main window over.
class ChoixImportDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ChoixImportDialog(MainWindow &principale);

    int choix() const { return m_choix; } // 0 text file, 1 programmer, 2 unit

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void valide();

    QRadioButton *m_options[3] {};
    int m_choix = 0;
    bool m_relais = false; // another window took the main window over
};
