/*
 * Shows the current unit's serial number or address and its password, read-only, with Quitter to
 * close. Fields and caption are filled after termine(), so the unit's name is added to the
 * translated title and the size is fixed again.
 */
#include "InfosCentraleDialog.h"

#include "MainWindow.h"
#include "editing/ChoixFamille.h"
#include "model/CCentrale.h"
#include "startup/Textes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

InfosCentraleDialog::InfosCentraleDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0004"))
{
    const QString section = objectName();
    const CCentrale *centrale = ctx().centraleCourante;
    // CodeVirdel units show their address instead of a serial number; with no current unit this is
    // false.
    const bool adresse = centrale && centrale->GetCentrale() == CodeVirdel;

    auto *libelleSerie = new QLabel(this);
    libelleSerie->setObjectName("LblSerie");
    auto *serie = new QLineEdit(this);
    serie->setObjectName("Txtserie");
    serie->setReadOnly(true);
    auto *libellePasse = new QLabel(QStringLiteral("Mot de passe"), this);
    libellePasse->setObjectName("Lblpasse");
    auto *passe = new QLineEdit(this);
    passe->setObjectName("Txtpasse");
    passe->setReadOnly(true);
    auto *quitter = new QPushButton(QStringLiteral("Quitter"), this);
    quitter->setObjectName("Cmdquitter");
    quitter->setToolTip(QStringLiteral("Revenir à la fenêtre principale"));
    quitter->setDefault(true);
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    auto *l = new QGridLayout(this);
    l->addWidget(libelleSerie, 0, 0);
    l->addWidget(serie, 0, 1);
    l->addWidget(libellePasse, 1, 0);
    l->addWidget(passe, 1, 1);
    l->addWidget(quitter, 2, 1, Qt::AlignRight);

    // No mode text. Translation runs before the serial caption is set, so the caption set below is
    // not overwritten.
    termine({}, {});
    libelleSerie->setText(
        LibelleAdresseOuSerie(centrale ? centrale->GetCentrale() : -1, section, libelleSerie->objectName()));
    if (centrale) {
        serie->setText(adresse ? centrale->GetAdresse() : centrale->GetNumCanon());
        passe->setText(centrale->GetMotdepasse());
        setWindowTitle(windowTitle() + QLatin1Char(' ') + LitTexte(section, "Centrale", QStringLiteral("/ Centrale :"))
            + QLatin1Char(' ') + centrale->GetNom());
    }
    // Fixed again because the caption and texts changed after termine().
    setFixedSize(sizeHint());
}
