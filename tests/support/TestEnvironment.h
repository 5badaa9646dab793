#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh data folder and settings store for one test: the real user's
// files are never touched. Restores the process-wide settings on exit.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    // Writes bytes to a file of the data folder, creating folders.
    void write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QString m_previousSettings;
};
