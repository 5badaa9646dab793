/*
 * Chooses the data folder once and keeps it in a function-local string. Every file path of the
 * program is built under that folder. Language files are looked up first in the data folder's
 * Lang, then in the folder shipped with the executable. Path parts are matched without regard to
 * case.
 */
#include "DataFolder.h"

#include "NomsFichiers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString &currentFolder()
{
    static QString folder;
    return folder;
}

// Folders of installed programs: never a data folder.
bool estDossierSysteme(const QString &dir)
{
    // The canonical path resolves links, so a folder reached through a link into /usr still counts
    // as a system folder. A folder that does not exist has no canonical path, so its cleaned path
    // is used instead.
    const QString chemin
        = QFileInfo(dir).canonicalFilePath().isEmpty() ? QDir::cleanPath(dir) : QFileInfo(dir).canonicalFilePath();
    // /usr/bin and /usr match, but /usrlocal or /opt/dorvane do not.
    return chemin.startsWith(QLatin1String("/usr/")) || chemin == QLatin1String("/usr")
        || chemin == QLatin1String("/bin") || chemin == QLatin1String("/sbin");
}
} // namespace

QString DataFolder::resolve(const QString &explicitDir, const QString &executableDir)
{
    // Names are kept as the file system spells them (NomDepuisNatif), even
    // when they are not UTF-8.
    if (!explicitDir.isEmpty())
        return CheminAbsolu(explicitDir);
    const QString env = NomDepuisNatif(qgetenv("DORVANE_HOME"));
    if (!env.isEmpty())
        return CheminAbsolu(env);
    // The executable's folder is used only when it already holds Dorvane.ini, or when access()
    // says the process may write into it.
    if (!executableDir.isEmpty() && !estDossierSysteme(executableDir)) {
        if (NomExiste(QDir(executableDir).filePath("Dorvane.ini"))
            || ::access(NomNatif(executableDir).constData(), W_OK) == 0)
            return CheminAbsolu(executableDir);
    }
    // When no other choice applies, the folder is "Dorvane" inside the user's generic data
    // location.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Dorvane");
}

void DataFolder::set(const QString &folder)
{
    currentFolder() = CheminAbsolu(folder);
}

QString DataFolder::path()
{
    // Before set() is called, path() goes through CheminAbsolu instead of using the stored string.
    return currentFolder().isEmpty() ? CheminAbsolu(QString()) : currentFolder();
}

QString DataFolder::file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString DataFolder::iniFile()
{
    return file("Dorvane.ini");
}
QString DataFolder::databaseFile()
{
    return file("Base.sgbd");
}
QString DataFolder::languageFolder()
{
    return file("Lang");
}
QString DataFolder::firmwareImage()
{
    return file("prog.prg");
}
QString DataFolder::journalFolder()
{
    return file("RTC");
}
QString DataFolder::pendingFolder()
{
    return file("Attente");
}
QString DataFolder::sectorFile()
{
    return file("secteur1.svg");
}

namespace {
QString &shippedLanguages()
{
    static QString folder;
    return folder;
}
} // namespace

void DataFolder::setShippedLanguageFolder(const QString &folder)
{
    shippedLanguages() = folder;
}

QString DataFolder::shippedLanguageFolderOf(const QString &executableDir)
{
    const QString beside = QDir(executableDir).filePath("Lang");
    if (EstDossier(beside))
        return beside;
    const QString installed = QDir::cleanPath(QDir(executableDir).filePath("../share/dorvane/Lang"));
    // When neither folder exists, the missing "Lang" beside the executable is returned.
    return EstDossier(installed) ? installed : beside;
}

QString DataFolder::languageFile(const QString &fileName)
{
    // The local path is returned when it exists or when no shipped folder was set. When the
    // shipped file is missing too, the local path is still returned.
    const QString local = CheminSansCasse(QDir(languageFolder()).filePath(fileName));
    if (NomExiste(local) || shippedLanguages().isEmpty())
        return local;
    const QString shipped = CheminSansCasse(QDir(shippedLanguages()).filePath(fileName));
    return NomExiste(shipped) ? shipped : local;
}

QString CheminSansCasse(const QString &path)
{
    // Resolves the parent first by recursion, so every part of the path is matched without regard
    // to case. For example, with only /d/Lang/FR.lng on disk, /d/lang/fr.LNG becomes
    // /d/Lang/FR.lng.
    if (path.isEmpty() || NomExiste(path))
        return path;
    const QString absolu = CheminAbsolu(path);
    const QFileInfo info(absolu);
    const QString dossier = CheminSansCasse(info.path());
    if (!EstDossier(dossier))
        return path;
    const QString wanted = info.fileName();
    QStringList entries = EntreesDossier(dossier);
    // When two entries differ only in case, the one first in sorted order is chosen.
    entries.sort(); // the same choice whatever the system's order
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return QDir(dossier).filePath(entry);
    return path;
}
