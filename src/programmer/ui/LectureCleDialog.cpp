/*
 * Key-reading dialog and the two decisions it uses. Ouvre creates the window and, on the next pass
 * of the event loop, runs demarre through m_transfert; once the programmer is found, a one-second
 * timer starts. Each timeout runs tick through m_transfert. tick stops the timer, opens the line
 * and reads a badge. ControleBadge decides what to do with it. A stored badge goes into the
 * current key, and the grid selection moves down through avance and choisitLigne. The line is then
 * closed and the timer restarted unless a close or stop is pending. Shared state: the ctx()
 * selection, m_derniere, m_enCours and m_ferme.
 */
#include "LectureCleDialog.h"

#include "ImagesCle.h"

#include "editing/ContenuGrille.h"
#include "editing/GrilleLignes.h"
#include "editing/GrilleModele.h"
#include "editing/GrilleVues.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "programmer/Identification.h"
#include "programmer/InfoBadge.h"
#include "programmer/ProgrammerSearch.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

DecisionBadge ControleBadge(
    const CCentrale &centrale, const CCle *courante, const QString &derniere, const QString &serie)
{
    // The last stored serial is checked first, then every key of every apartment, then the current
    // key.
    if (serie == derniere)
        return DecisionBadge::Existe;
    // Apartments and keys are numbered from 1 through their counts, inclusive.
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (qint32 k = 1; k <= appart->GetNbCle(); ++k)
            if (appart->GetCle(k)->GetSerie() == serie)
                return DecisionBadge::Existe;
    }
    // No current key, or a current key without a serial, gives Stocke.
    return courante && !courante->GetSerie().isEmpty() ? DecisionBadge::Remplace : DecisionBadge::Stocke;
}

void JournaliseBadge(CCentrale &centrale, const QString &ancienne, const QString &nouvelle)
{
    // Only units coded CodeProRTC keep a journal; for any other unit nothing is logged.
    CJournal *journal = centrale.GetCentrale() == CodeProRTC ? centrale.GetJournal() : nullptr;
    if (!journal)
        return;
    // The removal is logged before the addition, and only when an old serial is given.
    if (!ancienne.isEmpty())
        journal->Ajout(CAction(OpSupprCle, ancienne));
    journal->Ajout(CAction(OpAjoutCle, nouvelle));
}

namespace {
QString dynamique(const char *cle, const char *defaut)
{
    return LitTexte("Dynamique", QString::fromLatin1(cle), QString::fromUtf8(defaut));
}
} // namespace

LectureCleDialog::LectureCleDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0008"))
    , m_transfert(*this, [this] { m_timer->stop(); }) // a poll is short: it ends, no other starts
{
    m_message = new QLineEdit(this);
    m_message->setObjectName("TxtMessage");
    m_message->setReadOnly(true);
    m_message->setMinimumWidth(300);

    auto *cadre = new QGroupBox(QStringLiteral("Identité de la clé"), this);
    cadre->setObjectName("Frame1");
    m_cadre = new QLabel(cadre);
    m_cadre->setObjectName("Label1");
    m_cadre->setMinimumSize(260, 84);
    m_dessin = new QLabel(m_cadre);
    m_dessin->setObjectName("DessinCle");
    m_dessin->hide();
    m_couleur = new QLabel(m_cadre);
    m_couleur->setObjectName("CouleurCle");
    m_couleur->hide();
    auto *libelleSerie = new QLabel(QStringLiteral("Numéro de série"), cadre);
    libelleSerie->setObjectName("Label3");
    m_serie = new QLineEdit(cadre);
    m_serie->setObjectName("txtserie");
    m_serie->setReadOnly(true);
    m_serie->setMaxLength(8);
    m_mestral = new QCheckBox(QStringLiteral("Clé Mestral"), cadre);
    m_mestral->setObjectName("ChkMestral");
    m_mestral->setChecked(true);
    m_mestral->hide();
    auto *lc = new QGridLayout(cadre);
    lc->addWidget(m_cadre, 0, 0, 1, 2);
    lc->addWidget(libelleSerie, 1, 0);
    lc->addWidget(m_serie, 1, 1);

    auto *quitter = new QPushButton(QStringLiteral("Quitter"), this);
    quitter->setObjectName("Cmdqui");
    quitter->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { m_transfert.execute([this] { tick(); }); });

    auto *l = new QGridLayout(this);
    l->addWidget(m_message, 0, 0, 1, 2);
    l->addWidget(cadre, 1, 0, 1, 2);
    l->addWidget(quitter, 2, 1, Qt::AlignRight);

    ClosePort(m_control);
    termine("Titre", QStringLiteral("/ Lecture d'une clé"));
}

