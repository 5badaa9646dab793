/*
 * Shows the intercom records of one apartment: a number box (handset or telephone) and
 * NbLignesFiche lines of name, identifier, call number, display group and a hidden telephone box.
 * The dialog reads the lines with lignes(), writes completed call numbers back with ecritAppels,
 * and loads an apartment with charge. Leaving the number box or a call-number box emits
 * numeroQuitte or appelQuitte(line). The dialog answers these with the DialogueAppart helpers
 * here, which check the text and route refusals through refuseChamp.
 */
#include "CadreFiches.h"

#include "MainWindow.h"
#include "editing/EditionAppart.h"
#include "model/CAppart.h"
#include "model/FormesTexte.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
QLineEdit *boite(const char *nom, int ligne, int longueur, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    // Object names carry the line index, e.g. NomIndexe("Txtnom", 2) gives "Txtnom(2)", so
    // refusals can find the box by name.
    t->setObjectName(NomIndexe(nom, ligne));
    t->setMaxLength(longueur);
    // Room for the whole text in the widest capitals.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QString(longueur, u'W')) / 2 + 24);
    return t;
}
} // namespace

CadreFiches::CadreFiches(Numero numero, const QString &libelle, bool groupeVide, QWidget *parent)
    : QGroupBox(QStringLiteral("Noms affichés sur la Platine"), parent)
    , m_groupeVide(groupeVide)
{
    setObjectName("fraPlatine");
    auto *l = new QGridLayout(this);
    auto *libelleNumero = new QLabel(libelle, this);
    m_numero = new QLineEdit(this);
    if (numero == Numero::Combine) {
        libelleNumero->setObjectName("lblNum");
        m_numero->setObjectName("TxtNum");
        m_numero->setMaxLength(4);
    } else {
        libelleNumero->setObjectName("lblTelApp");
        m_numero->setObjectName("TxtTelApp");
        // A handset number takes 4 characters, a telephone number 12.
        m_numero->setMaxLength(12);
    }
    l->addWidget(libelleNumero, 0, 0, 1, 1);
    l->addWidget(m_numero, 0, 1, 1, 1);
    connect(m_numero, &QLineEdit::editingFinished, this, &CadreFiches::numeroQuitte);

    const char *const titres[][2] = { { "lblNom", "Nom" }, { "lblId", "Identifiant" }, { "lblAppel", "N° Appel" },
        { "lblAffiche", "Affichage" } };
    for (int c = 0; c < 4; ++c) {
        auto *t = new QLabel(QString::fromUtf8(titres[c][1]), this);
        t->setObjectName(QString::fromLatin1(titres[c][0]));
        l->addWidget(t, 1, c);
    }
    for (int i = 0; i < NbLignesFiche; ++i) {
        const size_t k = size_t(i);
        m_nom[k] = boite("Txtnom", i, 12, this);
        m_id[k] = boite("TxtId", i, 12, this);
        m_appel[k] = boite("TxtAppel", i, 4, this);
        m_tel[k] = boite("TxtTel", i, 12, this);
        m_tel[k]->hide(); // a record's own telephone number, never shown
        m_groupe[k] = new QComboBox(this);
        m_groupe[k]->setObjectName(NomIndexe("CboAffiche", i));
        m_groupe[k]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Items go in group order from GroupePremier to GroupePasAffiche, so an item's index is
        // its group number; chargeLigne relies on that.
        for (qint16 g = GroupePremier; g <= GroupePasAffiche; ++g)
            m_groupe[k]->addItem(TexteGroupe(g));
        // With groupeVide the combos start with no selection, so lignes() reports an empty group
        // text.
        m_groupe[k]->setCurrentIndex(groupeVide ? -1 : GroupeNormal);
        l->addWidget(m_nom[k], 2 + i, 0);
        l->addWidget(m_id[k], 2 + i, 1);
        l->addWidget(m_appel[k], 2 + i, 2);
        l->addWidget(m_groupe[k], 2 + i, 3);
        // The line index is captured so the dialog knows which call number was left.
        connect(m_appel[k], &QLineEdit::editingFinished, this, [this, i] { emit appelQuitte(i); });
    }
}

LignesFiche CadreFiches::lignes() const
{
    LignesFiche l;
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = { m_nom[i]->text(), m_id[i]->text(), m_appel[i]->text(), m_groupe[i]->currentText(), m_tel[i]->text() };
    return l;
}

