#pragma once

// The one protocol every editing dialog follows. While the dialog is open
// the main window is disabled; when it closes, the operation mode goes back
// to 3 (none) and the main window is enabled, shown and activated, which
// refills its grid from the model and rewrites the database file.
class HoteDialogues {
public:
    virtual ~HoteDialogues() = default;
    virtual void bloquePourDialogue() = 0;
    // Enabled, shown and activated again (grid refill + database write),
    // once the dialog has gone.
    virtual void reprendApresDialogue() = 0;
    virtual void finOperation() = 0; // ModeOperation back to 3
};

class ProtocoleDialogue {
public:
    explicit ProtocoleDialogue(HoteDialogues &hote)
        : m_hote(hote)
    {
    }

    void ouverture()
    {
        if (m_etat != Etat::Neuf)
            return;
        m_etat = Etat::Ouvert;
        m_hote.bloquePourDialogue();
    }

    // Runs once, however the dialog is closed.
    void fermeture()
    {
        if (m_etat != Etat::Ouvert)
            return;
        m_etat = Etat::Ferme;
        m_hote.finOperation();
        m_hote.reprendApresDialogue();
    }

    bool estOuvert() const { return m_etat == Etat::Ouvert; }

private:
    enum class Etat { Neuf, Ouvert, Ferme };
    HoteDialogues &m_hote;
    Etat m_etat = Etat::Neuf;
};
