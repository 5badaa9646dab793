/*
 * Builds and drives the main editing window: residence, unit and door frames on top, the record
 * grid with its filter strip and a column of commands below, and a status line at the bottom.
 * Construction starts with most buttons disabled while the database is read on a worker; the first
 * activation after showing waits for that read, takes the store and the residence tree, and only
 * then enables the window. Each later activation, after a dialog or a duplication, refills the
 * grid and hands the current state to the store for writing. Commands open windows through openers
 * registered by form name, and a command whose window has no opener stays disabled and says so in
 * its tool tip. Display state codes decide which controls are enabled or shown after each choice
 * of residence, unit, view or row.
 */
#include "MainWindow.h"

#include "CentraleDialog.h"
#include "GrilleDelegue.h"
#include "InfosCentraleDialog.h"
#include "LargeursGrille.h"
#include "LigneEtat.h"
#include "ResidenceDialog.h"
#include "editing/EtatAffichage.h"
#include "editing/GrilleModele.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "startup/ui/AppliqueLangue.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Section of the translated texts read for this window, and also the window's object name.
const QString Section = QStringLiteral("P0001");

// The hourglass pointer for the life of the object.
class Sablier {
public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // Copying is forbidden so that each override cursor set is matched by exactly one restore; a
    // copy's destructor would restore a second time.
    Sablier(const Sablier &) = delete;
    Sablier &operator=(const Sablier &) = delete;
};

