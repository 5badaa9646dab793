#pragma once

#include "CadreFiches.h"

// The intercom records of the current apartment, from the main window's
// records view: P0007 (handset units, code 2) and P0021 (telephone-line
// units, code 3, with the journal). Modification shows the apartment's
// records on four lines; deletion shows the current record alone.
class FichesDialog : public DialogueAppart {
    Q_OBJECT
public:
    FichesDialog(MainWindow &principale, const QString &formulaire);

private:
    void modifier();
    void supprimer();
    void ajouteCle();

    int m_mode;
    bool m_rtc;
    CadreFiches *m_fiches;
};
