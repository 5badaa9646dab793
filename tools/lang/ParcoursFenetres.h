#pragma once

class MainWindow;

// Drives a shown main window through every residence, unit and grid view
// of its installation, selects a row, and presses each command that is
// enabled (except "Quitter"), closing whatever window opens; questions get
// the prompter's answer, so the caller installs one that answers No. Used
// with a CollecteTextes to find the keys of every window the commands
// reach, registered ones included. Bounded: a window that stays open is
// closed after a short while.
void ParcoursFenetres(MainWindow &principale);

#include "lang/ClesLangue.h"

#include <functional>

// Every key the program uses: the look-ups of the sources under
// dossierSources (ScanneDossier) and those made at run time by the
// start-up window and by the main window walked as above, with the windows
// that enregistre registers. The data folder (DataFolder) must be an empty
// temporary one: it receives the demo installation. Built-in French texts
// are used whatever language is set. Run-time defaults fill the keys whose
// default the sources do not spell.
struct ClesDuProgramme {
    QList<CleLangue> cles;
    QStringList nonResolues;
};
ClesDuProgramme CollecteClesDuProgramme(
    const QString &dossierSources, const std::function<void(MainWindow &)> &enregistre);
