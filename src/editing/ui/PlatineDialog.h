#pragma once

#include "DialogueEdition.h"
#include "editing/PanneauPlatine.h"

class QLineEdit;

// P0013: the door panel of the current unit, drawn as the unit shows it
// (white boxes on dark green). "<<" and ">>" walk through the names the
// panel offers a visitor, in the panel's order; nothing is changed.
class PlatineDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit PlatineDialog(MainWindow &principale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void montre(const PanneauPlatine::Nom *nom);

    PanneauPlatine m_panneau;
    QLineEdit *m_nom;
    QLineEdit *m_id;
    QLineEdit *m_appel;
};
