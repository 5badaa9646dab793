#include "DialogueEdition.h"

#include "MainWindow.h"
#include "editing/Verifications.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/ui/AppliqueLangue.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QWindow>

DialogueEdition::DialogueEdition(MainWindow &principale, const QString &formulaire)
    : QWidget(nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_principale(principale)
    , m_protocole(principale)
{
    setObjectName(formulaire);
    setWindowTitle(formulaire);
    setAttribute(Qt::WA_DeleteOnClose);
}

ContexteSelection &DialogueEdition::ctx()
{
    return m_principale.contexte();
}

void DialogueEdition::termine(const QString &cleMode, const QString &modeDefaut)
{
    TraduitFenetre(this);
    QString titre = windowTitle();
    if (!cleMode.isEmpty())
        titre += QLatin1Char(' ') + LitTexte(objectName(), cleMode, modeDefaut);
    setWindowTitle(titre);
    setFixedSize(sizeHint());
}

void DialogueEdition::ouvre()
{
    m_principale.ouvreDialogue(this);
    m_protocole.ouverture();
    winId(); // the native window exists: it stays over the main window
    if (windowHandle() && m_principale.windowHandle())
        windowHandle()->setTransientParent(m_principale.windowHandle());
    move(m_principale.geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void DialogueEdition::refuse(const Refus &refus)
{
    Boite().avertissement(refus.texte());
    if (refus.champ.isEmpty())
        return;
    QWidget *champ = findChild<QWidget *>(refus.champ);
    if (!champ)
        champ = m_principale.findChild<QWidget *>(refus.champ);
    if (auto *texte = qobject_cast<QLineEdit *>(champ); texte && refus.vider)
        texte->clear();
    if (champ)
        champ->setFocus();
}

void DialogueEdition::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_protocole.fermeture();
}
