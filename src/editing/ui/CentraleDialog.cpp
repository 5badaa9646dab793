/*
 * Builds the central-unit form and loads the current unit into it unless creating. Each family
 * checkbox click becomes a ChoixFamille update, and that update decides which door, count and
 * extra controls show and which family the grid displays. The constructor saves the grid view from
 * the context, coche() writes the chosen family code into ctx().vueGrille as boxes change, and
 * closeEvent() puts the saved view back unless cree() succeeded and set m_vueGardee. montreChoix()
 * is the one place that maps m_choix onto the widgets. Each command reads the fields through
 * fiche(), and a refusal keeps the dialog open through refuse().
 */
#include "CentraleDialog.h"

#include "MainWindow.h"
#include "editing/EditionInstallation.h"
#include "editing/EtatAffichage.h"
#include "model/CCentrale.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Language section of this form; LibelleAdresseOuSerie also uses it, so the serial/address caption
// is read from the same section.
const QString Section = QStringLiteral("P0003");

// Lets a widget keep its layout space when hidden, so montreChoix() can hide doors, extras and
// counts without the grid reflowing or the fixed-size dialog changing shape. It returns the widget
// so it can wrap the new expression.
template <typename W> W *garde(W *w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    return w;
}
} // namespace

// m_mode and m_vueSauvee are read from the context once, before any box click can change the grid
// view, so the view restored on close is the one from before the dialog opened.
CentraleDialog::CentraleDialog(MainWindow &principale)
    : DialogueEdition(principale, Section)
    , m_mode(principale.contexte().modeOperation)
    , m_vueSauvee(principale.contexte().vueGrille)
{
    auto *cadreCentrale = new QGroupBox(QStringLiteral("Centrale"), this);
    cadreCentrale->setObjectName("fraCentrale");
    auto *libelleNom = new QLabel(QStringLiteral("Nom de la centrale"), cadreCentrale);
    libelleNom->setObjectName("lblcentrale");
    m_nom = new QLineEdit(cadreCentrale);
    m_nom->setObjectName("Txtcentrale");
    m_nom->setMinimumWidth(240);
    auto *lc = new QVBoxLayout(cadreCentrale);
    lc->addWidget(libelleNom);
    lc->addWidget(m_nom);

    auto *cadreFamilles = new QGroupBox(QStringLiteral("Centrales autonomes"), this);
    cadreFamilles->setObjectName("fraCentralesAutonomes");
    m_virdel = new QCheckBox(QStringLiteral("Centrale 1 à 4 portes"), cadreFamilles);
    m_virdel->setObjectName("chkvirdel");
    m_mini = new QCheckBox(QStringLiteral("Mini centrales"), cadreFamilles);
    m_mini->setObjectName("chkvirdelpro");
    m_libelleCanon = new QLabel(QStringLiteral("Numéro de serie"), cadreFamilles);
    m_libelleCanon->setObjectName("Lblcanon");
    m_canon = new QLineEdit(cadreFamilles);
    m_canon->setObjectName("Txtcanon");
    // The same box holds a serial number, or an address for the CodeVirdel family (see the loading
    // below), limited to eight characters.
    m_canon->setMaxLength(8);
    auto *lf = new QGridLayout(cadreFamilles);
    lf->addWidget(m_virdel, 0, 0);
    lf->addWidget(m_mini, 1, 0);
    lf->addWidget(m_libelleCanon, 0, 1);
    lf->addWidget(m_canon, 1, 1);

    auto *cadrePortes = new QGroupBox(QStringLiteral("Paramètres"), this);
    cadrePortes->setObjectName("fraporte");
    auto *lp = new QGridLayout(cadrePortes);
    // Four door rows are always built; montreChoix() shows only the first unless the family has
    // four doors.
    for (int i = 0; i < 4; ++i) {
        m_libellesPortes[i] = garde(new QLabel(QStringLiteral("P%1 :").arg(i + 1), cadrePortes));
        m_libellesPortes[i]->setObjectName(QStringLiteral("Lblporte%1").arg(i + 1));
        m_portes[i] = garde(new QLineEdit(cadrePortes));
        m_portes[i]->setObjectName(QStringLiteral("Txtporte%1").arg(i + 1));
        lp->addWidget(m_libellesPortes[i], i, 0);
        lp->addWidget(m_portes[i], i, 1);
    }
    // The extras and counts go through garde() because montreChoix() shows or hides them by
    // family.
    m_platine = garde(new QCheckBox(QStringLiteral("Platine"), cadrePortes));
    m_platine->setObjectName("chkplatine");
    m_platineRTC = garde(new QCheckBox(QStringLiteral("Platine RTC"), cadrePortes));
    m_platineRTC->setObjectName("chkPlatineRTC");
    m_boite = garde(new QCheckBox(QStringLiteral("Boîte à lettre"), cadrePortes));
    m_boite->setObjectName("ChkBoite");
    lp->addWidget(m_platine, 0, 2);
    lp->addWidget(m_platineRTC, 1, 2);
    lp->addWidget(m_boite, 2, 2);
    m_libelleBoites = garde(new QLabel(QStringLiteral("Nombre de boîtes"), cadrePortes));
    m_libelleBoites->setObjectName("LblNbBoite");
    m_nbBoites = garde(new QLineEdit(cadrePortes));
    m_nbBoites->setObjectName("TxtNbBoite");
    // The box count is limited to two characters; the tables count has no length limit.
    m_nbBoites->setMaxLength(2);
    m_libelleTableaux = garde(new QLabel(QStringLiteral("Nombre de tableaux"), cadrePortes));
    m_libelleTableaux->setObjectName("LblNbTableaux");
    m_nbTableaux = garde(new QLineEdit(cadrePortes));
    m_nbTableaux->setObjectName("TxtNbTableaux");
    lp->addWidget(m_libelleBoites, 4, 0);
    lp->addWidget(m_nbBoites, 4, 1);
    lp->addWidget(m_libelleTableaux, 5, 0);
    lp->addWidget(m_nbTableaux, 5, 1);

    auto *libellePasse = new QLabel(QStringLiteral("Mot de passe"), this);
    libellePasse->setObjectName("Lblpasse");
    m_passe = new QLineEdit(this);
    m_passe->setObjectName("Txtpasse");
    m_passe->setMaxLength(8);

    // Buttons are not auto-default, so only the one made default below answers Return, whichever
    // button has the focus.
    const auto bouton = [this](const char *nom, const QString &legende, const QString &bulle) {
        auto *b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setToolTip(bulle);
        b->setAutoDefault(false);
        return b;
    };
    auto *creer = bouton(
        "cmdcentrale", QStringLiteral("Créer"), QStringLiteral("Valider la création de la centrale et quitter"));
    auto *modifier = bouton(
        "cmdmodcen", QStringLiteral("Modifier"), QStringLiteral("Modifier la centrale sélectionnée et quitter"));
    auto *supprimer = bouton(
        "cmdsupcen", QStringLiteral("Supprimer"), QStringLiteral("Supprimer la centrale sélectionnée et quitter"));
    auto *quitter = bouton("cmdQuite", QStringLiteral("Quitter"), QStringLiteral("Annuler la saisie et quitter"));
    // Return presses the mode's command, Escape "Quitter".
    creer->setDefault(m_mode == ModeCreation);
    modifier->setDefault(m_mode == ModeModification);
    supprimer->setDefault(m_mode == ModeSuppression);
    // Only the mode's command shows; the other two stay hidden in the bar and in the tab order.
    creer->setVisible(m_mode == ModeCreation);
    modifier->setVisible(m_mode == ModeModification);
    supprimer->setVisible(m_mode == ModeSuppression);
    connect(creer, &QPushButton::clicked, this, &CentraleDialog::cree);
    connect(modifier, &QPushButton::clicked, this, &CentraleDialog::modifie);
    connect(supprimer, &QPushButton::clicked, this, &CentraleDialog::supprime);
    connect(quitter, &QPushButton::clicked, this, &CentraleDialog::quitte);

    // The boxes use clicked, which only a user click emits, so the setChecked calls in
    // montreChoix() never re-enter coche().
    connect(m_virdel, &QCheckBox::clicked, this, [this](bool c) { coche(ChoixFamille::Case::Virdel, c); });
    connect(m_mini, &QCheckBox::clicked, this, [this](bool c) { coche(ChoixFamille::Case::Mini, c); });
    connect(m_platine, &QCheckBox::clicked, this, [this](bool c) { coche(ChoixFamille::Case::Platine, c); });
    connect(m_platineRTC, &QCheckBox::clicked, this, [this](bool c) { coche(ChoixFamille::Case::PlatineRTC, c); });
    connect(m_boite, &QCheckBox::clicked, this, [this](bool c) { coche(ChoixFamille::Case::Boite, c); });

    auto *passe = new QHBoxLayout;
    passe->addWidget(libellePasse);
    passe->addWidget(m_passe);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    for (QPushButton *b : { creer, modifier, supprimer, quitter })
        boutons->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addWidget(cadreCentrale);
    l->addWidget(cadreFamilles);
    l->addWidget(cadrePortes);
    l->addLayout(passe);
    l->addLayout(boutons);

    // Tab order as the installer fills the form: name, family, serial
    // number, doors, counts, password, then the commands.
    const QList<QWidget *> ordre { m_nom, m_virdel, m_mini, m_platine, m_platineRTC, m_boite, m_canon, m_portes[0],
        m_portes[1], m_portes[2], m_portes[3], m_nbBoites, m_nbTableaux, m_passe, creer, modifier, supprimer, quitter };
    // Links each widget to the next in list order, from the name box to Quitter.
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre.at(i - 1), ordre.at(i));

    // Load: an existing unit shows its fields, its family fixed.
    const CCentrale *centrale = ctx().centraleCourante;
    // Creation starts from an empty ChoixFamille. Modification and deletion also leave every field
    // blank when there is no current unit.
    if (m_mode != ModeCreation && centrale) {
        const int code = centrale->GetCentrale();
        // The family comes from the unit's stored code; the boxes show it and are then disabled.
        m_choix = ChoixFamille::pourCode(code);
        m_nom->setText(centrale->GetNom());
        for (int i = 0; i < 4; ++i) {
            // Door 1 always loads, and doors 2 to 4 load only for CodeVirdel; other families get
            // empty text there. GetNomPorte takes 1-based door numbers, hence i + 1.
            m_portes[i]->setText(i == 0 || code == CodeVirdel ? centrale->GetNomPorte(qint16(i + 1)) : QString());
            m_portes[i]->setCursorPosition(0); // a long name shows its beginning
        }
        // The address for CodeVirdel, otherwise the serial number, matching the caption
        // LibelleAdresseOuSerie gives for the code.
        m_canon->setText(code == CodeVirdel ? centrale->GetAdresse() : centrale->GetNumCanon());
        m_passe->setText(centrale->GetMotdepasse());
        // Counts load only for CodeBoite; for every other family they stay empty.
        if (code == CodeBoite) {
            m_nbBoites->setText(QString::number(centrale->GetNbBoite()));
            m_nbTableaux->setText(QString::number(centrale->GetNbTableaux()));
        }
        for (QCheckBox *c : { m_virdel, m_mini, m_platine, m_platineRTC, m_boite })
            c->setEnabled(false);
    }
    montreChoix();

    // Every mode other than creation and modification gets the deletion caption.
    switch (m_mode) {
    case ModeCreation:
        termine("Cree", QStringLiteral("/ Création d'une centrale"));
        break;
    case ModeModification:
        termine("Modifie", QStringLiteral("/ Modification de la centrale"));
        break;
    default:
        termine("Supprime", QStringLiteral("/ Suppression de la centrale"));
        break;
    }
    // The language texts gave the label its designed caption: the family's again.
    montreChoix();
}

