/*
 * Writes and reads the small text files exchanged with the update server: the update number, the
 * three-line upload descriptor and the seven-line status file. Every writer goes through
 * EcritLignes, which blanks control characters and ends each value with CR LF in the current code
 * page. Every reader goes through LitLignes, which caps the size, splits the lines and refuses any
 * control character left in a line. LitEtatMaj then accepts only the six EtatsMaj names (compared
 * in capitals) and bounds its four numbers with LitEntier.
 */
#include "FichiersMaj.h"

#include "startup/CodePage.h"

#include <QStringList>

namespace {
// Control characters (a line break above all) become blanks.
QString SansControle(const QString &valeur)
{
    // Works on a copy; each character below 0x20, and DEL (0x7F), becomes a space, so "a\r\nb"
    // becomes "a  b" and stays one line.
    QString v = valeur;
    for (QChar &c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return v;
}

// Same test as SansControle, but used by the reader to refuse a line rather than mend it.
bool ContientControle(const QString &valeur)
{
    for (QChar c : valeur)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QByteArray EcritLignes(const QStringList &valeurs)
{
    QByteArray octets;
    for (const QString &v : valeurs) {
        // Each value is blanked before it is encoded, so the CR LF appended next is the only line
        // end in the bytes.
        CurrentCodePage().encodeAppend(SansControle(v), octets);
        octets.append("\r\n");
    }
    return octets;
}

// Lines of a small file: CR LF or LF ends a line; the last line end is
// optional; unless videsFinales, empty lines at the end are dropped. A lone
// CR stays in its line and makes the file refused (a control character).
std::optional<QStringList> LitLignes(const QByteArray &octets, bool videsFinales = false)
{
    // The size is checked on the raw bytes before decoding, so a file over 4096 bytes is refused
    // whatever it holds.
    if (octets.size() > TailleMaxFichierMaj)
        return std::nullopt;
    const QString texte = CurrentCodePage().decode(octets);
    // Splitting on LF only: "a\r\nb\r\n" gives "a\r", "b\r" and "", and the chop below turns these
    // into "a", "b" and "".
    QStringList lignes = texte.split(QLatin1Char('\n'));
    for (QString &l : lignes)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Exactly one empty entry is dropped here, so with videsFinales a last value written empty
    // still keeps its line.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast(); // after the last line end
    while (!videsFinales && !lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (const QString &l : lignes)
        if (ContientControle(l))
            return std::nullopt;
    return lignes;
}

// Blank text succeeds and reads 0; otherwise the text must be a base-10 whole number from 0 to
// max, surrounding spaces ignored. "300" with max 255 fails and leaves valeur untouched.
bool LitEntier(const QString &texte, int max, int &valeur)
{
    const QString t = texte.trimmed();
    if (t.isEmpty()) {
        valeur = 0;
        return true;
    }
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok || v < 0 || v > max)
        return false;
    valeur = v;
    return true;
}
} // namespace

QString NumeroMAJ(const QDateTime &moment, const QString &telephone)
{
    // Twelve digits of the moment, then up to four of the telephone, so two uploads from the same
    // unit at the same day, minute and second but at different hours get the same number.
    return moment.toString(QStringLiteral("ddMMyyyymmss")) + telephone.right(4);
}

bool EstNumeroSimple(const QString &texte)
{
    if (texte.isEmpty() || texte.size() > 32)
        return false;
    for (QChar c : texte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QByteArray EcritDescripteur(const DescripteurMaj &d)
{
    return EcritLignes({ d.nom, d.telephone, d.numeroMaj });
}

std::optional<DescripteurMaj> LitDescripteur(const QByteArray &octets)
{
    const auto lignes = LitLignes(octets);
    if (!lignes || lignes->size() != 3)
        return std::nullopt;
    DescripteurMaj d { lignes->at(0), lignes->at(1), lignes->at(2) };
    // The update number may be empty; only the name and the telephone number are required.
    if (d.nom.isEmpty() || d.telephone.isEmpty())
        return std::nullopt;
    return d;
}

bool EtatMaj::estFinal() const
{
    const QString e = etatCapitales();
    // Each name is upper-cased before the comparison, so the file's state matches whatever its
    // case.
    return e == QString::fromLatin1(EtatsMaj::Fini).toUpper()
        || e == QString::fromLatin1(EtatsMaj::MDPIncorrect).toUpper()
        || e == QString::fromLatin1(EtatsMaj::DonneeInvalide).toUpper()
        || e == QString::fromLatin1(EtatsMaj::ErrCom).toUpper();
}

QString TexteFinMaj(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QByteArray EcritEtatMaj(const EtatMaj &e)
{
    return EcritLignes({ e.etat, e.fin, e.id, QString::number(e.nbCle), QString::number(e.crcCle),
        QString::number(e.nbFiche), QString::number(e.crcFiche) });
}

std::optional<EtatMaj> LitEtatMaj(const QByteArray &octets)
{
    // Trailing empty lines are kept because the last values may be empty numbers, which read as 0;
    // more than seven lines are accepted and the extra ones ignored.
    const auto lignes = LitLignes(octets, true);
    if (!lignes || lignes->size() < 7)
        return std::nullopt;
    EtatMaj e;
    e.etat = lignes->at(0).trimmed();
    e.fin = lignes->at(1).trimmed();
    e.id = lignes->at(2).trimmed();
    const QString capitales = e.etatCapitales();
    bool connu = false;
    for (const char *nom : { EtatsMaj::EnAttente, EtatsMaj::EnCours, EtatsMaj::Fini, EtatsMaj::MDPIncorrect,
             EtatsMaj::DonneeInvalide, EtatsMaj::ErrCom })
        connu = connu || capitales == QString::fromLatin1(nom).toUpper();
    if (!connu)
        return std::nullopt;
    if (!LitEntier(lignes->at(3), 65535, e.nbCle) || !LitEntier(lignes->at(4), 255, e.crcCle)
        || !LitEntier(lignes->at(5), 65535, e.nbFiche) || !LitEntier(lignes->at(6), 255, e.crcFiche))
        return std::nullopt;
    return e;
}
