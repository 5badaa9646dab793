/*
 * Builds the apartment record dialog for two forms. P0021 uses the telephone number and checks it
 * on exit; any other form shows the handset number read-only. In modification the frame holds the
 * apartment's records, and Modifier checks the whole entry with VerifieFichesAppart and writes
 * back the completed call numbers before accepting or refusing. In deletion one read-only line
 * shows the current record and Supprimer deletes it. Ajouter une clé adds an empty key through the
 * model.
 */
#include "FichesDialog.h"

#include "MainWindow.h"
#include "editing/EditionAppart.h"
#include "editing/EtatAffichage.h"
#include "model/CCentrale.h"
#include "startup/Prompter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_rtc is true only for form P0021; it chooses the number kind, the captions and the language
// keys throughout.
FichesDialog::FichesDialog(MainWindow &principale, const QString &formulaire)
    : DialogueAppart(principale, formulaire)
    , m_mode(principale.contexte().modeOperation)
    , m_rtc(formulaire == QLatin1String("P0021"))
{
    m_fiches = new CadreFiches(m_rtc ? CadreFiches::Numero::Telephone : CadreFiches::Numero::Combine,
        m_rtc ? QStringLiteral("Numéro de Téléphone :") : QStringLiteral("Numéro de Combiné : "), false, this);
    // The handset number belongs to the apartment: shown, not typed.
    m_fiches->champNumero()->setReadOnly(!m_rtc);
    // Each call number is checked as the user leaves its box; this dialog passes false for
    // superieurAZero.
    connect(m_fiches, &CadreFiches::appelQuitte, this, [this](int ligne) { quitteAppel(m_fiches, ligne, false); });
    // Only the telephone form checks its number on exit, asking first when another apartment
    // already has it.
    if (m_rtc)
        connect(m_fiches, &CadreFiches::numeroQuitte, this, [this] {
            quitteTelephone(m_fiches, "NumTelExist",
                QStringLiteral("Ce numéro de téléphone existe déjà pour l'appartement X1 ,*/*voulez-vous conserver "
                               "tout de même ce numéro "));
        });

    auto *barre = new QHBoxLayout;
    barre->addStretch(1);
    // Captures barre by reference, so each button joins the bar in creation order.
    const auto bouton = [&](const char *nom, const QString &legende, const QString &bulle) {
        auto *b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setToolTip(bulle);
        b->setAutoDefault(false);
        barre->addWidget(b);
        return b;
    };
    auto *ajout = bouton("cmdAjoutCle", QStringLiteral("Ajouter une clé"), QStringLiteral("Programmer des clés"));
    auto *modifier = bouton("Cmdmod", QStringLiteral("Modifier"), QStringLiteral("Valider la saisie et quitter"));
    auto *supprimer
        = bouton("Cmdsup", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'enregistrement sélectionné"));
    auto *quitter = bouton("Cmdqui", QStringLiteral("Quitter"), QStringLiteral("Annuler la saisie et quitter"));
    connect(ajout, &QPushButton::clicked, this, &FichesDialog::ajouteCle);
    connect(modifier, &QPushButton::clicked, this, &FichesDialog::modifier);
    connect(supprimer, &QPushButton::clicked, this, &FichesDialog::supprimer);
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_fiches);
    l->addLayout(barre);

    const ContexteSelection &c = ctx();
    // With no current apartment the number box stays empty.
    if (const CAppart *appart = c.appartCourant)
        m_fiches->setNumero(m_rtc ? appart->GetNumTel() : appart->GetNumCombine());
    const bool suppression = m_mode == ModeSuppression;
    // Return presses the mode's command, Escape "Quitter".
    supprimer->setVisible(suppression);
    modifier->setVisible(!suppression);
    supprimer->setDefault(suppression);
    modifier->setDefault(!suppression);
    if (suppression) {
        // The telephone form keeps Ajouter une clé in deletion; the handset form hides it.
        if (!m_rtc)
            ajout->hide();
        m_fiches->masqueLignesApres(0);
        m_fiches->lectureSeule();
        if (c.platineCourante)
            m_fiches->chargeLigne(0, *c.platineCourante);
        // The two forms read their mode texts under different keys.
        termine(m_rtc ? "Supprimer" : "Supprime", QStringLiteral("/ Suppression de l'enregistrement"));
    } else {
        if (c.appartCourant)
            m_fiches->charge(*c.appartCourant);
        termine(m_rtc ? "Modifier" : "Modifie", QStringLiteral("/ Modification de l'enregistrement"));
    }
}

void FichesDialog::modifier()
{
    // The check runs in modification mode, whatever mode the dialog opened in.
    ctx().modeOperation = ModeModification;
    SaisieAppart s;
    s.cadreFiches = true;
    s.lignes = m_fiches->lignes();
    (m_rtc ? s.numTel : s.numCombine) = m_fiches->numero();
    const Refus r = VerifieFichesAppart(ctx(), s);
    // Written back before the verdict, so the completed call numbers show even when the entry is
    // refused.
    m_fiches->ecritAppels(s.lignes);
    if (!r.accepte()) {
        // refuseChamp gives the box its default text back before the message and the focus.
        refuseChamp(r);
        return;
    }
    ModifieFichesAppart(ctx(), s);
    principale().appliqueEtat(EtatEnregistrementModifie);
    close();
}

void FichesDialog::supprimer()
{
    // Deletes the current record without asking.
    SupprimeFicheCourante(ctx());
    principale().appliqueEtat(EtatEnregistrementSupprime);
    close();
}

void FichesDialog::ajouteCle()
{
    // On success the dialog stays open and nothing else changes here.
    if (const Refus r = AjouteCleVide(ctx()); !r.accepte())
        refuse(r);
}
