#pragma once

#include "editing/ui/DialogueEdition.h"
#include "events/Evenements.h"
#include "events/LectureEvenements.h"
#include "events/ListeImpression.h"
#include "programmer/SerialControl.h"
#include "startup/ui/TransfertFenetre.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

// P0027: the event viewer. Reads the event records of a mini unit from its
// backup card in the programmer or from the portable terminal, names the
// unit, lists the events with filters over the first three columns and
// sorting per column, shows the key and apartment of an event, and hands
// the list shown to printing (P0028). Closed while it reads, it stops the
// reading and closes once the reading has ended.
class EvenementsWindow : public DialogueEdition {
    Q_OBJECT
public:
    explicit EvenementsWindow(MainWindow &principale);
    ~EvenementsWindow() override;

    // How the device operations are reached (tests keep the default: the
    // program's card link and memory transfer over the window's line).
    using FabriqueAcces = std::function<std::unique_ptr<AccesEvenements>(SerialControl &)>;
    static FabriqueAcces &fabriqueAcces();

    SerialControl &port() { return m_port; }
    bool lectureEnCours() const { return m_lecture; }

    // Commands.
    void acquiert(); // cmdCharger
    void arrete(); // cmdArreter: stop the reading
    void imprime(); // cmdImprimer
    void quitte(); // cmdQuitter
    void cliqueCellule(int ligne, int colonne);

    // The rows shown, the header row first: columns 0 – 3.
    QList<QStringList> lignesAffichees() const;
    // The head of the printed pages: the unit as shown, the medium of the
    // events shown, the filters in force, the time of asking.
    EnTeteImpression enTete() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void lit();
    void initColonnes(); // flexEvts_InitCol
    void remplit(); // flexEvts_Maj
    void filtre();
    void placeFiltres();
    void trie(int colonne);
    void surligne(int ligne);
    void montreCle(int ligne);
    void occupe(bool oui);

    SerialControl m_port;
    TransfertFenetre m_transfert;
    QList<Evenement> m_evenements; // in grid order
    const CCentrale *m_centrale = nullptr;
    QString m_source; // the medium of the events shown, as its option reads
    int m_ligneSurlignee = -1; // data row (1-based grid row), -1 none
    bool m_ordreDescendant[5] = {};
    bool m_dejaTrie[5] = {};
    bool m_lecture = false;

    QRadioButton *m_carte;
    QRadioButton *m_terminal;
    QPushButton *m_charger;
    QPushButton *m_arreter;
    QPushButton *m_imprimer;
    QPushButton *m_quitter;
    QProgressBar *m_progression;
    QTimer *m_minuterie;
    QLineEdit *m_residence;
    QLineEdit *m_nomCentrale;
    QLineEdit *m_serie;
    QLineEdit *m_filtreCle;
    QLineEdit *m_filtreDate;
    QComboBox *m_filtreType;
    QWidget *m_bandeFiltres;
    QTableWidget *m_grille;
    QLineEdit *m_nombre;
    QLineEdit *m_typeCle;
    QLineEdit *m_appart;
    QLineEdit *m_ident;
};
