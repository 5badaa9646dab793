#include "LargeursGrille.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QtMath>

#include <array>

namespace {
// Room around a text in a cell or a header section: the style's margins
// and a little air, so that no text touches the grid lines.
int marge(const QWidget *w)
{
    return 2 * w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w) + w->fontMetrics().averageCharWidth();
}

// A text's width as the sum of its characters' advances, each character of
// the Latin-1 range measured once: a unit's rows are measured in a tenth
// of a millisecond, where laying out every text took most of a refill.
// Kerning and ligatures bring letters closer, so in the usual fonts the
// sum is not narrower than the text drawn (the margin covers the rest);
// a text with other characters takes the full layout, once.
class AvancesLatin1 {
public:
    explicit AvancesLatin1(const QFont &police)
        : m_fm(police)
    {
        m_avances.fill(-1);
    }

    int largeur(const QString &texte)
    {
        qreal total = 0;
        for (const QChar c : texte) {
            if (c.unicode() >= m_avances.size())
                return largeurMiseEnPage(texte);
            qreal &avance = m_avances[c.unicode()];
            if (avance < 0)
                avance = m_fm.horizontalAdvance(c);
            total += avance;
        }
        return qCeil(total);
    }

private:
    int largeurMiseEnPage(const QString &texte)
    {
        auto trouve = m_misesEnPage.constFind(texte);
        if (trouve == m_misesEnPage.cend())
            trouve = m_misesEnPage.insert(texte, qCeil(m_fm.horizontalAdvance(texte)));
        return *trouve;
    }

    QFontMetricsF m_fm;
    std::array<qreal, 256> m_avances;
    QHash<QString, int> m_misesEnPage;
};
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
    AvancesLatin1 avances(m_vue->font());
    const QList<int> avant = m_besoins;
    m_besoins = BesoinsColonnes(
        lignes, m_besoins, [&avances](const QString &t) { return avances.largeur(t); }, m_vue->fontMetrics().maxWidth(),
        marge(m_vue));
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
