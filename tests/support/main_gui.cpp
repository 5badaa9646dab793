/*
 * Runs the GUI tests under one QApplication, offscreen unless QT_QPA_PLATFORM already names a
 * platform, with a throwaway settings file that lives until main returns.
 */
#include "startup/UserSettings.h"
#include <QApplication>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Set before QApplication exists, since the platform is chosen when it is constructed.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Tests never reach the real user's settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    UserSettings::useFile(settingsDir.filePath("user-settings.ini"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
