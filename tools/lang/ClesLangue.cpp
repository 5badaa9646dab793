/*
 * Finds the texts the program looks up by section, key and default: in C++ sources, in language
 * files and while the program runs. For each source file, prepare strips comments and notes its
 * string constants, text tables and single window name. aidesDuFichier then finds the functions
 * that pass their own parameters on as key and default. ScanneSource resolves every
 * LitTexte/LitMessage or helper call to section, key and default, or lists it as unresolved. The
 * static aidesGlobales table carries class-member helpers from one file to the next, which is why
 * ScanneDossier scans the whole folder twice. RangeCles, EcritFichierLangue and CompareLangue
 * order, write and check language files against the found keys, and CollecteTextes gathers the
 * texts looked up at run time for as long as it exists.
 */
#include "ClesLangue.h"

#include "startup/CodePage.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {
// ------------------------------------------------------------ C++ reading

// The text with comments blanked out (line breaks kept, so line numbers
// stay right); string and character literals untouched.
QString sansCommentaires(const QString &t)
{
    // Comment characters are replaced one for one by spaces, so every position in out matches the
    // same position in t and later searches can report line numbers from it.
    QString out = t;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < n && t.at(i) != c; ++i)
                if (t.at(i) == u'\\')
                    ++i;
            continue;
        }
        // The newline itself is not blanked: the loop stops on it and the outer ++i moves past it.
        if (c == u'/' && i + 1 < n && t.at(i + 1) == u'/') {
            for (; i < n && t.at(i) != u'\n'; ++i)
                out[i] = u' ';
            continue;
        }
        if (c == u'/' && i + 1 < n && t.at(i + 1) == u'*') {
            const qsizetype fin = t.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = fin < 0 ? n : fin + 2;
            for (; i < stop; ++i)
                if (t.at(i) != u'\n')
                    out[i] = u' ';
            --i;
        }
    }
    return out;
}

// The value of a C++ string literal's inside (escapes resolved; the source
// is UTF-8, so \xNN bytes are UTF-8 bytes too).
QString decodeLitteral(QStringView dedans)
{
    // Bytes are gathered first and decoded once at the end, so an escape pair such as \xC3\xA9
    // becomes the single character é instead of two Latin-1 characters.
    QByteArray octets;
    for (qsizetype i = 0; i < dedans.size(); ++i) {
        const QChar c = dedans.at(i);
        // A backslash at the very end of the text has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 >= dedans.size()) {
            octets += QString(c).toUtf8();
            continue;
        }
        const QChar e = dedans.at(++i);
        switch (e.unicode()) {
        case 'n':
            octets += '\n';
            break;
        case 'r':
            octets += '\r';
            break;
        case 't':
            octets += '\t';
            break;
        // At most two hex digits are read, so "\x41" gives 'A'; a "\x" with no hex digit after it
        // gives a zero byte.
        case 'x': {
            int v = 0, k = 0;
            while (
                k < 2 && i + 1 < dedans.size() && QStringLiteral("0123456789abcdefABCDEF").contains(dedans.at(i + 1))) {
                v = v * 16 + QString(dedans.at(++i)).toInt(nullptr, 16);
                ++k;
            }
            octets += char(v);
            break;
        }
        // Every other escape, such as \\, \" or \', stands for the escaped character itself.
        default:
            octets += QString(e).toUtf8();
            break;
        }
    }
    return QString::fromUtf8(octets);
}

// An argument made only of string literals (adjacent ones joined), or nothing.
std::optional<QString> litteraux(QStringView a)
{
    // Returns nothing unless the text holds only whitespace and string literals. For example, "a"
    // "b" gives "ab", while "a" + x or an empty text gives nothing.
    QString valeur;
    qsizetype i = 0;
    bool un = false;
    while (i < a.size()) {
        const QChar c = a.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype debut = i;
        // The u, U, L and u8 prefixes are stepped over so the literal's opening quote is found;
        // after this step the literal must start at debut.
        if ((c == u'u' || c == u'U' || c == u'L') && i + 1 < a.size() && a.at(i + 1) == u'"')
            debut = ++i;
        else if (c == u'u' && a.mid(i, 3) == QLatin1String("u8\""))
            debut = (i += 2);
        if (a.at(debut) != u'"')
            return std::nullopt;
        qsizetype j = debut + 1;
        // A backslash moves two characters at a time, so \" does not end the literal early.
        while (j < a.size() && a.at(j) != u'"')
            j += a.at(j) == u'\\' ? 2 : 1;
        // A literal that runs to the end without a closing quote makes the whole argument count as
        // not literal.
        if (j >= a.size())
            return std::nullopt;
        valeur += decodeLitteral(a.mid(debut + 1, j - debut - 1));
        un = true;
        i = j + 1;
    }
    if (!un)
        return std::nullopt;
    return valeur;
}

