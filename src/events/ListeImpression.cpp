/*
 * Builds the text file of the printed event list, puts it in place and checks the file destination
 * chosen for it. TexteListe turns rows into code-page bytes. EcritListeTemporaire writes those
 * bytes under a unique temporary name, and PlaceListe moves that file over the chosen destination
 * with the permissions of any file already there. VerifieFichierImpression runs the name checks,
 * then TestChemin, then the overwrite question, and each refusal shows its message through
 * Boite(). The other helpers build the page header lines, the page label, the filter text and the
 * split of rows into pages. ImpressionCourante holds the one print choice that the dialog writes
 * and the viewer reads.
 */
#include "ListeImpression.h"

#include "model/EcritureAtomique.h"
#include "startup/CodePage.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <sys/stat.h>

namespace {
const QString sectionFichier = QStringLiteral("Fichier");

// Read-only: the account may not write it, or no write permission is set at
// all (what the other system calls the read-only attribute; an
// administrator's account would otherwise write anywhere).
bool lectureSeule(const QFileInfo &info)
{
    // A mode such as 0555 has none of these three bits, so the entry counts as read-only here even
    // when isWritable() answers true.
    const QFile::Permissions ecriture = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & ecriture);
}

// Shared refusal for a bad name or a read-only file, taken from section "Fichier" with the
// built-in French text as fallback.
void errFichier()
{
    Boite().information(LitTexte(sectionFichier, QStringLiteral("ErrFichier"),
        QStringLiteral("Nom de fichier incorrect ou fichier en lecture seule !!")));
}
} // namespace

ChoixImpression &ImpressionCourante()
{
    // A function-local static, created on the first call. The dialog writes it and the viewer
    // reads it after exec(), so mode and file outlive each dialog.
    static ChoixImpression choix;
    return choix;
}

QByteArray TexteListe(const QList<QStringList> &lignes)
{
    QByteArray octets;
    // Fetched once per call, and each row is encoded and appended in place: rows ["a","b"] and
    // ["c"] give a TAB b CR LF c CR LF.
    const CodePage &page = CurrentCodePage();
    for (const QStringList &ligne : lignes) {
        page.encodeAppend(ligne.join(u'\t'), octets);
        octets += "\r\n";
    }
    return octets;
}

QString EcritListeTemporaire(const QString &serie, const QList<QStringList> &lignes)
{
    // The serial comes from the unit: only base-16 digits enter the name.
    QString nom;
    // Any ASCII letter or digit passes; punctuation and non-ASCII characters are dropped. So
    // serial "12/AB" gives "Evts_12AB_XXXXXX.txt", and an empty serial gives "Evts__XXXXXX.txt".
    for (QChar c : serie)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            nom += c;
    // QTemporaryFile replaces XXXXXX with a unique part on open(). Auto-remove is turned off so
    // the file outlives this object and the caller receives its path.
    QTemporaryFile fichier(QDir(QDir::tempPath()).filePath(QStringLiteral("Evts_%1_XXXXXX.txt").arg(nom)));
    fichier.setAutoRemove(false);
    if (!fichier.open())
        return {};
    const QByteArray octets = TexteListe(lignes);
    // A short write or a failed flush removes the partial file and returns an empty path, which
    // the caller reads as failure.
    if (fichier.write(octets) != octets.size() || !fichier.flush()) {
        fichier.remove();
        return {};
    }
    // Closed before returning so the file can be renamed, copied or opened by the printing code.
    fichier.close();
    return fichier.fileName();
}

bool PlaceListe(const QString &temporaire, const QString &destination)
{
    // The list file was written private (0600): in its place it takes the
    // permissions of every file the program writes for the installer.
    const QByteArray natif = QFile::encodeName(destination);
    struct stat avant { };
    // The mode is read before the old file is removed. An existing destination keeps its
    // permission bits (07777 also keeps setuid, setgid and sticky), and a new one gets
    // ModeNouveauFichier().
    const mode_t mode = ::stat(natif.constData(), &avant) == 0 ? avant.st_mode & 07777 : mode_t(ModeNouveauFichier());
    // Removed first because QFile::rename does not overwrite an existing target.
    if (QFileInfo::exists(destination))
        QFile::remove(destination);
    bool place = QFile::rename(temporaire, destination);
    // When rename fails a copy is tried, and the temporary file is removed either way, so it never
    // stays behind after this call.
    if (!place) {
        place = QFile::copy(temporaire, destination);
        QFile::remove(temporaire);
    }
    // chmod runs only after a successful placement, on the destination path.
    if (place)
        ::chmod(natif.constData(), mode);
    return place;
}

