/*
 * Holds the record grid as a flat Qt table model: column titles, rows of texts, and one colour per
 * row kept alongside the rows. The public accessors number data rows from 1, with row 0 standing
 * for the titles, and subtract 1 once estLigneDonnees accepts the row. The Qt overrides use
 * 0-based rows. Whole changes of titles or rows go through a model reset; repainting or replacing
 * one row emits dataChanged for that row only. Sorting carries each colour with its row.
 */
#include "GrilleModele.h"

#include "GrilleVues.h"

#include <algorithm>
#include <numeric>

GrilleModele::GrilleModele(QObject *parent)
    : QAbstractTableModel(parent)
{
    vide();
}

void GrilleModele::vide()
{
    beginResetModel();
    // Eleven empty titles, with no rows.
    m_titres = QStringList(11, QString());
    m_lignes.clear();
    m_couleurs.clear();
    endResetModel();
}

void GrilleModele::prepareColonnes(int vue)
{
    if (!EstVueValide(vue))
        return;
    beginResetModel();
    m_titres = TitresVue(vue);
    m_lignes.clear();
    m_couleurs.clear();
    endResetModel();
}

void GrilleModele::ecritEntetes(const QStringList &titres)
{
    // Extra titles are ignored; titles past the end of the list keep their old text.
    for (int i = 0; i < titres.size() && i < m_titres.size(); ++i)
        m_titres[i] = titres.at(i);
    emit headerDataChanged(Qt::Horizontal, 0, int(m_titres.size()) - 1);
}

void GrilleModele::remplit(QList<QStringList> lignes)
{
    beginResetModel();
    m_lignes = std::move(lignes);
    // Every new row starts white.
    m_couleurs = QList<Couleur>(m_lignes.size(), Couleur::Blanc);
    endResetModel();
}

QString GrilleModele::litCellule(int colonne, int ligne) const
{
    if (colonne < 0 || colonne >= m_titres.size())
        return {};
    // Row 0 is the header: litCellule(2, 0) gives title 2, and litCellule(2, 1) gives cell 2 of
    // the first data row.
    if (ligne == 0)
        return m_titres.at(colonne);
    if (!estLigneDonnees(ligne))
        return {};
    return m_lignes.at(ligne - 1).value(colonne);
}

QStringList GrilleModele::ligne(int ligne) const
{
    if (!estLigneDonnees(ligne))
        return {};
    QStringList textes = m_lignes.at(ligne - 1);
    // Short rows are padded with empty texts up to the number of titles.
    while (textes.size() < m_titres.size())
        textes.append(QString());
    return textes;
}

GrilleModele::Couleur GrilleModele::couleur(int ligne) const
{
    return estLigneDonnees(ligne) ? m_couleurs.at(ligne - 1) : Couleur::Blanc;
}

void GrilleModele::peint(int ligne, Couleur couleur)
{
    // No signal for a row out of range or one already of that colour.
    if (!estLigneDonnees(ligne) || m_couleurs.at(ligne - 1) == couleur)
        return;
    m_couleurs[ligne - 1] = couleur;
    emit dataChanged(index(ligne - 1, 0), index(ligne - 1, columnCount() - 1), { CouleurRole, Qt::BackgroundRole });
}

void GrilleModele::selectionneLigne(int nouvelle, int ancienne)
{
    // White first, then yellow: when both rows are the same, it ends yellow.
    peint(ancienne, Couleur::Blanc);
    peint(nouvelle, Couleur::Jaune);
}

void GrilleModele::deselectionneLigne(int ligne)
{
    peint(ligne, Couleur::Blanc);
}

void GrilleModele::remplaceLigne(int ligne, const QStringList &textes)
{
    if (!estLigneDonnees(ligne))
        return;
    // The row keeps its colour.
    m_lignes[ligne - 1] = textes;
    emit dataChanged(index(ligne - 1, 0), index(ligne - 1, columnCount() - 1));
}

void GrilleModele::marqueLigneErreur(int ligne)
{
    peint(ligne, Couleur::Rouge);
}

int GrilleModele::trie(int colonne, bool croissant)
{
    // An invalid column changes nothing and reports no yellow row.
    if (colonne < 0 || colonne >= m_titres.size())
        return 0;
    QList<int> ordre(m_lignes.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    // Stable, so rows with equal texts keep their order in both directions.
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
        const int c = QString::compare(m_lignes.at(a).value(colonne), m_lignes.at(b).value(colonne), Qt::CaseSensitive);
        return croissant ? c < 0 : c > 0;
    });
    QList<QStringList> lignes;
    QList<Couleur> couleurs;
    lignes.reserve(ordre.size());
    couleurs.reserve(ordre.size());
    // Returns the 1-based row of the yellow row after sorting, or 0 when none (the last one if
    // several). Example: rows "b" (yellow), "a", "c" sorted ascending give 2.
    int jaune = 0;
    for (int i : ordre) {
        lignes.append(std::move(m_lignes[i]));
        couleurs.append(m_couleurs.at(i));
        if (couleurs.last() == Couleur::Jaune)
            jaune = int(couleurs.size());
    }
    beginResetModel();
    m_lignes = std::move(lignes);
    m_couleurs = std::move(couleurs);
    endResetModel();
    return jaune;
}

int GrilleModele::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : nombreLignes();
}

int GrilleModele::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : nombreColonnes();
}

QVariant GrilleModele::data(const QModelIndex &index, int role) const
{
    // Rows here are 0-based, with no header row.
    if (!index.isValid() || index.row() >= m_lignes.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_lignes.at(index.row()).value(index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case CouleurRole:
        return int(m_couleurs.at(index.row()));
    default:
        return {};
    }
}

QVariant GrilleModele::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titres.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titres.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
