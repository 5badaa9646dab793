/*
 * Event viewer window. It reads a unit's events from a backup card or the programming terminal and
 * shows them in a grid with prefix filters over the first three columns. Header clicks sort the
 * grid, and the visible rows can be printed. acquiert runs lit inside m_transfert; lit builds the
 * access from fabriqueAcces(), calls LitEvenements on m_port and fills the unit fields, and only a
 * successful reading replaces m_evenements and rebuilds the grid. Grid rows match m_evenements
 * index for index: remplit rebuilds them, filtre only hides them and trie reorders the list, then
 * rebuilds. While m_lecture is set, clicks, printing and quitting are blocked, and a timer turns
 * EtatCom's byte counters into the progress bar.
 */
#include "EvenementsWindow.h"

#include "DestinationImpression.h"
#include "Impressions.h"
#include "editing/ui/MainWindow.h"
#include "events/ListeImpression.h"
#include "model/CResidence.h"
#include "startup/EtatCom.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString section = QStringLiteral("P0027");
// Four shown columns plus a hidden one that holds each event's numeric tri value.
constexpr int NbColonnes = 5;
// The hidden column; its tri value orders the dates column (column 1) in trie.
constexpr int ColonneTri = 4;

QLineEdit *champLecture(const QString &nom, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(nom);
    t->setReadOnly(true);
    return t;
}

QLabel *libelle(const QString &nom, const QString &texte, QWidget *parent)
{
    auto *l = new QLabel(texte, parent);
    l->setObjectName(nom);
    return l;
}

// Any index past 3 returns tri, the value of the hidden column.
QString texteColonne(const Evenement &e, int colonne)
{
    switch (colonne) {
    case 0:
        return e.cle;
    case 1:
        return e.date;
    case 2:
        return e.texte;
    case 3:
        return QString::number(e.type);
    default:
        return QString::number(e.tri);
    }
}

// The grid's generic order: numbers as numbers, other texts without regard
// to case.
int compareGenerique(const QString &a, const QString &b)
{
    // Both sides must parse as numbers after trimming. "9" against "10" then gives -1, where text
    // order would give 1; "9" against "A" falls back to case-insensitive text order.
    bool na = false;
    bool nb = false;
    const double da = a.trimmed().toDouble(&na);
    const double db = b.trimmed().toDouble(&nb);
    if (na && nb)
        return da < db ? -1 : da > db ? 1 : 0;
    return QString::compare(a, b, Qt::CaseInsensitive);
}
} // namespace

// A function-local static returned by reference, so another factory can be assigned to it. lit()
// calls it on every reading, and by default it builds the access over the program's card link and
// memory transfer.
EvenementsWindow::FabriqueAcces &EvenementsWindow::fabriqueAcces()
{
    static FabriqueAcces fabrique = [](SerialControl &control) { return AccesProgrammateur(control); };
    return fabrique;
}

