/*
 * Builds the apartment-and-key dialog from the form identifier and the operation mode. The
 * constructor picks the family and assembles the frames, the optional record frame and letter-box
 * list, and the command bar. Outside creation, chargeCle then fills them from the selected key.
 * saisie() copies every widget and the four "touched" flags into a SaisieAppart. creer, modifier
 * and supprimer pass it to the editing layer, show any refusal on its field, or apply it, update
 * the main window's state and close. Handlers connected to editingFinished check single boxes as
 * the user leaves them.
 */
#include "AppartDialog.h"

#include "MainWindow.h"
#include "editing/EtatAffichage.h"
#include "model/CCentrale.h"
#include "model/FormesTexte.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only P0020 and P0022 have a family of their own; every other form identifier, P0005 and P0006
// included, gives Standard.
GenreDialogue genreDe(const QString &formulaire)
{
    if (formulaire == QLatin1String("P0020"))
        return GenreDialogue::RTC;
    if (formulaire == QLatin1String("P0022"))
        return GenreDialogue::Boite;
    return GenreDialogue::Standard;
}

// A hidden widget wrapped here keeps its cell, so hiding doors 2-4 does not shift the row; the
// same pointer is returned so the call can wrap a new.
template <typename W> W *garde(W *w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    return w;
}

// One row per day from Monday: checkbox object name, text key for LitTexte, fallback letter. The
// index matches SaisieCle::jours and the position read in the stored week string.
const char *const Jours[7][3] = {
    { "Chklundi", "Lundi", "L" },
    { "Chkmardi", "Mardi", "M" },
    { "Chkmercredi", "Mercredi", "M" },
    { "Chkjeudi", "Jeudi", "J" },
    { "Chkvendredi", "Vendredi", "V" },
    { "Chksamedi", "Samedi", "S" },
    { "Chkdimanche", "Dimanche", "D" },
};
} // namespace

// Mode and unit code are read once from the main window's context here; later changes to that
// context do not reach m_mode or m_code.
AppartDialog::AppartDialog(MainWindow &principale, const QString &formulaire)
    : DialogueAppart(principale, formulaire)
    , m_genre(genreDe(formulaire))
    , m_mode(principale.contexte().modeOperation)
    , m_code(principale.contexte().codeCentrale())
{
    // The record frame: code 2 in P0005 / P0006, always in P0020; never
    // when a key is deleted.
    m_avecFiches = m_mode != ModeSuppression
        && ((m_genre == GenreDialogue::Standard && m_code == CodeProPlatine) || m_genre == GenreDialogue::RTC);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(construitAppart());
    gauche->addWidget(construitSemaine());
    gauche->addWidget(construitPortes());
    gauche->addWidget(construitPlages());
    gauche->addStretch(1);
    auto *haut = new QHBoxLayout;
    haut->addLayout(gauche);
    if (m_avecFiches) {
        const bool rtc = m_genre == GenreDialogue::RTC;
        // RTC gets the 12-character telephone box, the others the 4-character handset box; group
        // boxes start with no selection only in P0005.
        m_fiches = new CadreFiches(rtc ? CadreFiches::Numero::Telephone : CadreFiches::Numero::Combine,
            rtc ? QStringLiteral("N° Téléphone :") : QStringLiteral("N° Combiné : "),
            objectName() == QLatin1String("P0005"), this);
        // Only in RTC must a call number be above zero, and only there is it padded to four digits
        // on leaving.
        connect(m_fiches, &CadreFiches::appelQuitte, this,
            [this](int ligne) { quitteAppel(m_fiches, ligne, m_genre == GenreDialogue::RTC); });
        if (rtc)
            connect(m_fiches, &CadreFiches::numeroQuitte, this, [this] {
                // Leaving the telephone box normalises it, then asks before keeping a number
                // another apartment already uses.
                quitteTelephone(m_fiches, "NumTelExiste",
                    QStringLiteral("Ce numéro de téléphone existe déjà pour l'appartement X1 ,*/*voulez-vous "
                                   "conserver tout de même ce numéro ?"));
            });
        auto *droite = new QVBoxLayout;
        droite->addWidget(m_fiches);
        droite->addStretch(1);
        haut->addLayout(droite);
    }
    // The letter-box list sits right of the key frames, and only for the letter-box family.
    if (m_genre == GenreDialogue::Boite)
        haut->addWidget(construitBoites());
    auto *l = new QVBoxLayout(this);
    l->addLayout(haut);
    l->addWidget(construitCommandes());

    // Loading needs every widget built first; in creation the boxes keep their built-in defaults.
    if (m_mode != ModeCreation)
        chargeCle();
    titre();
}

