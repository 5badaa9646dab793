/*
 * Installs itself as the program's prompter for its own lifetime; each message is recorded, then
 * answered by the next scripted reply or, with none left, Yes or Ok.
 */
#include "ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    InstalleBoite(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    InstalleBoite(nullptr);
}

Prompter::Reponse ScriptedPrompter::message(const QString &texte, Icone icone, Boutons boutons, const QString &)
{
    m_affiches.append({ texte, icone, boutons });
    if (!m_reponses.isEmpty())
        return m_reponses.takeFirst();
    return boutons == Boutons::OuiNon ? Reponse::Oui : Reponse::Ok;
}