EvenementsWindow::EvenementsWindow(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0027"))
    , m_transfert(*this)
{
    auto *support = new QGroupBox(QStringLiteral("Choisissez le type de support à lire :"), this);
    support->setObjectName(QStringLiteral("fraSup"));
    m_carte = new QRadioButton(QStringLiteral("Sauvegarde de mini centrale"), support);
    m_carte->setObjectName(QStringLiteral("optMedia(0)"));
    m_terminal = new QRadioButton(QStringLiteral("Terminal de Programmation (bleu)"), support);
    m_terminal->setObjectName(QStringLiteral("optMedia(1)"));
    m_carte->setChecked(true);
    auto *ls = new QVBoxLayout(support);
    ls->addWidget(m_carte);
    ls->addWidget(m_terminal);

    m_charger = new QPushButton(QStringLiteral("Acquérir"), this);
    m_charger->setObjectName(QStringLiteral("cmdCharger"));
    m_arreter = new QPushButton(QStringLiteral("Arrêter"), this);
    m_arreter->setObjectName(QStringLiteral("cmdArreter"));
    m_arreter->setToolTip(QStringLiteral("Arrêter la lecture"));
    m_arreter->setEnabled(false);
    m_progression = new QProgressBar(this);
    m_progression->setObjectName(QStringLiteral("prgLecture"));
    m_progression->setRange(0, 100);
    m_progression->setValue(0);
    m_progression->setTextVisible(false);
    m_minuterie = new QTimer(this);
    m_minuterie->setInterval(100);
    // Every 100 ms during a reading, the bar shows the percent of octetsFaits over octetsTotal,
    // computed in 64 bits and capped at 100. For example, 16384 of 65536 gives 25, and a zero
    // total shows 0.
    connect(m_minuterie, &QTimer::timeout, this, [this] {
        const EtatCommunication &e = EtatCom();
        m_progression->setValue(
            e.octetsTotal > 0 ? int(qMin<qint64>(100, qint64(e.octetsFaits) * 100 / e.octetsTotal)) : 0);
    });

    auto *infos = new QGroupBox(QStringLiteral("Les données lues proviennent  de la centrale :"), this);
    infos->setObjectName(QStringLiteral("fraInfos"));
    m_residence = champLecture(QStringLiteral("txtResidence"), infos);
    m_nomCentrale = champLecture(QStringLiteral("txtCentrale"), infos);
    m_serie = champLecture(QStringLiteral("txtCentNumS"), infos);
    auto *li = new QGridLayout(infos);
    li->addWidget(libelle(QStringLiteral("lblResidence"), QStringLiteral("Résidence :"), infos), 0, 0);
    li->addWidget(m_residence, 0, 1);
    li->addWidget(libelle(QStringLiteral("lblCentrale"), QStringLiteral("Centrale :"), infos), 1, 0);
    li->addWidget(m_nomCentrale, 1, 1);
    li->addWidget(libelle(QStringLiteral("lblCentNumS"), QStringLiteral("N° de série :"), infos), 2, 0);
    li->addWidget(m_serie, 2, 1);

    m_bandeFiltres = new QWidget(this);
    m_filtreCle = new QLineEdit(m_bandeFiltres);
    m_filtreCle->setObjectName(QStringLiteral("txtNumS"));
    m_filtreCle->setMaxLength(50);
    m_filtreDate = new QLineEdit(m_bandeFiltres);
    m_filtreDate->setObjectName(QStringLiteral("txtDate"));
    m_filtreDate->setMaxLength(50);
    m_filtreType = new QComboBox(m_bandeFiltres);
    m_filtreType->setObjectName(QStringLiteral("cboType"));
    m_filtreType->addItem(LitTexte(section, QStringLiteral("AucunCritere"), QStringLiteral("<Aucun critère>")));
    // The type entries are whichever texts Evt000 to Evt100 of section Evt exist. Entry 0 is the
    // no-criterion item, which filtre() recognises by index.
    for (int n = 0; n <= 100; ++n) {
        const QString texte = LitTexte(QStringLiteral("Evt"), QStringLiteral("Evt%1").arg(n, 3, 10, QChar(u'0')), {});
        if (!texte.isEmpty())
            m_filtreType->addItem(texte);
    }
    // The band is only as tall as a combo box and has no layout; placeFiltres sets the three
    // editors' geometry by hand.
    m_bandeFiltres->setFixedHeight(m_filtreType->sizeHint().height());

    m_grille = new QTableWidget(0, NbColonnes, this);
    m_grille->setObjectName(QStringLiteral("flexEvts"));
    m_grille->verticalHeader()->hide();
    m_grille->verticalHeader()->setDefaultSectionSize(m_grille->fontMetrics().height() + 6);
    m_grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grille->setSelectionMode(QAbstractItemView::NoSelection);
    m_grille->setFocusPolicy(Qt::NoFocus);
    m_grille->setWordWrap(false);
    // Fixed section sizes, because initColonnes sets every width from the grid's width.
    m_grille->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grille->horizontalHeader()->setHighlightSections(false);
    m_grille->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grille->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grille->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grille->setMinimumSize(640, 300);

    auto *nombre = libelle(QStringLiteral("lblNbEvts"), QStringLiteral("Nombre d'évènements affichés :"), this);
    m_nombre = champLecture(QStringLiteral("txtNbEvts"), this);
    m_nombre->setMaximumWidth(80);

    auto *cle = new QGroupBox(QStringLiteral("Informations sur la clé sélectionnée :"), this);
    cle->setObjectName(QStringLiteral("fraCle"));
    m_typeCle = champLecture(QStringLiteral("TxtTypeCle"), cle);
    m_appart = champLecture(QStringLiteral("TxtAppart"), cle);
    m_ident = champLecture(QStringLiteral("txtIdent"), cle);
    auto *lc = new QGridLayout(cle);
    lc->addWidget(libelle(QStringLiteral("lblTypeCle"), QStringLiteral("Type de clé :"), cle), 0, 0);
    lc->addWidget(m_typeCle, 0, 1);
    lc->addWidget(libelle(QStringLiteral("lblAppart"), QStringLiteral("Appartement :"), cle), 1, 0);
    lc->addWidget(m_appart, 1, 1);
    lc->addWidget(libelle(QStringLiteral("lblIdent"), QStringLiteral("Identifiant :"), cle), 2, 0);
    lc->addWidget(m_ident, 2, 1);

    m_imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    m_imprimer->setObjectName(QStringLiteral("cmdImprimer"));
    m_quitter = new QPushButton(QStringLiteral("Quitter"), this);
    m_quitter->setObjectName(QStringLiteral("cmdQuitter"));

    auto *haut = new QHBoxLayout;
    haut->addWidget(support, 1);
    auto *commandesLecture = new QVBoxLayout;
    commandesLecture->addStretch();
    commandesLecture->addWidget(m_charger);
    commandesLecture->addWidget(m_arreter);
    commandesLecture->addWidget(m_progression);
    haut->addLayout(commandesLecture);
    haut->addWidget(infos, 2);

    auto *compte = new QHBoxLayout;
    compte->addStretch();
    compte->addWidget(nombre);
    compte->addWidget(m_nombre);

    auto *bas = new QHBoxLayout;
    bas->addWidget(cle, 1);
    auto *commandes = new QVBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_imprimer);
    commandes->addWidget(m_quitter);
    bas->addLayout(commandes);

    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(m_bandeFiltres);
    l->setSpacing(4);
    l->addWidget(m_grille, 1);
    l->addLayout(compte);
    l->addLayout(bas);

    connect(m_charger, &QPushButton::clicked, this, &EvenementsWindow::acquiert);
    connect(m_arreter, &QPushButton::clicked, this, &EvenementsWindow::arrete);
    connect(m_imprimer, &QPushButton::clicked, this, &EvenementsWindow::imprime);
    connect(m_quitter, &QPushButton::clicked, this, &EvenementsWindow::quitte);
    connect(m_grille, &QTableWidget::cellClicked, this, &EvenementsWindow::cliqueCellule);
    // A header click on column 0 is ignored, so keys are never sorted. Other headers go to
    // cliqueCellule with row -1, which sorts.
    connect(m_grille->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonne) {
        if (colonne != 0)
            cliqueCellule(-1, colonne);
    });
    // Each keystroke or type change runs filtre over all rows again.
    connect(m_filtreCle, &QLineEdit::textChanged, this, &EvenementsWindow::filtre);
    connect(m_filtreDate, &QLineEdit::textChanged, this, &EvenementsWindow::filtre);
    connect(m_filtreType, &QComboBox::currentIndexChanged, this, &EvenementsWindow::filtre);

    termine(QStringLiteral("Titre"), QStringLiteral("/ Les évènements"));
    // The widths depend on m_grille->width(), so they are computed here and again in showEvent.
    initColonnes();
    m_nombre->setText(QStringLiteral("0"));
}