QWidget *AppartDialog::construitAppart()
{
    auto *cadre = new QGroupBox(QStringLiteral("Appartement"), this);
    cadre->setObjectName("fraAppart");
    auto *l = new QGridLayout(cadre);
    auto *lblAppart = new QLabel(QStringLiteral("Nom de l'appartement"), cadre);
    lblAppart->setObjectName("lblAppart");
    m_appart = new QLineEdit(cadre);
    m_appart->setObjectName("TxtAppart");
    m_appart->setMaxLength(20);
    m_cboAppart = new QComboBox(cadre);
    m_cboAppart->setObjectName("CboAppart");
    m_cboAppart->setEditable(true);
    m_cboAppart->setInsertPolicy(QComboBox::NoInsert);
    m_cboAppart->lineEdit()->setMaxLength(20);
    auto *lblLabel = new QLabel(QStringLiteral("Commentaires"), cadre);
    lblLabel->setObjectName("lblLabel");
    m_label = new QLineEdit(cadre);
    m_label->setObjectName("TxtLabel");
    m_label->setMaxLength(20);
    m_lblNbCles = new QLabel(QStringLiteral("Nombre de clé à créer:"), cadre);
    m_lblNbCles->setObjectName("lblNbCle");
    m_nbCles = new QLineEdit(QStringLiteral("1"), cadre);
    m_nbCles->setObjectName("TxtNbCle");
    m_nbCles->setMaxLength(4);
    m_lblSerie = new QLabel(QStringLiteral("Numéro de série de la clé"), cadre);
    m_lblSerie->setObjectName("lblSerie");
    m_serie = new QLineEdit(cadre);
    m_serie->setObjectName("TxtSerie");
    m_serie->setReadOnly(true);
    // Two thirds of the width of 20 capital M, shared by both name boxes and the comment box so
    // they line up.
    const int large = m_appart->fontMetrics().horizontalAdvance(QString(20, u'M')) * 2 / 3;
    m_appart->setMinimumWidth(large);
    m_cboAppart->setMinimumWidth(large);
    m_label->setMinimumWidth(large);

    // Both name widgets share cell (0,1), and the key count and the serial number share row 2; the
    // visibility below leaves one of each pair shown per mode.
    l->addWidget(lblAppart, 0, 0);
    l->addWidget(m_appart, 0, 1);
    l->addWidget(m_cboAppart, 0, 1);
    l->addWidget(lblLabel, 1, 0);
    l->addWidget(m_label, 1, 1);
    l->addWidget(m_lblNbCles, 2, 0);
    l->addWidget(m_nbCles, 2, 1);
    l->addWidget(m_lblSerie, 2, 0);
    l->addWidget(m_serie, 2, 1);

    const bool creation = m_mode == ModeCreation;
    const bool modification = m_mode == ModeModification;
    // The combo, listing existing names, appears only in modification; creation and deletion show
    // the line edit.
    m_appart->setVisible(!modification);
    m_cboAppart->setVisible(modification);
    m_lblNbCles->setVisible(creation);
    m_nbCles->setVisible(creation);
    m_lblSerie->setVisible(!creation);
    m_serie->setVisible(!creation);
    // In deletion the name and comment become read-only; the other frames are disabled by their
    // own builders.
    if (m_mode == ModeSuppression) {
        m_appart->setReadOnly(true);
        m_label->setReadOnly(true);
    }

    // textEdited fires on typing only, not on setText, so loading a stored comment does not set
    // the flag; chargeCle sets it itself.
    connect(m_label, &QLineEdit::textEdited, this, [this] { m_labelTouche = true; });
    // Connected in every mode, though the count box is visible only in creation.
    connect(m_nbCles, &QLineEdit::editingFinished, this, &AppartDialog::quitteNbCles);
    // A new name is checked on leaving the box only when creating in the RTC or letter-box forms.
    if (m_genre != GenreDialogue::Standard && creation)
        connect(m_appart, &QLineEdit::editingFinished, this, &AppartDialog::quitteNom);
    return cadre;
}

