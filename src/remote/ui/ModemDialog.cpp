/*
 * Drives a modem update of the current unit through the telephony control m_controle and a CMAJRTC
 * session. Ouvre shows the window; on the next event-loop turn, active lists the voice modems,
 * fills the number and password from the unit and creates the session, whose estimated time
 * appears in the panel. Mise à jour runs metAJour inside the transfer wrapper: it checks the
 * fields, hands them to the session and the unit, and waits in LanceMAJ. Meanwhile m_controle's
 * callbacks update the panel and start the countdown timer, and tic moves the progress bar.
 * m_inutilisable records that telephony could not be set up, so CutTAPI is then never called.
 */
#include "ModemDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "remote/MajModem.h"
#include "remote/MajRTC.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// Serves both as the dialog's identifier and as the key under which Ouvre is registered.
const QString Section = QStringLiteral("P0024");

// Shared by the stop callback and by metAJour after a stopped session.
QString texteArret()
{
    return LitTexte("Dynamique", "MAJArretee",
        QStringLiteral("Mise à jour arrêtée.*/*« Mise à jour » la reprend où elle s'est arrêtée."));
}
} // namespace

ModemDialog::ModemDialog(MainWindow &principale)
    : DialogueEdition(principale, Section)
    , m_transfert(*this, [this] {
        // m_enCours is true only while metAJour waits in LanceMAJ, so before that there is no
        // session to stop.
        if (!m_enCours)
            return; // still checking what was typed: nothing to stop
        // The session ends at its next wait; the reply awaited is given up.
        m_session->Arrete();
        // abandon also makes the next tic stop the countdown.
        m_controle.abandon = true;
        montre(texteArret());
    })
{
    auto *lblModem = new QLabel(QStringLiteral("Liste des modems disponibles"), this);
    lblModem->setObjectName("LblModem");
    m_modem = new QComboBox(this);
    m_modem->setObjectName("CboModem");
    m_modem->setMinimumWidth(260);
    auto *lblNum = new QLabel(QStringLiteral("Numéro à appeler :"), this);
    lblNum->setObjectName("LblNum");
    m_num = new QLineEdit(this);
    m_num->setObjectName("TxtNum");
    m_num->setMaxLength(20);
    auto *lblPasse = new QLabel(QStringLiteral("Mot de passe  : "), this);
    lblPasse->setObjectName("LblPasse");
    m_passe = new QLineEdit(this);
    m_passe->setObjectName("TxtPasse");
    m_passe->setEchoMode(QLineEdit::Password);
    m_passe->setMaxLength(8);
    m_totale = new QCheckBox(QStringLiteral("Mise à jour totale de la centrale"), this);
    m_totale->setObjectName("ChkMAJTotale");
    m_message = new QLabel(this);
    m_message->setObjectName("Message");
    m_message->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(m_message->fontMetrics().lineSpacing() * 3 + 8);
    m_barre = new QProgressBar(this);
    m_barre->setObjectName("Barre");
    // A 0..1 range at value 0 shows an empty bar until metAJour sets the real range.
    m_barre->setRange(0, 1);
    m_barre->setValue(0);
    m_barre->setTextVisible(false);
    m_maj = new QPushButton(QStringLiteral("Mise à jour"), this);
    m_maj->setObjectName("CmdMAJ");
    m_maj->setToolTip(QStringLiteral("Mettre à jour la sauvegarde de la centrale"));
    m_maj->setDefault(true);
    m_quitter = new QPushButton(QStringLiteral("Quitter"), this);
    m_quitter->setObjectName("cmdQuite");
    m_quitter->setToolTip(QStringLiteral("Annuler la mise à jour et quitter"));
    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(IntervalleDecompteMs);

    auto *l = new QGridLayout(this);
    l->addWidget(lblModem, 0, 0, 1, 2);
    l->addWidget(m_modem, 1, 0, 1, 2);
    l->addWidget(lblNum, 2, 0);
    l->addWidget(m_num, 2, 1);
    l->addWidget(lblPasse, 3, 0);
    l->addWidget(m_passe, 3, 1);
    l->addWidget(m_totale, 4, 0, 1, 2);
    l->addWidget(m_message, 5, 0, 1, 2);
    l->addWidget(m_barre, 6, 0, 1, 2);
    auto *commandes = new QHBoxLayout;
    commandes->addStretch();
    commandes->addWidget(m_maj);
    commandes->addWidget(m_quitter);
    l->addLayout(commandes, 7, 0, 1, 2);

    connect(m_maj, &QPushButton::clicked, this, [this] { m_transfert.execute([this] { metAJour(); }); });
    connect(m_quitter, &QPushButton::clicked, this, &ModemDialog::quitte);
    connect(m_totale, &QCheckBox::clicked, this, &ModemDialog::totale);
    connect(m_timer, &QTimer::timeout, this, &ModemDialog::tic);
    // Choosing a modem remembers it at once.
    connect(m_modem, &QComboBox::activated, this, [this](int index) {
        // activated can report -1; only a real entry is remembered.
        if (index >= 0)
            MemoriseModem(m_modem->itemText(index));
    });

    termine("Titre", QStringLiteral("/ Mise à jour centrale par modem"));

    // An empty text only re-checks the countdown. The timer runs only while the call is connected
    // and a session is in progress, and a later call restarts its interval.
    m_controle.afficheMessage = [this](const QString &texte) {
        if (!texte.isEmpty())
            montre(texte);
        // The countdown runs while the call is connected.
        if (m_controle.etatAppel == EtatAppel::Connecte && m_enCours)
            m_timer->start();
    };
    // Lets m_controle stop the countdown, for example when the call ends.
    m_controle.arreteMinuterie = [this] { m_timer->stop(); };
}

