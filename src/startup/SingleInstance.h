#pragma once

#include <QByteArray>
#include <QString>

// One program, command or server at a time on a data folder: an exclusive
// lock (flock) on the lock file inside the folder. The lock lives with the
// data it protects, whatever each process takes as its temporary folder,
// and the system releases it when its holder ends, however it ends: a lock
// file left behind is taken by the next one. A refused copy changes no file
// of the folder (the lock file is there as long as the holder runs).
class SingleInstance {
public:
    explicit SingleInstance(const QString &dataFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (taken now or before);
    // false when another holder has it.
    bool acquire();

    // The lock file of a data folder.
    static QString lockFile(const QString &dataFolder);

private:
    QByteArray m_folder;
    QByteArray m_file;
    int m_fd = -1;
};