QWidget *AppartDialog::construitSemaine()
{
    auto *cadre = new QGroupBox(QStringLiteral("Jours de la semaine"), this);
    cadre->setObjectName("fraSemaine");
    auto *l = new QGridLayout(cadre);
    for (int j = 0; j < 7; ++j) {
        auto *lettre = new QLabel(
            LitTexte("Dynamique", QString::fromLatin1(Jours[j][1]), QString::fromLatin1(Jours[j][2])), cadre);
        lettre->setAlignment(Qt::AlignCenter);
        m_jours[size_t(j)] = new QCheckBox(cadre);
        m_jours[size_t(j)]->setObjectName(QString::fromLatin1(Jours[j][0]));
        m_jours[size_t(j)]->setChecked(true);
        l->addWidget(lettre, 0, j, Qt::AlignHCenter);
        l->addWidget(m_jours[size_t(j)], 1, j, Qt::AlignHCenter);
        // clicked is not emitted by setChecked, so only a user click marks the week as touched
        // here.
        connect(m_jours[size_t(j)], &QCheckBox::clicked, this, [this] { m_semaineTouchee = true; });
    }
    cadre->setEnabled(m_mode != ModeSuppression);
    return cadre;
}

QWidget *AppartDialog::construitPortes()
{
    auto *cadre = new QGroupBox(this);
    cadre->setObjectName("fraPortes");
    auto *l = new QHBoxLayout(cadre);
    const bool quatre = m_genre == GenreDialogue::Standard;
    // Standard shows four boxes numbered 1-4; the other families show one unnumbered box whose
    // label names door 1.
    auto *libelle = new QLabel(quatre ? QStringLiteral("Porte n° :") : QStringLiteral("Porte n° 1 :"), cadre);
    libelle->setObjectName("lblPorte");
    l->addWidget(libelle);
    for (int p = 0; p < (quatre ? 4 : 1); ++p) {
        auto *c = garde(new QCheckBox(quatre ? QString::number(p + 1) : QString(), cadre));
        c->setObjectName(QStringLiteral("Chkporte%1").arg(p + 1));
        // A box disabled and hidden below stays ticked, so saisie reports that door as open.
        c->setChecked(true);
        // Doors 2-4 exist on an autonomous unit only.
        if (p > 0 && m_code != CodeVirdel) {
            c->setEnabled(false);
            c->setVisible(false);
        }
        // For the one-door families entries 1-3 stay null; chargeCle and saisie test for that.
        m_portes[size_t(p)] = c;
        l->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { m_portesTouchees = true; });
    }
    l->addStretch(1);
    cadre->setEnabled(m_mode != ModeSuppression);
    return cadre;
}

