#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Refuses a second running copy of the program on the same data folder.
// The lock lives in the system's temporary folder, so a refused copy
// touches no file of the data folder.
class SingleInstance {
public:
    explicit SingleInstance(const QString &dataFolder);
    ~SingleInstance();

    // True when this process now holds the lock (taken now or before);
    // false when another live copy holds it.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
