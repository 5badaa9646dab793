#pragma once

#include <QGroupBox>

class QLineEdit;
class QPushButton;

// The frame "Chemin du fichier vers lequel on sauve les données"
// (Frmfichier) of the windows that write what they read from a device into
// a text file (P0016, P0018): the name box Txtfichier and "Parcourir ..."
// (cmdParcourir), which opens the save dialog on the user's documents.
class CadreFichierTexte : public QGroupBox {
public:
    CadreFichierTexte(QWidget *parent, int largeurNom);

    QLineEdit *nom() const { return m_nom; }
    QPushButton *parcourir() const { return m_parcourir; }

    // "NomFicVide" (the box gets the focus) when no name was typed.
    bool nomDonne() const;
    // Writes the file whole, or shows "ErrEcritureFichier" and says false.
    bool ecrit(const QByteArray &texte) const;

private:
    void choisit();

    QLineEdit *m_nom;
    QPushButton *m_parcourir;
};