LectureCleDialog::~LectureCleDialog()
{
    ClosePort(m_control);
}

void LectureCleDialog::Ouvre(MainWindow &principale)
{
    // A QPointer lets the delayed call find out that the dialog was deleted before it ran.
    QPointer<LectureCleDialog> dialogue = new LectureCleDialog(principale);
    dialogue->ouvre();
    dialogue->move(principale.pos()); // over the main window's left and top
    // A zero delay runs the start after the window has been shown and pending events handled.
    QTimer::singleShot(0, dialogue, [dialogue] {
        if (!dialogue)
            return;
        LectureCleDialog *d = dialogue.data();
        d->m_transfert.execute([d] {
            if (d->demarre())
                d->m_timer->start();
        });
    });
}

bool LectureCleDialog::demarre()
{
    // With no programmer the dialog is closed, and the timer never starts.
    if (!LocateProg(m_control)) {
        m_transfert.ferme();
        return false;
    }
    // The port found stays in m_control.commPort; the line stays closed between polls and each
    // tick opens it again.
    ClosePort(m_control);
    // The installer may have closed the window during the search.
    if (m_transfert.arretDemande())
        return false;
    // A row is taken up only when the selected row lies within the grid.
    if (ctx().ligneSel >= 1 && ctx().ligneSel <= principale().grille().nombreLignes())
        choisitLigne();
    return true;
}

void LectureCleDialog::efface()
{
    m_derniere.clear();
    m_dessin->hide();
    m_couleur->hide();
    m_serie->clear();
}

void LectureCleDialog::montre(const QString &serie, const QString &libelle, int couleur)
{
    m_dessin->setPixmap(DessinCle(libelle.startsWith(QLatin1String("T-"))));
    m_couleur->setPixmap(DessinCouleur(couleur));
    for (QLabel *image : { m_dessin, m_couleur })
        image->resize(image->pixmap().size());
    // Both pictures side by side, centred on the frame's label.
    const int largeur = m_dessin->width() + 12 + m_couleur->width();
    const int gauche = (m_cadre->width() - largeur) / 2;
    m_dessin->move(gauche, (m_cadre->height() - m_dessin->height()) / 2);
    m_couleur->move(gauche + m_dessin->width() + 12, (m_cadre->height() - m_couleur->height()) / 2);
    m_dessin->show();
    m_couleur->show();
    m_serie->setText(serie);
}

void LectureCleDialog::tick()
{
    // Guards against re-entry during a poll and against a poll after the close.
    if (m_enCours || m_ferme)
        return;
    m_enCours = true;
    // Stopped for the length of the poll so that timeouts do not pile up; it restarts at the end.
    m_timer->stop();
    OpenPort(Parametres().modeLiaison, m_control.commPort, m_control);
    BadgeLu badge;
    const int lu = ReadBadge(m_control, badge);
    // 1 is a communication error; any other non-zero value is shown as waiting. efface also clears
    // m_derniere, so the same badge read again later is no longer caught by the last-serial test.
    if (lu != 0) {
        m_message->setText(
            lu == 1 ? dynamique("CleErrCom", "Erreur de com...") : dynamique("CleWait", "En attente..."));
        efface();
    } else {
        ContexteSelection &c = ctx();
        // With no current unit every badge counts as Existe, and nothing is stored.
        const DecisionBadge decision = c.centraleCourante
            ? ControleBadge(*c.centraleCourante, c.cleCourante, m_derniere, badge.serie)
            : DecisionBadge::Existe;
        bool stocker = decision != DecisionBadge::Existe;
        if (decision == DecisionBadge::Existe) {
            m_message->setText(dynamique("CleExiste", "Cette clé est déjà enrégistrée"));
        } else if (decision == DecisionBadge::Remplace) {
            const bool oui = Boite().question(LitTexte("MsgBox", "RemplaceCle",
                QStringLiteral("Voulez-vous remplacer la clé existante par la nouvelle clé !")));
            // A refusal moves the selection to the next row without closing at the end.
            if (!oui) {
                stocker = false;
                avance(false);
            }
        }
        // A Stocke or accepted Remplace decision does nothing when no key is current.
        if (stocker && c.cleCourante) {
            QByteArray info;
            const bool infoLue = GetGenInfo(m_control, badge.serie, badge.type, info) == 0;
            m_message->setText(TexteContenuBadge(badge.type, infoLue, info));
            montre(badge.serie, badge.libelle, badge.couleur);
            // Logged before stocke, because stocke overwrites the key's serial and GetSerie would
            // then return the new one.
            JournaliseBadge(*c.centraleCourante,
                decision == DecisionBadge::Remplace ? c.cleCourante->GetSerie() : QString(), badge.serie);
            stocke(badge.serie, badge.libelle, badge.couleur);
        }
    }
    ClosePort(m_control);
    m_enCours = false;
    // Restarted only while the window is open and no stop or close has been asked for.
    if (!m_ferme && !m_transfert.arretDemande() && !m_transfert.fermetureDemandee())
        m_timer->start();
}

