#include "VerifieProgrammateur.h"

#include "Identification.h"
#include "ProgrammerSearch.h"
#include "SerialControl.h"
#include "SerialLine.h"

#include "startup/Parametres.h"
#include "startup/UserSettings.h"

bool VerifieProgrammateurControle(SerialControl &control)
{
    ParametresSysteme &p = Parametres();
    p.versionProg.clear();

    bool found = false;
    const int remembered = UserSettings::get("ProgPort", "-1").toInt();
    if (remembered >= 1) {
        p.portProg = remembered;
        found = TestProgPort(p.modeLiaison, remembered, control) == 0;
    }
    if (!found) {
        PumpSerial();
        ClosePort(control);
        found = SearchProg(p.modeLiaison, control);
    }
    if (found) {
        p.portProg = control.commPort;
        UserSettings::set("ProgPort", QString::number(p.portProg));
        for (int attempt = 0; attempt < 3 && p.versionProg.isEmpty(); ++attempt)
            p.versionProg = GetProgVersion(p.modeLiaison, control);
    }
    control.tag = found ? QStringLiteral("OK") : QString();
    return found;
}

bool VerifieProgrammateur()
{
    SerialControl control;
    const bool found = VerifieProgrammateurControle(control);
    ClosePort(control);
    return found;
}
