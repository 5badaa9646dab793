/*
 * Colours each grid cell's background from the model's CouleurRole value and forces black text so
 * it stays readable on any of the three colours. Any other value keeps the style's background.
 */
#include "GrilleDelegue.h"

#include "editing/GrilleModele.h"

void GrilleDelegue::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    switch (GrilleModele::Couleur(index.data(GrilleModele::CouleurRole).toInt())) {
    case GrilleModele::Couleur::Jaune:
        option->backgroundBrush = QColor(255, 255, 0);
        break;
    case GrilleModele::Couleur::Rouge:
        option->backgroundBrush = QColor(255, 0, 0);
        break;
    case GrilleModele::Couleur::Blanc:
        option->backgroundBrush = QColor(255, 255, 255);
        break;
    }
    option->palette.setColor(QPalette::Text, Qt::black);
}
