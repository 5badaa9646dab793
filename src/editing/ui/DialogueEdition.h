#pragma once

#include "editing/ProtocoleDialogue.h"

#include <QWidget>

class MainWindow;
class QAbstractButton;
class ClavierDialogue;
struct ContexteSelection;
struct Refus;

// Base of the editing dialogs: a fixed-size window of its own that follows
// the dialog protocol. Opening disables the main window; closing, however
// it happens, ends the operation (ModeOperation 3) and activates the main
// window again (grid refill and database write). The dialog deletes itself
// when closed.
//
// A dialog derives from it, builds its controls with their object names,
// captions and tool tips, calls termine() with its mode text, and is opened
// with `(new MyDialog(mainWindow))->ouvre()` (or from the opener it
// registers with MainWindow::enregistreFenetre). On success it changes the
// model through ctx(), calls principale().appliqueEtat(...) and close();
// a refusal goes through refuse() and the dialog stays open.
//
// Every dialog is at least as wide as its caption (sizeHint() counts it,
// and a caption changed later widens a fixed-size dialog), and has the
// keyboard of a dialog (ClavierDialogue): Escape presses its cancel
// command ("Cmdannuler", "cmdQuite" … or the one given to
// definitAnnulation), Return the default button.
class DialogueEdition : public QWidget {
    Q_OBJECT
public:
    DialogueEdition(MainWindow &principale, const QString &formulaire);

    void ouvre();

    // Counts the caption's width.
    QSize sizeHint() const override;

protected:
    MainWindow &principale() { return m_principale; }
    ContexteSelection &ctx();

    // After the controls are built: language texts, then the caption (own
    // caption, a space and the mode text of the form's section), fixed size.
    void termine(const QString &cleMode, const QString &modeDefaut);
    // A refused entry: its message, then the field emptied and focused.
    void refuse(const Refus &refus);

    // The button Escape presses, when its name does not say it.
    void definitAnnulation(QAbstractButton *bouton);

    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MainWindow &m_principale;
    ProtocoleDialogue m_protocole;
    ClavierDialogue *m_clavier;
};