void LectureCleDialog::stocke(const QString &serie, const QString &libelle, int couleur)
{
    // Never null here: tick calls stocke only when cleCourante is set.
    CCle *cle = ctx().cleCourante;
    cle->SetMestral(m_mestral->isChecked());
    cle->SetCouleur(couleur);
    // The serial is taken from the field montre just filled. QLineEdit::setText cuts text to the
    // maximum length of 8, while m_derniere keeps the full serial.
    cle->SetSerie(m_serie->text());
    // Type 1 for a label starting with "T-", the same test that picks the remote-control drawing.
    cle->SetTypecle(libelle.startsWith(QLatin1String("T-")) ? 1 : 0);
    // Remembered so that the same badge, still in the field a second later, gives Existe.
    m_derniere = serie;
    reecritLigne();
    // With true, the dialog closes once the last row has been stored.
    avance(true);
}

void LectureCleDialog::reecritLigne()
{
    const ContexteSelection &c = ctx();
    // Rows are rewritten only in the three key views; any other view leaves the row alone.
    if (!c.appartCourant || !c.cleCourante)
        return;
    QStringList ligne;
    switch (c.vueGrille) {
    case VueClesVirdel:
        ligne = LigneCleVirdel(*c.appartCourant, *c.cleCourante);
        break;
    case VueCles:
        ligne = LigneCle(*c.appartCourant, *c.cleCourante);
        break;
    case VueClesBoite:
        ligne = LigneCleBoite(*c.appartCourant, *c.cleCourante);
        break;
    default:
        return;
    }
    principale().grille().remplaceLigne(c.ligneSel, ligne);
}

// With 5 rows: from row 3 the selection moves to 4 and true is returned. From row 5 with
// fermeEnFin, the selection stays on 5, the dialog closes and false is returned; without
// fermeEnFin, true is returned. From a row past 5, the dialog closes only with fermeEnFin, and
// !fermeEnFin is returned.
bool LectureCleDialog::avance(bool fermeEnFin)
{
    ContexteSelection &c = ctx();
    GrilleModele &grille = principale().grille();
    const int dernier = grille.nombreLignes();
    if (c.ligneSel > dernier) {
        if (fermeEnFin)
            m_transfert.ferme();
        return !fermeEnFin;
    }
    if (c.ligneSel + 1 > dernier) {
        if (!fermeEnFin)
            return true; // the selection stays on the last row
        c.lignePrec = c.ligneSel;
        c.ligneSel = c.lignePrec = dernier;
        m_transfert.ferme();
        return false;
    }
    c.lignePrec = c.ligneSel;
    ++c.ligneSel;
    // The new row is selected and the previous one is passed along with it.
    grille.selectionneLigne(c.ligneSel, c.ligneSel - 1);
    choisitLigne();
    return true;
}

void LectureCleDialog::choisitLigne()
{
    ContexteSelection &c = ctx();
    const QStringList ligne = principale().grille().ligne(c.ligneSel);
    ChoisitDepuisLigne(c, ligne);
    if (!c.appartCourant || !EstVueCles(c.vueGrille))
        return;
    // Among keys that look alike (new keys without a serial), the first one
    // not yet read: a column of badges fills them in order.
    const std::unique_ptr<CCleVirdel> montree
        = c.vueGrille == VueClesVirdel ? CleVirdelDeLigne(ligne) : CleDeLigne(ligne);
    // When no position is found, the key set by ChoisitDepuisLigne stays current.
    const qint32 position = montree ? c.appartCourant->GetPosCle(*montree) : -1;
    if (position >= 1)
        c.cleCourante = c.appartCourant->GetCle(position);
}

void LectureCleDialog::closeEvent(QCloseEvent *event)
{
    // Set first, so a poll still running does not restart the timer.
    m_ferme = true;
    m_timer->stop();
    ClosePort(m_control);
    MainWindow &fenetre = principale();
    fenetre.grille().deselectionneLigne(ctx().ligneSel);
    fenetre.appliqueEtat(12); // Cmdmodifier, Cmdsupprimer, cmdLireCle, CmdDupliquer disabled
    DialogueEdition::closeEvent(event);
}
