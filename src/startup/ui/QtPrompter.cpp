/*
 * Implements the Prompter dialogs with Qt. message() builds a modal QMessageBox over the active
 * window and maps the icon and button set onto Qt's. It then relabels the standard buttons from
 * the language file and turns the clicked button back into a Reponse. The three file methods pass
 * their arguments straight to the QFileDialog static functions.
 */
#include "QtPrompter.h"

#include "startup/Textes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

Prompter::Reponse QtPrompter::message(const QString &texte, Icone icone, Boutons boutons, const QString &titre)
{
    QMessageBox box(QApplication::activeWindow());
    // An empty title falls back to the program's name.
    box.setWindowTitle(titre.isEmpty() ? QStringLiteral("Dorvane") : titre);
    box.setText(texte);
    switch (icone) {
    case Icone::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icone::Avertissement:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icone::Erreur:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icone::Question:
        box.setIcon(QMessageBox::Question);
        break;
    // No icon is set, which leaves QMessageBox with none.
    case Icone::Aucune:
        break;
    }
    switch (boutons) {
    case Boutons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Boutons::OkAnnuler:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Boutons::OuiNon:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // The buttons speak the program's language whatever Qt's own catalogue
    // holds: their texts are language keys with French defaults.
    if (QAbstractButton *b = box.button(QMessageBox::Ok))
        b->setText(LitTexte("MsgBox", "BoutonOK", QStringLiteral("OK")));
    if (QAbstractButton *b = box.button(QMessageBox::Cancel))
        b->setText(LitTexte("MsgBox", "BoutonAnnuler", QStringLiteral("Annuler")));
    if (QAbstractButton *b = box.button(QMessageBox::Yes))
        b->setText(LitTexte("MsgBox", "BoutonOui", QStringLiteral("&Oui")));
    if (QAbstractButton *b = box.button(QMessageBox::No))
        b->setText(LitTexte("MsgBox", "BoutonNon", QStringLiteral("&Non")));
    // Escape or the close box gives the escape button's code: Cancel for OkAnnuler, No for OuiNon,
    // and the lone button for Ok. Each therefore closes as its negative answer.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Reponse::Oui;
    case QMessageBox::No:
        return Reponse::Non;
    case QMessageBox::Cancel:
        return Reponse::Annuler;
    // Ok, and any other code exec() may return, is reported as Ok.
    default:
        return Reponse::Ok;
    }
}

QString QtPrompter::fichierAOuvrir(const QString &titre, const QString &dossier, const QString &filtre)
{
    // An empty string means the user cancelled, and callers must treat it so.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), titre, dossier, filtre);
}

QString QtPrompter::fichierAEnregistrer(const QString &titre, const QString &chemin, const QString &filtre)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), titre, chemin, filtre);
}

QString QtPrompter::dossier(const QString &titre, const QString &depart)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), titre, depart);
}