// Combo entries are kept sorted as the installer reads them: without
// regard to case first, then exactly.
void trieNoms(QStringList &noms)
{
    // Example: Abd, abc and Abc sort as Abc, abc, Abd: Abc and abc tie without case, so the exact
    // comparison puts 'A' (65) before 'a' (97), and Abd comes last because abd follows abc without
    // case.
    std::sort(noms.begin(), noms.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

// A layout and the layouts nested in it forget their cached sizes.
void invalideDispositions(QLayout *disposition)
{
    // Nested layouts are invalidated first, then the outer one, so no level keeps a size computed
    // from a stale inner one.
    for (int i = 0; i < disposition->count(); ++i)
        if (QLayout *interne = disposition->itemAt(i)->layout())
            invalideDispositions(interne);
    disposition->invalidate();
}

void remplitCombo(QComboBox *combo, QStringList noms, const QString &courant)
{
    trieNoms(noms);
    // While the list is rebuilt no change signal of the combo reaches its listeners.
    const QSignalBlocker bloque(combo);
    combo->clear();
    combo->addItems(noms);
    // A null current name leaves nothing selected (-1); a name missing from the list also gives -1
    // from indexOf, so the combo then shows no entry either.
    combo->setCurrentIndex(courant.isNull() ? -1 : int(noms.indexOf(courant)));
}
} // namespace

// How long the first activation waits for a read that is nearly over before it shows the progress
// bar instead; see commenceChargement.
std::chrono::milliseconds MainWindow::attenteLectureAvantPeinture { 40 };

// An empty read: the main constructor replaces it with a read of the data folder's database file.
MainWindow::MainWindow(QWidget *parent)
    : MainWindow(std::unique_ptr<LectureBase>(), parent)
{
}

// The given store is read through a LectureBase of its own.
MainWindow::MainWindow(std::unique_ptr<StockageBase> base, QWidget *parent)
    : MainWindow(std::make_unique<LectureBase>(std::move(base)), parent)
{
}

// A top-level window whose frame shows only a title bar, minimise/maximise and close buttons:
// CustomizeWindowHint turns off the default decorations so only the hinted ones appear.
MainWindow::MainWindow(std::unique_ptr<LectureBase> lecture, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , m_lecture(
          lecture ? std::move(lecture) : std::make_unique<LectureBase>(StockageFichier(DataFolder::databaseFile())))
{
    setObjectName(Section);
    setWindowTitle(QStringLiteral("P0001 / Dorvane ") + QString::fromLatin1(VersionTexte));
    // The model must exist before construit, which gives it to the table view.
    m_grille = new GrilleModele(this);
    construit();

    // Load: the language texts, then the state of a window with nothing chosen.
    TraduitFenetre(this);
    // Every button starts disabled; the five below come back on through regleActif, so still only
    // when their window has an opener.
    for (QPushButton *bouton : findChildren<QPushButton *>())
        bouton->setEnabled(false);
    for (const char *actif : { "cmdcreres", "Cmdsauver", "cmdEvts", "cmdQuite", "cmdVuPlatine" })
        regleActif(QString::fromLatin1(actif), true);
    // These depend on the unit's family and are shown again by montreFamille; the hidden buttons
    // keep their room (retainSizeWhenHidden is set on them).
    for (const char *cache : { "cmdLecteur", "cmdPlatine", "cmdVuPlatine", "chkplatine", "chkPlatineRTC", "Chkboite" })
        regleVisible(QString::fromLatin1(cache), false);
    // prepareColonnes shows the filters a view has a column for.
    for (QLineEdit *filtre : m_filtres)
        filtre->hide();

    // The database is being read on a worker (since the program took the
    // data folder's lock, or since this window was made) while the window
    // is built, shown and painted; the first activation waits for it. The
    // window takes the store and the tree when the read is over and the
    // first activation has come.
    m_lecture->quandFinie(this, [this] {
        // Taken now if the first activation waits for it (its status is
        // shown), else by that activation.
        if (m_lecture && m_cadreChargement && !m_cadreChargement->isHidden())
            finChargement();
    });

    // The buttons not touched above also get their availability note in the tool tip.
    marqueDisponibilites();

    // The designed size (the grid as wide as its widest view) when the
    // screen holds it; else as much as the screen gives, the grid then
    // scrolling sideways. The window may grow: the grid takes the room.
    ensurePolished(); // sizes in this style and font
    // Measured while the construction-time minimums (the grid as wide as its widest view, wider
    // combos and door boxes) still hold; the smaller minimums set next let the window shrink below
    // this designed size on a small screen.
    const QSize voulue = sizeHint();
    // At least eight rows of the grid stay visible.
    m_vue->setMinimumSize(GrilleLargeurMinimale, 8 * m_vue->verticalHeader()->defaultSectionSize());
    for (QComboBox *combo : { m_residences, m_centrales })
        combo->setMinimumWidth(120);
    for (QLineEdit *porte : m_portes)
        porte->setMinimumWidth(60);
    // The children's new minimums count now, not at the next event: their
    // frames' layouts, then this one, take them in.
    for (QWidget *enfant : findChildren<QWidget *>()) {
        if (enfant->layout())
            invalideDispositions(enfant->layout());
        enfant->updateGeometry();
    }
    // Handling one layout's request can post another for its parent, so a few rounds carry the new
    // minimums up through the nested frames.
    for (int tour = 0; tour < 4; ++tour)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    invalideDispositions(layout());
    layout()->activate();
    // Without a primary screen the zone is just the designed size at the origin, so the window
    // takes that size.
    const QScreen *ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->availableGeometry() : QRect(0, 0, voulue.width(), voulue.height());
    // Placed from the designed size, the relaid minimum and the screen's free area.
    setGeometry(GeometrieInitiale(voulue, minimumSizeHint(), zone));
}

// Size and place for the first showing. Example with a 1024x768 zone at the origin and a designed
// 1300x700: the width is bounded to 1024 less both side borders, the height stays 700 if the title
// bar and bottom border leave room, and the corner is centred, then clamped inside the borders.
QRect MainWindow::GeometrieInitiale(QSize voulue, QSize minimale, const QRect &zone)
{
    // Room the window manager takes around the client area (borders, title bar).
    const QSize cadre(2 * MargeCadre, MargeCadre + HauteurTitre);
    // expandedTo keeps the room positive on a screen smaller than the frame itself.
    const QSize place = (zone.size() - cadre).expandedTo(QSize(1, 1));
    // Bounded by the screen but never below the minimum: on a small screen the minimum wins and
    // the window overflows to the right and bottom.
    const QSize taille = voulue.boundedTo(place).expandedTo(minimale);
    // Centred, then pushed inside the screen: never placed off it (on a
    // screen smaller than the minimum, its top left corner stays on it).
    QPoint coin = zone.center() - QPoint(taille.width() / 2, taille.height() / 2);
    // std::max makes the upper bound at least the lower one, as std::clamp requires; a window
    // wider than the screen then gets the lower bound, its left edge just inside the border.
    // right()+1 because a QRect's right is left+width-1.
    coin.setX(std::clamp(coin.x(), zone.left() + MargeCadre,
        std::max(zone.left() + MargeCadre, zone.right() + 1 - MargeCadre - taille.width())));
    // The same vertically, with the title bar's height kept free above the window.
    coin.setY(std::clamp(coin.y(), zone.top() + HauteurTitre,
        std::max(zone.top() + HauteurTitre, zone.bottom() + 1 - MargeCadre - taille.height())));
    return QRect(coin, taille);
}

MainWindow::~MainWindow()
{
    // A read still running fills a tree of its own and uses the store.
    m_lecture.reset();
    // The children outlive this class's part of the object (QWidget deletes
    // them later): a signal they send while going, a scroll bar or header
    // resetting itself, must not reach a window that is half gone.
    for (QObject *enfant : findChildren<QObject *>())
        enfant->disconnect(this);
    // The open dialog, if any, goes with the window.
    delete m_dialogue;
    // A tracked window already gone has left its QPointer null, and deleting null does nothing.
    for (const QPointer<QWidget> &fenetre : std::as_const(m_fenetresSuivies))
        delete fenetre;
}

// ---------------------------------------------------------------------------
// Construction

QPushButton *MainWindow::commande(const QString &nom, const QString &legende, const QString &bulle, QWidget *parent)
{
    // Every command button is recorded in m_controles under the given name; a later change of its
    // object name does not change that key.
    auto *bouton = new QPushButton(legende, parent);
    bouton->setObjectName(nom);
    bouton->setToolTip(bulle);
    bouton->setAutoDefault(false);
    // A second button of the same name would replace the first in the map.
    m_controles.insert(nom, bouton);
    return bouton;
}

void MainWindow::construit()
{
    // Top row: the residence frame keeps its size, the unit and door frames share the rest
    // equally.
    auto *haut = new QHBoxLayout;
    haut->addWidget(construitResidence());
    // The room beyond what the frames ask for goes to the unit's frame and
    // the doors' alike: door names are often longer than their boxes.
    haut->addWidget(construitCentrale(), 1);
    haut->addWidget(construitPortes(), 1);

    auto *bas = new QHBoxLayout;
    // The grid takes the bottom row's spare width and, through the stretch below, the window's
    // spare height.
    bas->addWidget(construitEnregistrements(), 1);
    bas->addWidget(construitCommandes());

    m_ligneEtat = new LigneEtat(this);
    auto *fenetre = new QVBoxLayout(this);
    fenetre->addLayout(haut);
    fenetre->addLayout(bas, 1);
    fenetre->addWidget(m_ligneEtat);
}

QWidget *MainWindow::construitResidence()
{
    auto *cadre = new QGroupBox(QStringLiteral("Résidence"), this);
    cadre->setObjectName("fraResidence");
    auto *libelle = new QLabel(QStringLiteral("Choix d'une résidence"), cadre);
    libelle->setObjectName("lblResidence");
    m_residences = new QComboBox(cadre);
    m_residences->setObjectName("cboresidence");
    m_residences->setToolTip(QStringLiteral("Sélectionner la résidence à traiter"));
    m_residences->setMinimumWidth(190);
    // The window's eventFilter blocks typing in the combo and reacts to its losing focus.
    m_residences->installEventFilter(this);
    m_controles.insert("cboresidence", m_residences);
    // activated comes from the user's choice, not from the programmatic refills in remplitCombo.
    connect(m_residences, &QComboBox::activated, this, &MainWindow::choisitResidence);

    auto *boutons = new QHBoxLayout;
    auto *cree = commande("cmdcreres", QStringLiteral("Créer"), QStringLiteral("Créer une nouvelle résidence"), cadre);
    auto *modifie = commande(
        "cmdmodres", QStringLiteral("Modifier"), QStringLiteral("Modifier le nom de la résidence sélectionnée"), cadre);
    auto *supprime = commande(
        "cmdsupres", QStringLiteral("Supprimer"), QStringLiteral("Supprimer la résidence sélectionnée"), cadre);
    connect(cree, &QPushButton::clicked, this, [this] { ouvreResidence(ModeCreation); });
    connect(modifie, &QPushButton::clicked, this, [this] { ouvreResidence(ModeModification); });
    connect(supprime, &QPushButton::clicked, this, [this] { ouvreResidence(ModeSuppression); });
    boutons->addWidget(cree);
    boutons->addWidget(modifie);
    boutons->addWidget(supprime);

    auto *l = new QVBoxLayout(cadre);
    l->addWidget(libelle);
    l->addWidget(m_residences);
    l->addLayout(boutons);
    l->addStretch(1);
    return cadre;
}

QWidget *MainWindow::construitCentrale()
{
    auto *cadre = new QGroupBox(QStringLiteral("Centrale"), this);
    cadre->setObjectName("fraCentrale");
    auto *libelle = new QLabel(QStringLiteral("Choix d'une centrale"), cadre);
    libelle->setObjectName("lblCentrale");
    m_centrales = new QComboBox(cadre);
    m_centrales->setObjectName("cbocentrale");
    m_centrales->setToolTip(QStringLiteral("Sélectionner la centrale à traiter"));
    m_centrales->setMinimumWidth(190);
    m_centrales->installEventFilter(this);
    m_controles.insert("cbocentrale", m_centrales);
    connect(m_centrales, &QComboBox::activated, this, &MainWindow::choisitCentrale);

    auto *familles = new QGroupBox(QStringLiteral("Centrales autonomes"), cadre);
    familles->setObjectName("fraCentralesAutonomes");
    auto *virdel = new QCheckBox(QStringLiteral("Centrale 1 à 4 portes"), familles);
    virdel->setObjectName("chkvirdel");
    auto *mini = new QCheckBox(QStringLiteral("Mini centrales"), familles);
    mini->setObjectName("chkvirdelpro");
    for (QCheckBox *c : { virdel, mini }) {
        // The family boxes only show the current unit's family; montreFamille ticks them.
        c->setEnabled(false); // display only
        m_controles.insert(c->objectName(), c);
    }
    auto *lf = new QVBoxLayout(familles);
    lf->addWidget(virdel);
    lf->addWidget(mini);

    auto *cree = commande("cmdcentrale", QStringLiteral("Créer"), QStringLiteral("Créer une nouvelle centrale"), cadre);
    auto *modifie = commande(
        "cmdmodcen", QStringLiteral("Modifier"), QStringLiteral("Modifier le nom de la centrale sélectionnée"), cadre);
    auto *supprime = commande(
        "cmdsupcen", QStringLiteral("Supprimer"), QStringLiteral("Supprimer la centrale sélectionnée"), cadre);
    auto *maj = commande(
        "cmdMajCen", QStringLiteral("MàJ Centrale"), QStringLiteral("Mettre à jour la centrale sélectionnée"), cadre);
    auto *infos = commande("CmdMotpasse", QStringLiteral("Infos"),
        QStringLiteral("Obtenir les informations de la centrale sélectionnée"), cadre);
    connect(cree, &QPushButton::clicked, this, [this] { ouvreCentrale(ModeCreation); });
    connect(modifie, &QPushButton::clicked, this, [this] { ouvreCentrale(ModeModification); });
    connect(supprime, &QPushButton::clicked, this, [this] { ouvreCentrale(ModeSuppression); });
    // The update command does nothing without a current unit.
    connect(maj, &QPushButton::clicked, this, [this] {
        if (m_ctx.centraleCourante)
            ouvre("MajCentrale");
    });
    connect(infos, &QPushButton::clicked, this, &MainWindow::ouvreInfos);

    auto *grille = new QGridLayout(cadre);
    grille->addWidget(libelle, 0, 0);
    grille->addWidget(m_centrales, 1, 0);
    // The family frame spans the first three rows of the second column; the update and info
    // buttons below span both columns.
    grille->addWidget(familles, 0, 1, 3, 1);
    auto *boutons = new QHBoxLayout;
    for (QPushButton *b : { cree, modifie, supprime })
        boutons->addWidget(b);
    grille->addLayout(boutons, 2, 0);
    auto *autres = new QHBoxLayout;
    autres->addWidget(maj);
    autres->addWidget(infos);
    grille->addLayout(autres, 3, 0, 1, 2);
    return cadre;
}

QWidget *MainWindow::construitPortes()
{
    auto *cadre = new QGroupBox(QStringLiteral("Porte(s)"), this);
    cadre->setObjectName("fraPortes");
    auto *l = new QGridLayout(cadre);
    for (int i = 0; i < 4; ++i) {
        m_libellesPortes[i] = new QLabel(QStringLiteral("P%1 :").arg(i + 1), cadre);
        m_libellesPortes[i]->setObjectName(QStringLiteral("lblporte%1").arg(i + 1));
        m_portes[i] = new QLineEdit(cadre);
        m_portes[i]->setObjectName(QStringLiteral("Txtporte%1").arg(i + 1));
        m_portes[i]->setEnabled(false); // display only
        m_portes[i]->setMinimumWidth(130);
        for (QWidget *w : { static_cast<QWidget *>(m_libellesPortes[i]), static_cast<QWidget *>(m_portes[i]) }) {
            QSizePolicy p = w->sizePolicy();
            // A hidden door keeps its room, so hiding doors 2 to 4 for a one-door unit does not
            // shift the frame's grid.
            p.setRetainSizeWhenHidden(true);
            w->setSizePolicy(p);
        }
        // A box spans the column of the family's check boxes, which are
        // shown only beside the doors a one-door unit hides: a 4-door
        // unit's names get the frame's whole width.
        l->addWidget(m_libellesPortes[i], i, 0);
        // Each door box spans columns 1 and 2; column 2 is shared with the check boxes placed on
        // rows 1 to 3.
        l->addWidget(m_portes[i], i, 1, 1, 2);
    }
    l->setColumnStretch(1, 1);
    const std::pair<const char *, QString> extras[] = { { "chkplatine", QStringLiteral("Platine") },
        { "chkPlatineRTC", QStringLiteral("Platine RTC") }, { "Chkboite", QStringLiteral("Boîte à lettre") } };
    // Rows 1 to 3 are those of doors 2 to 4, which montrePortes hides for a one-door unit: the
    // check boxes then take the boxes' place.
    int ligne = 1;
    for (const auto &[nom, legende] : extras) {
        auto *c = new QCheckBox(legende, cadre);
        c->setObjectName(QString::fromLatin1(nom));
        c->setEnabled(false); // display only
        QSizePolicy p = c->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        c->setSizePolicy(p);
        m_controles.insert(c->objectName(), c);
        l->addWidget(c, ligne++, 2);
    }
    return cadre;
}

QWidget *MainWindow::construitEnregistrements()
{
    auto *cadre = new QGroupBox(QStringLiteral("Enregistrements"), this);
    cadre->setObjectName("fraEnregistrements");

    // The filter boxes sit in a strip over the grid, each over its column.
    m_cadreFiltres = new QWidget(cadre);
    m_cadreFiltres->setObjectName("fraFiltres");
    for (int f = 0; f < NombreFiltres; ++f) {
        m_filtres[f] = new QLineEdit(m_cadreFiltres);
        m_filtres[f]->setObjectName(NomFiltre(Filtre(f)));
        m_controles.insert(m_filtres[f]->objectName(), m_filtres[f]);
        // Each edit refilters the grid through filtreChange.
        connect(m_filtres[f], &QLineEdit::textChanged, this, &MainWindow::filtreChange);
    }
    // The strip is exactly one edit tall; placeFiltres positions the edits inside it over their
    // columns.
    m_cadreFiltres->setFixedHeight(m_filtres[0]->sizeHint().height());

    m_vue = new QTableView(cadre);
    m_vue->setObjectName("Liste_Enr");
    m_vue->setModel(m_grille);
    m_vue->setItemDelegate(new GrilleDelegue(m_vue));
    m_vue->setSelectionMode(QAbstractItemView::NoSelection);
    m_vue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vue->setSortingEnabled(false);
    m_vue->setWordWrap(false);
    m_vue->verticalHeader()->hide();
    m_vue->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_vue->verticalHeader()->setDefaultSectionSize(m_vue->fontMetrics().height() + 6);
    m_vue->horizontalHeader()->setSectionsClickable(true);
    m_vue->horizontalHeader()->setHighlightSections(false);
    m_vue->horizontalHeader()->setStretchLastSection(false);
    m_vue->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Column widths were laid out for a small font: they grow with this
    // one, so that a time range and the serial title fit their columns.
    const QFontMetrics fm = m_vue->fontMetrics();
    // The scale is at least 1 and the larger of two ratios of measured text to designed width.
    // Example: a time range measuring 65 pixels gives (65+12)*15/995, about 1.16, so every
    // designed width grows by 16%.
    m_echelle = std::max({ 1.0, (fm.horizontalAdvance(QStringLiteral("00:00-24:00")) + 12) * 15.0 / 995,
        (m_vue->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("N°série de la clé")) + 12) * 15.0
            / 1194 });
    int largeur = 0;
    // Every view from VueClesVirdel to VueClesBoite is converted with the scale, rounded to the
    // nearest pixel, and the widest one kept.
    for (int vue = VueClesVirdel; vue <= VueClesBoite; ++vue)
        largeur = std::max(largeur, int(LargeurTwipsVue(vue) * m_echelle / 15.0 + 0.5));
    // Wide enough for the widest view plus the vertical scroll bar and the frame on both sides,
    // and twenty rows tall; the constructor lowers this minimum once the designed size has been
    // measured.
    m_vue->setMinimumSize(largeur + m_vue->verticalScrollBar()->sizeHint().width() + 2 * m_vue->frameWidth() + 2,
        20 * m_vue->verticalHeader()->defaultSectionSize());
    // Parented to the view and watching its viewport, so the widths are shared again at each
    // resize.
    m_largeurs = new LargeursGrille(m_vue);
    m_controles.insert("Liste_Enr", m_vue);
    // The window counts rows from 1, 0 meaning no row, hence the +1 on the model's row.
    connect(m_vue, &QTableView::clicked, this, [this](const QModelIndex &index) { cliqueLigne(index.row() + 1); });
    connect(m_vue->horizontalHeader(), &QHeaderView::sectionClicked, this, &MainWindow::cliqueEntete);
    // The filters follow a column's width, the header's geometry and the horizontal scroll, so
    // each stays over its column.
    connect(m_vue->horizontalHeader(), &QHeaderView::sectionResized, this, &MainWindow::placeFiltres);
    connect(m_vue->horizontalHeader(), &QHeaderView::geometriesChanged, this, &MainWindow::placeFiltres);
    connect(m_vue->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::placeFiltres);

    auto *l = new QVBoxLayout(cadre);
    l->addWidget(m_cadreFiltres);
    l->addWidget(m_vue, 1);
    return cadre;
}

QWidget *MainWindow::construitCommandes()
{
    auto *colonne = new QWidget(this);
    colonne->setObjectName("fraCommandes");
    auto *l = new QVBoxLayout(colonne);
    l->setContentsMargins(0, 0, 0, 0);

    auto *lecteur = commande("cmdLecteur", QStringLiteral("Lecteur"),
        QStringLiteral("Afficher les clés enregistrées dans la centrale"), colonne);
    // The object name changes after the button was recorded, so controle still finds it as
    // cmdLecteur while a lookup by object name needs the new one.
    lecteur->setObjectName("cmdLecteur(4)");
    auto *platine = commande("cmdPlatine", QStringLiteral("Platine"),
        QStringLiteral("Afficher les enregistrements interphoniques de la centrale"), colonne);
    platine->setObjectName("cmdPlatine(2)");
    auto *lire = commande("cmdLireCle", QStringLiteral("Lire"), QStringLiteral("Programmer des clés"), colonne);
    auto *dupliquer = commande("CmdDupliquer", QStringLiteral("Dupliquer"),
        QStringLiteral("Dupliquer une clé dans l'appartement sélectionné"), colonne);
    auto *creer = commande("Cmdcreer", QStringLiteral("Créer"), QStringLiteral("Créer un nouvel appartement"), colonne);
    auto *modifier = commande(
        "Cmdmodifier", QStringLiteral("Modifier"), QStringLiteral("Modifier l'enregistrement sélectionnné"), colonne);
    auto *supprimer = commande("Cmdsupprimer", QStringLiteral("Supprimer"),
        QStringLiteral("Supprimer l'enregistrement sélectionnné"), colonne);
    auto *vuPlatine = commande("cmdVuPlatine", QStringLiteral("Visualiser la platine"),
        QStringLiteral("Simuler la visualisation des enregistrements interphoniques"), colonne);
    auto *exporter = commande(
        "cmdexporter", QStringLiteral("Exporter"), QStringLiteral("Exporter les informations affichées"), colonne);
    auto *importer = commande("cmdimporter", QStringLiteral("Importer"),
        QStringLiteral("Importer des données dans la centrale sélectionnée"), colonne);
    auto *evts = commande("cmdEvts", QStringLiteral("Evènements"), QString(), colonne);
    auto *sauver = commande("Cmdsauver", QStringLiteral("Sauvegardes"),
        QStringLiteral("Restaurer ou sauvegarder une base de donnée"), colonne);
    auto *quitter = commande("cmdQuite", QStringLiteral("Quitter"), QStringLiteral("Quitter l'application"), colonne);
    // These three are shown or hidden by family and keep their room when hidden.
    for (QPushButton *b : { lecteur, platine, vuPlatine }) {
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
    }

    connect(lecteur, &QPushButton::clicked, this, &MainWindow::vueCles);
    connect(platine, &QPushButton::clicked, this, &MainWindow::vuePlatine);
    connect(lire, &QPushButton::clicked, this, [this] {
        // Reading keys is only offered from a key view.
        if (EstVueCles(m_ctx.vueGrille))
            ouvre("P0008");
    });
    connect(dupliquer, &QPushButton::clicked, this, &MainWindow::duplique);
    connect(creer, &QPushButton::clicked, this, &MainWindow::ouvreCreation);
    connect(modifier, &QPushButton::clicked, this, [this] { ouvreEnregistrement(ModeModification); });
    connect(supprimer, &QPushButton::clicked, this, [this] { ouvreEnregistrement(ModeSuppression); });
    connect(vuPlatine, &QPushButton::clicked, this, [this] { ouvre("P0013"); });
    connect(exporter, &QPushButton::clicked, this, [this] { ouvre("P0009"); });
    connect(importer, &QPushButton::clicked, this, [this] { ouvre("P0010"); });
    connect(evts, &QPushButton::clicked, this, [this] { ouvre("P0027"); });
    connect(sauver, &QPushButton::clicked, this, [this] { ouvre("P0017"); });
    // Quitting goes through closeEvent, which may refuse to close.
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    for (QPushButton *b : { lecteur, platine, lire, dupliquer })
        l->addWidget(b);
    l->addSpacing(12);
    for (QPushButton *b : { creer, modifier, supprimer, vuPlatine })
        l->addWidget(b);
    // Find a badge in every residence and unit.
    auto *recherche = commande("cmdRecherche", QStringLiteral("Rechercher"),
        QStringLiteral("Trouver un badge dans toutes les résidences"), colonne);
    // The platform's Find shortcut clicks the search button from anywhere in the window.
    recherche->setShortcut(QKeySequence::Find);
    connect(recherche, &QPushButton::clicked, this, [this] { ouvre("Recherche"); });
    // The installer's guide at this window's page (F1 does the same in every window).
    auto *aide = commande("cmdAide", QStringLiteral("?"), QStringLiteral("Guide de l'installateur (F1)"), colonne);
    connect(aide, &QPushButton::clicked, this, [this] { ouvre("Aide"); });
    l->addSpacing(12);
    l->addWidget(recherche);
    l->addWidget(aide);
    // The stretch pushes the file commands and Quit to the bottom of the column.
    l->addStretch(1);
    for (QPushButton *b : { exporter, importer, evts, sauver })
        l->addWidget(b);
    l->addSpacing(12);
    l->addWidget(quitter);
    return colonne;
}

// ---------------------------------------------------------------------------
// Controls by name, and which commands have their window yet

QWidget *MainWindow::controle(const QString &nom) const
{
    // Null for a name never recorded; every caller here checks for it.
    return m_controles.value(nom);
}

QString MainWindow::formulaireCreation() const
{
    // The creation form follows the unit's family; -1 gives no form name, so no opener is found
    // for it.
    switch (m_ctx.codeCentrale()) {
    case CodeProRTC:
        return QStringLiteral("P0020");
    case CodeBoite:
        return QStringLiteral("P0022");
    case -1:
        return {};
    default:
        return QStringLiteral("P0005");
    }
}

QString MainWindow::formulaireEnregistrement() const
{
    switch (m_ctx.vueGrille) {
    case VueClesVirdel:
        return QStringLiteral("P0006");
    case VueCles:
        // In the generic key view a ProRTC unit uses its own form.
        return m_ctx.codeCentrale() == CodeProRTC ? QStringLiteral("P0020") : QStringLiteral("P0006");
    case VuePlatineCom:
        return QStringLiteral("P0007");
    case VuePlatineRTC:
        return QStringLiteral("P0021");
    case VueClesBoite:
        return QStringLiteral("P0022");
    default:
        return {};
    }
}

// Whether the window a command opens has an opener registered. Commands not named below, such as
// the combos, the view buttons and Quit, count as available.
bool MainWindow::disponible(const QString &commande) const
{
    static const QHash<QString, QString> fenetres {
        { "cmdMajCen", "MajCentrale" },
        { "cmdLireCle", "P0008" },
        { "cmdVuPlatine", "P0013" },
        { "cmdexporter", "P0009" },
        { "cmdimporter", "P0010" },
        { "cmdEvts", "P0027" },
        { "Cmdsauver", "P0017" },
        { "cmdRecherche", "Recherche" },
        { "cmdAide", "Aide" },
    };
    // Creation depends on the current unit's form, so its availability changes with the unit.
    if (commande == QLatin1String("Cmdcreer"))
        return m_ouvreurs.contains(formulaireCreation());
    // The gate sends an autonomous unit to the direct-cable update.
    if (commande == QLatin1String("cmdMajCen") && m_ctx.codeCentrale() == CodeVirdel)
        return m_ouvreurs.contains("MajCentrale") && m_ouvreurs.contains("P0019");
    // Modify and delete depend on the form of the view shown.
    if (commande == QLatin1String("Cmdmodifier") || commande == QLatin1String("Cmdsupprimer"))
        return m_ouvreurs.contains(formulaireEnregistrement());
    const auto it = fenetres.constFind(commande);
    return it == fenetres.cend() || m_ouvreurs.contains(it.value());
}

// Enabled only when asked and available; the tool tip is updated either way. An unknown name does
// nothing.
void MainWindow::regleActif(const QString &nom, bool actif)
{
    if (QWidget *w = controle(nom)) {
        const bool pret = disponible(nom);
        w->setEnabled(actif && pret);
        marqueDisponibilite(w, pret);
    }
}

void MainWindow::marqueDisponibilite(QWidget *commande, bool pret)
{
    // A command whose window is not in this version says so in its tool tip.
    const char *origine = "dorvane_bulle";
    // The first tool tip seen is kept in a dynamic property and each later call rebuilds from it,
    // so the note is never appended twice and disappears once the window is available.
    // Translations must therefore be applied before the first call, as the constructor does.
    QVariant bulle = commande->property(origine);
    if (!bulle.isValid()) {
        bulle = commande->toolTip();
        commande->setProperty(origine, bulle);
    }
    QString texte = bulle.toString();
    if (!pret) {
        const QString note
            = LitTexte(Section, "PasDisponible", QStringLiteral("(pas encore disponible dans cette version)"));
        texte = texte.isEmpty() ? note : texte + QLatin1Char('\n') + note;
    }
    // Only a real change is written, so repeated calls do not reset a tool tip being shown.
    if (commande->toolTip() != texte)
        commande->setToolTip(texte);
}

void MainWindow::marqueDisponibilites()
{
    // Only push buttons carry the note; combos, edits and check boxes are skipped.
    for (auto it = m_controles.cbegin(); it != m_controles.cend(); ++it)
        if (qobject_cast<QPushButton *>(it.value()))
            marqueDisponibilite(it.value(), disponible(it.key()));
}

bool MainWindow::estEnregistree(const QString &formulaire) const
{
    return m_ouvreurs.contains(formulaire);
}

void MainWindow::regleVisible(const QString &nom, bool visible)
{
    if (QWidget *w = controle(nom))
        w->setVisible(visible);
}

void MainWindow::enregistreFenetre(const QString &formulaire, Ouvreur ouvreur)
{
    // A later registration under the same form name replaces the earlier opener.
    m_ouvreurs.insert(formulaire, std::move(ouvreur));
    // Commands that no display state governs follow their window at once.
    for (const char *nom : { "cmdEvts", "Cmdsauver", "cmdVuPlatine", "cmdRecherche", "cmdAide" })
        regleActif(QString::fromLatin1(nom), true);
    marqueDisponibilites();
}

// Returns false when no opener exists, so callers can undo the mode they set.
bool MainWindow::ouvre(const QString &formulaire)
{
    const auto it = m_ouvreurs.constFind(formulaire);
    if (it == m_ouvreurs.cend())
        return false;
    it.value()(*this);
    return true;
}

// ---------------------------------------------------------------------------
// Activation, database, closing

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing starts an activation; later ones come from reprendApresDialogue.
    if (m_premierAffichage) {
        m_premierAffichage = false;
        // Queued, so the first activation runs from the event loop once the show has been handled.
        QTimer::singleShot(0, this, &MainWindow::active);
    }
}

