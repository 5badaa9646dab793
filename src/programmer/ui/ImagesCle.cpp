/*
 * Draws the key-reading dialog's pictures into transparent pixmaps with QPainter. A fixed table of
 * eleven named tints, indexed 0 – 10, gives a colour picture its two halves and its name. connue
 * guards every lookup, so any other index gets a grey hatched picture with the number as text.
 * ecrit writes the label with a halo in the opposite colour. DessinCle draws the key fob, with
 * buttons or with an antenna.
 */
#include "ImagesCle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Size of a colour picture; the key drawing is 24 pixels taller.
constexpr int Largeur = 96;
constexpr int Hauteur = 48;

struct Teinte {
    const char *nom;
    QColor gauche;
    QColor droite;
};

// No range check here: every caller tests connue first.
const Teinte &teinte(int index)
{
    static const Teinte teintes[] = {
        { "Noire", QColor(20, 20, 20), QColor(20, 20, 20) },
        { "Bleue", QColor(30, 70, 190), QColor(30, 70, 190) },
        { "Verte", QColor(30, 140, 60), QColor(30, 140, 60) },
        { "Rouge", QColor(200, 30, 30), QColor(200, 30, 30) },
        { "Marron", QColor(120, 70, 30), QColor(120, 70, 30) },
        { "Grise", QColor(140, 140, 140), QColor(140, 140, 140) },
        { "Noire/Bleue", QColor(20, 20, 20), QColor(30, 70, 190) },
        { "Noire/Verte", QColor(20, 20, 20), QColor(30, 140, 60) },
        { "Noire/Rouge", QColor(20, 20, 20), QColor(200, 30, 30) },
        { "Noire/Grise", QColor(20, 20, 20), QColor(140, 140, 140) },
        { "Jaune", QColor(240, 210, 40), QColor(240, 210, 40) },
    };
    return teintes[index];
}

// Matches the table's eleven entries.
bool connue(int index)
{
    return index >= 0 && index <= 10;
}

// Text in white on dark colours, in black on light ones, with a halo.
void ecrit(QPainter &p, const QRect &zone, const QString &texte, const QColor &fond)
{
    // QColor lightness is (max + min) / 2 of the RGB values. Jaune (240, 210, 40) gives 140, which
    // is not above 140, so it counts as dark and gets white text; the grey of unknown indexes
    // (225) counts as light and gets black text.
    const bool clair = fond.lightness() > 140;
    QFont police = p.font();
    police.setPointSizeF(8.5);
    police.setBold(true);
    p.setFont(police);
    p.setPen(clair ? Qt::white : Qt::black);
    // The halo is drawn first at the four diagonal offsets, so the text drawn after it lies on
    // top.
    for (int dx : { -1, 1 })
        for (int dy : { -1, 1 })
            p.drawText(zone.translated(dx, dy), Qt::AlignCenter | Qt::TextWordWrap, texte);
    p.setPen(clair ? Qt::black : Qt::white);
    p.drawText(zone, Qt::AlignCenter | Qt::TextWordWrap, texte);
}
} // namespace

QString NomCouleur(int index)
{
    if (!connue(index))
        return QString::number(index);
    return QString::fromUtf8(teinte(index).nom);
}

QPixmap DessinCouleur(int index)
{
    QPixmap image(Largeur, Hauteur);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.5 pen of the outline plus a margin, so the outline stays inside the
    // pixmap.
    const QRectF cadre(1.5, 1.5, Largeur - 3, Hauteur - 3);
    QPainterPath forme;
    forme.addRoundedRect(cadre, 10, 10);
    QColor moyenne;
    if (connue(index)) {
        const Teinte &t = teinte(index);
        // Clipping to the rounded shape gives the two half rectangles its corners.
        p.setClipPath(forme);
        p.fillRect(QRectF(0, 0, Largeur / 2.0, Hauteur), t.gauche);
        p.fillRect(QRectF(Largeur / 2.0, 0, Largeur / 2.0, Hauteur), t.droite);
        p.setClipping(false);
        // A two-colour picture has no single background, so contrast is judged against dark grey,
        // which gives white text.
        moyenne = t.gauche == t.droite ? t.gauche : QColor(60, 60, 60);
    } else {
        // No colour known for this index: a neutral hatched picture.
        moyenne = QColor(225, 225, 225);
        p.fillPath(forme, moyenne);
        p.setClipPath(forme);
        p.setPen(QPen(QColor(190, 190, 190), 1));
        // Each line runs from (x, 48) to (x + 48, 0), 8 pixels apart. Starting at x = -48 puts the
        // first line's end at (0, 0), so the left corner is hatched too.
        for (int x = -Hauteur; x < Largeur; x += 8)
            p.drawLine(x, Hauteur, x + Hauteur, 0);
        p.setClipping(false);
    }
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    p.drawPath(forme);
    ecrit(p, image.rect().adjusted(4, 2, -4, -2), NomCouleur(index), moyenne);
    return image;
}

QPixmap DessinCle(bool telecommande)
{
    QPixmap image(Largeur, Hauteur + 24);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A key fob: a rounded drop with its ring hole.
    QPainterPath corps;
    // The 60-pixel body starts at x = 18, so its centre is x = 48, half of Largeur; the hole,
    // buttons and arcs share that centre.
    corps.addRoundedRect(QRectF(18, 6, 60, 60), 24, 24);
    QPainterPath trou;
    trou.addEllipse(QPointF(48, 18), 6, 6);
    // The hole is cut from the fill so it stays transparent inside the outline.
    p.fillPath(corps.subtracted(trou), QColor(245, 245, 245));
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawPath(corps);
    p.drawEllipse(QPointF(48, 18), 6, 6);
    if (telecommande) {
        // Two buttons of the remote control.
        p.setBrush(QColor(160, 160, 170));
        p.drawEllipse(QPointF(38, 44), 7, 7);
        p.drawEllipse(QPointF(58, 44), 7, 7);
    } else {
        // The contactless antenna.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        for (int r : { 6, 11, 16 })
            p.drawArc(QRectF(48 - r, 46 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    return image;
}
