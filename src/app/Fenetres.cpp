#include "app/Fenetres.h"

#include "editing/ui/AppartDialog.h"
#include "editing/ui/FichesDialog.h"
#include "editing/ui/MainWindow.h"
#include "programmer/ui/LectureCleDialog.h"
#include "update/ui/MajCarteDialog.h"
#include "editing/ui/PlatineDialog.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    fenetre.enregistreFenetre("MajCentrale", [](MainWindow &f) { PorteMajCentrale(f); });
    fenetre.enregistreFenetre("P0014", [](MainWindow &f) { MajCarteDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0008", [](MainWindow &f) { LectureCleDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0023", [](MainWindow &f) { (new ChoixTransfertDialog(f))->ouvre(); });
    // Apartments and keys, intercom records, the door panel.
    for (const char *formulaire : { "P0005", "P0006", "P0020", "P0022" })
        fenetre.enregistreFenetre(QString::fromLatin1(formulaire),
            [nom = QString::fromLatin1(formulaire)](MainWindow &w) { (new AppartDialog(w, nom))->ouvre(); });
    for (const char *formulaire : { "P0007", "P0021" })
        fenetre.enregistreFenetre(QString::fromLatin1(formulaire),
            [nom = QString::fromLatin1(formulaire)](MainWindow &w) { (new FichesDialog(w, nom))->ouvre(); });
    fenetre.enregistreFenetre("P0013", [](MainWindow &w) { (new PlatineDialog(w))->ouvre(); });
}