EvenementsWindow::~EvenementsWindow()
{
    // The port is closed however the window ends.
    ClosePort(m_port);
}

void EvenementsWindow::showEvent(QShowEvent *event)
{
    DialogueEdition::showEvent(event);
    initColonnes();
}

void EvenementsWindow::initColonnes()
{
    m_grille->setHorizontalHeaderLabels({ LitTexte(section, QStringLiteral("SerieCle"), QStringLiteral("N° de clé")),
        QStringLiteral("   ") + LitTexte(section, QStringLiteral("Dates"), QStringLiteral("Dates")),
        LitTexte(section, QStringLiteral("Evenements"), QStringLiteral("Evènements")),
        LitTexte(section, QStringLiteral("Types"), QStringLiteral("Types")), QStringLiteral("Date chiffres") });
    const int largeur = m_grille->width();
    // Widths in tenths of the grid: 2, 3, 4 and 1 tenths for key, date, event and type, plus an
    // equal share of what is left after rounding and the scroll bar. With width 650 and bar 20: w
    // is 65, reste is (650-20-650)/4 = -5, giving 125, 190, 255 and 60.
    const int w = largeur / 10;
    const int largeurs[4] = { 2 * w, 3 * w, 4 * w, w };
    // What is left beside the scroll bar is shared among the shown columns.
    const int barre = m_grille->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_grille->frameWidth();
    const int reste = (largeur - barre - 10 * w) / 4;
    for (int c = 0; c < 4; ++c)
        m_grille->setColumnWidth(c, qMax(10, largeurs[c] + reste));
    // The sort column stays hidden, and it is never printed because lignesAffichees reads columns
    // 0 to 3 only.
    m_grille->setColumnHidden(ColonneTri, true);
    placeFiltres();
}

