/*
 * Turns system errors into the program's language texts. An errno value maps straight to a usual
 * text, or else to strerror's text. A system message is instead searched for the strerror text of
 * each usual number, in a fixed order, and the first one found is replaced. Any other number or
 * text is passed through unchanged.
 */
#include "ErreursSysteme.h"

#include "Textes.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace {
// The usual reasons, in the order a system text is matched against them.
const int Usuels[] = { ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EIO };

// The program's words for a usual reason; a null string for the others.
QString texteUsuel(int numero)
{
    // Pairs of numbers share one text. Any other number gives a null string, which the callers
    // test with isNull.
    switch (numero) {
    case ENOSPC:
    case EDQUOT:
        return LitTexte("MsgBox", "ErrDisquePlein", QStringLiteral("il n'y a plus de place sur le disque"));
    case EACCES:
    case EPERM:
        return LitTexte(
            "MsgBox", "ErrDroits", QStringLiteral("vous n'avez pas les droits sur ce fichier ou ce dossier"));
    case EROFS:
        return LitTexte("MsgBox", "ErrLectureSeule", QStringLiteral("le disque est en lecture seule"));
    case ENOENT:
    case ENOTDIR:
        return LitTexte("MsgBox", "ErrIntrouvable", QStringLiteral("le fichier ou le dossier n'existe pas"));
    case EIO:
        return LitTexte("MsgBox", "ErrDisque", QStringLiteral("erreur de lecture ou d'écriture sur le disque"));
    default:
        return {};
    }
}

QString texteSysteme(int numero)
{
    // Uses the text of the current locale, which is the same text that messages built from
    // strerror contain.
    return QString::fromLocal8Bit(std::strerror(numero));
}
} // namespace

QString TexteErreurSysteme(int numero)
{
    const QString usuel = texteUsuel(numero);
    return usuel.isNull() ? texteSysteme(numero) : usuel;
}

QString TexteErreurSysteme(const QString &texte)
{
    for (const int numero : Usuels) {
        const QString systeme = texteSysteme(numero);
        // An empty system text is skipped because contains("") is always true. Without this, the
        // first such number would match every message.
        if (!systeme.isEmpty() && texte.contains(systeme, Qt::CaseInsensitive))
            return texteUsuel(numero);
    }
    return texte;
}

QString TexteErreurFichier(const QFileDevice &fichier)
{
    return TexteErreurSysteme(fichier.errorString());
}
