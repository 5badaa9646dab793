#pragma once

#include <QString>

// Every message box, question and file chooser of the program goes through
// this interface. The application shows real dialogs; tests script the
// answers and record what was shown.
class Prompter {
public:
    enum class Icone { Aucune, Information, Avertissement, Erreur, Question };
    enum class Boutons { Ok, OkAnnuler, OuiNon };
    enum class Reponse { Ok, Annuler, Oui, Non };

    virtual ~Prompter() = default;

    virtual Reponse message(const QString &texte, Icone icone, Boutons boutons, const QString &titre) = 0;
    // Empty result: the installer cancelled.
    virtual QString fichierAOuvrir(const QString &titre, const QString &dossier, const QString &filtre) = 0;
    virtual QString fichierAEnregistrer(const QString &titre, const QString &chemin, const QString &filtre) = 0;
    virtual QString dossier(const QString &titre, const QString &depart) = 0;

    // Shortcuts for the common shapes.
    void information(const QString &texte) { message(texte, Icone::Information, Boutons::Ok, {}); }
    void avertissement(const QString &texte) { message(texte, Icone::Avertissement, Boutons::Ok, {}); }
    void erreur(const QString &texte) { message(texte, Icone::Erreur, Boutons::Ok, {}); }
    bool question(const QString &texte) { return message(texte, Icone::Question, Boutons::OuiNon, {}) == Reponse::Oui; }
};

// The program's prompter. Until one is installed, messages are written to
// the standard error stream and questions answer No.
Prompter &Boite();
void InstalleBoite(Prompter *prompter);
