#pragma once

#include <QString>

// Demo mode: a sample installation written to the data folder's Base.sgbd
// when the folder has none, so a newcomer sees a populated program.
// Returns false with a reason when the sample could not be written.
bool PrepareDemoInstallation(const QString &dataFolder, QString *error);
