#pragma once

#include "update/ui/CadresCable.h"

class BarreTransfert;
class CadreFichierTexte;
class QPushButton;

// P0018: reads the memory of an autonomous unit on the direct cable and
// writes its keys to a text file (one line per key, tab-separated, no
// heading) that the text import reads back. cmdQuitter closes the window
// when idle and stops the transfer while one runs.
class ImportCentraleDialog : public DialogueCable {
    Q_OBJECT
public:
    explicit ImportCentraleDialog(MainWindow &principale);

    static void enregistre(MainWindow &principale);

private:
    void importe();

    CadreFichierTexte *m_cadreFichier;
    QPushButton *m_importe;
    QPushButton *m_quitte;
    BarreTransfert *m_barre;
};
