#pragma once

#include "startup/Prompter.h"

#include <QTextStream>

// For dorvane-cli (and a measured start of dorvane): messages the operations
// would show in a window go to the error stream, on one line each, and are
// counted; questions answer No, file choosers cancel. Installed as the
// program's prompter for its lifetime.
class StreamPrompter final : public Prompter {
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
        ++m_messages;
        return boutons == Boutons::OuiNon ? Reponse::Non : Reponse::Ok;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }

    int messages() const { return m_messages; }

private:
    QTextStream &m_err;
    int m_messages = 0;
};
