#include "app/Fenetres.h"

#include "editing/ui/MainWindow.h"

void EnregistreFenetres(MainWindow &fenetre)
{
    (void)fenetre;
}
