/*
 * Checks the programmer at start-up and keeps its firmware current. VerifieProgrammateurControle
 * finds the line (the remembered port first, then a search), stores the port and reads the version
 * into Parametres().versionProg. It then hands over to miseAJourFirmware, which weighs the
 * data-folder image against that version with FirmwareAMettreAJour and writes it with
 * EcritFirmware. A failed write sets the file-level flag finDemandee, which FinProgrammeDemandee
 * reports; each check clears the flag first.
 */
#include "VerifieProgrammateur.h"

#include "DeviceSecrets.h"
#include "Frames.h"
#include "Identification.h"
#include "ProgrammerSearch.h"
#include "SerialControl.h"
#include "SerialLine.h"
#include "StreamCipher.h"
#include "TransfertMemoire.h"

#include "startup/DataFolder.h"
#include "startup/EtatCom.h"
#include "startup/FichierExterieur.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"
#include "update/ImageMemoire.h"

namespace {
// Set only by a failed firmware write in miseAJourFirmware; cleared at the start of every
// VerifieProgrammateurControle call.
bool finDemandee = false;

QString texteErrMajProg()
{
    return LitTexte("MsgBox", "ErrMAJProg",
        QStringLiteral("Votre programmateur n'a pas pu être mis à jour.*/*"
                       "Certaines fonctions du logiciel ne pourront pas être utilisées !*/*"
                       "Veuillez contacter votre revendeur !"));
}

// Step after the version was read: rewrite the firmware from prog.prg when
// it is newer, or warn about an old programmer when there is no image.
void miseAJourFirmware(SerialControl &control)
{
    ParametresSysteme &p = Parametres();
    // Without an image, the warning goes only to versions below "81.07" compared as text,
    // character by character. An empty version (no reply in three attempts) is below it too and
    // gets the warning.
    if (!NomExiste(DataFolder::firmwareImage())) {
        if (p.versionProg < QLatin1String("81.07"))
            Boite().avertissement(texteErrMajProg());
        return;
    }
    // Nothing beyond a firmware image's size is read.
    const FichierExterieur lu = LitFichierExterieur(DataFolder::firmwareImage(), TailleFirmware);
    if (!lu.ok())
        return; // unreadable, or no image: no update, no warning
    const QByteArray &image = lu.octets;
    const QString version = VersionImage(image);
    if (!FirmwareAMettreAJour(version, p.versionProg))
        return;
    // A cut image would leave the programmer without whole firmware.
    if (!ImageFirmwareComplete(image)) {
        Boite().avertissement(texteErrMajProg());
        return;
    }
    Boite().information(LitTexte("MsgBox", "MAJProg",
        QStringLiteral("Votre programmateur va être mis à jour.*/*"
                       "Cette opération peut prendre quelques minutes.")));
    if (EcritFirmware(control, image) != 0) {
        Boite().erreur(LitTexte("MsgBox", "ErrCom", QStringLiteral("Erreur de communication !")));
        finDemandee = true;
        return;
    }
    // The image's "V81.10" becomes "81.10", the same form as the version read from the programmer.
    p.versionProg = version.mid(1, 5);
}
} // namespace

bool FinProgrammeDemandee()
{
    return finDemandee;
}

bool FirmwareAMettreAJour(const QString &versionImage, const QString &versionProg)
{
    if (versionProg == QLatin1String("255.255"))
        return true;
    // Text comparison: image "V81.10" against "81.08" gives "V81.10" > "V81.08" and >= "V81.08",
    // so it is written; "V81.07" against "81.05" is newer but below V81.08, so it is not. An empty
    // versionProg makes the first test "V81.10" > "V", which is true.
    return versionImage > u'V' + versionProg && versionImage >= QLatin1String("V81.08");
}

int EcritFirmware(SerialControl &control, const QByteArray &image)
{
    // Checked before the counters are touched, so a cut image leaves EtatCom as it was and sends
    // nothing.
    if (!ImageFirmwareComplete(image))
        return 2;
    const Cle key = LoadKey(1);
    const QString code = CodeAcces();
    EtatCommunication &etat = EtatCom();
    // WriteMemory only adds 32 per frame, so the counters start here.
    etat.octetsFaits = 0;
    etat.octetsTotal = TailleImageFirmware;
    etat.etat = EtatEchange::Ecriture;
    for (int area : { 1, 2 }) {
        // Area 2 is not tried once area 1 fails. A Stop during the write (-1) is also returned as
        // 1.
        if (WriteMemory(control, key, AdresseProgrammateur, code, EtatEchange::Ecriture, area, image, TempsFirmware())
            != 0)
            return 1;
    }
    return 0;
}

bool VerifieProgrammateurControle(SerialControl &control)
{
    ParametresSysteme &p = Parametres();
    p.versionProg.clear();
    finDemandee = false;

    bool found = false;
    // The default "-1" means no remembered port; only ports 1 and above are tried directly.
    const int remembered = UserSettings::get("ProgPort", "-1").toInt();
    if (remembered >= 1) {
        p.portProg = remembered;
        found = TestProgPort(p.modeLiaison, remembered, control) == 0;
    }
    if (!found) {
        // The remembered port's line is closed before SearchProg scans the ports.
        PumpSerial();
        ClosePort(control);
        found = SearchProg(p.modeLiaison, control);
    }
    if (found) {
        p.portProg = control.commPort;
        UserSettings::set("ProgPort", QString::number(p.portProg));
        // Stops at the first non-empty reply; after three empty ones, versionProg stays empty.
        for (int attempt = 0; attempt < 3 && p.versionProg.isEmpty(); ++attempt)
            p.versionProg = GetProgVersion(p.modeLiaison, control);
        miseAJourFirmware(control);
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
