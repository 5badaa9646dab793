/*
 * Shows the current unit's name, telephone number and password, prefilled from the unit. "Mise à
 * jour" runs lance inside the window's transfer wrapper. lance checks the fields, writes the
 * number and password back into the unit, calls principale().active(), then calls
 * EnvoieMajInternet with a pump that processes events and reports stop requests. On success the
 * window disables Quitter and closes after delaiFermetureMs. Otherwise a box or panel text
 * explains the failure and Mise à jour is enabled again. Quitter stops a running transfer or
 * closes the window when idle.
 */
#include "MajInternetDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "remote/MajInternet.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int MajInternetDialog::delaiFermetureMs = 3000;

MajInternetDialog::MajInternetDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0025"))
    , m_transfert(*this, [] {}) // the exchange polls arretDemande()
{
    m_nom = new QLineEdit(this);
    m_nom->setObjectName("TxtNomCentrale");
    m_nom->setReadOnly(true);
    m_nom->setMinimumWidth(220);
    m_num = new QLineEdit(this);
    m_num->setObjectName("TxtNum");
    m_num->setMaxLength(32);
    m_passe = new QLineEdit(this);
    m_passe->setObjectName("TxtPasse");
    m_passe->setEchoMode(QLineEdit::Password);
    // The password field accepts at most 8 characters, the same limit as the modem dialog.
    m_passe->setMaxLength(8);
    auto *lblNom = new QLabel(QStringLiteral("Centrale :"), this);
    lblNom->setObjectName("LblNomCentrale");
    auto *lblNum = new QLabel(QStringLiteral("Numéro de téléphone de la centrale"), this);
    lblNum->setObjectName("LblNum");
    auto *lblPasse = new QLabel(QStringLiteral("Mot de passe  : "), this);
    lblPasse->setObjectName("LblPasse");
    auto *champs = new QFormLayout;
    champs->addRow(lblNom, m_nom);
    champs->addRow(lblNum, m_num);
    champs->addRow(lblPasse, m_passe);

    m_message = new QLabel(this);
    m_message->setObjectName("Message");
    m_message->setFrameShape(QFrame::Panel);
    m_message->setFrameShadow(QFrame::Sunken);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(4 * m_message->fontMetrics().lineSpacing());

    m_maj = new QPushButton(QStringLiteral("Mise à jour"), this);
    m_maj->setObjectName("CmdMAJ");
    m_maj->setToolTip(QStringLiteral("Mettre à jour la sauvegarde de la centrale"));
    m_maj->setDefault(true);
    m_quite = new QPushButton(QStringLiteral("Quitter"), this);
    m_quite->setObjectName("cmdQuite");
    m_quite->setToolTip(QStringLiteral("Annuler la mise à jour et quitter"));
    auto *commandes = new QHBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_maj);
    commandes->addWidget(m_quite);

    auto *l = new QVBoxLayout(this);
    l->addLayout(champs);
    l->addWidget(m_message);
    l->addLayout(commandes);

    // lance runs inside the transfer wrapper, whose enCours() and arretDemande() are what quitte
    // and the pump consult.
    connect(m_maj, &QPushButton::clicked, this, [this] { m_transfert.execute([this] { lance(); }); });
    connect(m_quite, &QPushButton::clicked, this, &MajInternetDialog::quitte);

    // Without a current unit the fields stay empty, and lance returns without doing anything.
    if (const CCentrale *unite = ctx().centraleCourante) {
        m_passe->setText(unite->GetMotdepasse());
        m_num->setText(unite->GetNumTel());
        m_nom->setText(unite->GetNom());
        // Cursor at 0 so that a name longer than the field shows its beginning.
        m_nom->setCursorPosition(0);
    }
    termine("Titre", QStringLiteral("/ Mise à jour par Internet"));
}

void MajInternetDialog::message(const QString &texte)
{
    m_message->setText(QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void MajInternetDialog::lance()
{
    CCentrale *unite = ctx().centraleCourante;
    const CResidence *residence = ctx().residenceCourante;
    // Without a current unit or residence the click does nothing and shows nothing.
    if (!unite || !residence)
        return;
    // The checks run in order: password, then an empty number, then a digits-only number. Each
    // failure focuses its field and returns before anything is written into the unit.
    if (m_passe->text().isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "MDPCenVide", QStringLiteral("Veuillez entrer le mot de passe de la centrale !")));
        m_passe->setFocus();
        return;
    }
    if (m_num->text().isEmpty()) {
        Boite().avertissement(LitTexte("MsgBox", "NumTelCenVide",
            QStringLiteral("Veuillez entrer le numéro de téléphone*/*             "
                           "associée à la centrale !")));
        m_num->setFocus();
        return;
    }
    // The number names the unit's folder on the server.
    if (!EstNumeroSimple(m_num->text())) {
        Boite().avertissement(LitTexte("MsgBox", "NumTelCenChiffres",
            QStringLiteral("Le numéro de téléphone de la centrale ne doit*/*"
                           "contenir que des chiffres !")));
        m_num->setFocus();
        return;
    }
    // The unit takes the typed values only after every check has passed, so a refused entry leaves
    // it unchanged.
    unite->SetMotdepasse(m_passe->text());
    unite->SetNumTel(m_num->text());
    // The program's own database is saved as it stands.
    principale().active();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabled for the whole send, so a click delivered by the pump's processEvents cannot start a
    // second send.
    m_maj->setEnabled(false);
    ContexteInternet contexte;
    contexte.parametres = LitParametresInternet();
    contexte.modeDebug = Parametres().modeDebug;
    contexte.panneau = [this](const QString &texte) { message(texte); };
    // Returning false once a stop is requested ends EnvoieMajInternet, which then reports
    // IssueInternet::Annulee.
    contexte.pompe = [this] {
        QCoreApplication::processEvents();
        return !m_transfert.arretDemande();
    };
    const ResultatEnvoi r = EnvoieMajInternet(*residence, *unite, QDateTime::currentDateTime(), contexte);
    QApplication::restoreOverrideCursor();

    switch (r.issue) {
    case IssueInternet::Reussie:
        // Quitter is disabled for the pause, so after a complete upload the window closes only
        // through the timer. The return also skips re-enabling Mise à jour.
        m_quite->setEnabled(false);
        QTimer::singleShot(delaiFermetureMs, this, &QWidget::close);
        return;
    case IssueInternet::PasInternet:
        // The no-internet text depends on r.connexion and appears in a box. The button is enabled
        // again afterwards, so the user can retry.
        Boite().message(TextePasInternet(r.connexion), Prompter::Icone::Information, Prompter::Boutons::Ok, {});
        break;
    case IssueInternet::Annulee:
        message(LitTexte("Dynamique", "EnvoiInterrompu", QStringLiteral("Envoi interrompu.")));
        break;
    default: {
        // An empty text from TexteEchecEnvoi leaves the panel as the transfer last set it.
        const QString texte = TexteEchecEnvoi(r, contexte.modeDebug);
        if (!texte.isEmpty())
            message(texte);
        break;
    }
    }
    m_maj->setEnabled(true);
}

void MajInternetDialog::quitte()
{
    // A running transfer is only asked to stop; the window stays open, and a second click once it
    // is idle closes it.
    if (m_transfert.enCours())
        m_transfert.arrete();
    else
        close();
}