void EvenementsWindow::placeFiltres()
{
    // Over columns 0, 1 and 2, aligned and sized to them.
    const int x0 = m_grille->x() - m_bandeFiltres->x() + m_grille->frameWidth();
    // x0 maps the grid's left edge into the band's coordinates, frame included.
    // columnViewportPosition follows horizontal scrolling, so each editor sits over its column.
    QWidget *filtres[3] = { m_filtreCle, m_filtreDate, m_filtreType };
    for (int c = 0; c < 3; ++c)
        filtres[c]->setGeometry(
            x0 + m_grille->columnViewportPosition(c), 0, m_grille->columnWidth(c), m_bandeFiltres->height());
}

void EvenementsWindow::remplit()
{
    // Emptied first so every item is created anew; row i then shows m_evenements[i], which trie,
    // filtre and montreCle rely on.
    m_grille->setRowCount(0);
    m_grille->setRowCount(int(m_evenements.size()));
    for (int r = 0; r < m_evenements.size(); ++r)
        for (int c = 0; c < NbColonnes; ++c) {
            auto *item = new QTableWidgetItem(texteColonne(m_evenements[r], c));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grille->setItem(r, c, item);
        }
    // New items have the default background, so the remembered highlighted row is dropped.
    m_ligneSurlignee = -1;
    // Running the filters again after each rebuild restores the hidden rows and the shown count.
    filtre();
}

void EvenementsWindow::filtre()
{
    const QString cle = m_filtreCle->text();
    const QString date = m_filtreDate->text();
    // Index 0 is the no-criterion entry, which sets no type filter.
    const QString type = m_filtreType->currentIndex() > 0 ? m_filtreType->currentText() : QString();
    int montrees = 0;
    for (int r = 0; r < m_evenements.size(); ++r) {
        const Evenement &e = m_evenements[r];
        // Case-sensitive prefix tests: a row stays shown only if it matches every non-empty
        // filter. For example, key filter "00" keeps "0012…" and hides "1200…". The type filter is
        // tested against the event text.
        const bool cache = (!cle.isEmpty() && !e.cle.startsWith(cle)) || (!date.isEmpty() && !e.date.startsWith(date))
            || (!type.isEmpty() && !e.texte.startsWith(type));
        m_grille->setRowHidden(r, cache);
        if (!cache)
            ++montrees;
    }
    m_nombre->setText(QString::number(montrees));
}

void EvenementsWindow::trie(int colonne)
{
    // Clicking Dates sorts on the hidden tri value rather than on the date text.
    const int cleTri = colonne == 1 ? ColonneTri : colonne;
    // The first click on a column sorts ascending, and later clicks alternate between descending
    // and ascending. Each column keeps its own state, which every successful reading resets.
    const bool descendant = m_dejaTrie[colonne] && !m_ordreDescendant[colonne];
    m_dejaTrie[colonne] = true;
    m_ordreDescendant[colonne] = descendant;
    // stable_sort keeps the previous order among equal keys, so a sort by type after a sort by
    // date keeps the dates in order within each type.
    std::stable_sort(m_evenements.begin(), m_evenements.end(), [&](const Evenement &a, const Evenement &b) {
        if (cleTri == ColonneTri)
            return descendant ? a.tri > b.tri : a.tri < b.tri;
        if (cleTri == 3)
            return descendant ? a.type > b.type : a.type < b.type;
        const int c = compareGenerique(texteColonne(a, cleTri), texteColonne(b, cleTri));
        return descendant ? c > 0 : c < 0;
    });
    remplit();
}

void EvenementsWindow::surligne(int ligne)
{
    // Out-of-range rows are skipped, so -1 (no highlight) passes through harmlessly.
    const auto peint = [this](int r, const QColor &couleur) {
        if (r < 0 || r >= m_grille->rowCount())
            return;
        for (int c = 0; c < NbColonnes; ++c)
            if (QTableWidgetItem *item = m_grille->item(r, c))
                item->setBackground(couleur);
    };
    // The previous row is repainted white first; its index is a grid row, which remplit keeps
    // equal to the position in m_evenements.
    peint(m_ligneSurlignee, Qt::white);
    m_ligneSurlignee = ligne;
    if (ligne >= 0) {
        peint(ligne, Qt::yellow);
        m_grille->scrollToItem(m_grille->item(ligne, 0));
    }
}

