#include "Textes.h"

#include "Parametres.h"
#include "ProfileFile.h"

namespace {
QString &currentLanguageFile()
{
    static QString path;
    return path;
}
ObservateurTextes &observateur()
{
    static ObservateurTextes o;
    return o;
}
} // namespace

void DefinitObservateurTextes(ObservateurTextes o)
{
    observateur() = std::move(o);
}

void DefinitFichierLangue(const QString &path)
{
    currentLanguageFile() = path;
}

QString FichierLangue()
{
    return currentLanguageFile();
}

QString LitTexte(const QString &section, const QString &key, const QString &defaut)
{
    // An empty std::function tests false, so no observer means no call.
    if (observateur())
        observateur()(section, key, defaut);
    QString text = LitProfil(currentLanguageFile(), section, key, defaut);
    text.replace(QLatin1String("*/*"), QLatin1String("\r\n"));
    return text;
}

QString RemplitMarques(const QString &texte, const QVariantList &valeurs)
{
    QString result;
    result.reserve(texte.size() + 32);
    qsizetype p = 0;
    for (int i = 0; i < valeurs.size(); ++i) {
        // Marks are searched in value order from where the previous one ended. For "X2 a X1" with
        // two values, X1 is filled first; X2, which lies before that point, is then not found and
        // stays as written.
        const QString mark = QLatin1Char('X') + QString::number(i + 1);
        const qsizetype at = texte.indexOf(mark, p);
        if (at < 0)
            continue;
        result += QStringView(texte).mid(p, at - p);
        const QVariant &value = valeurs.at(i);
        // Doubles go through QString::number, so 2.5 gives "2.5" whatever the locale; other types
        // use toString.
        result += value.typeId() == QMetaType::Double ? QString::number(value.toDouble()) : value.toString();
        p = at + mark.size();
    }
    result += QStringView(texte).mid(p);
    return result;
}

QString LitMessage(const QString &section, const QString &key, const QString &defaut, const QVariantList &valeurs)
{
    return RemplitMarques(LitTexte(section, key, defaut), valeurs);
}

QString OteVirgules(const QString &texte)
{
    QString out = texte;
    out.replace(u',', u' ');
    return out;
}

QString OteAccents(const QString &texte)
{
    QString out;
    out.reserve(texte.size());
    for (QChar c : texte) {
        switch (c.unicode()) {
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            c = u'E';
            break;
        case u'à':
        case u'â':
        case u'ä':
            c = u'A';
            break;
        case u'ù':
        case u'ü':
        case u'û':
            c = u'U';
            break;
        case u'ö':
        case u'ô':
        case u'ò':
            c = u'O';
            break;
        case u'ç':
            c = u'C';
            break;
        default:
            // Only ASCII letters change case: the accented capitals lie
            // outside 32–95 and are dropped below.
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        }
        // For "Noël ~", ë folds to E, the letters are upper-cased, and '~' (126) is dropped,
        // giving "NOEL ".
        if (c.unicode() >= 32 && c.unicode() <= 95)
            out += c;
    }
    return out;
}

QString ReduitBlancs(const QString &texte)
{
    if (texte.size() == 1)
        return texte == QLatin1String(" ") ? QString() : texte;
    QString out;
    out.reserve(texte.size());
    for (QChar c : texte) {
        // Only the space character counts: tabs are kept. For example, "a  b  " gives "a b".
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out += c;
    }
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

bool ContientGuillemet(const QString &texte)
{
    return texte.contains(u'"');
}
