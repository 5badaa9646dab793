/*
 * Points the data folder and user settings at a temporary folder and resets the parameters, code
 * page, language file and profile cache; the destructor puts back the earlier settings file and
 * the same defaults.
 */
#include "TestEnvironment.h"

#include "startup/CodePage.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment()
    : m_previousSettings(UserSettings::overriddenFile())
{
    // The earlier override was captured in the initializer, before useFile below replaces it.
    DataFolder::set(m_dir.path());
    UserSettings::useFile(m_dir.filePath("user-settings.ini"));
    Parametres() = ParametresSysteme();
    SetCurrentCodePage(1252);
    DefinitFichierLangue({});
    ClearProfileCache();
}

TestEnvironment::~TestEnvironment()
{
    UserSettings::useFile(m_previousSettings);
    Parametres() = ParametresSysteme();
    SetCurrentCodePage(1252);
    DefinitFichierLangue({});
    ClearProfileCache();
}

QString TestEnvironment::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void TestEnvironment::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // An existing file is truncated; one that cannot be opened is left as it was, with no error
    // reported.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

QByteArray TestEnvironment::read(const QString &relative) const
{
    QFile in(file(relative));
    // A missing or unreadable file reads as empty, the same as an empty file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