void EvenementsWindow::montreCle(int ligne)
{
    const QString cle = m_evenements[ligne].cle;
    if (cle == TexteAucuneCle())
        return; // the key frame keeps its content
    // Only an 8-character key is looked up, and only when lit() found the unit (m_centrale). Any
    // other key clears the frame.
    if (cle.size() == 8 && m_centrale) {
        const CleTrouvee trouvee = TrouveCle(*m_centrale, cle);
        if (trouvee.cle) {
            // A non-zero GetTypeCle is shown as a remote control, zero as a key.
            m_typeCle->setText(trouvee.cle->GetTypeCle() != 0
                    ? LitTexte(section, QStringLiteral("Telecommande"), QStringLiteral("Télécommande Virdel"))
                    : LitTexte(section, QStringLiteral("Cle"), QStringLiteral("Clé Virdel")));
            m_appart->setText(trouvee.appart->GetNom());
            m_ident->setText(trouvee.appart->GetLabel());
        } else {
            m_typeCle->setText(LitTexte(section, QStringLiteral("CleNotFind"), QStringLiteral("Clé non trouvée")));
            m_appart->clear();
            m_ident->clear();
        }
        return;
    }
    m_typeCle->clear();
    m_appart->clear();
    m_ident->clear();
}

void EvenementsWindow::cliqueCellule(int ligne, int colonne)
{
    // No clicks are handled during a reading or while nothing is loaded.
    if (m_evenements.isEmpty() || m_lecture)
        return;
    // A click in the key column highlights the row and shows the key's details. A click in any
    // other column, cell or header, drops the highlight and sorts by that column.
    if (colonne == 0) {
        if (ligne < 0 || ligne >= m_evenements.size())
            return;
        surligne(ligne);
        montreCle(ligne);
        return;
    }
    surligne(-1);
    trie(colonne);
}

void EvenementsWindow::occupe(bool oui)
{
    m_lecture = oui;
    // The read command, printing, quitting and the source choice are locked during a reading; only
    // Arrêter stays active.
    for (QWidget *w : { static_cast<QWidget *>(m_charger), static_cast<QWidget *>(m_imprimer),
             static_cast<QWidget *>(m_quitter), static_cast<QWidget *>(m_carte), static_cast<QWidget *>(m_terminal) })
        w->setEnabled(!oui);
    m_arreter->setEnabled(oui);
    if (oui) {
        // setOverrideCursor pushes onto a stack and restoreOverrideCursor pops it, so calls must
        // come in true/false pairs, as lit() makes them.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_progression->setValue(0);
        m_minuterie->start();
    } else {
        m_minuterie->stop();
        QApplication::restoreOverrideCursor();
    }
}

void EvenementsWindow::acquiert()
{
    // The reading runs inside m_transfert's execute, and arrete() asks the same object to stop it.
    m_transfert.execute([this] { lit(); });
}

void EvenementsWindow::lit()
{
    const SourceEvenements source = m_terminal->isChecked() ? SourceEvenements::Terminal : SourceEvenements::Carte;
    // Cleared first, so after a failed or unidentified reading montreCle has no unit to look keys
    // up in.
    m_centrale = nullptr;
    occupe(true);
    // A fresh access is built for each reading, over m_port.
    std::unique_ptr<AccesEvenements> acces = fabriqueAcces()(m_port);
    // LitEvenements leaves the port open except after a refused terminal; quitte and closeEvent
    // close it.
    ReleveEvenements releve = LitEvenements(m_port, source, *acces);
    occupe(false);
    // The bar is set to full only on success; otherwise it stays where the counters left it.
    if (releve.issue == IssueLecture::Ok)
        m_progression->setValue(100);

    // The unit fields change whenever the serial was identified, even if the reading then failed.
    // Otherwise they keep the previous unit.
    if (releve.identifiee) {
        m_serie->setText(releve.serie);
        const CentraleTrouvee trouvee = TrouveCentrale(ctx().residences, releve.serie);
        m_centrale = trouvee.centrale;
        if (trouvee.centrale) {
            m_residence->setText(trouvee.residence->GetNom());
            m_nomCentrale->setText(trouvee.centrale->GetNom());
        } else {
            const QString inconnue
                = LitTexte(section, QStringLiteral("Inconnue"), QStringLiteral("Inconnue du logiciel"));
            m_residence->setText(inconnue);
            m_nomCentrale->setText(inconnue);
        }
    }
    // An empty message (Ok, Abandon, Arret) shows no box. No events is shown as information, and
    // every other refusal as a warning.
    const QString message = MessageEvenements(releve.issue, source);
    if (!message.isEmpty()) {
        if (releve.issue == IssueLecture::AucunEvenement)
            Boite().information(message);
        else
            Boite().avertissement(message);
    }
    // On any failure, the previous list, sort state and grid stay as they were.
    if (releve.issue != IssueLecture::Ok)
        return;
    m_evenements = std::move(releve.evenements);
    // The radio button's text, printed as the source in the page header.
    m_source = (source == SourceEvenements::Terminal ? m_terminal : m_carte)->text();
    // Sort states are reset so the next header click sorts ascending.
    for (int c = 0; c < NbColonnes; ++c)
        m_dejaTrie[c] = m_ordreDescendant[c] = false;
    initColonnes();
    remplit();
}