void MainWindow::active()
{
    // Each activation bumps the generation, so anything keyed to the previous one is known to be
    // stale.
    ++m_ctx.generation; // a dialog may have changed the installation
    // The first activation loads the database instead of refreshing and writing.
    if (m_ctx.premiereActivation) {
        commenceChargement();
        return;
    }
    IssueBase ecriture;
    {
        // The hourglass ends before any message box, which then shows the normal pointer.
        const Sablier sablier;
        remplitGrille();
        verrouilleMajInternet();
        // Dialogs work on the current unit: only it is copied for the
        // writer (it was marked when the dialog opened, too); new, removed
        // and renamed units and residences are found without a mark.
        m_base->marqueModifiee(m_ctx.centraleCourante);
        ecriture = m_base->ecrit(m_ctx.residences);
    }
    // A failure is shown, a success with a message is warned about, a plain success says nothing.
    montreIssueEcriture(ecriture);
}

void MainWindow::commenceChargement()
{
    // Already waiting for the tree.
    if (m_cadreChargement && !m_cadreChargement->isHidden())
        return;
    // With the context reset there is no unit, so remplitGrille empties the grid.
    m_ctx.reinitialise();
    remplitGrille();
    // Everything but the status waits for the tree.
    m_suspendus.clear();
    // Only direct children that are enabled and visible are disabled and remembered, so
    // finChargement re-enables exactly these and leaves disabled ones as they were.
    for (QWidget *enfant : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (enfant->isEnabled() && enfant->isVisible()) {
            enfant->setEnabled(false);
            m_suspendus.append(enfant);
        }
    }
    // The loading frame is made once and reused by later loads.
    if (!m_cadreChargement) {
        m_cadreChargement = new QWidget(this);
        m_cadreChargement->setObjectName("fraChargement");
        m_cadreChargement->setAutoFillBackground(true);
        auto *texte
            = new QLabel(LitTexte(Section, QStringLiteral("lblChargement"), QStringLiteral("Chargement de la base...")),
                m_cadreChargement);
        texte->setObjectName("lblChargement");
        texte->setAlignment(Qt::AlignCenter);
        m_barreChargement = new QProgressBar(m_cadreChargement);
        m_barreChargement->setObjectName("barChargement");
        m_barreChargement->setRange(0, 1000);
        m_barreChargement->setTextVisible(false);
        auto *disposition = new QVBoxLayout(m_cadreChargement);
        disposition->addWidget(texte);
        disposition->addWidget(m_barreChargement);
    }
    // Over the middle of the grid, whatever the window's size.
    const QRect grille(m_vue->mapTo(this, QPoint(0, 0)), m_vue->size());
    // At most 360 pixels wide and 20 narrower than the grid, centred over it.
    const QSize taille(qMin(grille.width() - 20, 360), m_cadreChargement->sizeHint().height());
    m_cadreChargement->setGeometry(QRect(grille.center() - QPoint(taille.width() / 2, taille.height() / 2), taille));
    m_barreChargement->setValue(0);
    m_cadreChargement->show();
    m_cadreChargement->raise();

    // The read started before the window: already over, nearly over, or
    // still going. One nearly over is waited for a moment, so that the
    // first paint shows the tree instead of the bar for a few milliseconds
    // (and is not painted while the tree is ready).
    if (!m_lecture || m_lecture->attends(attenteLectureAvantPeinture)) {
        finChargement();
        return;
    }
    // Child of the frame, the timer polls the read's progress every 50 ms until finChargement
    // deletes it.
    m_suiviChargement = new QTimer(m_cadreChargement);
    connect(m_suiviChargement, &QTimer::timeout, this, [this] {
        if (m_lecture)
            m_barreChargement->setValue(m_lecture->progression());
    });
    m_suiviChargement->start(50);
}

