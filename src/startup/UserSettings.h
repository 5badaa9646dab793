#pragma once

#include <QString>

// The per-user settings store of application "Dorvane" (section Parametres:
// Version, ProgPort, ComCentrale, Modem). Names are matched without regard
// to case, as the original store does.
namespace UserSettings {
QString get(const QString &name, const QString &fallback);
void set(const QString &name, const QString &value);

// Tests point the store at a file of their own so they never touch the
// real user's settings.
void useFile(const QString &iniPath);
QString overriddenFile();
} // namespace UserSettings
