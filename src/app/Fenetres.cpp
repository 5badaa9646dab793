#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"
#include "events/ui/EvenementsWindow.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
    fenetre.enregistreFenetre("P0027", [](MainWindow &m) { (new EvenementsWindow(m))->ouvre(); });
}