void MainWindow::finChargement()
{
    // Called both from the read's completion callback and from commenceChargement; whichever comes
    // first takes the result, the other returns here.
    if (!m_lecture)
        return;
    LectureBase::Resultat lu = m_lecture->prends();
    m_lecture.reset();
    // Polling stops before the read it would ask is gone.
    delete m_suiviChargement;
    m_suiviChargement = nullptr;
    m_base = std::move(lu.stockage);
    // Writes finish on the store's thread: a failure found then is shown
    // as one found at once.
    m_base->suitEcritures(this, [this](const IssueBase &issue) { montreIssueEcriture(issue); });
    m_ctx.residences = std::move(*lu.residences);
    montreResidences();
    {
        // No unit is current after a load, and the combo is emptied without signalling.
        const QSignalBlocker bloque(m_centrales);
        m_centrales->clear();
    }
    // Cleared before the grid and locks are set, and from now on closing writes the database.
    m_ctx.premiereActivation = false;
    m_cadreChargement->hide();
    // Children deleted meanwhile have left their QPointer null and are skipped.
    for (const QPointer<QWidget> &enfant : std::as_const(m_suspendus))
        if (enfant)
            enfant->setEnabled(true);
    m_suspendus.clear();
    remplitGrille();
    verrouilleMajInternet();
    emit baseChargee();
    // A failed read is reported only once the window is usable again.
    if (!lu.issue.reussi)
        Boite().erreur(lu.issue.message);
}

