/*
 * A three-page wizard held in a QStackedWidget: an introduction, the settings page (file,
 * separator, and a column position for each field), then a preview grid. "Suivant" on page 1
 * builds a ConfigImport with config(), has VerifieConfigImport check it against the unit's code,
 * and lets a fresh ImportTexte read the file while a progress bar runs. The preview is then filled
 * from its apercu(). On page 2 the same button calls cree on the current unit and opens
 * FinImportDialog. m_import lives from a successful read until creation. m_occupe blocks
 * navigation and closing while reading.
 */
#include "AssistantImport.h"

#include "editing/ContexteSelection.h"
#include "editing/GrilleModele.h"
#include "editing/ui/FinImportDialog.h"
#include "editing/ui/GrilleDelegue.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

AssistantImport::AssistantImport(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0011"))
{
    // m_code keeps its default of -1 when no unit is selected; it decides below which fields can
    // be ticked.
    if (const CCentrale *centrale = principale.contexte().centraleCourante)
        m_code = centrale->GetCentrale();
    m_pages = new QStackedWidget(this);

    // Page 0: introduction.
    auto *intro = new QWidget(m_pages);
    auto *li = new QVBoxLayout(intro);
    // A text of a language file holds at most 254 characters.
    auto *texte = new QLabel(QStringLiteral("Cet assistant crée dans la centrale sélectionnée les appartements, les "
                                            "clés et les noms de la platine d'un fichier texte : une ligne par "
                                            "appartement, les champs séparés par un caractère.\n\nCliquez sur "
                                            "« Suivant » pour choisir le fichier."),
        intro);
    texte->setObjectName("Lblintro");
    texte->setWordWrap(true);
    texte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texte->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    li->addWidget(texte);
    m_pages->addWidget(intro);

    // Page 1: file, separator, fields and positions.
    auto *cadre = new QWidget(m_pages);
    cadre->setObjectName("Fra2");
    auto *l1 = new QVBoxLayout(cadre);
    auto *ligneFichier = new QHBoxLayout;
    auto *libFichier = new QLabel(QStringLiteral("Fichier :"), cadre);
    libFichier->setObjectName("Lblfichier");
    m_fichier = new QLineEdit(cadre);
    m_fichier->setObjectName("Txtfichier");
    auto *parcourir = new QPushButton(QStringLiteral("Parcourir ..."), cadre);
    parcourir->setObjectName("cmdfichier");
    parcourir->setToolTip(QStringLiteral("Sélectionner le fichier à importer"));
    connect(parcourir, &QPushButton::clicked, this, &AssistantImport::choisitFichier);
    ligneFichier->addWidget(libFichier);
    ligneFichier->addWidget(m_fichier, 1);
    ligneFichier->addWidget(parcourir);
    l1->addLayout(ligneFichier);

    auto *cadreSep = new QGroupBox(QStringLiteral("Séparateur"), cadre);
    cadreSep->setObjectName("Frasep");
    auto *ls = new QHBoxLayout(cadreSep);
    // The order matters: config() reads index 1 as ";", index 2 as "," and index 3 as the typed
    // character. Index 0 (tab) sets nothing and leaves ConfigImport's own default.
    const char *nomsSep[4] = { "OptTab", "OptPointVirgule", "OptVirgule", "OptAutre" };
    const QString legendesSep[4]
        = { QStringLiteral("Tabulation"), QStringLiteral("« ; »"), QStringLiteral("« , »"), QStringLiteral("Autre :") };
    for (int i = 0; i < 4; ++i) {
        m_separateurs[i] = new QRadioButton(legendesSep[i], cadreSep);
        m_separateurs[i]->setObjectName(QString::fromLatin1(nomsSep[i]));
        ls->addWidget(m_separateurs[i]);
    }
    m_separateurs[0]->setChecked(true);
    m_autre = new QLineEdit(cadreSep);
    m_autre->setObjectName("Txtautre");
    // One character only. Typing in the box selects "Autre" for the user; textEdited fires only on
    // user edits, not on setText.
    m_autre->setMaxLength(1);
    m_autre->setFixedWidth(m_autre->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 12);
    connect(m_autre, &QLineEdit::textEdited, this, [this] { m_separateurs[3]->setChecked(true); });
    ls->addWidget(m_autre);
    ls->addStretch(1);
    l1->addWidget(cadreSep);

    auto *cadreChamps = new QGroupBox(QStringLiteral("Champs à lire"), cadre);
    cadreChamps->setObjectName("Frachamps");
    auto *lc = new QGridLayout(cadreChamps);
    // Fields fill the first grid column top to bottom, then the second. With 7 fields, moitie is
    // 4: fields 0–3 go in rows 0–3 at column 0, and fields 4–6 in rows 0–2 at column 4. The step
    // of 4 leaves grid column 3 empty as a gap, which gets 16 px below.
    const int moitie = (NbChampsImport + 1) / 2;
    for (int i = 0; i < NbChampsImport; ++i) {
        const DescriptionChamp &d = Champ(i);
        m_cases[i] = new QCheckBox(QString::fromUtf8(d.libelle), cadreChamps);
        m_cases[i]->setObjectName(QString::fromLatin1(d.caseACocher));
        m_libellesPos[i] = new QLabel(QStringLiteral("en position n°"), cadreChamps);
        m_libellesPos[i]->setObjectName(QStringLiteral("LblPos(%1)").arg(i));
        m_positions[i] = new QLineEdit(cadreChamps);
        m_positions[i]->setObjectName(QStringLiteral("TxtPos(%1)").arg(i));
        // The validator still lets an empty box through, so config() checks the parsed value
        // again.
        m_positions[i]->setValidator(new QIntValidator(1, ColonneMax, m_positions[i]));
        m_positions[i]->setFixedWidth(m_positions[i]->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
        // A field the unit's code does not offer cannot be ticked. The handset and telephone
        // fields are also hidden when not offered. Position boxes stay disabled until their box is
        // ticked.
        const bool offert = ChampOffert(i, m_code);
        m_cases[i]->setEnabled(offert);
        m_positions[i]->setEnabled(false);
        m_libellesPos[i]->setEnabled(false);
        if (!offert && (i == ChampCombine || i == ChampTel)) {
            m_cases[i]->hide();
            m_positions[i]->hide();
            m_libellesPos[i]->hide();
        }
        // Ticking enables the position box and its label and moves the focus there so the column
        // can be typed at once.
        connect(m_cases[i], &QCheckBox::toggled, this, [this, i](bool coche) {
            m_positions[i]->setEnabled(coche);
            m_libellesPos[i]->setEnabled(coche);
            if (coche)
                m_positions[i]->setFocus();
        });
        const int rangee = i % moitie, colonne = (i / moitie) * 4;
        lc->addWidget(m_cases[i], rangee, colonne);
        lc->addWidget(m_libellesPos[i], rangee, colonne + 1);
        lc->addWidget(m_positions[i], rangee, colonne + 2);
    }
    lc->setColumnMinimumWidth(3, 16);
    l1->addWidget(cadreChamps);
    m_pages->addWidget(cadre);

    // Page 2: preview.
    auto *page2 = new QWidget(m_pages);
    auto *l2 = new QVBoxLayout(page2);
    m_modele = new GrilleModele(page2);
    m_grille = new QTableView(page2);
    m_grille->setObjectName("ChampsAffiches");
    m_grille->setModel(m_modele);
    m_grille->setItemDelegate(new GrilleDelegue(m_grille));
    // The preview is read only: no editing, selection or focus.
    m_grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grille->setSelectionMode(QAbstractItemView::NoSelection);
    m_grille->setFocusPolicy(Qt::NoFocus);
    m_grille->verticalHeader()->setDefaultSectionSize(m_grille->fontMetrics().height() + 6);
    l2->addWidget(m_grille);
    m_nonLues = new QLabel(page2);
    m_nonLues->setObjectName("LblNonLues");
    m_nonLues->setWordWrap(true);
    m_nonLues->setVisible(false);
    l2->addWidget(m_nonLues);
    m_pages->addWidget(page2);

    m_progression = new QProgressBar(this);
    m_progression->setObjectName("barProgression");
    // The bar counts in thousandths of the file, filled by the callback in litFichier.
    m_progression->setRange(0, 1000);
    m_progression->setValue(0);
    m_progression->setTextVisible(false);
    m_progression->setVisible(false);

    m_precedent = new QPushButton(QStringLiteral("< &Précédent"), this);
    m_precedent->setObjectName("cmdprecedent");
    m_suivant = new QPushButton(QStringLiteral("& Suivant >"), this);
    m_suivant->setObjectName("cmdsuivant");
    m_suivant->setDefault(true);
    m_annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    m_annuler->setObjectName("cmdannuler");
    m_annuler->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(m_precedent, &QPushButton::clicked, this, &AssistantImport::precedent);
    connect(m_suivant, &QPushButton::clicked, this, &AssistantImport::suivant);
    connect(m_annuler, &QPushButton::clicked, this, &QWidget::close);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_progression, 1);
    boutons->addStretch(0);
    boutons->addWidget(m_precedent);
    boutons->addWidget(m_suivant);
    boutons->addWidget(m_annuler);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_pages, 1);
    l->addLayout(boutons);

    termine("Titre", QStringLiteral("/ Importation à partir d'un fichier texte"));
    // The preview needs room; the other pages share the size.
    setFixedSize(sizeHint().expandedTo(QSize(760, 480)));
    // Starting on page 0 also disables "Précédent" through montrePage.
    montrePage(0);
}

