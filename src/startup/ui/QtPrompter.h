/*
 * The concrete Prompter the program uses on screen. Each override opens a modal Qt dialog over the
 * active window and blocks until it closes.
 */
#pragma once

#include "startup/Prompter.h"

// The program's prompter: Qt message boxes and file dialogs.
class QtPrompter final : public Prompter {
public:
    Reponse message(const QString &texte, Icone icone, Boutons boutons, const QString &titre) override;
    QString fichierAOuvrir(const QString &titre, const QString &dossier, const QString &filtre) override;
    QString fichierAEnregistrer(const QString &titre, const QString &chemin, const QString &filtre) override;
    QString dossier(const QString &titre, const QString &depart) override;
};
