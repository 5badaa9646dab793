/*
 * Shows the current unit's door panel as a frameless green dialog that looks like the physical
 * panel. Three disabled fields form its display (name, identifier, call code), and the << and >>
 * buttons step through the intercom records of m_panneau, which is built from the selection
 * context's current unit when the dialog is created. Each step goes through montre, which fills
 * the display. paintEvent first paints through the base dialog, then draws the panel's outline and
 * a frame around the display. Quitter closes the dialog.
 */
#include "PlatineDialog.h"

#include "MainWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor VertPlatine(0, 72, 40);
}

PlatineDialog::PlatineDialog(MainWindow &principale)
    : DialogueEdition(principale, QStringLiteral("P0013"))
    , m_panneau(principale.contexte().centraleCourante)
{
    // A panel, not a window: no frame of its own.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Without auto-fill the Window colour set below would not be painted behind the panel.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, VertPlatine);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    QFont police = font();
    police.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), police.family() });
    police.setPointSizeF(13.5);

    // Builds one display field. It is disabled so it only shows text. Its width is fixed to
    // longueur 'W' glyphs in the panel font plus 12 pixels for border and padding, so the widest
    // text of the maximum length still fits: a 12-character name gets room for twelve W.
    const auto ligne = [&](const char *nom, int longueur, Qt::Alignment alignement) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nom));
        t->setMaxLength(longueur);
        t->setFont(police);
        t->setAlignment(alignement);
        t->setEnabled(false);
        t->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid black; }"));
        t->setFixedWidth(t->fontMetrics().horizontalAdvance(QString(longueur, u'W')) + 12);
        return t;
    };
    m_nom = ligne("Txtplatine1", 12, Qt::AlignLeft);
    m_id = ligne("TxtPlatine2", 12, Qt::AlignLeft);
    m_appel = ligne("Txtplatine3", 4, Qt::AlignRight);

    const auto texte = [&](const char *nom, const QString &t) {
        auto *l = new QLabel(t, this);
        l->setObjectName(QString::fromLatin1(nom));
        l->setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    const auto touche = [&](const char *nom, const QString &legende, const QString &bulle) {
        auto *b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setToolTip(bulle);
        b->setAutoDefault(false);
        return b;
    };
    auto *precedent = touche(
        "cmdprecedent", QStringLiteral("<<"), QStringLiteral("Passer à l'enregistrement interphonie précédent"));
    auto *suivant
        = touche("cmdsuivant", QStringLiteral(">>"), QStringLiteral("Passer à l'enregistrement interphonie suivant"));
    auto *appeler = touche("cmdappeler", QStringLiteral("A"), {});
    auto *quitter = touche("cmdQuite", QStringLiteral("Quitter"), QStringLiteral("Revenir à la fenêtre principale"));
    // A null record from precedent() or suivant() reaches montre, which leaves the display
    // unchanged.
    connect(precedent, &QPushButton::clicked, this, [this] { montre(m_panneau.precedent()); });
    connect(suivant, &QPushButton::clicked, this, [this] { montre(m_panneau.suivant()); });
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(28, 28, 28, 20);
    l->setSpacing(8);
    auto *ecran = new QVBoxLayout;
    ecran->setSpacing(4);
    ecran->addWidget(m_nom, 0, Qt::AlignHCenter);
    ecran->addWidget(m_id, 0, Qt::AlignHCenter);
    ecran->addWidget(m_appel, 0, Qt::AlignHCenter);
    l->addLayout(ecran);
    l->addSpacing(10);
    l->addWidget(texte("lblRecherche", QStringLiteral("RECHERCHEZ LE NOM")));
    l->addWidget(texte("lblAvec", QStringLiteral("AVEC  \"<<\"  OU  \">>\"  PUIS")));
    l->addWidget(texte("lblAppel", QStringLiteral("APPELEZ AVEC \"A\"")));
    auto *clavier = new QHBoxLayout;
    clavier->addStretch(1);
    for (QPushButton *b : { precedent, appeler, suivant }) {
        b->setFixedSize(48, 36);
        clavier->addWidget(b);
    }
    clavier->addStretch(1);
    l->addLayout(clavier);
    l->addSpacing(10);
    l->addWidget(quitter, 0, Qt::AlignHCenter);
    termine({}, {});
}

void PlatineDialog::montre(const PanneauPlatine::Nom *nom)
{
    // Null means there is no record to move to, so the text already shown stays.
    if (!nom)
        return;
    m_nom->setText(nom->nom);
    m_id->setText(nom->id);
    m_appel->setText(nom->appel);
}

void PlatineDialog::paintEvent(QPaintEvent *event)
{
    DialogueEdition::paintEvent(event);
    // The panel's outline and the frame around its display.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 220, 200), 2));
    // Inset by 6 pixels so the 2-pixel pen and the rounded corners stay inside the widget.
    p.drawRoundedRect(rect().adjusted(6, 6, -6, -6), 14, 14);
    // The frame spans from the name field to the call field, which sit stacked in one column, and
    // is grown by 10 pixels on each side so it encloses the identifier field between them.
    const QRect ecran = m_nom->geometry().united(m_appel->geometry()).adjusted(-10, -10, 10, 10);
    p.drawRect(ecran);
}
