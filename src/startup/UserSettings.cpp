/*
 * Reads and writes string values in the Parametres group of an INI settings store: either the file
 * set by useFile or the per-user store. Each get and set opens the store afresh. storedName reuses
 * an existing key's spelling when it matches the requested name without regard to case, so
 * "langue" updates a stored "Langue" instead of adding a second key.
 */
#include "UserSettings.h"

#include <QSettings>
#include <memory>

namespace {
QString &overrideFile()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> open()
{
    if (!overrideFile().isEmpty())
        return std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Dorvane", "Dorvane");
}

QString storedName(QSettings &settings, const QString &name)
{
    settings.beginGroup("Parametres");
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    for (const QString &key : keys)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    return name;
}
} // namespace

namespace UserSettings {
QString get(const QString &name, const QString &fallback)
{
    auto settings = open();
    return settings->value("Parametres/" + storedName(*settings, name), fallback).toString();
}

void set(const QString &name, const QString &value)
{
    auto settings = open();
    settings->setValue("Parametres/" + storedName(*settings, name), value);
    // sync writes the value at once, so the next open, which is a new QSettings, sees it.
    settings->sync();
}

void useFile(const QString &iniPath)
{
    // An empty path returns lookups to the per-user store.
    overrideFile() = iniPath;
}

QString overriddenFile()
{
    return overrideFile();
}
} // namespace UserSettings
