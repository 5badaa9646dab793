#pragma once

#include <QString>

class Residences;

// Demo mode: a sample installation written to the data folder's Base.sgbd
// when the folder has none, so a newcomer sees a populated program: a few
// residences, a unit of each family with apartments, keys and intercom
// records, and a telephone-line unit with changes waiting in its journal.
// Returns false with a reason when the sample could not be written; an
// existing database is never touched.
bool PrepareDemoInstallation(const QString &dataFolder, QString *error);

// The sample installation itself.
Residences InstallationDemo();