void MainWindow::montreIssueEcriture(const IssueBase &issue)
{
    if (!issue.reussi)
        Boite().erreur(LitMessage("MsgBox", "ErrEcritBase",
            QStringLiteral("Les modifications n'ont pas pu être enregistrées dans la base "
                           "de données :*/*X1"),
            { issue.message }));
    else if (!issue.message.isEmpty())
        Boite().avertissement(issue.message);
}

void MainWindow::verrouilleMajInternet()
{
    // Without a pending update the commands keep the state the display state gave them.
    if (!MajInternetEnAttente(m_ctx.centraleCourante))
        return;
    for (const char *nom : { "Cmdcreer", "cmdmodcen", "cmdsupcen", "cmdimporter", "Cmdmodifier", "Cmdsupprimer" })
        regleActif(QString::fromLatin1(nom), false);
}

// Returns true when the database was written, or when the installer chooses to quit without it.
bool MainWindow::ecritEnFermant()
{
    IssueBase issue;
    {
        const Sablier sablier;
        // The newest state handed over, then every write finished.
        m_base->marqueModifiee(m_ctx.centraleCourante);
        issue = m_base->ecrit(m_ctx.residences);
        // Waits for the store's pending writes only when the last hand-over succeeded.
        if (issue.reussi)
            issue = m_base->attend();
    }
    if (issue.reussi)
        return true;
    // Answering Yes quits and loses the changes; No keeps the window open.
    return Boite().message(LitMessage("MsgBox", "ErrEcritBaseQuitter",
                               QStringLiteral("La base de données n'a pas pu être enregistrée :*/*X1*/*Les dernières "
                                              "modifications seront perdues. Voulez-vous tout de même quitter ?"),
                               { issue.message }),
               Prompter::Icone::Erreur, Prompter::Boutons::OuiNon, {})
        == Prompter::Reponse::Oui;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A dialog in progress is finished or cancelled first.
    if (m_dialogue) {
        event->ignore();
        return;
    }
    // Before the load has been taken there is no store and nothing to write.
    if (!m_ctx.premiereActivation) {
        // The version is saved before the write, even when the close is then refused.
        UserSettings::set("Version", QString::fromLatin1(VersionTexte));
        if (!ecritEnFermant()) {
            event->ignore();
            return;
        }
    }
    // Tracked windows close with the main window; those already gone are skipped.
    for (const QPointer<QWidget> &fenetre : std::as_const(m_fenetresSuivies))
        if (fenetre)
            fenetre->close();
    event->accept();
}