QWidget *AppartDialog::construitPlages()
{
    auto *cadre = new QGroupBox(QStringLiteral("Plages horaires"), this);
    cadre->setObjectName("fraPlages");
    auto *l = new QGridLayout(cadre);
    for (int r = 0; r < 3; ++r) {
        auto *numero = new QLabel(QString::number(r + 1), cadre);
        numero->setObjectName(NomIndexe("lblPlage", r));
        const auto boite = [&](const char *nom, const QString &defaut) {
            auto *t = new QLineEdit(defaut, cadre);
            t->setObjectName(NomIndexe(nom, r));
            t->setMaxLength(5);
            // Width of "00:000" plus 16 pixels of margin, enough for the five allowed characters.
            t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 16);
            // Any box whose editing finishes marks the ranges as touched.
            connect(t, &QLineEdit::editingFinished, this, [this] { m_plagesTouchees = true; });
            return t;
        };
        // Defaults match SaisiePlages: range 1 is 00:00-24:00, ranges 2 and 3 are 00:00-00:00, the
        // "empty" value.
        m_debut[size_t(r)] = boite("TxtPlageDeb", QStringLiteral("00:00"));
        m_fin[size_t(r)] = boite("TxtPlageFin", r == 0 ? QStringLiteral("24:00") : QStringLiteral("00:00"));
        l->addWidget(numero, r, 0);
        l->addWidget(m_debut[size_t(r)], r, 1);
        l->addWidget(new QLabel(QStringLiteral("-"), cadre), r, 2);
        l->addWidget(m_fin[size_t(r)], r, 3);
    }
    l->setColumnStretch(4, 1);
    cadre->setEnabled(m_mode != ModeSuppression);
    return cadre;
}

QWidget *AppartDialog::construitBoites()
{
    auto *cadre = new QGroupBox(QStringLiteral("Boîte aux lettres"), this);
    cadre->setObjectName("fraBoite");
    auto *l = new QVBoxLayout(cadre);
    auto *libelle = new QLabel(QStringLiteral("Sélectionner la boîte aux lettres associée à la clé"), cadre);
    libelle->setObjectName("lblBoite");
    libelle->setWordWrap(true);
    m_boites = new QListWidget(cadre);
    m_boites->setObjectName("LBoite");
    // With no current unit the list holds only the local technique entry.
    const CCentrale *centrale = ctx().centraleCourante;
    // Each item keeps its number in Qt::UserRole; chargeCle matches it against the apartment's
    // letter-box number and saisie returns it.
    const auto ajoute = [this](const QString &texte, qint16 numero) {
        auto *item = new QListWidgetItem(texte, m_boites);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, int(numero));
    };
    ajoute(LitTexte("Dynamique", "LocalTech", QStringLiteral("Local Technique")), 0);
    const qint16 nbBoites = centrale ? centrale->GetNbBoite() : 0;
    if (nbBoites > 0)
        ajoute(LitTexte("Dynamique", "LesBoites", QStringLiteral("Les boites")), 62);
    if (centrale && centrale->GetNbTableaux() > 0)
        ajoute(LitTexte("Dynamique", "LesTabs", QStringLiteral("Les tableaux")), 61);
    // Individual boxes are listed up to 60 even if the unit reports more. For example, 3 boxes and
    // no tables give: Local Technique (0), Les boites (62), Boite 1, 2, 3.
    for (qint16 n = 1; n <= nbBoites && n <= 60; ++n)
        ajoute(LitTexte("Dynamique", "Boite1", QStringLiteral("Boite")) + QLatin1Char(' ') + QString::number(n), n);
    m_boites->setMinimumWidth(libelle->fontMetrics().horizontalAdvance(QStringLiteral("Local Technique")) + 60);
    // Every tick goes through coche, which keeps a single box ticked.
    connect(m_boites, &QListWidget::itemChanged, this, &AppartDialog::coche);
    l->addWidget(libelle);
    l->addWidget(m_boites);
    cadre->setEnabled(m_mode != ModeSuppression);
    return cadre;
}

