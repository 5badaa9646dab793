#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "update/ui/MajCableDialog.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
    ImportCentraleDialog::enregistre(fenetre);
    MajCableDialog::enregistre(fenetre);
}