void EvenementsWindow::arrete()
{
    m_transfert.arrete();
}

QList<QStringList> EvenementsWindow::lignesAffichees() const
{
    QList<QStringList> lignes;
    QStringList entete;
    // Only titles and cells of columns 0 to 3 are taken, and filtered-out rows are skipped, so the
    // print matches what is shown, in its current order.
    for (int c = 0; c < 4; ++c)
        entete.append(m_grille->horizontalHeaderItem(c)->text());
    lignes.append(entete);
    for (int r = 0; r < m_grille->rowCount(); ++r) {
        if (m_grille->isRowHidden(r))
            continue;
        QStringList ligne;
        for (int c = 0; c < 4; ++c)
            ligne.append(m_grille->item(r, c)->text());
        lignes.append(ligne);
    }
    return lignes;
}

EnTeteImpression EvenementsWindow::enTete() const
{
    EnTeteImpression e;
    e.residence = m_residence->text();
    e.centrale = m_nomCentrale->text();
    e.serie = m_serie->text();
    e.source = m_source;
    const QString titre = m_grille->horizontalHeaderItem(2)->text();
    // The same criteria as filtre(). The no-criterion entry yields an empty text, so TexteFiltre
    // skips it.
    e.filtre = TexteFiltre({ { m_grille->horizontalHeaderItem(0)->text(), m_filtreCle->text() },
        { m_grille->horizontalHeaderItem(1)->text(), m_filtreDate->text() },
        { titre, m_filtreType->currentIndex() > 0 ? m_filtreType->currentText() : QString() } });
    e.imprime = QDateTime::currentDateTime();
    return e;
}

void EvenementsWindow::imprime()
{
    if (m_lecture)
        return;
    {
        // Scoped so the dialog is destroyed before the choice is read; the choice itself lives in
        // ImpressionCourante(), not in the dialog.
        DestinationImpression destination(this);
        // Centred on the viewer.
        destination.move(geometry().center() - destination.rect().center());
        destination.exec();
    }
    const ChoixImpression &choix = ImpressionCourante();
    if (choix.annulee)
        return;
    // The serial currently shown names the temporary file. An empty path means it could not be
    // written, and nothing is printed.
    const QString temporaire = EcritListeTemporaire(m_serie->text(), lignesAffichees());
    if (temporaire.isEmpty())
        return;
    switch (choix.mode) {
    case 1:
        Impressions(temporaire, this, enTete());
        break;
    case 2:
        // PlaceListe consumes the temporary file; on success the destination path is announced.
        if (PlaceListe(temporaire, choix.fichier))
            Boite().information(LitTexte(QStringLiteral("Impression"), QStringLiteral("ImpressOK"),
                                    QStringLiteral("L'impression c'est bien déroulée, le fichier se trouve dans :"))
                + QLatin1Char(' ') + choix.fichier);
        break;
    default:
        ApercuImpression(temporaire, this, enTete());
        break;
    }
    // After the printer or the preview the temporary file is still there and is removed here;
    // after PlaceListe it is already gone unless placement failed.
    if (QFile::exists(temporaire))
        QFile::remove(temporaire);
}

void EvenementsWindow::quitte()
{
    if (m_lecture)
        return;
    ClosePort(m_port);
    // The line is reset to the card source's settings so the next use starts from them.
    m_port.settings = ReglageLigne(SourceEvenements::Carte);
    close();
}

void EvenementsWindow::closeEvent(QCloseEvent *event)
{
    // The same port reset as quitte, for closes that do not go through Quitter.
    ClosePort(m_port);
    m_port.settings = ReglageLigne(SourceEvenements::Carte);
    DialogueEdition::closeEvent(event);
}
