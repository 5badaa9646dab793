/*
 * Turns a main-window display state code into an EffetEtat: flags for what to clear, plus ordered
 * lists of (control name, enabled) and (control name, visible) pairs that the window applies by
 * object name. Two shared lists group the commands that need a selected row and those that need a
 * current unit. regle appends one pair per name. Nothing here touches a control.
 */
#include "EtatAffichage.h"

#include <QStringList>

namespace {
void regle(QList<std::pair<QString, bool>> &liste, const QStringList &controles, bool valeur)
{
    for (const QString &c : controles)
        liste.append({ c, valeur });
}

// Commands that need a selected row.
const QStringList commandesLigne { "Cmdmodifier", "Cmdsupprimer", "cmdLireCle", "CmdDupliquer" };
// Commands that need a current unit.
const QStringList commandesCentrale { "cmdmodcen", "cmdsupcen", "CmdMotpasse", "cmdMajCen", "Cmdcreer", "cmdimporter",
    "cmdexporter" };

// "Views hidden": Lecteur disabled, Platine enabled, both invisible.
void masqueVues(EffetEtat &e)
{
    e.actifs.append({ "cmdLecteur", false });
    e.actifs.append({ "cmdPlatine", true });
    regle(e.visibles, { "cmdLecteur", "cmdPlatine" }, false);
}
} // namespace

EffetEtat EffetEtatAffichage(int code, bool majEnAttente)
{
    EffetEtat e;
    e.connu = true;
    switch (code) {
    case 3:
    case 4:
        e.videGrille = e.videPortes = true;
        // The residence created or renamed is current: it can be changed
        // again at once, and given units.
        regle(e.actifs, { "cmdmodres", "cmdsupres", "cmdcentrale" }, true);
        // A new residence has no unit yet: nothing that needs one stays
        // enabled. A renamed residence keeps its current unit.
        regle(e.actifs, code == 3 ? commandesCentrale : QStringList { "cmdmodcen", "cmdsupcen" }, false);
        regle(e.actifs, commandesLigne, false);
        e.masqueFiltres = true;
        masqueVues(e);
        e.visibles.append({ "cmdVuPlatine", false });
        break;
    // Residence deleted: nothing is current, so residence, unit and row commands are all disabled
    // and the unit is dropped.
    case 5:
        e.videGrille = e.videPortes = e.oteCentrale = true;
        regle(e.actifs, { "cmdmodres", "cmdsupres", "cmdcentrale" }, false);
        regle(e.actifs, commandesCentrale, false);
        regle(e.actifs, commandesLigne, false);
        e.masqueFiltres = true;
        masqueVues(e);
        e.visibles.append({ "cmdVuPlatine", false });
        break;
    // Residence chosen: its own commands are enabled, but no unit is current yet.
    case 6:
        e.videGrille = e.videPortes = true;
        regle(e.actifs, { "cmdmodres", "cmdsupres", "cmdcentrale" }, true);
        regle(e.actifs, commandesCentrale, false);
        regle(e.actifs, commandesLigne, false);
        e.masqueFiltres = true;
        masqueVues(e);
        e.visibles.append({ "cmdVuPlatine", false });
        break;
    // Unit created: unlike masqueVues, the view buttons stay visible. An intercom view turns back
    // into the keys view.
    case 7:
        e.platineVersCles = e.reconstruitColonnes = true;
        regle(e.actifs, commandesCentrale, true);
        regle(e.actifs, commandesLigne, false);
        e.actifs.append({ "cmdLecteur", false });
        e.actifs.append({ "cmdPlatine", true });
        e.visibles.append({ "cmdVuPlatine", false });
        break;
    // Unit modified: only the effects shared by every known state.
    case 8:
        break;
    case 9:
        e.videGrille = e.videPortes = true;
        regle(e.actifs, commandesCentrale, false);
        regle(e.actifs, commandesLigne, false);
        e.masqueFiltres = true;
        // Unit deleted: both view buttons and cmdVuPlatine are hidden, with no enabled state set
        // for them.
        regle(e.visibles, { "cmdLecteur", "cmdPlatine", "cmdVuPlatine" }, false);
        break;
    case 10:
        regle(e.actifs, { "chkvirdel", "chkvirdelpro", "chkplatine", "chkPlatineRTC" }, false);
        e.actifs.append({ "cmdLecteur", false });
        e.actifs.append({ "cmdPlatine", true });
        e.visibles.append({ "cmdVuPlatine", false });
        // Export stays enabled even with an update pending. The other six unit commands take
        // !majEnAttente, e.g. enabled when no update is pending.
        e.actifs.append({ "cmdexporter", true });
        regle(e.actifs, commandesLigne, false);
        regle(e.actifs, { "cmdmodcen", "cmdsupcen", "CmdMotpasse", "cmdMajCen", "Cmdcreer", "cmdimporter" },
            !majEnAttente);
        break;
    // Record created, modified or deleted: the selected row is forgotten, so only the row commands
    // are disabled.
    case 11:
    case 12:
    case 13:
        regle(e.actifs, commandesLigne, false);
        break;
    case 15:
    case 16:
        e.reconstruitColonnes = true;
        regle(e.actifs, commandesLigne, false);
        // The button for the other view is the one enabled. Code 16 (intercom view) enables
        // cmdLecteur and shows cmdVuPlatine; code 15 enables cmdPlatine and hides cmdVuPlatine.
        e.actifs.append({ "cmdLecteur", code == 16 });
        e.actifs.append({ "cmdPlatine", code == 15 });
        e.visibles.append({ "cmdVuPlatine", code == 16 });
        break;
    // Any other code, 14 included, yields connu false with empty lists.
    default:
        e.connu = false;
        break;
    }
    return e;
}
