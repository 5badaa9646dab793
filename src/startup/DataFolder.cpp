#include "DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &currentFolder()
{
    static QString folder;
    return folder;
}

// Folders of installed programs: never a data folder.
bool estDossierSysteme(const QString &dir)
{
    const QString chemin = QFileInfo(dir).canonicalFilePath().isEmpty() ? QDir::cleanPath(dir)
                                                                        : QFileInfo(dir).canonicalFilePath();
    return chemin.startsWith(QLatin1String("/usr/")) || chemin == QLatin1String("/usr")
        || chemin == QLatin1String("/bin") || chemin == QLatin1String("/sbin");
}
} // namespace

QString DataFolder::resolve(const QString &explicitDir, const QString &executableDir)
{
    if (!explicitDir.isEmpty())
        return QDir(explicitDir).absolutePath();
    const QString env = qEnvironmentVariable("DORVANE_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (!executableDir.isEmpty() && !estDossierSysteme(executableDir)) {
        const QFileInfo dir(executableDir);
        if (QFileInfo::exists(QDir(executableDir).filePath("Dorvane.ini")) || dir.isWritable())
            return dir.absoluteFilePath();
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Dorvane");
}

void DataFolder::set(const QString &folder)
{
    currentFolder() = QDir(folder).absolutePath();
}

QString DataFolder::path()
{
    return currentFolder().isEmpty() ? QDir::currentPath() : currentFolder();
}

QString DataFolder::file(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString DataFolder::iniFile() { return file("Dorvane.ini"); }
QString DataFolder::databaseFile() { return file("Base.sgbd"); }
QString DataFolder::languageFolder() { return file("Lang"); }
QString DataFolder::firmwareImage() { return file("prog.prg"); }
QString DataFolder::journalFolder() { return file("RTC"); }
QString DataFolder::pendingFolder() { return file("Attente"); }
QString DataFolder::sectorFile() { return file("secteur1.svg"); }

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
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(QDir(executableDir).filePath("../share/dorvane/Lang"));
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString DataFolder::languageFile(const QString &fileName)
{
    const QString local = CheminSansCasse(QDir(languageFolder()).filePath(fileName));
    if (QFileInfo::exists(local) || shippedLanguages().isEmpty())
        return local;
    const QString shipped = CheminSansCasse(QDir(shippedLanguages()).filePath(fileName));
    return QFileInfo::exists(shipped) ? shipped : local;
}

QString CheminSansCasse(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir dir(CheminSansCasse(info.absolutePath()));
    if (!dir.exists())
        return path;
    const QString wanted = info.fileName();
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return path;
}