AssistantImport::~AssistantImport() = default;

void AssistantImport::closeEvent(QCloseEvent *event)
{
    // The read pumps events, so a close request that arrives meanwhile is refused; this keeps the
    // wizard and m_import alive until lit returns.
    if (m_occupe) { // reading: the commands are disabled, closing waits too
        event->ignore();
        return;
    }
    DialogueEdition::closeEvent(event);
}

int AssistantImport::page() const
{
    return m_pages->currentIndex();
}

void AssistantImport::montrePage(int page)
{
    m_pages->setCurrentIndex(page);
    m_precedent->setEnabled(page > 0);
    // On the last page the forward button reads "Terminé" and finishes the import.
    m_suivant->setText(page == 2 ? LitTexte("P0011", "cmdsuivant.Caption1", QStringLiteral("Terminé"))
                                 : LitTexte("P0011", "cmdsuivant.Caption", QStringLiteral("& Suivant >")));
}

ConfigImport AssistantImport::config() const
{
    ConfigImport c;
    c.fichier = m_fichier->text();
    if (m_separateurs[1]->isChecked())
        c.separateur = QLatin1Char(';');
    else if (m_separateurs[2]->isChecked())
        c.separateur = QLatin1Char(',');
    else if (m_separateurs[3]->isChecked() && !m_autre->text().isEmpty())
        c.separateur = m_autre->text().at(0);
    // Only ticked fields that are also enabled (offered for this unit) get a position. Unticked
    // ones keep ConfigImport's default.
    for (int i = 0; i < NbChampsImport; ++i) {
        if (!m_cases[i]->isChecked() || !m_cases[i]->isEnabled())
            continue;
        bool ok = false;
        const int p = m_positions[i]->text().toInt(&ok);
        // A ticked field with an empty or non-numeric box gets -1; for example "" makes toInt
        // fail, giving -1.
        c.positions[size_t(i)] = ok && p >= 1 ? p : -1;
    }
    return c;
}

