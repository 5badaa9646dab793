#pragma once

#include "DialogueEdition.h"

class QLineEdit;

// P0002: creates, renames or deletes a residence, by the operation mode
// the main window set before opening it.
class ResidenceDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ResidenceDialog(MainWindow &principale);

private:
    void valide();
    void cree();
    void renomme();
    void supprime();

    int m_mode;
    QLineEdit *m_nom;
};