// Applies one box click to m_choix. A non-negative family code makes the grid show that family at
// once; a negative one leaves the view unchanged. The boxes are then redrawn from m_choix, so they
// show the state it kept rather than just the click.
void CentraleDialog::coche(ChoixFamille::Case quelle, bool cochee)
{
    m_choix.coche(quelle, cochee);
    if (m_choix.code() >= 0)
        ctx().vueGrille = m_choix.code();
    montreChoix();
}

// Pushes m_choix onto every dependent widget: box states, whether extras and counts show, whether
// counts are enabled, how many door rows show, and the serial/address caption for the current
// code.
void CentraleDialog::montreChoix()
{
    m_virdel->setChecked(m_choix.virdel);
    m_mini->setChecked(m_choix.mini);
    m_platine->setChecked(m_choix.platine);
    m_platineRTC->setChecked(m_choix.platineRTC);
    m_boite->setChecked(m_choix.boite);
    for (QCheckBox *c : { m_platine, m_platineRTC, m_boite })
        c->setVisible(m_choix.extrasVisibles());
    for (QWidget *w : { static_cast<QWidget *>(m_nbBoites), static_cast<QWidget *>(m_nbTableaux),
             static_cast<QWidget *>(m_libelleBoites), static_cast<QWidget *>(m_libelleTableaux) })
        w->setVisible(m_choix.comptesVisibles());
    // Counts can be visible yet disabled, as comptesActifs() decides.
    m_nbBoites->setEnabled(m_choix.comptesActifs());
    m_nbTableaux->setEnabled(m_choix.comptesActifs());
    // Example: when quatrePortes() is true, rows P1 to P4 show; when it is false, only P1 shows.
    const int nbPortes = m_choix.quatrePortes() ? 4 : 1;
    for (int i = 0; i < 4; ++i) {
        m_portes[i]->setVisible(i < nbPortes);
        m_libellesPortes[i]->setVisible(i < nbPortes);
    }
    // The caption depends on the family code and is read under this form's section and the label's
    // object name.
    m_libelleCanon->setText(LibelleAdresseOuSerie(m_choix.code(), Section, m_libelleCanon->objectName()));
}

