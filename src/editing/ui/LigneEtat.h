#pragma once

#include <QFrame>

class QLabel;

// The main window's status line. Left: what the last operation achieved
// (a card updated, a file written), kept until the next operation starts.
// Right: why the current unit's commands are disabled while it waits for
// its internet update.
class LigneEtat : public QFrame {
    Q_OBJECT
public:
    explicit LigneEtat(QWidget *parent);

    void annonce(const QString &texte);
    void efface();
    void montreVerrou(bool verrouillee);

    QString texte() const;

private:
    QLabel *m_annonce;
    QLabel *m_verrou;
};
