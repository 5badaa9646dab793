#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"
#include "startup/DataFolder.h"
#include "transfer/ui/ChoixImportDialog.h"
#include "transfer/ui/ExportDialog.h"
#include "transfer/ui/SauvegardeDialog.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
    // Text import and export, backups.
    fenetre.enregistreFenetre("P0009", [](MainWindow &p) { (new ExportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre("P0010", [](MainWindow &p) { (new ChoixImportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre(
        "P0017", [](MainWindow &p) { (new SauvegardeDialog(p, DataFolder::databaseFile()))->ouvre(); });
}
