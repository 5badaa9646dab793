#include "DemoInstallation.h"

bool PrepareDemoInstallation(const QString &, QString *)
{
    return true; // the sample installation comes with the model
}
