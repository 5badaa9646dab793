/*
 * Builds the status line as a sunken frame with two labels side by side: a stretching,
 * mouse-selectable announcement on the left and a lock notice on the right that starts hidden.
 * annonce, efface and texte set, clear and read the left label; montreVerrou fills the right one
 * from the translated texts and shows or hides it.
 */
#include "LigneEtat.h"

#include "startup/Textes.h"

#include <QHBoxLayout>
#include <QLabel>

LigneEtat::LigneEtat(QWidget *parent)
    : QFrame(parent)
{
    setObjectName("fraEtat");
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    m_annonce = new QLabel(this);
    m_annonce->setObjectName("lblAnnonce");
    m_annonce->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_verrou = new QLabel(this);
    m_verrou->setObjectName("lblVerrou");
    m_verrou->hide();
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(6, 2, 6, 2);
    l->addWidget(m_annonce, 1);
    l->addWidget(m_verrou);
    // The height holds one text line plus the layout's top and bottom margins, so an empty
    // announcement does not collapse the frame.
    setMinimumHeight(m_annonce->fontMetrics().lineSpacing() + 6);
}

void LigneEtat::annonce(const QString &texte)
{
    m_annonce->setText(texte);
}

void LigneEtat::efface()
{
    m_annonce->clear();
}

QString LigneEtat::texte() const
{
    return m_annonce->text();
}

void LigneEtat::montreVerrou(bool verrouillee)
{
    // Unlocking leaves the old text in place and only hides the label.
    if (verrouillee)
        m_verrou->setText(LitTexte("P0001", "VerrouInternet",
            QStringLiteral("Mise à jour par Internet en attente : les commandes de cette centrale restent grisées "
                           "jusqu'à la vérification de son état.")));
    m_verrou->setVisible(verrouillee);
}
