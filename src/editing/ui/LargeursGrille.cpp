#include "LargeursGrille.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {
// Room around a text in a cell or a header section: the style's margins
// and a little air, so that no text touches the grid lines.
int marge(const QWidget *w)
{
    return 2 * w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w) + w->fontMetrics().averageCharWidth();
}
} // namespace

LargeursGrille::LargeursGrille(QTableView *vue)
    : QObject(vue)
    , m_vue(vue)
    , m_viewport(vue->viewport())
{
    m_viewport->installEventFilter(this);
}

void LargeursGrille::nouvelleVue(const QList<ColonneGrille> &colonnes)
{
    const QHeaderView *entete = m_vue->horizontalHeader();
    const QFontMetrics fm = entete->fontMetrics();
    m_parts.clear();
    m_besoins.clear();
    for (const ColonneGrille &c : colonnes) {
        m_parts.append(c.largeurTwips);
        m_besoins.append(fm.horizontalAdvance(c.titre()) + marge(entete));
    }
    applique();
}

void LargeursGrille::mesure(const QList<QStringList> &lignes)
{
    const QFontMetrics fm = m_vue->fontMetrics();
    const QList<int> avant = m_besoins;
    m_besoins = BesoinsColonnes(
        lignes, m_besoins, [&fm](const QString &t) { return fm.horizontalAdvance(t); }, fm.maxWidth(), marge(m_vue));
    if (m_besoins != avant)
        applique();
}

void LargeursGrille::applique()
{
    const QList<int> largeurs = LargeursColonnes(m_parts, m_besoins, m_vue->viewport()->width());
    QHeaderView *entete = m_vue->horizontalHeader();
    for (int c = 0; c < largeurs.size() && c < entete->count(); ++c)
        if (entete->sectionSize(c) != largeurs.at(c))
            entete->resizeSection(c, largeurs.at(c));
}

bool LargeursGrille::eventFilter(QObject *objet, QEvent *event)
{
    if (objet == m_viewport && event->type() == QEvent::Resize)
        applique();
    return QObject::eventFilter(objet, event);
}
