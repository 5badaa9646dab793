#include "app/Fenetres.h"

#include "app/GuideAide.h"

#include "editing/ui/AppartDialog.h"
#include "editing/ui/FichesDialog.h"
#include "editing/ui/MainWindow.h"
#include "editing/ui/PlatineDialog.h"
#include "editing/ui/RechercheWindow.h"
#include "events/ui/EvenementsWindow.h"
#include "programmer/ui/LectureCleDialog.h"
#include "remote/ui/EtatInternetDialog.h"
#include "remote/ui/MajInternetDialog.h"
#include "remote/ui/ModemDialog.h"
#include "startup/DataFolder.h"
#include "transfer/ui/ChoixImportDialog.h"
#include "transfer/ui/ExportDialog.h"
#include "transfer/ui/ImportCentraleDialog.h"
#include "transfer/ui/ImportSauvegardeDialog.h"
#include "transfer/ui/SauvegardeDialog.h"
#include "update/ui/MajCableDialog.h"
#include "update/ui/MajCarteDialog.h"

#include <QCoreApplication>

void EnregistreFenetres(MainWindow &fenetre)
{
    // Apartments and keys, intercom records, the door panel.
    for (const char *formulaire : { "P0005", "P0006", "P0020", "P0022" })
        fenetre.enregistreFenetre(QString::fromLatin1(formulaire),
            [nom = QString::fromLatin1(formulaire)](MainWindow &w) { (new AppartDialog(w, nom))->ouvre(); });
    for (const char *formulaire : { "P0007", "P0021" })
        fenetre.enregistreFenetre(QString::fromLatin1(formulaire),
            [nom = QString::fromLatin1(formulaire)](MainWindow &w) { (new FichesDialog(w, nom))->ouvre(); });
    fenetre.enregistreFenetre("P0013", [](MainWindow &w) { (new PlatineDialog(w))->ouvre(); });

    // Key reading, and the update of a unit through the programmer.
    fenetre.enregistreFenetre("P0008", [](MainWindow &f) { LectureCleDialog::Ouvre(f); });
    fenetre.enregistreFenetre("MajCentrale", [](MainWindow &f) { PorteMajCentrale(f); });
    fenetre.enregistreFenetre("P0014", [](MainWindow &f) { MajCarteDialog::Ouvre(f); });
    fenetre.enregistreFenetre("P0023", [](MainWindow &f) { (new ChoixTransfertDialog(f))->ouvre(); });

    // Text import and export, backups.
    fenetre.enregistreFenetre("P0009", [](MainWindow &p) { (new ExportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre("P0010", [](MainWindow &p) { (new ChoixImportDialog(p))->ouvre(); });
    fenetre.enregistreFenetre(
        "P0017", [](MainWindow &p) { (new SauvegardeDialog(p, DataFolder::databaseFile()))->ouvre(); });

    // Device imports (backup card, autonomous unit) and the direct-cable update.
    ImportSauvegardeDialog::enregistre(fenetre);
    ImportCentraleDialog::enregistre(fenetre);
    MajCableDialog::enregistre(fenetre);

    // Event log of a unit.
    fenetre.enregistreFenetre("P0027", [](MainWindow &m) { (new EvenementsWindow(m))->ouvre(); });

    // Internet update of a telephone-line unit, and its status.
    fenetre.enregistreFenetre("P0025", [](MainWindow &m) { (new MajInternetDialog(m))->ouvre(); });
    fenetre.enregistreFenetre("P0026", [](MainWindow &m) { (new EtatInternetDialog(m))->ouvre(); });
    // Remote update of a telephone-line unit through a modem.
    ModemDialog::enregistre(fenetre);

    // Find a badge in every residence and unit.
    fenetre.enregistreFenetre("Recherche", [](MainWindow &m) { RechercheWindow::Ouvre(m); });

    // The installer's guide: F1 in every window, "?" in the main window.
    auto *aide = new GuideAide(DossierGuide(QCoreApplication::applicationDirPath()), &fenetre);
    fenetre.enregistreFenetre("Aide", [aide](MainWindow &m) { aide->ouvre(m.objectName()); });
}
