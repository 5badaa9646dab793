#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// P0028: where the event list goes: the printer, a text file or the
// preview. The choice (ImpressionCourante()) is kept between openings;
// "Annuler" marks it cancelled.
class DestinationImpression : public QDialog {
    Q_OBJECT
public:
    explicit DestinationImpression(QWidget *parent = nullptr);

    void coche(QCheckBox *case_);
    void valide(); // cmdOk
    void annule(); // cmdAnnuler
    void parcourt(); // cmdParcourir
    // Initial folder of the browse dialog from the file box's text.
    static QString dossierInitial(const QString &texte);

private:
    void caseChangee(QCheckBox *case_, bool cochee);

    QCheckBox *m_imprimante;
    QCheckBox *m_fichier;
    QCheckBox *m_apercu;
    QLineEdit *m_chemin;
    QPushButton *m_parcourir;
};