void CadreFiches::ecritAppels(const LignesFiche &lignes)
{
    for (size_t i = 0; i < lignes.size(); ++i)
        if (m_appel[i]->text() != lignes[i].appel)
            m_appel[i]->setText(lignes[i].appel);
}

QString CadreFiches::numero() const
{
    return m_numero->text();
}

void CadreFiches::setNumero(const QString &numero)
{
    m_numero->setText(numero);
}

void CadreFiches::chargeLigne(int ligne, const CPlatine &fiche)
{
    const size_t k = size_t(ligne);
    m_nom[k]->setText(fiche.GetNom());
    m_id[k]->setText(fiche.GetId());
    m_appel[k]->setText(fiche.GetNumAppel());
    // A stored group outside 0-3 clears the selection.
    m_groupe[k]->setCurrentIndex(fiche.GetGroupe() >= 0 && fiche.GetGroupe() <= 3 ? fiche.GetGroupe() : -1);
    m_tel[k]->setText(fiche.GetNumTel());
}

void CadreFiches::charge(const CAppart &appart)
{
    // Records are numbered from 1; lines beyond the apartment's record count keep their current
    // contents.
    for (int i = 0; i < NbLignesFiche && i < appart.GetNbPlatine(); ++i)
        chargeLigne(i, *appart.GetPlatine(i + 1));
}

void CadreFiches::masqueLignesApres(int derniere)
{
    for (size_t i = size_t(derniere) + 1; i < m_nom.size(); ++i)
        for (QWidget *w : { static_cast<QWidget *>(m_nom[i]), static_cast<QWidget *>(m_id[i]),
                 static_cast<QWidget *>(m_appel[i]), static_cast<QWidget *>(m_groupe[i]) })
            w->hide();
}

void CadreFiches::lectureSeule()
{
    m_numero->setReadOnly(true);
    for (size_t i = 0; i < m_nom.size(); ++i) {
        m_nom[i]->setReadOnly(true);
        m_id[i]->setReadOnly(true);
        m_appel[i]->setReadOnly(true);
        // A combo has no read-only mode, so it is disabled instead.
        m_groupe[i]->setEnabled(false);
    }
}

void DialogueAppart::refuseChamp(const Refus &refus)
{
    // A null remetA leaves the box alone; an empty but non-null one empties it. The box is found
    // by object name among all descendants.
    if (!refus.remetA.isNull())
        if (auto *boite = findChild<QLineEdit *>(refus.champ))
            boite->setText(refus.remetA);
    refuse(refus);
}

void DialogueAppart::quitteAppel(CadreFiches *cadre, int ligne, bool superieurAZero)
{
    QLineEdit *appel = cadre->appel(ligne);
    // In RTC an empty call number is accepted on leaving.
    if (superieurAZero && appel->text().isEmpty())
        return;
    const Refus r = VerifieNumAppel(appel->text(), ligne, superieurAZero);
    if (!r.accepte()) {
        refuseChamp(r);
        return;
    }
    if (superieurAZero)
        appel->setText(CompleteQuatre(appel->text()));
}

void DialogueAppart::quitteTelephone(CadreFiches *cadre, const char *cle, const QString &defaut)
{
    QLineEdit *champ = cadre->champNumero();
    bool ok = false;
    // Blanks are removed, e.g. "01 23" becomes "0123"; any other refused character makes ok false.
    const QString numero = NormaliseNumTel(champ->text(), &ok);
    if (!ok) {
        refuseChamp(VerifieNumTel(champ->text()));
        return;
    }
    // Only a changed result is written back.
    if (numero != champ->text())
        champ->setText(numero);
    const CCentrale *centrale = ctx().centraleCourante;
    if (!centrale || numero.isEmpty())
        return;
    // The current apartment is excluded, so its own number is not reported as taken.
    const CAppart *autre = AppartDeNumTel(*centrale, numero, ctx().appartCourant);
    if (!autre)
        return;
    // Answering "No" empties the box and puts focus back in it.
    if (!Boite().question(LitMessage("MsgBox", QString::fromLatin1(cle), defaut, { autre->GetNom() }))) {
        champ->clear();
        champ->setFocus();
    }
}