// Unwraps QStringLiteral(x), QLatin1String(x), QString::fromLatin1(x) …
QString deballe(QString a)
{
    // Wrappers are removed one at a time until none is left, so QStringLiteral(QLatin1String("x"))
    // ends as "x". The greedy (.*) with the closing ) anchored at the end takes everything up to
    // the last parenthesis.
    static const QRegularExpression enveloppe(
        QStringLiteral("^\\s*(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8|"
                       "QString::fromLocal8Bit|QString|tr|QT_TR_NOOP)\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    for (;;) {
        const auto m = enveloppe.match(a);
        if (!m.hasMatch())
            return a.trimmed();
        a = m.captured(1);
    }
}

// Splits the arguments of a call whose "(" is at ouvrante; fin gets the
// position after ")". Empty when the parentheses do not close.
QStringList arguments(const QString &t, qsizetype ouvrante, qsizetype *fin)
{
    // ouvrante is meant to point at an opening bracket, which raises the depth to 1. Only commas
    // at that depth split arguments, so f(a, g(b, c), {d, e}) gives three untrimmed arguments.
    // Round, curly and square brackets all count the same way.
    QStringList args;
    int profondeur = 0;
    qsizetype debut = ouvrante + 1;
    for (qsizetype i = ouvrante; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < t.size() && t.at(i) != c; ++i)
                if (t.at(i) == u'\\')
                    ++i;
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') {
            ++profondeur;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--profondeur == 0) {
                args << t.mid(debut, i - debut);
                if (fin)
                    *fin = i + 1;
                // A call with nothing between its parentheses, like f(), gives an empty list
                // instead of one empty argument.
                if (args.size() == 1 && args.first().trimmed().isEmpty())
                    args.clear();
                return args;
            }
        } else if (c == u',' && profondeur == 1) {
            args << t.mid(debut, i - debut);
            debut = i + 1;
        }
    }
    // When the brackets never close, the list is empty and *fin is left untouched.
    return {};
}

// The line is 1-based and counts the newlines before the position. The commentless text can be
// used here because sansCommentaires keeps every newline.
int ligneDe(const QString &t, qsizetype position)
{
    return int(QStringView(t).left(position).count(u'\n')) + 1;
}

// Where a helper takes its texts: a literal section (or the caller's own
// window), and the parameter positions of each key and its default.
struct Aide {
    // When a helper's section comes from one of its own parameters, section stays empty and
    // parametreSection holds that parameter's index. In paires, each entry gives the key's
    // parameter position and the default's, with -1 for a default that cannot be tied to a
    // parameter.
    QString section; // empty: the caller's window
    int parametreSection = -1;
    QList<std::pair<int, int>> paires;
};

// A marker beginning with a control character, so it cannot be mistaken for a real section name;
// it stands for whatever window the caller belongs to.
const QString FormeAppelant = QStringLiteral("\x01forme");

struct Fichier {
    QString texte;
    QString nom;
    // Each name is mapped to the one literal the file assigns it; names assigned different
    // literals are left out.
    QHash<QString, QString> constantes;
    QHash<QString, QStringList> tableaux;
    QString forme; // the window of the file, when it names exactly one
};

// What an argument stands for: a text, a parameter of the enclosing
// function, a table of texts, or the caller's window.
struct Valeur {
    // evalue sets at most one of these; when all are left empty, the argument could not be
    // resolved.
    std::optional<QString> texte;
    int parametre = -1;
    QStringList tableau;
    bool estTableau = false;
};

