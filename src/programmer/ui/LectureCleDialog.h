#pragma once

#include "editing/ui/DialogueEdition.h"
#include "programmer/SerialControl.h"
#include "startup/ui/TransfertFenetre.h"

class CCentrale;
class CCle;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

// Decisions of the key-reading dialog, apart from the window.

// What to do with a badge just read (serial s): Existe when it is the
// last one stored or belongs to a key of the unit ("CleExiste"); Remplace
// when the current key already has a serial (the installer is asked);
// Stocke otherwise.
enum class DecisionBadge { Stocke, Existe, Remplace };
DecisionBadge ControleBadge(
    const CCentrale &centrale, const CCle *courante, const QString &derniere, const QString &serie);
// On a telephone-line unit with a journal: operation 3 with the old serial
// (when there is one), then operation 1 with the new one.
void JournaliseBadge(CCentrale &centrale, const QString &ancienne, const QString &nouvelle);

// P0008: key reading. Every second the programmer is asked for the badge in
// its field; a new one is stored into the key of the selected grid row
// (serial, colour, type, maker flag), the row is rewritten and the
// selection moves down; the dialog closes after the last row. A close
// during a poll waits for the poll's end.
class LectureCleDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit LectureCleDialog(MainWindow &principale);
    ~LectureCleDialog() override;

    static void Ouvre(MainWindow &principale);

    // Finds the programmer; false (the dialog closed) when there is none.
    bool demarre();
    // One poll of the programmer.
    void tick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void efface();
    void montre(const QString &serie, const QString &libelle, int couleur);
    void stocke(const QString &serie, const QString &libelle, int couleur);
    // The selection moves one row down; false when the dialog closed.
    bool avance(bool fermeEnFin);
    void reecritLigne();
    // Apartment and key of the selected row.
    void choisitLigne();

    SerialControl m_control;
    TransfertFenetre m_transfert;
    QTimer *m_timer = nullptr;
    QLineEdit *m_message = nullptr;
    QLineEdit *m_serie = nullptr;
    QLabel *m_dessin = nullptr;
    QLabel *m_couleur = nullptr;
    QLabel *m_cadre = nullptr;
    QCheckBox *m_mestral = nullptr;
    QString m_derniere;
    bool m_enCours = false;
    bool m_ferme = false;
};
