#pragma once

#include "editing/ContenuGrille.h"
#include "editing/ContexteSelection.h"
#include "editing/LectureBase.h"
#include "editing/ProtocoleDialogue.h"
#include "editing/StockageBase.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class GrilleModele;
class LargeursGrille;
class LigneEtat;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

// P0001: the main window. It owns the installation and the selection
// context, shows the current unit's keys or intercom records in the record
// grid, opens every other window, takes the database read on a worker
// at its first activation and writes it after every dialog and at close.
class MainWindow : public QWidget, public HoteDialogues {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    // With another store than the data folder's Base.sgbd.
    explicit MainWindow(std::unique_ptr<StockageBase> base, QWidget *parent = nullptr);
    // With the data folder's database already being read (the program
    // starts the read before the toolkit); none: the window starts it.
    explicit MainWindow(std::unique_ptr<LectureBase> lecture, QWidget *parent = nullptr);
    ~MainWindow() override;

    ContexteSelection &contexte() { return m_ctx; }
    GrilleModele &grille() { return *m_grille; }
    QTableView *vueGrille() const { return m_vue; }

    // Windows of other subsystems open through these: a command whose
    // window is not registered stays disabled. Form identifiers: "P0005",
    // "P0006", "P0007", "P0020", "P0021", "P0022" (apartments and records),
    // "P0008" (key reading), "P0009" (export), "P0010" (import), "P0013"
    // (door panel), "P0017" (backups), "P0026" (pending internet update),
    // "P0027" (events), "MajCentrale" (the update gate).
    using Ouvreur = std::function<void(MainWindow &)>;
    void enregistreFenetre(const QString &formulaire, Ouvreur ouvreur);
    bool estEnregistree(const QString &formulaire) const;
    // Opens a registered window; false when the form is not registered.
    bool ouvre(const QString &formulaire);

    // Where the window opens on a screen's available area: its designed
    // size when the area holds it (with the window manager's frame), else
    // the area's, never below the layout's minimum; centred and wholly
    // inside the area when it fits.
    static QRect GeometrieInitiale(QSize voulue, QSize minimale, const QRect &zone);
    static constexpr int MargeCadre = 8; // border the window manager adds
    static constexpr int HauteurTitre = 32; // its title bar
    static constexpr int GrilleLargeurMinimale = 320;
    // How long the first activation waits for a read that is not over yet
    // before it shows the loading bar (the window is not painted meanwhile).
    static std::chrono::milliseconds attenteLectureAvantPeinture;

    // The activation routine: grid refilled from the model, then the
    // database read (first time) or written (every other time).
    void active();
    // Waits for the database writes handed over so far; their outcome.
    IssueBase attendsEcriture() { return m_base ? m_base->attend() : IssueBase {}; }
    // AppliqueEtat: a display state code.
    void appliqueEtat(int code);
    // Combos and unit display follow the selection context.
    void montreResidences();
    void montreCentrales();
    void montreFamille();
    void montrePortes();
    // Grid columns rebuilt for the current view, filter boxes placed.
    void prepareColonnes();
    // Grid refilled with the current unit's rows that pass the filters.
    void remplitGrille();
    // A key found by the search window: its residence and unit become
    // current and its grid row selected; false when there is no key there
    // or the window is held by a dialog.
    bool montreCle(const PositionCle &place);
    // The editing dialog open now, if any.
    QWidget *dialogueOuvert() const { return m_dialogue; }
    // A dialog that follows the protocol (disabled main window) opens.
    void ouvreDialogue(QWidget *dialogue);
    // A window of another subsystem that must close with the main window.
    void suitFenetre(QWidget *fenetre);
    // The status line: what an operation achieved stays there until the
    // next window opens.
    LigneEtat &ligneEtat() { return *m_ligneEtat; }

    // HoteDialogues
    void bloquePourDialogue() override;
    void reprendApresDialogue() override;
    void finOperation() override;

signals:
    // The database's first read is over and the tree usable (its
    // failure, if any, is shown just after).
    void baseChargee();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    void construit();
    QWidget *construitResidence();
    QWidget *construitCentrale();
    QWidget *construitPortes();
    QWidget *construitEnregistrements();
    QWidget *construitCommandes();
    QPushButton *commande(const QString &nom, const QString &legende, const QString &bulle, QWidget *parent);

    QWidget *controle(const QString &nom) const;
    void regleActif(const QString &nom, bool actif);
    void marqueDisponibilite(QWidget *commande, bool pret);
    void marqueDisponibilites();
    void regleVisible(const QString &nom, bool visible);
    bool disponible(const QString &commande) const;
    QString formulaireEnregistrement() const; // dialog of Cmdmodifier / Cmdsupprimer
    QString formulaireCreation() const; // dialog of Cmdcreer

    // The first activation: the file is read on a worker thread while the
    // window shows "Chargement de la base..." and a progress bar; the
    // commands come back with the tree (finChargement).
    void commenceChargement();
    void finChargement();
    // Tells the installer that a write failed, or its warning.
    void montreIssueEcriture(const IssueBase &issue);
    // The database written at close; false when it failed and the
    // installer chose to stay.
    bool ecritEnFermant();
    void placeFiltres();
    void videFiltres();
    FiltresGrille filtres() const;
    void verrouilleMajInternet();

    // Command handlers.
    void choisitResidence();
    void choisitCentrale();
    void quitteComboResidence();
    void quitteComboCentrale();
    void ouvreResidence(int mode);
    void ouvreCentrale(int mode);
    void ouvreInfos();
    void vueCles();
    void vuePlatine();
    void cliqueLigne(int ligne);
    void cliqueEntete(int colonne);
    void duplique();
    void ouvreCreation();
    void ouvreEnregistrement(int mode);
    void filtreChange();

    ContexteSelection m_ctx;
    std::unique_ptr<StockageBase> m_base;
    GrilleModele *m_grille = nullptr;
    QTableView *m_vue = nullptr;
    QWidget *m_cadreFiltres = nullptr;
    QComboBox *m_residences = nullptr;
    QComboBox *m_centrales = nullptr;
    QLineEdit *m_portes[4] {};
    QLabel *m_libellesPortes[4] {};
    QLineEdit *m_filtres[NombreFiltres] {};
    QHash<QString, QWidget *> m_controles;
    QHash<QString, Ouvreur> m_ouvreurs;
    QPointer<QWidget> m_dialogue;
    QList<QPointer<QWidget>> m_fenetresSuivies;
    bool m_premierAffichage = true;
    // The read in progress at start (worker thread), what it reads into,
    // its outcome, and what shows it.
    std::unique_ptr<LectureBase> m_lecture; // until the first activation has the tree
    QTimer *m_suiviChargement = nullptr;
    QWidget *m_cadreChargement = nullptr;
    QProgressBar *m_barreChargement = nullptr;
    QList<QPointer<QWidget>> m_suspendus; // disabled while reading
    double m_echelle = 1.0; // the designed grid widths for this font (the window's designed size)
    LargeursGrille *m_largeurs = nullptr; // the columns' widths
    LigneEtat *m_ligneEtat = nullptr;
};