void AssistantImport::choisitFichier()
{
    // The file dialog opens on the user's documents folder.
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString choisi
        = Boite().fichierAOuvrir(LitTexte("P0011", "TitreFichier", QStringLiteral("Fichier à importer")), dossier,
            LitTexte("P0011", "Filtre", QStringLiteral("Fichiers de texte (*.txt);;Tous les fichiers (*.*)")));
    if (!choisi.isEmpty())
        m_fichier->setText(choisi);
}

void AssistantImport::precedent()
{
    // Nothing happens during a read or on the first page.
    if (m_occupe || page() == 0)
        return;
    montrePage(page() - 1);
}

void AssistantImport::suivant()
{
    if (m_occupe)
        return;
    switch (page()) {
    case 0:
        montrePage(1);
        break;
    case 1:
        // The preview page is shown only after a successful read; otherwise the wizard stays on
        // page 1 with its message.
        if (litFichier())
            montrePage(2);
        break;
    default:
        termineImport();
        break;
    }
}

// Checks run in order: a selected unit, a typed "Autre" character, then VerifieConfigImport. The
// file is read only when all of them pass.
bool AssistantImport::litFichier()
{
    CCentrale *centrale = ctx().centraleCourante;
    if (!centrale)
        return false;
    // config() leaves the separator at its default in this case, so it must be caught first.
    if (m_separateurs[3]->isChecked() && m_autre->text().isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "SepVide", QStringLiteral("Veuillez entrer le caractère qui sépare les champs !")));
        m_autre->setFocus();
        return false;
    }
    const ConfigImport c = config();
    const Refus refus = VerifieConfigImport(c, m_code);
    if (!refus.accepte()) {
        refuse(refus);
        return false;
    }
    if (m_code == CodeProPlatine || m_code == CodeProRTC)
        ctx().vueGrille = m_code;

    // The buttons are disabled and m_occupe is set before reading, because the progress callback
    // repaints the window.
    m_occupe = true;
    for (QPushButton *b : { m_precedent, m_suivant, m_annuler })
        b->setEnabled(false);
    m_progression->setValue(0);
    m_progression->setVisible(true);
    // Each read gets a new ImportTexte, so going back and reading again discards the earlier
    // preview data.
    m_import = std::make_unique<ImportTexte>(*centrale);
    QString erreur;
    bool lu = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        lu = m_import->lit(c, &erreur, [this](qint64 fait, qint64 total) {
            // For example, 250 of 1000 units read gives 250, a quarter of the bar. The product is
            // taken in 64 bits, so large files do not overflow. A total of 0 fills the bar.
            m_progression->setValue(total > 0 ? int(fait * 1000 / total) : 1000);
            // The window repaints; its commands are disabled meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // The override cursor is paired with this restore; it must not be skipped, whatever lit
        // returns.
        QApplication::restoreOverrideCursor();
    }
    m_occupe = false;
    for (QPushButton *b : { m_precedent, m_suivant, m_annuler })
        b->setEnabled(true);
    m_progression->setVisible(false);
    // On failure the message names the file and the reader's error text. m_import is dropped so
    // termineImport does nothing.
    if (!lu) {
        Boite().erreur(LitMessage("MsgBox", "ErrLitFichier", QStringLiteral("Le fichier X1 n'a pas pu être lu :*/*X2"),
            { c.fichier, erreur }));
        m_import.reset();
        return false;
    }

    const Apercu a = m_import->apercu();
    m_modele->ecritEntetes(a.titres);
    m_modele->remplit(a.lignes);
    // Row r of enErreur is marked as model row r + 1.
    for (int r = 0; r < a.enErreur.size(); ++r)
        if (a.enErreur[r])
            m_modele->marqueLigneErreur(r + 1);
    m_nonLues->setText(m_import->texteNonLues());
    // The note about lines past the unit's capacity shows only when the reader returned a text.
    m_nonLues->setVisible(!m_nonLues->text().isEmpty());
    m_grille->resizeColumnsToContents();
    // Twelve pixels are added to each column fitted to its contents.
    for (int c = 0; c < m_modele->columnCount(); ++c) // room on both sides of the texts
        m_grille->setColumnWidth(c, m_grille->columnWidth(c) + 12);
    return true;
}

void AssistantImport::termineImport()
{
    CCentrale *centrale = ctx().centraleCourante;
    // Without a successful read or a current unit there is nothing to create.
    if (!m_import || !centrale)
        return;
    // cree returns the number of objects created, which the end box shows. m_import is released
    // right after, so a second call returns at once.
    const int crees = m_import->cree(*centrale);
    m_import.reset();
    // The wizard's buttons stay disabled from here; only the end box is left to act on.
    for (QPushButton *b : { m_precedent, m_suivant, m_annuler })
        b->setEnabled(false);
    auto *fin = new FinImportDialog(principale(), crees, this);
    // The end box is centred over the wizard.
    fin->move(geometry().center() - fin->rect().center());
    fin->show();
    fin->raise();
    fin->activateWindow();
}
