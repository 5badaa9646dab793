/*
 * When first shown, the dialog queues a single status check for the next event-loop turn and runs
 * it through the window's transfer wrapper. The check reads the internet settings and asks
 * LitEtatMajInternet about the current unit, with a pump that lets events through and carries stop
 * requests. The result goes to the panel or to a message box, and the window then closes itself
 * after delaiFermetureMs. If there is no unit, a stop, a cancellation or no internet, it calls the
 * wrapper's ferme instead. Closing clears attenteInternet.
 */
#include "EtatInternetDialog.h"

#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "model/CCentrale.h"
#include "remote/MajInternet.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

int EtatInternetDialog::delaiFermetureMs = 3000;

EtatInternetDialog::EtatInternetDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0026"))
    , m_transfert(*this, [] {}) // the exchange polls arretDemande()
{
    m_message = new QLabel(this);
    m_message->setObjectName("Message");
    m_message->setFrameShape(QFrame::Panel);
    m_message->setFrameShadow(QFrame::Sunken);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMinimumSize(300, 4 * m_message->fontMetrics().lineSpacing());
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_message);
    termine("Titre", QStringLiteral("/ Recherche de l'état de mise à jour"));
}

void EtatInternetDialog::message(const QString &texte)
{
    // CR LF pairs become single line feeds, so "a\r\nb" shows as two lines with no stray carriage
    // return.
    m_message->setText(QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void EtatInternetDialog::showEvent(QShowEvent *event)
{
    DialogueEdition::showEvent(event);
    // m_lance keeps a later showEvent, for example after the window is hidden and shown again,
    // from starting a second check.
    if (!m_lance) {
        m_lance = true;
        // The zero-delay timer lets the window paint before the check blocks inside the wrapper.
        QTimer::singleShot(0, this, [this] { m_transfert.execute([this] { verifie(); }); });
    }
}

void EtatInternetDialog::verifie()
{
    CCentrale *unite = ctx().centraleCourante;
    if (!unite) {
        // Without a current unit there is nothing to ask about, so the window is closed through
        // the wrapper at once.
        m_transfert.ferme();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ContexteInternet contexte;
    contexte.parametres = LitParametresInternet();
    contexte.modeDebug = Parametres().modeDebug;
    contexte.panneau = [this](const QString &texte) { message(texte); };
    // processEvents keeps the window responsive during the exchange; once a stop is requested, the
    // pump returns false and LitEtatMajInternet ends.
    contexte.pompe = [this] {
        QCoreApplication::processEvents();
        return !m_transfert.arretDemande();
    };
    const ResultatEtat r = LitEtatMajInternet(*unite, contexte);
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    if (m_transfert.arretDemande() || r.issue == IssueEtat::Annulee) {
        m_transfert.ferme();
        return;
    }
    if (r.boite) {
        // No internet is shown as information, and any other boxed outcome as a warning.
        Boite().message(r.texte,
            r.issue == IssueEtat::PasInternet ? Prompter::Icone::Information : Prompter::Icone::Avertissement,
            Prompter::Boutons::Ok, {});
        // With no internet the window closes at once; other boxed outcomes still close after the
        // pause.
        if (r.issue == IssueEtat::PasInternet) {
            m_transfert.ferme();
            return;
        }
    } else if (!r.texte.isEmpty()) {
        message(r.texte);
    }
    QTimer::singleShot(delaiFermetureMs, this, &QWidget::close);
}

void EtatInternetDialog::closeEvent(QCloseEvent *event)
{
    ctx().attenteInternet = false;
    DialogueEdition::closeEvent(event);
}