void MainWindow::ouvreDialogue(QWidget *dialogue)
{
    m_dialogue = dialogue;
    // The previous operation's announcement is cleared as a new one starts.
    m_ligneEtat->efface();
}

void MainWindow::suitFenetre(QWidget *fenetre)
{
    // Entries of windows already gone are dropped before the new one is added.
    m_fenetresSuivies.removeAll(nullptr);
    m_fenetresSuivies.append(fenetre);
}

void MainWindow::bloquePourDialogue()
{
    // The current unit is marked for the writer as the dialog opens, once the store exists; the
    // window is then disabled while the dialog runs.
    if (!m_ctx.premiereActivation)
        m_base->marqueModifiee(m_ctx.centraleCourante);
    setEnabled(false);
}

void MainWindow::finOperation()
{
    // No operation in progress: the dialogs opened next start from a clean mode.
    m_ctx.modeOperation = ModeAucun;
}

void MainWindow::reprendApresDialogue()
{
    m_dialogue = nullptr;
    setEnabled(true);
    // Activated once the dialog has gone, as a window that becomes active again.
    QTimer::singleShot(0, this, [this] {
        show();
        raise();
        activateWindow();
        active();
    });
}

// ---------------------------------------------------------------------------
// Display states and what follows the selection

void MainWindow::appliqueEtat(int code)
{
    // The effect depends on the code and on whether the current unit waits for its internet
    // update; an unknown code changes nothing.
    const EffetEtat e = EffetEtatAffichage(code, MajInternetEnAttente(m_ctx.centraleCourante));
    if (!e.connu)
        return;
    m_ligneEtat->montreVerrou(MajInternetEnAttente(m_ctx.centraleCourante));
    m_ctx.etatAffichage = code;
    // The old row loses its highlight before the row context is cleared.
    m_grille->deselectionneLigne(m_ctx.ligneSel);
    // No row is selected afterwards: nothing of one stays current (an
    // apartment a dialog has just deleted must not be pointed at).
    m_ctx.aucuneLigne();
    if (e.oteCentrale) {
        m_ctx.aucuneCentrale();
        const QSignalBlocker bloque(m_centrales);
        m_centrales->clear();
    }
    if (e.videGrille)
        m_grille->vide();
    // With no unit, montreFamille unticks the families, hides the extras and leaves only door 1,
    // empty.
    if (e.videPortes && !m_ctx.centraleCourante)
        montreFamille(); // no unit: no family ticked, no door name
    else if (e.videPortes)
        for (QLineEdit *porte : m_portes) {
            porte->clear();
            porte->setToolTip({});
        }
    // A family change can leave an intercom-records view that the new state no longer has; the key
    // view replaces it.
    if (e.platineVersCles && EstVuePlatine(m_ctx.vueGrille))
        m_ctx.vueGrille = VueCles;
    if (e.reconstruitColonnes)
        prepareColonnes();
    if (e.masqueFiltres)
        for (QLineEdit *filtre : m_filtres)
            filtre->hide();
    // The enable and visibility lists come last, so they override what the earlier steps set.
    for (const auto &[nom, actif] : e.actifs)
        regleActif(nom, actif);
    for (const auto &[nom, visible] : e.visibles)
        regleVisible(nom, visible);
}

void MainWindow::montreResidences()
{
    QStringList noms;
    for (const auto &residence : m_ctx.residences)
        noms.append(residence->GetNom());
    remplitCombo(m_residences, noms, m_ctx.residenceCourante ? m_ctx.residenceCourante->GetNom() : QString());
}

void MainWindow::montreCentrales()
{
    QStringList noms;
    // Units are numbered from 1 to the residence's count.
    if (const CResidence *residence = m_ctx.residenceCourante)
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i)
            noms.append(residence->GetCentrale(i)->GetNom());
    remplitCombo(m_centrales, noms, m_ctx.centraleCourante ? m_ctx.centraleCourante->GetNom() : QString());
}

void MainWindow::montrePortes()
{
    const CCentrale *centrale = m_ctx.centraleCourante;
    // A CodeVirdel unit has four doors, every other unit or no unit one.
    const int nbPortes = centrale && centrale->GetCentrale() == CodeVirdel ? 4 : 1;
    for (int i = 0; i < 4; ++i) {
        // A name longer than its box shows its beginning; the whole name
        // is the box's tool tip.
        const QString nom = centrale && i < nbPortes ? centrale->GetNomPorte(qint16(i + 1)) : QString();
        m_portes[i]->setText(nom);
        // The start of a long name is shown, not its end.
        m_portes[i]->setCursorPosition(0);
        m_portes[i]->setToolTip(nom);
        m_portes[i]->setVisible(i < nbPortes);
        m_libellesPortes[i]->setVisible(i < nbPortes);
    }
}

