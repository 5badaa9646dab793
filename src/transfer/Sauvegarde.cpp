#include "Sauvegarde.h"

#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"

#include <QDir>
#include <QFileInfo>

QString DossierTermine(const QString &dossier)
{
    if (dossier.isEmpty() || dossier.endsWith(QLatin1Char('/')) || dossier.endsWith(QDir::separator()))
        return dossier;
    return dossier + QLatin1Char('/');
}

QString FichierSauvegarde(const QString &dossier)
{
    return DossierTermine(dossier) + QLatin1String(NomSauvegarde);
}

QString DossierDisquette()
{
    const QString dossier = LitProfil(DataFolder::iniFile(), QStringLiteral("System"), QStringLiteral("Disquette"), {});
    return dossier.trimmed().isEmpty() ? QString() : DossierTermine(QDir::cleanPath(dossier.trimmed()));
}

bool EstSurDisquette(const QString &dossier)
{
    const QString disquette = DossierDisquette();
    if (disquette.isEmpty() || dossier.isEmpty())
        return false;
    const QString d = DossierTermine(QDir::cleanPath(dossier));
    return d.startsWith(disquette);
}

bool DisqueLisible(const QString &dossier)
{
    if (dossier.isEmpty())
        return false;
    const QFileInfo info(dossier);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

bool EstDossierBase(const QString &dossier, const QString &cheminBase)
{
    const QString cible = DossierTermine(dossier) + QStringLiteral("Base.sgbd");
    if (QFileInfo(cible).absoluteFilePath().toUpper() == QFileInfo(cheminBase).absoluteFilePath().toUpper())
        return true;
    // The same folder reached through a link or another spelling.
    const QString a = QFileInfo(dossier).canonicalFilePath();
    const QString b = QFileInfo(QFileInfo(cheminBase).absolutePath()).canonicalFilePath();
    return !a.isEmpty() && a.toUpper() == b.toUpper();
}

ResultatEcriture Sauvegarde(const QString &dossier, const Residences &residences)
{
    return EcritBase(FichierSauvegarde(dossier), residences);
}

ResultatRestauration LitSauvegarde(const QString &fichier, Residences &out)
{
    OptionsLecture options;
    options.garderCopie = false; // the backup is not ours to move aside
    const ResultatLecture lu = LitBase(fichier, out, options);
    ResultatRestauration r;
    r.version = lu.version;
    if (lu.absent) {
        out.Vide();
        r.erreur = QStringLiteral("%1: absent").arg(fichier);
        return r;
    }
    if (!lu.ok) {
        out.Vide();
        r.erreur = LitMessage("MsgBox", "SvgIllisible",
            QStringLiteral("La sauvegarde n'a été lue qu'en partie (ligne X1 : X2) : rien n'a été remplacé."),
            { lu.ligne, lu.erreur });
        return r;
    }
    if (!lu.avertissements.isEmpty()) {
        out.Vide();
        r.erreur = lu.avertissements.join(QStringLiteral("\r\n"));
        return r;
    }
    r.ok = true;
    return r;
}