// evalue tries these in order: the unwrapped argument as literals, then a plain or qualified name,
// then objectName(), then an indexed text table. For a qualified name such as Textes::Titre only
// its last part, Titre, is looked up. A parameter of the enclosing function wins over a file
// constant with the same name.
Valeur evalue(const Fichier &f, const QString &brut, const QStringList &parametres = {})
{
    Valeur v;
    const QString a = deballe(brut);
    if (auto l = litteraux(a)) {
        v.texte = *l;
        return v;
    }
    static const QRegularExpression identifiant(QStringLiteral("^(?:\\w+::)*(\\w+)$"));
    static const QRegularExpression indice(QStringLiteral("^(\\w+)\\s*\\[.*\\]$"));
    if (const auto m = identifiant.match(a); m.hasMatch()) {
        const QString nom = m.captured(1);
        const int p = int(parametres.indexOf(nom));
        if (p >= 0) {
            v.parametre = p;
            return v;
        }
        if (f.constantes.contains(nom)) {
            v.texte = f.constantes.value(nom);
            return v;
        }
        // A variable named section, in any letter case, is taken to be the file's window, but only
        // when the file names exactly one.
        if (nom.compare(QLatin1String("section"), Qt::CaseInsensitive) == 0 && !f.forme.isEmpty())
            v.texte = f.forme;
        return v;
    }
    if (a == QLatin1String("objectName()") || a == QLatin1String("this->objectName()")) {
        v.texte = f.forme.isEmpty() ? FormeAppelant : f.forme;
        return v;
    }
    // Indexing such as noms[i] stands for the whole table, since the index is only known at run
    // time.
    if (const auto m = indice.match(a); m.hasMatch() && f.tableaux.contains(m.captured(1))) {
        v.tableau = f.tableaux.value(m.captured(1));
        v.estTableau = true;
    }
    return v;
}

// These are words the definition pattern in aidesDuFichier would otherwise take for function
// names, for example in "if (x) {".
const QSet<QString> &motsCles()
{
    static const QSet<QString> mots { "if", "for", "while", "switch", "catch", "return", "sizeof", "foreach",
        "Q_FOREACH", "decltype", "static_assert", "alignof", "noexcept" };
    return mots;
}

// Helpers known to carry a key and its default to a look-up made later.
const QHash<QString, Aide> &porteurs()
{
    // These helpers have a fixed section. In each, the key is the first argument and the default
    // the second.
    static const QHash<QString, Aide> p {
        { "refus", Aide { "MsgBox", -1, { { 0, 1 } } } }, // editing checks: Refus::texte()
        { "col", Aide { "Dynamique", -1, { { 0, 1 } } } }, // grid column titles
    };
    return p;
}

// Global helpers: member functions of the windows that look texts up in
// the caller's window section.
QHash<QString, Aide> &aidesGlobales()
{
    // This table is a mutable static with the process's lifetime. It starts with termine, which
    // reads from the caller's window, and ScanneSource adds every class-member helper it finds, so
    // a helper found in one file is known while scanning later files.
    static QHash<QString, Aide> a { { "termine", Aide { QString(), -1, { { 0, 1 } } } } };
    return a;
}

