#pragma once

#include "startup/Prompter.h"

#include <QTextStream>

// For dorvane-cli: messages the operations would show in a window go to the
// error stream, on one line each; questions answer No, file choosers cancel.
// Installed as the program's prompter for its lifetime.
class StreamPrompter final : public Prompter
{
public:
    explicit StreamPrompter(QTextStream &err)
        : m_err(err)
    {
        InstalleBoite(this);
    }
    ~StreamPrompter() override { InstalleBoite(nullptr); }

    Reponse message(const QString &texte, Icone, Boutons boutons, const QString &) override
    {
        m_err << "message: " << QString(texte).replace("\r\n", " ").replace(u'\r', u' ') << "\n";
        m_err.flush();
        return boutons == Boutons::OuiNon ? Reponse::Non : Reponse::Ok;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
};