QWidget *AppartDialog::construitCommandes()
{
    auto *barre = new QWidget(this);
    auto *l = new QHBoxLayout(barre);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    const bool standard = m_genre == GenreDialogue::Standard;
    const auto bouton = [&](const char *nom, const char *nomFamille, const QString &legende, const QString &bulle) {
        auto *b = new QPushButton(legende, barre);
        // Standard forms use object names like "Cmdcre", the other families "CmdCre".
        b->setObjectName(QString::fromLatin1(standard ? nom : nomFamille));
        b->setToolTip(bulle);
        // Without auto-default, focus resting on another button does not take the Return key from
        // the mode's default button.
        b->setAutoDefault(false);
        l->addWidget(b);
        return b;
    };
    auto *creer
        = bouton("Cmdcre", "CmdCre", QStringLiteral("Créer"), QStringLiteral("Valider la création de l'appartement"));
    auto *modifier
        = bouton("Cmdmod", "CmdMod", QStringLiteral("Modifier"), QStringLiteral("Modifier l'appartement sélectionné"));
    auto *supprimer = bouton(
        "Cmdsup", "CmdSup", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'enregistrement sélectionné"));
    auto *quitter = bouton("Cmdqui", "CmdQui", QStringLiteral("Quitter"),
        objectName() == QLatin1String("P0005") ? QStringLiteral("Annuler la saisie et quitter")
                                               : QStringLiteral("Annuler la saisiie et quitter"));
    // Only the mode's command shows; Return presses it, Escape "Quitter".
    creer->setVisible(m_mode == ModeCreation);
    modifier->setVisible(m_mode == ModeModification);
    supprimer->setVisible(m_mode == ModeSuppression);
    creer->setDefault(m_mode == ModeCreation);
    modifier->setDefault(m_mode == ModeModification);
    supprimer->setDefault(m_mode == ModeSuppression);
    connect(creer, &QPushButton::clicked, this, &AppartDialog::creer);
    connect(modifier, &QPushButton::clicked, this, &AppartDialog::modifier);
    connect(supprimer, &QPushButton::clicked, this, &AppartDialog::supprimer);
    // Quitter closes without any check or change.
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);
    return barre;
}

void AppartDialog::titre()
{
    // The RTC and letter-box families have their own title keys; Standard uses shared ones.
    const bool propre = m_genre != GenreDialogue::Standard;
    switch (m_mode) {
    case ModeCreation:
        if (propre) {
            termine("Creer", QStringLiteral("/ Paramètres d'entrée"));
        } else {
            // Its text begins with a blank of its own.
            termine("Titre", QStringLiteral(" / Paramètres d'entrée"));
            // Collapses a doubled blank before the slash in the title termine produced, so the
            // result has a single blank.
            setWindowTitle(windowTitle().replace(QStringLiteral("  /"), QStringLiteral(" /")));
        }
        break;
    case ModeModification:
        termine(propre ? "Modifier" : "Modifie", QStringLiteral("/ Modification des paramètres d'entrée"));
        break;
    // Deletion, and any other mode, takes the deletion title.
    default:
        termine(propre ? "Supprimer" : "Supprime", QStringLiteral("/ Suppression d'un enregistrement"));
        break;
    }
}