Fichier prepare(const QString &texte, const QString &nom)
{
    Fichier f;
    f.texte = sansCommentaires(texte);
    f.nom = nom;
    // Matches name = "..." or name{"..."}, with the literal possibly wrapped in QStringLiteral or
    // QLatin1String, and ending at ; or }. For example, const char *Titre = "Bonjour"; maps Titre
    // to Bonjour.
    static const QRegularExpression constante(
        QStringLiteral("\\b(\\w+)\\s*(?:=|\\{)\\s*(?:QStringLiteral\\s*\\(|QLatin1String\\s*\\()?\\s*(\"(?:[^\"\\\\]|"
                       "\\\\.)*\")\\s*\\)?\\s*[;}]"));
    // A name assigned the same literal twice is kept; a name assigned two different literals is
    // ambiguous and is dropped after the scan.
    QSet<QString> ambigues;
    for (auto it = constante.globalMatch(f.texte); it.hasNext();) {
        const auto m = it.next();
        const QString valeur = litteraux(m.captured(2)).value_or(QString());
        const QString nom2 = m.captured(1);
        if (f.constantes.contains(nom2) && f.constantes.value(nom2) != valeur)
            ambigues.insert(nom2);
        f.constantes.insert(nom2, valeur);
    }
    for (const QString &a : ambigues)
        f.constantes.remove(a);
    // Matches name[] = { ... } with no braces inside. The table is kept only if every element is
    // made of literals, so one tr("x") element drops the whole table.
    static const QRegularExpression tableau(QStringLiteral("\\b(\\w+)\\s*\\[\\s*\\d*\\s*\\]\\s*=\\s*\\{([^{}]*)\\}"));
    for (auto it = tableau.globalMatch(f.texte); it.hasNext();) {
        const auto m = it.next();
        QStringList valeurs;
        bool tous = true;
        for (const QString &e : m.captured(2).split(u',', Qt::SkipEmptyParts)) {
            if (e.trimmed().isEmpty())
                continue;
            const auto l = litteraux(e);
            tous = tous && l.has_value();
            if (l)
                valeurs << *l;
        }
        if (tous && !valeurs.isEmpty())
            f.tableaux.insert(m.captured(1), valeurs);
    }
    // The file gets a window name only when exactly one distinct window-style literal appears in
    // it. A constant named Section always replaces that.
    static const QRegularExpression forme(QStringLiteral("\"(IP\\d{3}|P\\d{4})\""));
    QSet<QString> formes;
    for (auto it = forme.globalMatch(f.texte); it.hasNext();)
        formes.insert(it.next().captured(1));
    if (formes.size() == 1)
        f.forme = *formes.begin();
    if (f.constantes.contains(QStringLiteral("Section")))
        f.forme = f.constantes.value(QStringLiteral("Section"));
    return f;
}

// Returns true when the name is not reached through '.', '->' or '::', so member and qualified
// calls with the same name as a helper are not taken for it. A name at the very start of the text
// counts as free.
bool estAppelLibre(const QString &t, qsizetype debutNom)
{
    qsizetype i = debutNom - 1;
    while (i >= 0 && t.at(i).isSpace())
        --i;
    if (i < 0)
        return true;
    const QChar c = t.at(i);
    if (c == u'.' || (c == u'>' && i > 0 && t.at(i - 1) == u'-'))
        return false;
    if (c == u':' && i > 0 && t.at(i - 1) == u':')
        return false;
    return true;
}