ModemDialog::~ModemDialog()
{
    // The callbacks are cleared first, so nothing that m_controle calls during CutTAPI reaches the
    // dialog while it is being destroyed.
    m_controle.afficheMessage = {};
    m_controle.arreteMinuterie = {};
    // If telephony could never be set up, there is nothing to release.
    if (!m_inutilisable)
        m_controle.CutTAPI();
}

void ModemDialog::enregistre(MainWindow &principale)
{
    principale.enregistreFenetre(Section, [](MainWindow &m) { Ouvre(m); });
}

void ModemDialog::Ouvre(MainWindow &principale)
{
    // If the window is destroyed before the queued call runs, the QPointer is null and active is
    // skipped.
    QPointer<ModemDialog> dialogue = new ModemDialog(principale);
    dialogue->ouvre();
    // The window shows first; the modems are probed once it is there.
    QTimer::singleShot(0, dialogue, [dialogue] {
        if (dialogue)
            dialogue->active();
    });
}

bool ModemDialog::listeModems()
{
    // The fields and buttons stay disabled while the modems are probed.
    saisie(false);
    repaint(); // the window is on screen before the probing's first wait
    bool utilisable = false;
    m_transfert.execute([this, &utilisable] {
        // The voice modems of the telephony service, then the service is
        // released again (each call creates it anew).
        utilisable = m_controle.InitTAPI();
        if (!utilisable)
            return;
        for (const AdresseTelephonie &adresse : m_controle.adresses())
            if (adresse.fournisseur == QLatin1String(FournisseurModem))
                m_modem->addItem(adresse.nom);
        m_controle.CutTAPI();
        QStringList noms;
        for (int i = 0; i < m_modem->count(); ++i)
            noms.append(m_modem->itemText(i));
        // Selects the remembered modem among the names just listed.
        m_modem->setCurrentIndex(PositionModemMemorise(noms));
    });
    // If a close was requested during the probe, nothing is re-enabled and no warning appears;
    // active then leaves the close to that request.
    if (m_transfert.fermetureDemandee())
        return false;
    saisie(true);
    if (utilisable)
        return true;
    // Set before the warning, so the destructor and closeEvent skip CutTAPI from now on.
    m_inutilisable = true;
    Boite().avertissement(LitTexte("MsgBox", "SysExpNonCompatible",
        QStringLiteral("Votre système d'exploitation*/*ne supporte pas l'utilisation*/*"
                       "de l'objet téléphonie TAPI3.0")));
    return false;
}