void AppartDialog::chargeCle()
{
    const ContexteSelection &c = ctx();
    const CAppart *appart = c.appartCourant;
    const CCle *cle = c.cleCourante;
    if (const CCentrale *centrale = c.centraleCourante) {
        // Apartments are numbered from 1; names with blanks reduced, duplicates removed and sorted
        // without regard to case fill the combo even when no key is selected.
        QStringList noms;
        for (qint32 i = 1; i <= centrale->GetNbAppart(); ++i)
            noms.append(ReduitBlancs(centrale->GetAppart(i)->GetNom()));
        noms.removeDuplicates();
        noms.sort(Qt::CaseInsensitive);
        m_cboAppart->addItems(noms);
    }
    // Without a selected apartment and key the fields keep their defaults.
    if (!appart || !cle)
        return;
    m_cboAppart->setCurrentText(ReduitBlancs(appart->GetNom()));
    m_appart->setText(ReduitBlancs(appart->GetNom()));
    m_label->setText(ReduitBlancs(appart->GetLabel()));
    // A stored comment counts as touched, so it is carried over like a typed one.
    m_labelTouche = !m_label->text().isEmpty();
    m_serie->setText(cle->GetSerie());
    // Only ranges the key holds overwrite the boxes; a missing range keeps its default.
    for (int n = 1; n <= 3; ++n)
        if (const CPlage *plage = cle->GetPlage(n)) {
            m_debut[size_t(n - 1)]->setText(DebutPlage(plage->Get_Horaire()).toString());
            m_fin[size_t(n - 1)]->setText(FinPlage(plage->Get_Horaire()).toString());
        }
    const QString semaine = cle->GetSemaine();
    // Each '-' at position j unticks day j and marks the week touched; a string shorter than seven
    // leaves the later days ticked.
    if (semaine != TexteToutesSemaine())
        for (int j = 0; j < 7 && j < semaine.size(); ++j)
            if (semaine.at(j) == u'-') {
                m_jours[size_t(j)]->setChecked(false);
                m_semaineTouchee = true;
            }
    // Null entries (one-door families) are skipped; a stored closed door unticks its box, even a
    // hidden one, and marks the doors touched.
    for (int p = 1; p <= 4; ++p)
        if (QCheckBox *porte = m_portes[size_t(p - 1)]; porte && !cle->GetBoolporte(p)) {
            porte->setChecked(false);
            m_portesTouchees = true;
        }
    if (m_fiches) {
        if (m_genre == GenreDialogue::RTC) {
            m_fiches->setNumero(appart->GetNumTel());
        } else {
            m_fiches->setNumero(appart->GetNumCombine());
            // A handset number once given is not changed here.
            m_fiches->champNumero()->setReadOnly(!appart->GetNumCombine().isEmpty());
        }
        // Fills at most NbLignesFiche lines from the apartment's records.
        m_fiches->charge(*appart);
    }
    // Setting the state emits itemChanged, so coche runs and leaves this box as the only one
    // ticked.
    if (m_boites)
        for (int i = 0; i < m_boites->count(); ++i)
            if (m_boites->item(i)->data(Qt::UserRole).toInt() == appart->GetNumBoite())
                m_boites->item(i)->setCheckState(Qt::Checked);
}

SaisieAppart AppartDialog::saisie() const
{
    SaisieAppart s;
    SaisieCle &k = s.cle;
    const bool modification = m_mode == ModeModification;
    // The name comes from the combo in modification and from the line edit otherwise; champNom
    // names the widget to focus if the name is refused.
    k.nom = modification ? m_cboAppart->currentText() : m_appart->text();
    k.champNom = modification ? QStringLiteral("CboAppart") : QStringLiteral("TxtAppart");
    k.label = m_label->text();
    k.nbCles = m_nbCles->text();
    for (size_t j = 0; j < 7; ++j)
        k.jours[j] = m_jours[j]->isChecked();
    for (size_t p = 0; p < 4; ++p)
        k.portes[p] = m_portes[p] ? m_portes[p]->isChecked() : true;
    for (size_t r = 0; r < 3; ++r) {
        k.plages.debut[r] = m_debut[r]->text();
        k.plages.fin[r] = m_fin[r]->text();
    }
    k.labelTouche = m_labelTouche;
    k.semaineTouchee = m_semaineTouchee;
    k.portesTouchees = m_portesTouchees;
    k.plagesTouchees = m_plagesTouchees;
    s.serie = m_serie->text();
    if (m_fiches) {
        s.cadreFiches = true;
        s.lignes = m_fiches->lignes();
        // Follows the read-only state chargeCle gave the handset box: modifiable only while no
        // handset number is stored.
        s.combineModifiable = !m_fiches->champNumero()->isReadOnly();
        (m_genre == GenreDialogue::RTC ? s.numTel : s.numCombine) = m_fiches->numero();
    }
    if (m_boites)
        for (int i = 0; i < m_boites->count() && !s.boiteChoisie; ++i)
            if (m_boites->item(i)->checkState() == Qt::Checked) {
                s.boite = qint16(m_boites->item(i)->data(Qt::UserRole).toInt());
                s.boiteChoisie = true;
            }
    return s;
}

