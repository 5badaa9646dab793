#pragma once

#include "editing/GrilleVues.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QTableView;

// The record grid's column widths: each column as wide as its title and
// its widest text need, the room left shared in proportion to the view's
// designed widths, shared again whenever the grid is resized (a larger
// window widens the columns, a 1024-pixel screen keeps a unit's columns in
// view). While the same view of the same unit is shown a column only
// grows: a filter that hides the longest name does not make the columns,
// and the filter boxes over them, move under the installer's typing.
class LargeursGrille : public QObject {
    Q_OBJECT
public:
    explicit LargeursGrille(QTableView *vue);

    // A new view or unit: the view's designed widths as shares, the titles
    // as needs.
    void nouvelleVue(const QList<ColonneGrille> &colonnes);
    // The rows shown: the needs grow to their texts, the widths follow.
    void mesure(const QList<QStringList> &lignes);
    // The widths for the grid's present room.
    void applique();

    const QList<int> &besoins() const { return m_besoins; }

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    QTableView *m_vue;
    // The viewport watched for resizes, kept apart: while the grid is being
    // destroyed its events still reach the filter, and the view is then no
    // longer a scroll area to ask for it.
    QObject *m_viewport;
    QList<int> m_parts;
    QList<int> m_besoins;
};
