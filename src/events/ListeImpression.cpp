#include "ListeImpression.h"

#include "startup/CodePage.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
const QString sectionFichier = QStringLiteral("Fichier");

// Read-only: the account may not write it, or no write permission is set at
// all (what the other system calls the read-only attribute; an
// administrator's account would otherwise write anywhere).
bool lectureSeule(const QFileInfo &info)
{
    const QFile::Permissions ecriture = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & ecriture);
}

void errFichier()
{
    Boite().information(LitTexte(sectionFichier, QStringLiteral("ErrFichier"),
        QStringLiteral("Nom de fichier incorrect ou fichier en lecture seule !!")));
}
} // namespace

ChoixImpression &ImpressionCourante()
{
    static ChoixImpression choix;
    return choix;
}

QByteArray TexteListe(const QList<QStringList> &lignes)
{
    QByteArray octets;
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
    for (QChar c : serie)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            nom += c;
    QTemporaryFile fichier(QDir(QDir::tempPath()).filePath(QStringLiteral("Evts_%1_XXXXXX.txt").arg(nom)));
    fichier.setAutoRemove(false);
    if (!fichier.open())
        return {};
    const QByteArray octets = TexteListe(lignes);
    if (fichier.write(octets) != octets.size() || !fichier.flush()) {
        fichier.remove();
        return {};
    }
    fichier.close();
    return fichier.fileName();
}

bool PlaceListe(const QString &temporaire, const QString &destination)
{
    if (QFileInfo::exists(destination))
        QFile::remove(destination);
    if (QFile::rename(temporaire, destination))
        return true;
    const bool copie = QFile::copy(temporaire, destination);
    QFile::remove(temporaire);
    return copie;
}

bool TestChemin(const QString &chemin)
{
    // Folder part up to and including the last "/", then the name.
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString dossier = barre < 0 ? QString() : chemin.left(barre + 1);
    const QString nom = barre < 0 ? chemin : chemin.mid(barre + 1);
    if (nom.trimmed().isEmpty() || dossier.trimmed().isEmpty()) {
        errFichier();
        return false;
    }
    const QFileInfo infoDossier(dossier);
    if (!infoDossier.exists() || !infoDossier.isDir() || !QDir(dossier).isReadable() || lectureSeule(infoDossier)) {
        Boite().information(QLatin1Char('\'') + dossier + QStringLiteral("' ")
            + LitTexte(sectionFichier, QStringLiteral("ErrAcces"),
                QStringLiteral("n'est pas accessible ou est en lecture seule !")));
        return false;
    }
    const QFileInfo infoFichier(chemin);
    if (infoFichier.exists() && (infoFichier.isDir() || lectureSeule(infoFichier))) {
        errFichier();
        return false;
    }
    return true;
}

int VerifieFichierImpression(const QString &texte)
{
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
    if (texte.right(4).toUpper() != QLatin1String(".TXT")) {
        Boite().erreur(LitTexte(sectionFichier, QStringLiteral("ExtNonTxt"),
            QStringLiteral("L'extension de votre fichier doit être '.txt' !!")));
        return 1;
    }
    if (!TestChemin(texte))
        return 2;
    if (QFileInfo::exists(texte)
        && !Boite().question(LitTexte(sectionFichier, QStringLiteral("FicEcrase"),
            QStringLiteral("Ce fichier existe déjà, voulez-vous l'écraser ?")))) {
        Boite().information(LitTexte(
            QStringLiteral("Impression"), QStringLiteral("ImpressStop"), QStringLiteral("Impression Interrompue !!!")));
        return 3;
    }
    return 0;
}
