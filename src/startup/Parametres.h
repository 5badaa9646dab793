#pragma once

#include <QString>

// The version text shown in captions, written first in the database file
// and saved in the per-user settings store at exit.
inline constexpr char VersionTexte[] = "v1.2.1";

// Process-wide settings, set once at start-up by ChargeParametres and read
// everywhere afterwards.
struct ParametresSysteme {
    bool modeDebug = false;
    bool progAutoDetect = true; // read and kept; nothing consults it
    QString codeLangue = "FR";
    QString fichierLangue; // empty: built-in French texts
    int modeLiaison = 0; // serial driver: 0 Qt serial port, 1 direct termios
    float facteurTimeOut = 1.0f; // multiplies every serial time-out
    bool multiSession = true; // read; a second copy is refused all the same
    int codePage = 1252; // single-byte code page of every file
    QString versionProg; // programmer firmware version, empty when none answered
    int portProg = -1; // COM number of the programmer
};

ParametresSysteme &Parametres();

// File name of the language file for a code of key Langue ("ENG" ->
// "English.lng"); empty for an unknown code. Case-insensitive.
QString FichierLanguePourCode(const QString &code);

// Reads Dorvane.ini (section System) into Parametres(). A missing file keeps
// every default. The language file path is set under dataFolder/Lang.
void ChargeParametres(const QString &iniPath);

// ChargeParametres, then the settings' language file made the one every
// text is read from: what the program does before anything reads a text
// (the database read starts right after it, on a thread of its own).
void ChargeParametresEtLangue(const QString &iniPath);

// UseTimeOutFacteur as the serial waits use it: below 0.05 (or not a
// number) it is 1; above FacteurTimeOutMax it is FacteurTimeOutMax, so a
// wait can neither overflow nor last for days (a dropped reply at 100
// waits a few minutes at most).
inline constexpr double FacteurTimeOutMax = 100.0;
float FacteurTimeOutBorne(double facteur);

// Reads the number the way the settings file holds it ("0,5" or "0.5";
// leading number only, as Val() does). Text that is not a number reads as 0.
double LitNombre(const QString &text);