void MainWindow::montreFamille()
{
    const int code = m_ctx.codeCentrale();
    const auto coche = [this](const char *nom, bool cochee) {
        if (auto *c = qobject_cast<QCheckBox *>(controle(QString::fromLatin1(nom))))
            c->setChecked(cochee);
    };
    coche("chkvirdel", code == CodeVirdel);
    coche("chkvirdelpro", code > CodeVirdel);
    coche("chkplatine", code == CodeProPlatine);
    coche("chkPlatineRTC", code == CodeProRTC);
    coche("Chkboite", code == CodeBoite);
    // The platine, RTC and box check boxes show only for codes from CodeProPlatine up.
    const bool extras = code >= CodeProPlatine;
    for (const char *nom : { "chkplatine", "chkPlatineRTC", "Chkboite" })
        regleVisible(QString::fromLatin1(nom), extras);
    const bool vues = code == CodeProPlatine || code == CodeProRTC;
    regleVisible("cmdLecteur", vues);
    regleVisible("cmdPlatine", vues);
    // In the fresh key view of such a unit, the key view button is off and the intercom-records
    // view button is on.
    if (vues) {
        regleActif("cmdLecteur", false);
        regleActif("cmdPlatine", true);
    }
    montrePortes();
}

void MainWindow::prepareColonnes()
{
    const int vue = m_ctx.vueGrille;
    // A view code that is not valid leaves columns, widths and filters unchanged.
    if (!EstVueValide(vue))
        return;
    m_grille->prepareColonnes(vue);
    // Widths restart from the view's titles and designed shares, so a new view does not inherit
    // the last one's grown columns.
    m_largeurs->nouvelleVue(ColonnesVue(vue));
    for (int f = 0; f < NombreFiltres; ++f)
        m_filtres[f]->setVisible(ColonneFiltre(vue, Filtre(f)) >= 0);
    placeFiltres();
}

void MainWindow::placeFiltres()
{
    const QHeaderView *entete = m_vue->horizontalHeader();
    for (int f = 0; f < NombreFiltres; ++f) {
        const int colonne = ColonneFiltre(m_ctx.vueGrille, Filtre(f));
        // Filters with no column in this view, or one beyond the model's columns, keep their last
        // place (they are hidden).
        if (colonne < 0 || colonne >= m_grille->nombreColonnes())
            continue;
        // The section's position inside the viewport already allows for the horizontal scroll; it
        // is mapped through the window into the strip's coordinates.
        const QPoint dansFenetre = m_vue->viewport()->mapTo(this, QPoint(entete->sectionViewportPosition(colonne), 0));
        const QPoint origine = m_cadreFiltres->mapFrom(this, dansFenetre);
        m_filtres[f]->setGeometry(origine.x(), 0, entete->sectionSize(colonne), m_cadreFiltres->height());
    }
}

void MainWindow::videFiltres()
{
    for (QLineEdit *filtre : m_filtres) {
        // Signals blocked: clearing several boxes would otherwise refill the grid once per box;
        // callers refill once afterwards.
        const QSignalBlocker bloque(filtre);
        filtre->clear();
    }
}

FiltresGrille MainWindow::filtres() const
{
    FiltresGrille f;
    for (int i = 0; i < NombreFiltres; ++i)
        f[size_t(i)] = m_filtres[i]->text();
    return f;
}

void MainWindow::remplitGrille()
{
    const CCentrale *centrale = m_ctx.centraleCourante;
    if (!centrale) {
        m_grille->vide();
        return;
    }
    // Columns are rebuilt when the model's column count, or its cell at row 0 column 0, no longer
    // matches the view's first column title.
    if (m_grille->nombreColonnes() != ColonnesVue(m_ctx.vueGrille).size()
        || m_grille->litCellule(0, 0) != ColonnesVue(m_ctx.vueGrille).value(0).titre())
        prepareColonnes();
    // The selected key or record keeps its row through the refill.
    const void *courant = EstVueCles(m_ctx.vueGrille) ? static_cast<const void *>(m_ctx.cleCourante)
                                                      : static_cast<const void *>(m_ctx.platineCourante);
    int ligneCourant = 0;
    // ligneCourant stays 0 when the current object is not among the rows, for example when
    // filtered out.
    const QList<QStringList> lignes = LignesGrille(*centrale, m_ctx.vueGrille, filtres(), courant, &ligneCourant);
    m_grille->remplit(lignes);
    // Column needs only grow while the same view is shown.
    m_largeurs->mesure(lignes);
    m_ctx.ligneSel = ligneCourant;
    if (ligneCourant > 0)
        m_grille->selectionneLigne(ligneCourant, 0);
}

// ---------------------------------------------------------------------------
// Residence and unit choice

bool MainWindow::eventFilter(QObject *objet, QEvent *event)
{
    if (objet == m_residences || objet == m_centrales) {
        if (event->type() == QEvent::KeyPress) {
            // The combos accept no typing; only focus moves go through.
            const int touche = static_cast<QKeyEvent *>(event)->key();
            // Returning true swallows every key, arrows and letters included; only Tab and Backtab
            // reach the combo.
            return touche != Qt::Key_Tab && touche != Qt::Key_Backtab;
        }
        // Ignored while the window is disabled, as during a dialog or the load.
        if (event->type() == QEvent::FocusOut && isEnabled()) {
            if (objet == m_residences)
                quitteComboResidence();
            else
                quitteComboCentrale();
        }
    }
    return QWidget::eventFilter(objet, event);
}

void MainWindow::choisitResidence()
{
    m_ctx.choisitResidence(m_residences->currentText());
    montreCentrales();
    appliqueEtat(EtatResidenceChoisie);
}

void MainWindow::quitteComboResidence()
{
    const bool vide = m_residences->currentText().isEmpty();
    // An empty combo on leaving clears the residence, the units, the grid and the family display.
    if (vide) {
        m_ctx.aucuneResidence();
        {
            const QSignalBlocker bloque(m_centrales);
            m_centrales->clear();
        }
        m_grille->vide();
        montreFamille();
    }
    // These three commands follow whether a residence is chosen, through regleActif.
    for (const char *nom : { "cmdmodres", "cmdsupres", "cmdcentrale" })
        regleActif(QString::fromLatin1(nom), !vide);
}

void MainWindow::quitteComboCentrale()
{
    const bool vide = m_centrales->currentText().isEmpty();
    if (vide) {
        m_ctx.aucuneCentrale();
        m_grille->vide();
        montreFamille();
    }
    // Unit commands are also held off while the unit waits for its internet update.
    const bool actif = !vide && !MajInternetEnAttente(m_ctx.centraleCourante);
    regleActif("cmdmodcen", actif);
    regleActif("cmdsupcen", actif);
}

