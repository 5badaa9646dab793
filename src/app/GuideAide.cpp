#include "app/GuideAide.h"

#include "startup/Parametres.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Every window the guide tells about, and where. The pages have the same
// names in every language; anchors are the guide's own ids.
const QHash<QString, QString> &Pages()
{
    // Built once, on the first call. Several forms can share one page, as P0005, P0020 and P0022
    // do.
    static const QHash<QString, QString> pages {
        { "IP001", "index.html#demarrage" },
        { "P0001", "index.html#fenetre-principale" },
        { "P0002", "residence.html#residence" },
        { "P0003", "residence.html#centrale" },
        { "P0004", "residence.html#infos-centrale" },
        { "P0005", "appartements.html#appartement" },
        { "P0006", "appartements.html#modifier-cle" },
        { "P0020", "appartements.html#appartement" },
        { "P0022", "appartements.html#appartement" },
        { "P0007", "appartements.html#fiches" },
        { "P0021", "appartements.html#fiches" },
        { "P0013", "appartements.html#platine" },
        { "P0008", "badges.html#lire" },
        { "Recherche", "badges.html#rechercher" },
        { "P0014", "carte.html#mise-a-jour" },
        { "P0016", "carte.html#lire-carte" },
        { "P0018", "cable.html#lire-centrale" },
        { "P0019", "cable.html#mise-a-jour" },
        { "P0023", "telephone.html#choix" },
        { "P0024", "telephone.html#modem" },
        { "P0025", "telephone.html#internet" },
        { "P0026", "telephone.html#etat" },
        { "P0010", "import.html#choix" },
        { "P0011", "import.html#assistant" },
        { "P0012", "import.html#fin" },
        { "P0009", "export.html" },
        { "P0027", "evenements.html#lire" },
        { "P0028", "evenements.html#imprimer" },
        { "P0017", "sauvegarde.html" },
    };
    return pages;
}

} // namespace

QString PageGuide(const QString &formulaire)
{
    // An unknown form gets index.html with no anchor.
    return Pages().value(formulaire, QStringLiteral("index.html"));
}

QString LangueGuide()
{
    const ParametresSysteme &p = Parametres();
    // Texts are French when the language is French or has no file of its
    // own (the built-in texts); the other languages read the English guide.
    const bool francais = p.codeLangue.compare(QLatin1String("FR"), Qt::CaseInsensitive) == 0
        || FichierLanguePourCode(p.codeLangue).isEmpty();
    return francais ? QStringLiteral("fr") : QStringLiteral("en");
}

QString DossierGuide(const QString &dossierProgramme)
{
    // cleanPath resolves the "..": a program in /opt/dorvane/bin gives
    // /opt/dorvane/share/doc/dorvane/guide.
    return QDir::cleanPath(QDir(dossierProgramme).filePath(QStringLiteral("../share/doc/dorvane/guide")));
}

QString FormulaireDe(const QWidget *widget)
{
    // Each step moves from a window to the window of its parent widget. The walk ends at a
    // top-level window with no parent. A null widget gives an empty result.
    for (const QWidget *w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (Pages().contains(w->objectName()))
            return w->objectName();
    }
    return {};
}

GuideAide::GuideAide(QString dossierGuide, QObject *parent)
    : QObject(parent)
    , m_dossier(std::move(dossierGuide))
    , m_ouvreur([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    QCoreApplication::instance()->installEventFilter(this);
}

QUrl GuideAide::adresse(const QString &formulaire) const
{
    const QString page = PageGuide(formulaire);
    // For "carte.html#mise-a-jour", diese is 10: the file is "carte.html" and the fragment is
    // "mise-a-jour". For "export.html", diese is -1 and left(-1) keeps the whole name.
    const qsizetype diese = page.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(QDir(m_dossier).filePath(LangueGuide() + QLatin1Char('/') + page.left(diese)));
    if (diese >= 0)
        url.setFragment(page.mid(diese + 1));
    return url;
}

bool GuideAide::ouvre(const QString &formulaire)
{
    const QUrl url = adresse(formulaire);
    // The file is checked before the opener runs, so a guide that was not installed is reported
    // with its path instead of as a browser failure.
    if (!QFileInfo(url.toLocalFile()).isFile()) {
        Boite().avertissement(LitMessage("MsgBox", "GuideAbsent",
            QStringLiteral("Le guide de l'installateur n'est pas installé :*/*X1 est introuvable."),
            { QDir::toNativeSeparators(url.toLocalFile()) }));
        return false;
    }
    if (m_ouvreur(url))
        return true;
    Boite().avertissement(LitMessage("MsgBox", "GuideNavigateur",
        QStringLiteral("Aucun navigateur n'a pu ouvrir le guide de l'installateur :*/*X1"),
        { QDir::toNativeSeparators(url.toLocalFile()) }));
    return false;
}

bool GuideAide::eventFilter(QObject *objet, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *touche = static_cast<QKeyEvent *>(event);
        // isWidgetType is checked first so the static_cast below only ever sees widgets. F1 held
        // with a modifier is left alone.
        if (touche->key() == Qt::Key_F1 && touche->modifiers() == Qt::NoModifier && objet->isWidgetType()) {
            const QString formulaire = FormulaireDe(static_cast<QWidget *>(objet));
            if (!formulaire.isEmpty()) {
                ouvre(formulaire);
                // Returning true consumes the key, so the focused widget does not also act on F1.
                // This happens only when a known window was found.
                return true;
            }
        }
    }
    return QObject::eventFilter(objet, event);
}
