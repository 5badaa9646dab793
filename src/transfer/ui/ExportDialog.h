#pragma once

#include "editing/ui/DialogueEdition.h"

class QLineEdit;

// P0009: writes what the main window's view shows for the current unit
// (its keys, or its intercom records) to a tab-separated text file, every
// item of the unit whatever the grid's filters.
class ExportDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit ExportDialog(MainWindow &principale);

private:
    void parcourt();
    void ecrit();

    QLineEdit *m_fichier = nullptr;
};