// Takes every field as raw text, hidden doors and counts included, plus the family code from
// m_choix. CreeCentrale and ModifieCentrale decide what is valid.
FicheCentrale CentraleDialog::fiche() const
{
    FicheCentrale f;
    f.nom = m_nom->text();
    f.code = m_choix.code();
    f.canon = m_canon->text();
    f.motDePasse = m_passe->text();
    for (int i = 0; i < 4; ++i)
        f.portes[size_t(i)] = m_portes[i]->text();
    f.nbBoites = m_nbBoites->text();
    f.nbTableaux = m_nbTableaux->text();
    return f;
}

// On refusal, refuse() shows the message and focuses the named field, and the dialog stays open.
// On success, the main window refreshes the units and the family and applies the created state.
void CentraleDialog::cree()
{
    const Refus refus = CreeCentrale(ctx(), fiche());
    if (!refus.accepte()) {
        refuse(refus);
        return;
    }
    MainWindow &p = principale();
    p.montreCentrales();
    p.montreFamille();
    p.appliqueEtat(EtatCentraleCreee);
    m_vueGardee = true; // the new unit's view stays
    close();
}

// Same flow as cree(), but it refreshes units and doors and closes through quitte() without
// keeping the view, so the grid returns to the view saved at opening.
void CentraleDialog::modifie()
{
    const Refus refus = ModifieCentrale(ctx(), fiche());
    if (!refus.accepte()) {
        refuse(refus);
        return;
    }
    principale().montreCentrales();
    principale().montrePortes();
    principale().appliqueEtat(EtatCentraleModifiee);
    quitte();
}

// A unit that still has entries asks first. Otherwise the current unit is deleted whatever the
// fields hold.
void CentraleDialog::supprime()
{
    if (CentraleNonVide(ctx())
        && !Boite().question(LitTexte("MsgBox", "SupCenNonVide",
            QStringLiteral("La centrale comprend plusieurs entrées de clés ou de platine!*/*"
                           "Voulez-vous tout de même supprimer cette centrale ?")))) {
        // Declining closes the dialog without deleting, rather than returning to the form.
        quitte();
        return;
    }
    SupprimeCentraleCourante(ctx());
    principale().montreCentrales();
    principale().appliqueEtat(EtatCentraleSupprimee);
    quitte();
}

// Cancelling, modification and deletion all end here; closeEvent() then restores the saved view.
void CentraleDialog::quitte()
{
    close();
}

// Every close passes here (commands, Quitter, close box, Escape), so the grid view that box clicks
// changed is put back unless cree() kept it. The base then accepts the close and runs the
// protocol's closing step.
void CentraleDialog::closeEvent(QCloseEvent *event)
{
    if (!m_vueGardee)
        ctx().vueGrille = m_vueSauvee;
    DialogueEdition::closeEvent(event);
}
