/*
 * Runs the badge search window, one at a time, held by a guarded static pointer that Qt clears
 * when the window, deleted on close, goes away. Typing in the serial box calls cherche. It brings
 * the main window's key index up to date, keeps at most LignesMax rows, and fills the table and
 * the count line. Each search notes the installation's generation. A double click, or a return to
 * this window, compares it with the current one and searches again when they differ, so an
 * outdated list is refreshed instead of showing a key.
 */
#include "RechercheWindow.h"

#include "MainWindow.h"
#include "startup/Textes.h"
#include "startup/ui/AppliqueLangue.h"
#include "startup/ui/ClavierDialogue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("Recherche");

// A function-local static, so the pointer exists at first use. QPointer turns null once the window
// is destroyed, which lets Ouvre build a new one after a close.
QPointer<RechercheWindow> &ouverte()
{
    static QPointer<RechercheWindow> fenetre;
    return fenetre;
}
} // namespace

RechercheWindow *RechercheWindow::Ouvre(MainWindow &principale)
{
    RechercheWindow *fenetre = ouverte();
    if (!fenetre) {
        fenetre = new RechercheWindow(principale);
        ouverte() = fenetre;
        principale.suitFenetre(fenetre);
    }
    // Show, raise and activate together also bring an open but hidden or covered window to the
    // front.
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
    return fenetre;
}

// A child of the main window with the Qt::Window flag: a separate top-level window that Qt deletes
// with its parent.
RechercheWindow::RechercheWindow(MainWindow &principale)
    : QWidget(&principale, Qt::Window)
    , m_principale(principale)
{
    setObjectName(Section);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rechercher un badge"));

    auto *libelle = new QLabel(QStringLiteral("Numéro de badge ou son début :"), this);
    libelle->setObjectName("lblserie");
    m_serie = new QLineEdit(this);
    m_serie->setObjectName("txtserie");
    m_serie->setMaxLength(16);
    m_serie->setToolTip(QStringLiteral("Les badges de toutes les résidences dont le numéro commence ainsi"));
    libelle->setBuddy(m_serie);

    m_liste = new QTableWidget(0, 5, this);
    m_liste->setObjectName("lstresultats");
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->verticalHeader()->hide();
    m_liste->horizontalHeader()->setStretchLastSection(true);
    m_liste->setHorizontalHeaderLabels({
        LitTexte(Section, "Colonne1", QStringLiteral("Badge")),
        LitTexte(Section, "Colonne2", QStringLiteral("Résidence")),
        LitTexte(Section, "Colonne3", QStringLiteral("Centrale")),
        LitTexte(Section, "Colonne4", QStringLiteral("Appartement")),
        LitTexte(Section, "Colonne5", QStringLiteral("Droits")),
    });
    // Widths for the first four columns only; the fifth, the rights, takes the remaining width
    // through the stretched last section.
    const int largeurs[] = { 90, 150, 130, 130 };
    for (int c = 0; c < 4; ++c)
        m_liste->setColumnWidth(c, largeurs[c]);

    m_nombre = new QLabel(this);
    m_nombre->setObjectName("lblnombre");
    auto *fermer = new QPushButton(QStringLiteral("Fermer"), this);
    fermer->setObjectName("cmdfermer");
    fermer->setToolTip(QStringLiteral("Fermer la recherche"));
    connect(fermer, &QPushButton::clicked, this, &QWidget::close);

    auto *haut = new QHBoxLayout;
    haut->addWidget(libelle);
    haut->addWidget(m_serie, 1);
    auto *bas = new QHBoxLayout;
    bas->addWidget(m_nombre, 1);
    bas->addWidget(fermer);
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(m_liste, 1);
    l->addLayout(bas);

    connect(m_serie, &QLineEdit::textChanged, this, &RechercheWindow::cherche);
    connect(m_liste, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) { choisitLigne(ligne + 1); });

    // Escape presses "Fermer", as in every dialog.
    InstalleClavierDialogue(this);
    TraduitFenetre(this);
    resize(820, 420);
    // Fills the table for the empty text and shows the typing hint from the start.
    cherche(QString());
}

void RechercheWindow::cherche(const QString &texte)
{
    // When called from code with a text other than the box's, the box is set instead. Its
    // textChanged signal runs this method again with both equal, so the search runs once and the
    // box always shows what the list is for.
    if (m_serie->text() != texte) {
        m_serie->setText(texte); // comes back here through textChanged
        return;
    }
    ContexteSelection &ctx = m_principale.contexte();
    // The index is brought up to date before searching; the generation kept here is what
    // choisitLigne and event compare with later.
    ctx.indexCles.suit(ctx.residences, ctx.generation);
    m_generation = ctx.generation;
    const IndexCles::Resultat trouve = ctx.indexCles.cherche(ctx.residences, texte, LignesMax);
    m_lignes = LignesRecherche(ctx.residences, trouve.places);

    // Repainting is held off while up to 200 rows of 5 items are created.
    m_liste->setUpdatesEnabled(false);
    m_liste->clearContents();
    m_liste->setRowCount(int(m_lignes.size()));
    for (int i = 0; i < int(m_lignes.size()); ++i) {
        const LigneRecherche &l = m_lignes[std::size_t(i)];
        const QString textes[] = { l.serie, l.residence, l.centrale, l.appart, l.droits };
        for (int c = 0; c < 5; ++c)
            m_liste->setItem(i, c, new QTableWidgetItem(textes[c]));
    }
    m_liste->setUpdatesEnabled(true);

    // The message is chosen in order: a blank text gives the hint, then no match, then more
    // matches than rows (e.g. 350 found, 200 shown), else the total alone.
    if (texte.trimmed().isEmpty())
        m_nombre->setText(LitTexte(Section, "Tapez", QStringLiteral("Tapez le numéro du badge ou son début.")));
    else if (trouve.total == 0)
        m_nombre->setText(LitTexte(Section, "Aucune", QStringLiteral("Aucun badge ne porte ce numéro.")));
    else if (trouve.total > m_lignes.size())
        m_nombre->setText(
            LitMessage(Section, "Premieres", QStringLiteral("X1 badges trouvés : les X2 premiers sont affichés."),
                { qulonglong(trouve.total), qulonglong(m_lignes.size()) }));
    else
        m_nombre->setText(
            LitMessage(Section, "Trouves", QStringLiteral("Badges trouvés : X1"), { qulonglong(trouve.total) }));
}

bool RechercheWindow::choisitLigne(int ligne)
{
    // Out of range, an empty list included, gives false.
    if (ligne < 1 || ligne > int(m_lignes.size()))
        return false;
    // The installation may have changed since the list was made.
    if (m_principale.contexte().generation != m_generation) {
        // The outdated list is rebuilt and nothing is shown; the row has to be picked again in the
        // new list.
        rafraichit();
        return false;
    }
    return m_principale.montreCle(m_lignes[std::size_t(ligne - 1)].place);
}

void RechercheWindow::rafraichit()
{
    cherche(m_serie->text());
}

bool RechercheWindow::event(QEvent *e)
{
    // Back from the main window, where a dialog may have changed keys.
    if (e->type() == QEvent::WindowActivate && m_principale.contexte().generation != m_generation)
        rafraichit();
    // The event always goes on to QWidget, whether or not the list was refreshed.
    return QWidget::event(e);
}
