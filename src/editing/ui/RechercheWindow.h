#pragma once

#include "editing/RechercheCles.h"

#include <QWidget>
#include <vector>

class MainWindow;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Recherche": finds a badge in every residence and unit. The list follows
// the typing (serial or its beginning, any letter case) and shows each key
// found with its residence, unit, apartment and rights; a double click
// makes the key's unit current in the main window and selects the key.
// The window stays open beside the main window and closes with it; the
// key index behind it is rebuilt only after the installation changed.
class RechercheWindow : public QWidget {
    Q_OBJECT
public:
    // Rows shown at most; the count tells how many keys matched.
    static constexpr std::size_t LignesMax = 200;

    // Opens the window, or brings the open one forward.
    static RechercheWindow *Ouvre(MainWindow &principale);

    explicit RechercheWindow(MainWindow &principale);

    // The list for that text (what typing in the serial box does).
    void cherche(const QString &texte);
    // Double click on a row (1-based): the key shown in the main window.
    bool choisitLigne(int ligne);
    const std::vector<LigneRecherche> &lignes() const { return m_lignes; }

protected:
    bool event(QEvent *event) override;

private:
    void rafraichit();

    MainWindow &m_principale;
    QLineEdit *m_serie = nullptr;
    QTableWidget *m_liste = nullptr;
    QLabel *m_nombre = nullptr;
    std::vector<LigneRecherche> m_lignes;
    quint64 m_generation = 0;
};
