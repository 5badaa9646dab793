/*
 * Guards a window while a blocking operation runs. execute() sets m_enCours around the call. The
 * event filter turns a window close into a stop request plus a deferred close. Once the operation
 * returns, the window is closed if a close was asked.
 */
#include "TransfertFenetre.h"

#include "startup/EtatCom.h"

#include <QCloseEvent>
#include <QWidget>

TransfertFenetre::TransfertFenetre(QWidget &fenetre, Arret arret)
    : m_fenetre(fenetre)
    , m_arretTransfert(std::move(arret))
{
    if (!m_arretTransfert)
        m_arretTransfert = [] { EtatCom().etat = EtatEchange::Stop; };
    m_fenetre.installEventFilter(this);
}

bool TransfertFenetre::execute(const std::function<void()> &operation)
{
    if (m_enCours)
        return false;
    m_enCours = true;
    m_arret = false;
    m_fermer = false;
    operation();
    m_enCours = false;
    // Stop goes back to Repos only when this window asked for it, so a Stop set by other code is
    // kept.
    if (m_arret && EtatCom().etat == EtatEchange::Stop)
        EtatCom().etat = EtatEchange::Repos; // the stop was served
    if (!m_fermer)
        return true;
    m_fenetre.close();
    return false;
}

void TransfertFenetre::arrete()
{
    if (!m_enCours || m_arret)
        return;
    m_arret = true;
    m_arretTransfert();
}

void TransfertFenetre::ferme()
{
    if (m_enCours)
        m_fermer = true;
    else
        m_fenetre.close();
}

std::function<bool(int, int)> TransfertFenetre::suivi(std::function<void(int, int)> affiche) const
{
    return [this, affiche = std::move(affiche)](int faits, int total) {
        if (affiche)
            affiche(faits, total);
        // The lambda reads m_arret on each call and captures this, so it must not outlive this
        // object.
        return !m_arret;
    };
}

bool TransfertFenetre::eventFilter(QObject *objet, QEvent *event)
{
    if (objet != &m_fenetre || event->type() != QEvent::Close || !m_enCours)
        return QObject::eventFilter(objet, event);
    // Refused for now: the code running the transfer still uses the window.
    event->ignore();
    m_fermer = true;
    arrete();
    return true;
}