void MainWindow::choisitCentrale()
{
    // A name not found among the residence's units changes nothing.
    if (!m_ctx.choisitCentrale(m_centrales->currentText()))
        return;
    const int code = m_ctx.codeCentrale();
    // A ProRTC unit with a pending update first goes through the pending-update window, if one is
    // registered.
    if (code == CodeProRTC && MajInternetEnAttente(m_ctx.centraleCourante) && m_ouvreurs.contains("P0026")) {
        // The pending-update dialog clears the flag when it is done.
        m_ctx.attenteInternet = true;
        ouvre("P0026");
        // The event loop runs, sleeping between events, until that dialog clears the flag; the
        // rest of choisitCentrale waits for it.
        while (m_ctx.attenteInternet)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The default view follows the family: CodeVirdel and CodeBoite have their own key views,
    // every other family the generic one.
    m_ctx.vueGrille = code == CodeVirdel ? VueClesVirdel : code == CodeBoite ? VueClesBoite : VueCles;
    montreFamille();
    videFiltres();
    prepareColonnes();
    // The state is applied after the columns are prepared, and the grid filled last, with the new
    // view's columns.
    appliqueEtat(EtatCentraleChoisie);
    remplitGrille();
}

void MainWindow::ouvreResidence(int mode)
{
    // Modify and delete fall back to the combo's text when no residence is current, and do nothing
    // if none matches.
    if (mode != ModeCreation) {
        if (!m_ctx.residenceCourante)
            m_ctx.choisitResidence(m_residences->currentText());
        if (!m_ctx.residenceCourante)
            return;
    }
    m_ctx.modeOperation = mode;
    (new ResidenceDialog(*this))->ouvre();
}

void MainWindow::ouvreCentrale(int mode)
{
    // The same fallback for units.
    if (mode != ModeCreation) {
        if (!m_ctx.centraleCourante)
            m_ctx.choisitCentrale(m_centrales->currentText());
        if (!m_ctx.centraleCourante)
            return;
    }
    m_ctx.modeOperation = mode;
    (new CentraleDialog(*this))->ouvre();
}

void MainWindow::ouvreInfos()
{
    // The info dialog opens only with a unit current.
    if (m_ctx.centraleCourante)
        (new InfosCentraleDialog(*this))->ouvre();
}

// ---------------------------------------------------------------------------
// Grid commands

void MainWindow::vueCles()
{
    if (!m_ctx.centraleCourante)
        return;
    // The filters are emptied before the fill so the new view starts unfiltered.
    m_ctx.vueGrille = VueCles;
    videFiltres();
    appliqueEtat(EtatVueCles);
    remplitGrille();
}

void MainWindow::vuePlatine()
{
    const int code = m_ctx.codeCentrale();
    if (code != CodeProPlatine && code != CodeProRTC)
        return;
    // The unit's code is used as its intercom-records view's code.
    m_ctx.vueGrille = code;
    videFiltres();
    appliqueEtat(EtatVuePlatine);
    remplitGrille();
}

void MainWindow::cliqueEntete(int colonne)
{
    // The order alternates with each header click, whatever the column clicked.
    m_ctx.triGrille = m_ctx.triGrille == TriCroissant ? TriDecroissant : TriCroissant;
    // The selected row moves with its texts.
    const int jaune = m_grille->trie(colonne, m_ctx.triGrille == TriCroissant);
    m_ctx.ligneSel = jaune;
}

void MainWindow::cliqueLigne(int ligne)
{
    // Clicks without a unit, on no row, or on an empty grid are ignored.
    if (!m_ctx.centraleCourante || ligne <= 0 || m_grille->nombreLignes() == 0)
        return;
    m_ctx.lignePrec = m_ctx.ligneSel;
    // A row past the end is clamped to the last row.
    m_ctx.ligneSel = std::min(ligne, m_grille->nombreLignes());
    m_grille->selectionneLigne(m_ctx.ligneSel, m_ctx.lignePrec);
    const QModelIndex index = m_grille->index(m_ctx.ligneSel - 1, 0);
    // The grid scrolls only when the row is not wholly visible, and then puts it at the top.
    if (!m_vue->viewport()->rect().contains(m_vue->visualRect(index)))
        m_vue->scrollTo(index, QAbstractItemView::PositionAtTop);

    // The current apartment, key or record is taken from the row's texts.
    ChoisitDepuisLigne(m_ctx, m_grille->ligne(m_ctx.ligneSel));

    // A unit waiting for its internet update keeps its unit and key commands off.
    if (MajInternetEnAttente(m_ctx.centraleCourante)) {
        for (const char *nom : { "cmdmodcen", "cmdsupcen", "cmdMajCen", "CmdMotpasse", "cmdLireCle", "CmdDupliquer" })
            regleActif(QString::fromLatin1(nom), false);
    } else {
        regleActif("Cmdmodifier", true);
        regleActif("Cmdsupprimer", true);
        // Key commands have nothing to act on in the intercom-records views.
        const bool cles = EstVueCles(m_ctx.vueGrille);
        regleActif("cmdLireCle", cles);
        regleActif("CmdDupliquer", cles);
    }
    // Focus goes back to the grid after a click.
    m_vue->setFocus();
}

bool MainWindow::montreCle(const PositionCle &place)
{
    // Each level is looked up only if the one above exists; any missing one makes the call return
    // false.
    CResidence *residence = m_ctx.residences.Item(place.residence);
    CCentrale *centrale = residence ? residence->GetCentrale(place.centrale) : nullptr;
    CAppart *appart = centrale ? centrale->GetAppart(place.appart) : nullptr;
    CCle *cle = appart ? appart->GetCle(place.cle) : nullptr;
    // Nothing moves while the window is disabled or a dialog is open.
    if (!cle || !isEnabled() || m_dialogue)
        return false;
    // The current residence and unit are set directly, not through the combos, which are then
    // refilled to show them.
    m_ctx.aucuneResidence();
    m_ctx.residenceCourante = residence;
    m_ctx.indexResidence = place.residence;
    m_ctx.centraleCourante = centrale;
    m_ctx.indexCentrale = place.centrale;
    montreResidences();
    montreCentrales();
    const int code = m_ctx.codeCentrale();
    m_ctx.vueGrille = code == CodeVirdel ? VueClesVirdel : code == CodeBoite ? VueClesBoite : VueCles;
    montreFamille();
    videFiltres();
    prepareColonnes();
    appliqueEtat(EtatCentraleChoisie);
    // Set after appliqueEtat, which clears the row context, and before the fill, which finds the
    // key's row from it.
    m_ctx.appartCourant = appart;
    m_ctx.cleCourante = cle;
    remplitGrille();
    const int ligne = m_ctx.ligneSel;
    if (ligne > 0) {
        cliqueLigne(ligne);
        // Rows of equal keys look alike: the found key stays the current one.
        m_ctx.appartCourant = appart;
        m_ctx.cleCourante = cle;
    }
    raise();
    activateWindow();
    // True only when the key's row is in the grid.
    return ligne > 0;
}

void MainWindow::filtreChange()
{
    if (!m_ctx.centraleCourante)
        return;
    // Recorded before the refill, which may lose the selected row.
    const bool choisie = m_ctx.ligneSel > 0 || m_ctx.cleCourante || m_ctx.platineCourante;
    remplitGrille();
    if (choisie && m_ctx.ligneSel == 0) {
        // The selected row is filtered out: nothing stays selected, and the
        // commands that act on a row wait for a new choice, as after
        // choosing a unit.
        m_ctx.aucuneLigne();
        for (const char *nom : { "Cmdmodifier", "Cmdsupprimer", "cmdLireCle", "CmdDupliquer" })
            regleActif(QString::fromLatin1(nom), false);
    }
}

void MainWindow::duplique()
{
    CCentrale *centrale = m_ctx.centraleCourante;
    CAppart *appart = m_ctx.appartCourant;
    const CCle *cle = m_ctx.cleCourante;
    // Duplication needs a unit, an apartment and a key current, in a key view.
    if (!centrale || !appart || !cle || !EstVueCles(m_ctx.vueGrille))
        return;
    const QString question
        = LitMessage("Msgbox", "DuplikCle", QStringLiteral("Voulez-vous dupliquer la clé 'X1' de l'appartement X2 ?"),
            { cle->GetSerie(), appart->GetNom() });
    if (!Boite().question(question))
        return;
    // The unit's room is checked after the question, before anything is changed.
    if (CentralePleine(*centrale)) {
        Boite().avertissement(
            LitTexte("MsgBox", "MaxCle", QStringLiteral("Vous ne pouvez plus ajouter de clés dans cette centrale !")));
        return;
    }
    DupliqueCle(*appart, *cle, m_ctx.vueGrille);
    // active refills the grid and writes the database.
    active();
}

void MainWindow::ouvreCreation()
{
    if (!m_ctx.centraleCourante)
        return;
    m_ctx.modeOperation = ModeCreation;
    // Without an opener for the unit's form the creation mode is undone.
    if (!ouvre(formulaireCreation()))
        m_ctx.modeOperation = ModeAucun;
}

void MainWindow::ouvreEnregistrement(int mode)
{
    if (!m_ctx.centraleCourante)
        return;
    m_ctx.modeOperation = mode;
    // Same: the mode is undone when the view's form has no opener.
    if (!ouvre(formulaireEnregistrement()))
        m_ctx.modeOperation = ModeAucun;
}
