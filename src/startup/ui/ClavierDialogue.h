#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QWidget;

// What every dialog window of the program shares, whatever its base class:
// a width that shows its whole caption, and the keyboard of a dialog.

// Smallest window width at which the caption fits in the title bar (its
// text in the title font, plus room for the icon and the close box),
// never more than the screen's available width.
int LargeurPourTitre(const QWidget *fenetre, const QString &titre);
// The window made at least that wide (a fixed-size window keeps its height).
void ElargitPourTitre(QWidget *fenetre);

// The keyboard of a dialog: Escape presses its cancel command (or closes
// the window, which follows the same path), Return and Enter press the
// focused push button or else the default one. The cancel command is the
// button given, else the first button whose name says it ("Cmdannuler",
// "cmdQuite", "Cmdquitter", "cmdFermer" …). Return typed in a text box
// presses the default button once (a text box's own returnPressed handler
// is not run as well), when the window has one, after leaving the box as a
// click would (its exit checks run; one that refuses stops the command).
class ClavierDialogue : public QObject {
    Q_OBJECT
public:
    // Installs itself on the window and on every text box it holds now.
    explicit ClavierDialogue(QWidget *fenetre);

    void definitAnnulation(QAbstractButton *bouton) { m_annulation = bouton; }
    // Text boxes added after construction.
    void suitChamps();

    QAbstractButton *annulation() const;
    QAbstractButton *boutonParDefaut() const;

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    QWidget *m_fenetre;
    QAbstractButton *m_annulation = nullptr;
};

// A ClavierDialogue for the window (created once, child of the window).
ClavierDialogue *InstalleClavierDialogue(QWidget *fenetre);
