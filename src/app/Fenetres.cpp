#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "update/ui/MajCableDialog.h"
#include "programmer/ui/LectureCleDialog.h"
#include "update/ui/MajCarteDialog.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
    ImportCentraleDialog::enregistre(fenetre);
    MajCableDialog::enregistre(fenetre);
    fenetre.enregistreFenetre("MajCentrale", [](MainWindow &f) { PorteMajCentrale(f); });
    fenetre.enregistreFenetre("P0014", [](MainWindow &f) { MajCarteDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0008", [](MainWindow &f) { LectureCleDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0023", [](MainWindow &f) { (new ChoixTransfertDialog(f))->ouvre(); });
}