// Functions of the file that hand their parameters to LitTexte/LitMessage
// (or to another helper) as key and default.
QHash<QString, Aide> aidesDuFichier(const Fichier &f, const QHash<QString, Aide> &connues)
{
    QHash<QString, Aide> aides;
    // Group 1 is a single optional Class:: prefix and marks a member definition. The parameter
    // list may contain one level of nested parentheses. const and override may come before the
    // opening brace.
    static const QRegularExpression definition(QStringLiteral(
        "\\b((?:\\w+::)?)(\\w+)\\s*\\(([^()]*(?:\\([^()]*\\)[^()]*)*)\\)\\s*(?:const\\s*)?(?:override\\s*)?\\{"));
    static const QRegularExpression appel(QStringLiteral("\\b(\\w+)\\s*\\("));
    for (auto it = definition.globalMatch(f.texte); it.hasNext();) {
        const auto m = it.next();
        const QString nom = m.captured(2);
        if (motsCles().contains(nom))
            continue;
        QStringList parametres;
        // For each parameter, any default value after '=' is dropped and the last word is kept as
        // its name, with a trailing [] allowed. For example, "const QString &cle = QString()"
        // gives cle.
        for (QString p : m.captured(3).split(u',')) {
            p = p.section(u'=', 0, 0).trimmed();
            static const QRegularExpression dernier(QStringLiteral("(\\w+)\\s*(?:\\[\\s*\\])?$"));
            const auto d = dernier.match(p);
            parametres << (d.hasMatch() ? d.captured(1) : QString());
        }
        // capturedEnd() - 1 is the opening brace. When the braces never close, fin stays at ouvre
        // and the body is empty.
        const qsizetype ouvre = m.capturedEnd() - 1;
        qsizetype fin = ouvre;
        arguments(f.texte, ouvre, &fin); // braces close like parentheses
        const QString corps = f.texte.mid(ouvre, fin - ouvre);
        Aide aide;
        for (auto a = appel.globalMatch(corps); a.hasNext();) {
            const auto ma = a.next();
            const QString fonction = ma.captured(1);
            if (!estAppelLibre(corps, ma.capturedStart(1)))
                continue;
            QList<std::pair<int, int>> paires; // positions of key and default in the call
            int posSection = -1;
            Aide appelee;
            // A look-up call takes section, key and default at positions 0, 1 and 2. A known
            // helper's positions come from its own entry.
            if (fonction == QLatin1String("LitTexte") || fonction == QLatin1String("LitMessage")) {
                posSection = 0;
                paires = { { 1, 2 } };
            } else if (connues.contains(fonction)) {
                appelee = connues.value(fonction);
                paires = appelee.paires;
                posSection = appelee.parametreSection;
            } else {
                continue;
            }
            const QStringList args = arguments(corps, ma.capturedEnd() - 1, nullptr);
            for (const auto &[k, d] : paires) {
                // A default that is no parameter of the helper stays unknown (-1).
                if (k < 0 || k >= args.size() || d >= args.size())
                    continue;
                const Valeur vk = evalue(f, args.at(k), parametres);
                const Valeur vd = d >= 0 ? evalue(f, args.at(d), parametres) : Valeur {};
                // The function counts as a helper only when the key it passes on is one of its own
                // parameters.
                if (vk.parametre < 0)
                    continue;
                QString section = appelee.section;
                int paramSection = -1;
                // The section is a literal (the caller's-window marker becomes empty) or a
                // parameter of this function. When the call has no section argument, the called
                // helper's fixed section is kept.
                if (posSection >= 0 && posSection < args.size()) {
                    const Valeur vs = evalue(f, args.at(posSection), parametres);
                    if (vs.texte)
                        section = *vs.texte == FormeAppelant ? QString() : *vs.texte;
                    else
                        paramSection = vs.parametre;
                }
                // Each pair found overwrites the section, so if the calls in one body disagree,
                // the last one decides.
                aide.section = section;
                aide.parametreSection = paramSection;
                aide.paires.append({ vk.parametre, vd.parametre });
            }
        }
        // Only the first definition of a name counts. Member definitions are stored under "::name"
        // so that ScanneSource also publishes them in aidesGlobales.
        if (!aide.paires.isEmpty() && !aides.contains(nom))
            aides.insert(m.captured(1).isEmpty() ? nom : QStringLiteral("::") + nom, aide);
    }
    return aides;
}

void ajoute(ScanSources &r, const QString &section, const QString &cle, const QString &texte, const QString &origine)
{
    r.cles.append(CleLangue { section, cle, texte, origine });
}
} // namespace

