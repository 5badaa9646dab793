#pragma once

#include "CadresCable.h"

class BarreTransfert;
class QPushButton;

// P0019: updates the current autonomous unit (code 0) over the direct
// cable: its memory is read, its key table replaced by the keys of the
// database in serial order, and written back. Cmdannuler closes the window
// when idle and stops the transfer while one runs.
class MajCableDialog : public DialogueCable {
    Q_OBJECT
public:
    explicit MajCableDialog(MainWindow &principale);

    static void enregistre(MainWindow &principale);

private:
    void valide();

    QPushButton *m_ok;
    QPushButton *m_annule;
    BarreTransfert *m_barre;
};
