#pragma once

#include <QObject>

class MainWindow;
class StreamPrompter;

// --measure-start (benchmarks, the package test): notes the main window's
// first paint and the moment its tree is usable, on CLOCK_MONOTONIC (one
// clock for every process of the machine, so a benchmark can set the
// moments against its own), prints both and the tree's residences once both
// came, and ends the program (status 3 when a box came).
class MesureDemarrage : public QObject {
public:
    MesureDemarrage(MainWindow &fenetre, const StreamPrompter &boite);
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    void termineSiComplet();

    const StreamPrompter &m_boite;
    double m_peinte = -1;
    double m_utilisable = -1;
    int m_residences = 0;
    bool m_fini = false;
};