void ScanneSource(const QString &texte, const QString &nomFichier, ScanSources &resultat)
{
    const Fichier f = prepare(texte, nomFichier);
    // The starting set is the fixed carriers plus every member helper found in files scanned
    // earlier.
    QHash<QString, Aide> aides = porteurs();
    for (auto it = aidesGlobales().cbegin(); it != aidesGlobales().cend(); ++it)
        aides.insert(it.key(), it.value());
    // Two rounds: a helper may call another one of the same file.
    for (int tour = 0; tour < 2; ++tour) {
        // Each round looks for helpers again with the larger set. Helpers found in a round are
        // only used from the next one, so within a file, chains of helpers are followed two levels
        // deep.
        const QHash<QString, Aide> trouvees = aidesDuFichier(f, aides);
        for (auto it = trouvees.cbegin(); it != trouvees.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("::")))
                aidesGlobales().insert(it.key().mid(2), it.value());
            aides.insert(it.key().startsWith(QLatin1String("::")) ? it.key().mid(2) : it.key(), it.value());
        }
    }

    // Every call in the text is examined. LitTexte and LitMessage count even when reached through
    // an object or qualifier; other helpers count only when called freely.
    static const QRegularExpression appel(QStringLiteral("\\b(\\w+)\\s*\\("));
    for (auto it = appel.globalMatch(f.texte); it.hasNext();) {
        const auto m = it.next();
        const QString fonction = m.captured(1);
        int posSection = -1;
        Aide aide;
        if (fonction == QLatin1String("LitTexte") || fonction == QLatin1String("LitMessage")) {
            posSection = 0;
            aide.paires = { { 1, 2 } };
        } else if (aides.contains(fonction) && estAppelLibre(f.texte, m.capturedStart(1))) {
            aide = aides.value(fonction);
            posSection = aide.parametreSection;
        } else {
            continue;
        }
        const QStringList args = arguments(f.texte, m.capturedEnd() - 1, nullptr);
        // The origin is given as "file:line".
        const QString origine = nomFichier + QLatin1Char(':') + QString::number(ligneDe(f.texte, m.capturedStart()));
        QString section = aide.section;
        // The section is known when the helper fixes it, when a literal or constant argument gives
        // it, or failing both when the file names a single window. Otherwise, for example with
        // objectName() in a file with no window, the keys are listed as unresolved.
        bool sectionConnue = !section.isEmpty();
        if (posSection >= 0) {
            // A call with too few arguments to contain its section is skipped entirely.
            if (posSection >= args.size())
                continue;
            const Valeur vs = evalue(f, args.at(posSection));
            sectionConnue = vs.texte.has_value() && *vs.texte != FormeAppelant;
            if (sectionConnue)
                section = *vs.texte;
        }
        if (!sectionConnue && !f.forme.isEmpty()) {
            section = f.forme;
            sectionConnue = true;
        }
        for (const auto &[k, d] : std::as_const(aide.paires)) {
            if (k < 0 || k >= args.size())
                continue;
            const Valeur vk = evalue(f, args.at(k));
            const Valeur vd = d >= 0 && d < args.size() ? evalue(f, args.at(d)) : Valeur {};
            // A key table and a default table are paired by position, up to the length of the
            // shorter one.
            if (vk.estTableau && vd.estTableau) {
                if (!sectionConnue)
                    continue;
                for (qsizetype i = 0; i < vk.tableau.size() && i < vd.tableau.size(); ++i)
                    ajoute(resultat, section, vk.tableau.at(i), vd.tableau.at(i), origine);
                continue;
            }
            if (!vk.texte)
                continue; // a key computed at run time
            // Keys whose section cannot be resolved are kept apart with their location and are not
            // written into any section.
            if (!sectionConnue) {
                resultat.clesNonResolues << *vk.texte;
                resultat.nonResolues << origine + QStringLiteral(": ") + fonction + QStringLiteral("(… \"") + *vk.texte
                        + QStringLiteral("\" …)");
                continue;
            }
            // A default that is not made of literals is recorded as empty.
            ajoute(resultat, section, *vk.texte, vd.texte.value_or(QString()), origine);
        }
    }
}