void AppartDialog::creer()
{
    SaisieAppart s = saisie();
    // The check may complete call numbers in s.lignes and change s.numCombine; they are written
    // back below before the refusal is acted on, so the boxes show what the check left even when
    // it refuses.
    const Refus r = VerifieCreation(ctx(), m_genre, s);
    if (m_fiches) {
        m_fiches->ecritAppels(s.lignes);
        if (m_genre == GenreDialogue::Standard)
            m_fiches->setNumero(s.numCombine);
    }
    if (!r.accepte()) {
        refuseChamp(r);
        return;
    }
    CreeAppartement(ctx(), m_genre, s);
    // The operation mode is cleared before the main window applies its new state.
    ctx().modeOperation = ModeAucun;
    principale().appliqueEtat(EtatEnregistrementCree);
    close();
}

void AppartDialog::modifier()
{
    SaisieAppart s = saisie();
    // The mode is set before the check, which receives the whole context.
    ctx().modeOperation = ModeModification;
    const Refus r = VerifieModification(ctx(), m_genre, s);
    if (m_fiches) {
        m_fiches->ecritAppels(s.lignes);
        if (m_genre == GenreDialogue::Standard)
            m_fiches->setNumero(s.numCombine);
    }
    if (!r.accepte()) {
        refuseChamp(r);
        return;
    }
    // Records are changed before the key's destination is resolved, so answering "No" below leaves
    // the record changes applied and only the key unchanged.
    ModifieFiches(ctx(), m_genre, s);
    CAppart *autre = nullptr;
    // CibleDeCle decides whether the key stays, moves to an existing apartment returned in autre
    // (Deplace), or needs a new apartment (Nouvel); the last two ask first.
    const CibleCle cible = CibleDeCle(ctx(), s, &autre);
    // The stored form of the name, in capitals for the move question and as is for the creation
    // question.
    const QString nom = TexteStockable(s.cle.nom);
    if (cible == CibleCle::Deplace
        && !Boite().question(LitMessage("MsgBox", "DeplaceCle",
            QStringLiteral("Voulez-vous déplacer la clé dans l'appartement X1 ?"), { nom.toUpper() })))
        return;
    if (cible == CibleCle::Nouvel
        && !Boite().question(
            LitMessage("MsgBox", "CreeAppart", QStringLiteral("Voulez-vous créer l'appartement X1 ?"), { nom })))
        return;
    ModifieCle(ctx(), m_genre, s, cible, autre);
    principale().appliqueEtat(EtatEnregistrementModifie);
    close();
}

void AppartDialog::supprimer()
{
    const Refus r = SupprimeCleCourante(ctx(), m_genre);
    if (!r.accepte()) {
        // In RTC a refusal is shown as a plain message with only OK; the other families use
        // refuse.
        if (m_genre == GenreDialogue::RTC)
            Boite().message(r.texte(), Prompter::Icone::Aucune, Prompter::Boutons::Ok, {});
        else
            refuse(r);
        return;
    }
    principale().appliqueEtat(EtatEnregistrementSupprime);
    close();
}

void AppartDialog::quitteNom()
{
    // With no current unit the name is not checked; a refused name goes through refuseChamp, which
    // may reset the box.
    if (const CCentrale *centrale = ctx().centraleCourante)
        if (const Refus r = VerifieNomAppartNeuf(*centrale, m_appart->text()); !r.accepte())
            refuseChamp(r);
}

void AppartDialog::quitteNbCles()
{
    const CCentrale *centrale = ctx().centraleCourante;
    // A non-numeric count or a missing unit gives no warning here.
    if (!centrale || !EstNumerique(m_nbCles->text()))
        return;
    // The unit's current key count plus the typed count, checked against the limit of this family
    // and code.
    const Refus r = LimiteCles(m_genre, m_code, centrale->GetNbCle(), m_nbCles->text().toLongLong());
    if (!r.accepte())
        Boite().avertissement(r.texte()); // the count stays as typed
}

void AppartDialog::coche(QListWidgetItem *item)
{
    // Unticking needs nothing; only a new tick clears the others.
    if (item->checkState() != Qt::Checked)
        return;
    // At most one box ticked: the one clicked last.
    const QSignalBlocker bloque(m_boites);
    for (int i = 0; i < m_boites->count(); ++i)
        if (m_boites->item(i) != item)
            m_boites->item(i)->setCheckState(Qt::Unchecked);
}