bool TestChemin(const QString &chemin)
{
    // Folder part up to and including the last "/", then the name.
    const qsizetype barre = chemin.lastIndexOf(u'/');
    // "/home/u/liste.txt" gives folder "/home/u/" and name "liste.txt". A name without a slash has
    // no folder and is refused, and so is "/home/u/", which has no name.
    const QString dossier = barre < 0 ? QString() : chemin.left(barre + 1);
    const QString nom = barre < 0 ? chemin : chemin.mid(barre + 1);
    if (nom.trimmed().isEmpty() || dossier.trimmed().isEmpty()) {
        errFichier();
        return false;
    }
    const QFileInfo infoDossier(dossier);
    // The folder must exist, be a directory, be listable and be writable. The refusal shows the
    // folder in quotes, followed by the ErrAcces text.
    if (!infoDossier.exists() || !infoDossier.isDir() || !QDir(dossier).isReadable() || lectureSeule(infoDossier)) {
        Boite().information(QLatin1Char('\'') + dossier + QStringLiteral("' ")
            + LitTexte(sectionFichier, QStringLiteral("ErrAcces"),
                QStringLiteral("n'est pas accessible ou est en lecture seule !")));
        return false;
    }
    const QFileInfo infoFichier(chemin);
    // A missing file is accepted because it will be created; an existing one must be writable and
    // must not be a folder.
    if (infoFichier.exists() && (infoFichier.isDir() || lectureSeule(infoFichier))) {
        errFichier();
        return false;
    }
    return true;
}

int VerifieFichierImpression(const QString &texte)
{
    // Checks run in this order and stop at the first refusal; the codes 1, 2 and 3 let the dialog
    // decide where the focus goes.
    if (texte.trimmed().isEmpty()) {
        Boite().erreur(LitTexte(sectionFichier, QStringLiteral("FicVide"),
            QStringLiteral("Vous n'avez pas saisi de nom de fichier ou le fichier n'existe pas !!!")));
        return 1;
    }
    if (ContientGuillemet(texte)) {
        Boite().erreur(LitTexte(sectionFichier, QStringLiteral("ErrGuillemet"),
            QStringLiteral("Vous ne pouvez pas saisir de guillemets dans cette zone de saisie !!!")));
        return 1;
    }
    // The test ignores case, so "liste.TXT" passes. "liste.txt " with a trailing space fails,
    // because right(4) is then "txt ".
    if (texte.right(4).toUpper() != QLatin1String(".TXT")) {
        Boite().erreur(LitTexte(sectionFichier, QStringLiteral("ExtNonTxt"),
            QStringLiteral("L'extension de votre fichier doit être '.txt' !!")));
        return 1;
    }
    if (!TestChemin(texte))
        return 2;
    // Asked only after TestChemin, so any existing file that reaches here is writable. Declining
    // shows the interruption message and returns 3.
    if (QFileInfo::exists(texte)
        && !Boite().question(LitTexte(sectionFichier, QStringLiteral("FicEcrase"),
            QStringLiteral("Ce fichier existe déjà, voulez-vous l'écraser ?")))) {
        Boite().information(LitTexte(
            QStringLiteral("Impression"), QStringLiteral("ImpressStop"), QStringLiteral("Impression Interrompue !!!")));
        return 3;
    }
    return 0;
}

QStringList LignesEnTete(const EnTeteImpression &entete)
{
    // Each line fills the X1/X2 placeholders of a text from section Impression, with French
    // fallbacks; the print time is written day first, in 24-hour form.
    const QString section = QStringLiteral("Impression");
    return {
        LitMessage(section, QStringLiteral("EnTeteResidence"), QStringLiteral("Résidence : X1"), { entete.residence }),
        LitMessage(section, QStringLiteral("EnTeteCentrale"), QStringLiteral("Centrale : X1   N° de série : X2"),
            { entete.centrale, entete.serie }),
        LitMessage(section, QStringLiteral("EnTeteSource"), QStringLiteral("Source : X1"), { entete.source }),
        LitMessage(section, QStringLiteral("EnTeteFiltre"), QStringLiteral("Filtre : X1"), { entete.filtre }),
        LitMessage(section, QStringLiteral("EnTeteDate"), QStringLiteral("Imprimé le X1"),
            { entete.imprime.toString(QStringLiteral("dd/MM/yyyy HH:mm")) }),
    };
}

QString TextePage(int page, int pages)
{
    return LitMessage(QStringLiteral("Impression"), QStringLiteral("Page"), QStringLiteral("page X1 / X2"),
        { QString::number(page), QString::number(pages) });
}

QString TexteFiltre(const QList<CritereFiltre> &criteres)
{
    QStringList textes;
    // Criteria with empty text are skipped. The column title is trimmed, which drops the leading
    // spaces the viewer puts before the date title.
    for (const CritereFiltre &c : criteres)
        if (!c.debut.isEmpty())
            textes << LitMessage(QStringLiteral("Impression"), QStringLiteral("Critere"),
                QStringLiteral("X1 commence par « X2 »"), { c.colonne.trimmed(), c.debut });
    if (textes.isEmpty())
        return LitTexte(QStringLiteral("Impression"), QStringLiteral("SansFiltre"),
            QStringLiteral("aucun, tous les évènements lus"));
    return textes.join(QStringLiteral(" ; "));
}

QList<QStringList> PagesListe(const QStringList &lignes, int lignesParPage)
{
    QList<QStringList> pages;
    // Even with no rows there is one empty page, so the caller always has a page to print.
    if (lignes.isEmpty())
        return { QStringList {} };
    const QString titres = lignes.first();
    // Below the titles repeated on each page.
    const qsizetype parPage = std::max(1, lignesParPage - 1);
    qsizetype i = 1;
    // A do-while, so a list holding only the titles still yields one page showing just the titles.
    do {
        QStringList page { titres };
        for (qsizetype n = 0; n < parPage && i < lignes.size(); ++n, ++i)
            page << lignes.at(i);
        pages << page;
    } while (i < lignes.size());
    return pages;
}
