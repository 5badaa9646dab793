#pragma once

#include <QString>

// The data folder stands for the program folder of the original layout:
// every file of the program lives under it.
//  1. --data-dir DIR on the command line, else the DORVANE_HOME variable;
//  2. the executable's folder when it holds Dorvane.ini or is writable
//     (portable use), unless it is a system folder (/usr/..., /bin, /sbin:
//     an installed program, even run by root, never writes there);
//  3. the user's data folder (~/.local/share/Dorvane).
class DataFolder {
public:
    // Chooses the folder once at start-up; explicitDir comes from --data-dir.
    static QString resolve(const QString &explicitDir, const QString &executableDir);

    static void set(const QString &folder);
    static QString path();

    static QString iniFile(); // Dorvane.ini
    static QString databaseFile(); // Base.sgbd
    static QString languageFolder(); // Lang
    static QString firmwareImage(); // prog.prg
    static QString journalFolder(); // RTC (legacy journal files)
    static QString pendingFolder(); // Attente
    static QString sectorFile(); // secteur1.svg
    static QString file(const QString &relative);

    // Language files shipped with the program (next to the executable);
    // used when the data folder has no Lang file of that name.
    static void setShippedLanguageFolder(const QString &folder);
    // Where the language files of the executable in that folder are
    // shipped: "Lang" beside it (build tree, portable copy), else
    // ../share/dorvane/Lang (installed package).
    static QString shippedLanguageFolderOf(const QString &executableDir);
    // Path of a language file: the data folder's Lang first, then the
    // shipped folder; names match without regard to case.
    static QString languageFile(const QString &fileName);
};

// Path of an existing file whose name matches without regard to case
// (files copied from Windows keep their own capitals); the path as given
// when nothing matches.
QString CheminSansCasse(const QString &path);
