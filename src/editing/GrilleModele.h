#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The record grid's content: a header row of titles and data rows of
// texts, each row white, yellow (selected) or red (marked faulty). Rows
// are numbered as the installer sees them: row 0 is the header, data rows
// start at 1. The grid is always rebuilt from the installation model and
// never edited in place.
class GrilleModele : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Couleur : quint8 { Blanc, Jaune, Rouge };
    // Role giving a row's Couleur (as int); the view turns it into a colour.
    static constexpr int CouleurRole = Qt::UserRole + 1;

    explicit GrilleModele(QObject *parent = nullptr);

    // VideGrille: no data row, 11 columns with empty titles.
    void vide();
    // PrepareColonnes: the view's titles, no data row; any other view: nothing.
    void prepareColonnes(int vue);
    void ecritEntetes(const QStringList &titres);
    // Every data row at once (row 1 first); each row has one text a column.
    void remplit(QList<QStringList> lignes);

    int nombreLignes() const { return int(m_lignes.size()); } // data rows
    int nombreColonnes() const { return int(m_titres.size()); }
    // LitCellule: text of a cell; row 0 gives the titles, an absent cell an empty text.
    QString litCellule(int colonne, int ligne) const;
    QStringList ligne(int ligne) const; // texts of a data row
    Couleur couleur(int ligne) const;

    // SelectionneLigne: old row white, new row yellow (rows outside 1..last: nothing).
    void selectionneLigne(int nouvelle, int ancienne);
    void deselectionneLigne(int ligne);
    void marqueLigneErreur(int ligne);
    // One data row's texts rewritten from the model (key reading), its
    // colour kept; rows outside 1..last: nothing.
    void remplaceLigne(int ligne, const QStringList &textes);
    // The grid's own sort on a column: case-sensitive text order, stable;
    // rows keep their colours. Returns the new row number of the yellow row (0: none).
    int trie(int colonne, bool croissant);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool estLigneDonnees(int ligne) const { return ligne >= 1 && ligne <= nombreLignes(); }
    void peint(int ligne, Couleur couleur);

    QStringList m_titres;
    QList<QStringList> m_lignes;
    QList<Couleur> m_couleurs;
};
