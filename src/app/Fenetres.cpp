#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "transfer/ui/ImportSauvegardeDialog.h"
#include "update/ui/MajCableDialog.h"
#include "programmer/ui/LectureCleDialog.h"
#include "update/ui/MajCarteDialog.h"
#include "startup/DataFolder.h"
#include "transfer/ui/ChoixImportDialog.h"
#include "transfer/ui/ExportDialog.h"
#include "transfer/ui/SauvegardeDialog.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
    ImportCentraleDialog::enregistre(fenetre);
    MajCableDialog::enregistre(fenetre);
    ImportSauvegardeDialog::enregistre(fenetre);
    fenetre.enregistreFenetre("MajCentrale", [](MainWindow &f) { PorteMajCentrale(f); });
    fenetre.enregistreFenetre("P0014", [](MainWindow &f) { MajCarteDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0008", [](MainWindow &f) { LectureCleDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0023", [](MainWindow &f) { (new ChoixTransfertDialog(f))->ouvre(); });
    // Text import and export, backups.
    fenetre.enregistreFenetre("P0009", [](MainWindow &p) { (new ExportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre("P0010", [](MainWindow &p) { (new ChoixImportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre(
        "P0017", [](MainWindow &p) { (new SauvegardeDialog(p, DataFolder::databaseFile()))->ouvre(); });
}