void ModemDialog::montre(const QString &texte)
{
    m_message->setText(QString(texte).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

bool ModemDialog::active()
{
    if (!listeModems()) {
        if (!m_transfert.fermetureDemandee())
            close();
        return false;
    }
    CCentrale *centrale = ctx().centraleCourante;
    if (!centrale) {
        close();
        return false;
    }
    m_passe->setText(centrale->GetMotdepasse());
    m_num->setText(centrale->GetNumTel());
    // A new interactive session for the current unit; its messages go to the panel.
    m_session = std::make_unique<CMAJRTC>(CMAJRTC::Role::Interactif);
    m_session->Init(centrale, [this](const QString &texte) { montre(texte); });
    m_session->maxEchecs = EchecsModem();
    montre(TexteTempsEstime(m_session->GetTpsMAJ()));
    return true;
}

void ModemDialog::totale(bool cochee)
{
    if (!m_session)
        return;
    if (cochee) {
        // clicked fires only for user actions, so setChecked(oui) reverts the tick when
        // GenereMAJTotale refuses, without calling totale again.
        const bool oui = m_session->GenereMAJTotale();
        m_totale->setChecked(oui);
        if (oui) {
            montre(TexteTempsEstime(m_session->GetTpsMAJ()));
            return;
        }
    }
    // Unticked, or the question answered No: back to the journal's changes.
    m_session->GenereMAJJrl();
    montre(TexteTempsEstime(m_session->GetTpsMAJ()));
}

void ModemDialog::saisie(bool active)
{
    m_maj->setEnabled(active);
    m_modem->setEnabled(active);
    m_num->setEnabled(active);
    m_passe->setEnabled(active);
    m_totale->setEnabled(active);
}

void ModemDialog::metAJour()
{
    CCentrale *centrale = ctx().centraleCourante;
    if (!m_session || !centrale)
        return;
    // The trimmed password goes to the session and the unit before the modem is checked, so it is
    // kept even if the modem choice is refused.
    const QString passe = m_passe->text().trimmed();
    if (passe.isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "MDPCenVide", QStringLiteral("Veuillez entrer le mot de passe de la centrale !")));
        m_passe->setFocus();
        return;
    }
    m_session->SetMDP(passe);
    centrale->SetMotdepasse(passe);
    if (m_modem->currentIndex() < 0 || m_modem->currentText().isEmpty()) {
        Boite().avertissement(
            LitTexte("MsgBox", "SelModem", QStringLiteral("Veuillez préciser le modem à utiliser !")));
        m_modem->setFocus();
        return;
    }
    const QString numero = m_num->text().trimmed();
    if (numero.isEmpty()) {
        Boite().avertissement(LitTexte("MsgBox", "NumTelCenVide",
            QStringLiteral("Veuillez entrer le numéro de téléphone*/*             "
                           "associée à la centrale !")));
        m_num->setFocus();
        return;
    }
    m_session->SetNumtel(numero);
    centrale->SetNumTel(numero);

    // cmdQuite stays enabled: during the session it stops it.
    saisie(false);
    m_enCours = true;
    // At least 1, so an estimate of 0 gives a 0..1 range instead of the busy indicator a 0..0
    // range would show.
    m_total = qMax(1, m_session->GetTpsMAJ());
    m_barre->setRange(0, m_total);
    m_barre->setValue(0);
    m_session->SetTelephonie(&m_controle, m_modem->currentText());
    // LanceMAJ returns when the session ends. The timer and telephony are then released and
    // m_enCours cleared, whatever the result.
    const bool reussi = m_session->LanceMAJ();
    m_timer->stop();
    m_controle.CutTAPI();
    m_enCours = false;
    if (reussi) {
        // On success the bar is filled, the unit's journal is stamped and the window is closed
        // through the wrapper.
        m_barre->setValue(m_barre->maximum());
        StampeJournalModem(*centrale, *m_session);
        m_transfert.ferme();
        return;
    }
    saisie(true);
    // The stop text replaces the panel only after a requested stop; other failures keep the
    // session's last message.
    if (m_transfert.arretDemande())
        montre(texteArret());
    m_barre->setValue(0);
}

void ModemDialog::quitte()
{
    // During a session the button only asks it to stop; when idle, the window closes through the
    // wrapper.
    if (m_enCours)
        m_transfert.arrete();
    else
        m_transfert.ferme();
}

void ModemDialog::tic()
{
    // The countdown stops without a session, after a stop, or when the call is not connected;
    // afficheMessage starts it again once connected.
    if (!m_session || m_controle.abandon || m_controle.etatAppel != EtatAppel::Connecte) {
        m_timer->stop();
        return;
    }
    // The next value comes from the session's remaining time and is written back to the session.
    const qint32 restant = DecompteSuivant(m_session->TempsRestant());
    m_session->SetTempsRestant(restant);
    // The range grows when the remaining time exceeds the first estimate, so the value never goes
    // negative: with a total of 100 and 130 remaining, the range becomes 0..130 at value 0.
    m_total = qMax(m_total, restant);
    m_barre->setRange(0, m_total);
    m_barre->setValue(m_total - restant);
    montre(TexteTempsRestant(restant));
}

void ModemDialog::closeEvent(QCloseEvent *event)
{
    // Closing stops the countdown and releases telephony unless it was unusable.
    m_timer->stop();
    if (!m_inutilisable)
        m_controle.CutTAPI();
    DialogueEdition::closeEvent(event);
}