// The paths are sorted so that runs give the same result. The first pass only fills aidesGlobales.
// Its result is thrown away, and the second pass sees every member helper, including those defined
// in files that sort after their callers.
ScanSources ScanneDossier(const QString &dossier)
{
    ScanSources r;
    QStringList fichiers;
    QDirIterator it(dossier, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        fichiers << it.next();
    std::sort(fichiers.begin(), fichiers.end());
    // Files that define member helpers (DialogueEdition::termine …) first:
    // their callers live in other files. The order is otherwise by name.
    const QDir base(dossier);
    for (int tour = 0; tour < 2; ++tour) {
        ScanSources passe;
        for (const QString &chemin : std::as_const(fichiers)) {
            QFile fichier(chemin);
            // Files that cannot be opened are skipped without any report.
            if (!fichier.open(QIODevice::ReadOnly))
                continue;
            // Origins are given relative to the scanned folder.
            ScanneSource(QString::fromUtf8(fichier.readAll()), base.relativeFilePath(chemin), passe);
        }
        r = passe;
    }
    return r;
}

// ------------------------------------------------------------ language files

FichierLangueLu LitFichierLangue(const QByteArray &contenu)
{
    // Sections and keys are kept in file order. Each key also keeps its length as written in the
    // file, which CompareLangue checks as well as the value's own length.
    const ProfileFile profil = ProfileFile::parse(contenu);
    FichierLangueLu r;
    r.sectionsRepetees = profil.repeatedSections();
    for (const QString &section : profil.sections()) {
        SectionLangue s { section, {} };
        for (const QString &cle : profil.keys(section)) {
            CleLangue c { section, cle, profil.value(section, cle), {} };
            c.longueur = profil.writtenLength(section, cle);
            s.cles.append(c);
        }
        r.sections.append(s);
    }
    return r;
}

// *ok reports whether the file could be opened. An unreadable file gives an empty result.
FichierLangueLu LitFichierLangue(const QString &chemin, bool *ok)
{
    QFile f(chemin);
    const bool ouvert = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = ouvert;
    return ouvert ? LitFichierLangue(f.readAll()) : FichierLangueLu {};
}

namespace {
// Ranks IPnnn windows by their number (0 to 999), then Pnnnn windows at 10000 plus their number,
// then the fixed named sections in list order from 20000, then everything else at 30000. For
// example, IP010 gives 10, P0100 gives 10100 and Evt gives 20005. Matching ignores letter case.
int rangSection(const QString &nom)
{
    static const QRegularExpression fenetre(
        QStringLiteral("^(?:IP(\\d{3})|P(\\d{4}))$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = fenetre.match(nom); m.hasMatch())
        return m.captured(1).isEmpty() ? 10000 + m.captured(2).toInt() : m.captured(1).toInt();
    static const QStringList suite { "msgbox", "dynamique", "doublon", "fichier", "impression", "evt" };
    const qsizetype i = suite.indexOf(nom.toLower());
    return i >= 0 ? 20000 + int(i) : 30000;
}

// The fixed names get their usual spelling and window names are put in upper case, so ip010 and
// IP010 end up in the same section. Other names are kept as they are.
QString nomCanonique(const QString &nom)
{
    static const QHash<QString, QString> noms { { "msgbox", "MsgBox" }, { "dynamique", "Dynamique" },
        { "doublon", "Doublon" }, { "fichier", "Fichier" }, { "impression", "Impression" }, { "evt", "Evt" } };
    if (noms.contains(nom.toLower()))
        return noms.value(nom.toLower());
    if (rangSection(nom) < 20000)
        return nom.toUpper();
    return nom;
}
} // namespace

// Only the first key with a given identity is kept. Sections are merged regardless of letter case,
// then ordered by rank and then by name. Keys are ordered ignoring case, with an exact comparison
// to break ties, so Abc and abc always come in the same order.
QList<SectionLangue> RangeCles(const QList<CleLangue> &cles)
{
    QList<SectionLangue> sections;
    QHash<QString, qsizetype> index;
    QSet<QString> vues;
    for (const CleLangue &c : cles) {
        if (vues.contains(c.identite()))
            continue;
        vues.insert(c.identite());
        const QString nom = nomCanonique(c.section);
        auto it = index.constFind(nom.toLower());
        if (it == index.cend()) {
            sections.append(SectionLangue { nom, {} });
            it = index.insert(nom.toLower(), sections.size() - 1);
        }
        CleLangue copie = c;
        copie.section = nom;
        sections[it.value()].cles.append(copie);
    }
    std::stable_sort(sections.begin(), sections.end(), [](const SectionLangue &a, const SectionLangue &b) {
        const int ra = rangSection(a.nom), rb = rangSection(b.nom);
        return ra != rb ? ra < rb : a.nom.compare(b.nom, Qt::CaseInsensitive) < 0;
    });
    for (SectionLangue &s : sections)
        std::stable_sort(s.cles.begin(), s.cles.end(), [](const CleLangue &a, const CleLangue &b) {
            const int c = a.cle.compare(b.cle, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.cle < b.cle;
        });
    return sections;
}

QByteArray EcritFichierLangue(const QList<SectionLangue> &sections, const QStringList &commentaires)
{
    QString t;
    for (const QString &c : commentaires)
        t += QStringLiteral("; ") + c + QStringLiteral("\r\n");
    for (const SectionLangue &s : sections) {
        if (!t.isEmpty())
            t += QStringLiteral("\r\n");
        t += QLatin1Char('[') + s.nom + QStringLiteral("]\r\n");
        for (const CleLangue &c : s.cles) {
            QString valeur = c.texte;
            valeur.replace(QLatin1String("\r\n"), QLatin1String("*/*"));
            valeur.replace(u'\n', QLatin1String("*/*"));
            valeur.replace(u'\r', QLatin1String("*/*"));
            t += c.cle + QLatin1Char('=') + valeur + QStringLiteral("\r\n");
        }
    }
    return CurrentCodePage().encode(t);
}

QList<CleLangue> ToutesLesCles(const QList<SectionLangue> &sections)
{
    QList<CleLangue> toutes;
    for (const SectionLangue &s : sections)
        toutes += s.cles;
    return toutes;
}

// Unknown lists keys in the file that the known list lacks. Too long lists keys whose written
// length or value exceeds ProfileFile::MaxValueLength. Missing lists known keys absent from the
// file, once per identity. A key repeated in the file appears in unknown and too long once per
// occurrence.
ComparaisonLangue CompareLangue(const QList<CleLangue> &connues, const QList<SectionLangue> &fichier)
{
    ComparaisonLangue r;
    QSet<QString> dansFichier;
    QSet<QString> connuesIds;
    for (const CleLangue &c : connues)
        connuesIds.insert(c.identite());
    for (const SectionLangue &s : fichier)
        for (const CleLangue &c : s.cles) {
            dansFichier.insert(c.identite());
            if (!connuesIds.contains(c.identite()))
                r.inconnues.append(c);
            if (std::max(c.longueur, c.texte.size()) > ProfileFile::MaxValueLength)
                r.tropLongues.append(c);
        }
    QSet<QString> vues;
    for (const CleLangue &c : connues)
        if (!dansFichier.contains(c.identite()) && !vues.contains(c.identite())) {
            vues.insert(c.identite());
            r.manquantes.append(c);
        }
    return r;
}

namespace {
QString une(const CleLangue &c)
{
    return QLatin1Char('[') + c.section + QStringLiteral("] ") + c.cle;
}
} // namespace

// Returns 2 when the file cannot be read, and 1 when any section is repeated or any key is missing
// or unknown. Keys that are too long are reported but do not change the result.
int VerifieFichierLangue(const QList<CleLangue> &connues, const QString &chemin, QTextStream &out, QTextStream &err)
{
    bool ok = false;
    const FichierLangueLu fichier = LitFichierLangue(chemin, &ok);
    if (!ok) {
        err << "cannot read " << chemin << "\n";
        return 2;
    }
    for (const QString &s : fichier.sectionsRepetees)
        out << "repeated [" << s << "]: the program reads only its first block\n";
    const ComparaisonLangue r = CompareLangue(connues, fichier.sections);
    for (const CleLangue &c : r.manquantes)
        out << "missing " << une(c) << " = " << c.texte << "\n";
    for (const CleLangue &c : r.inconnues)
        out << "unknown " << une(c) << "\n";
    for (const CleLangue &c : r.tropLongues)
        out << "too long " << une(c) << " (" << std::max(c.longueur, c.texte.size()) << " characters)\n";
    out << QFileInfo(chemin).fileName() << ": " << fichier.sectionsRepetees.size() << " repeated, "
        << r.manquantes.size() << " missing, " << r.inconnues.size() << " unknown, " << r.tropLongues.size()
        << " too long, of " << connues.size() << " keys\n";
    return fichier.sectionsRepetees.isEmpty() && r.manquantes.isEmpty() && r.inconnues.isEmpty() ? 0 : 1;
}

// ------------------------------------------------------------ run time

CollecteTextes::CollecteTextes()
{
    // The observer is called for each text looked up while this object exists. It records each
    // section-and-key identity once, in the order first seen, with "(window)" as its origin.
    DefinitObservateurTextes([this](const QString &section, const QString &cle, const QString &defaut) {
        CleLangue c { section, cle, defaut, QStringLiteral("(window)") };
        if (m_vues.contains(c.identite()))
            return;
        m_vues.insert(c.identite());
        m_cles.append(c);
    });
}

CollecteTextes::~CollecteTextes()
{
    // The observer captures this, so it is cleared here to stop calls into the object once it is
    // destroyed.
    DefinitObservateurTextes({});
}
