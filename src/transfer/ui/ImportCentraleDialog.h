#pragma once

#include "editing/ui/DialogueEdition.h"

class BarreTransfert;
class QComboBox;
class QLineEdit;
class QPushButton;

// P0018: reads the memory of an autonomous unit on the direct cable and
// writes its keys to a text file (one line per key, tab-separated, no
// heading) that the text import reads back. cmdQuitter closes the window
// when idle and stops the transfer while one runs.
class ImportCentraleDialog : public DialogueEdition
{
    Q_OBJECT
public:
    explicit ImportCentraleDialog(MainWindow &principale);

    static void enregistre(MainWindow &principale);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void parcourir();
    void importe();
    void quitte();
    void legende(const QString &etape);

    QLineEdit *m_adresse;
    QLineEdit *m_mdp;
    QComboBox *m_com;
    QLineEdit *m_fichier;
    QPushButton *m_parcourir;
    QPushButton *m_importe;
    QPushButton *m_quitte;
    BarreTransfert *m_barre;
    QString m_legende; // the caption without the step
};
