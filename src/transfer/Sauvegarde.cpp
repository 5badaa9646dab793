/*
 * Writes and restores whole-installation backups: a database file plus a checksum file beside it.
 * It also finds the removable medium's folder in the ini profile and checks folders against it.
 * Sauvegarde writes the base, hashes the file just written and writes the checksum atomically.
 * VerifieControle recomputes the hash and compares it, and LitSauvegarde refuses, with out
 * emptied, whatever does not conform, reads only in part or raises warnings. CompteInstallation
 * and QuestionRestauration build the confirmation text shown before a restore replaces the data.
 */
#include "Sauvegarde.h"

#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "model/EcritureAtomique.h"
#include "startup/DataFolder.h"
#include "startup/FichierExterieur.h"
#include "startup/NomsFichiers.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DossierTermine(const QString &dossier)
{
    // An empty folder stays empty, so FichierSauvegarde("") yields the bare name.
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
    // A blank or whitespace-only setting means no medium. Otherwise the path is cleaned and ended
    // by a separator, so the prefix test below matches whole folder names only: "/media/usb/" does
    // not match "/media/usb2/".
    return dossier.trimmed().isEmpty() ? QString() : DossierTermine(QDir::cleanPath(dossier.trimmed()));
}

bool EstSurDisquette(const QString &dossier)
{
    const QString disquette = DossierDisquette();
    if (disquette.isEmpty() || dossier.isEmpty())
        return false;
    const QString d = DossierTermine(QDir::cleanPath(dossier));
    // Both sides end with a separator, so the medium's folder itself matches as well as anything
    // inside it. The comparison is case-sensitive.
    return d.startsWith(disquette);
}

bool DisqueLisible(const QString &dossier)
{
    if (dossier.isEmpty())
        return false;
    const QFileInfo info(dossier);
    // For a directory, the executable bit is what allows entering it, so all three are needed to
    // list it.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

bool EstDossierBase(const QString &dossier, const QString &cheminBase)
{
    const QString cible = DossierTermine(dossier) + QStringLiteral("Base.sgbd");
    // First test: absolute paths compared in upper case, so "base.sgbd" and "Base.sgbd" are the
    // same name.
    if (QFileInfo(cible).absoluteFilePath().toUpper() == QFileInfo(cheminBase).absoluteFilePath().toUpper())
        return true;
    // The same folder reached through a link or another spelling.
    const QString a = QFileInfo(dossier).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never matches
    // here.
    const QString b = QFileInfo(QFileInfo(cheminBase).absolutePath()).canonicalFilePath();
    return !a.isEmpty() && a.toUpper() == b.toUpper();
}

QString FichierControle(const QString &fichierSauvegarde)
{
    return fichierSauvegarde + QStringLiteral(".sha256");
}

namespace {
// SHA-256 of a regular file in hexadecimal, read piece by piece; empty when
// it cannot be read.
QByteArray empreinte(const QString &chemin)
{
    QFile fichier;
    IssueFichier issue = IssueFichier::Ok;
    if (!OuvreFichierExterieur(fichier, chemin, &issue))
        return {};
    QCryptographicHash somme(QCryptographicHash::Sha256);
    // Reads the device to its end, and fails when a read fails.
    if (!somme.addData(&fichier))
        return {};
    return somme.result().toHex();
}

constexpr qint64 TailleMaxControle = 4096;
constexpr qsizetype LongueurEmpreinte = 64;
} // namespace

ResultatEcriture Sauvegarde(const QString &dossier, const Residences &residences)
{
    const QString fichier = FichierSauvegarde(dossier);
    const QString controle = FichierControle(fichier);
    // Removed before writing, so a backup that stops half way never keeps a checksum of the
    // earlier content.
    SupprimeFichier(controle);
    ResultatEcriture r = EcritBase(fichier, residences);
    if (!r.ok)
        return r;
    // The file is hashed as stored on disk, not from memory, so the checksum covers what was
    // actually written.
    const QByteArray somme = empreinte(fichier);
    if (somme.isEmpty()) {
        r.ok = false;
        r.erreur = LitMessage("MsgBox", "ErrControleSvg",
            QStringLiteral("La sauvegarde X1 a été écrite mais n'a pas pu être relue pour son fichier de contrôle."),
            { QDir::toNativeSeparators(fichier) });
        return r;
    }
    const ResultatEcriture c
        = EcritFichierAtomique(controle, somme + "  " + QByteArray(NomSauvegarde) + "\n", /*garderPrecedent=*/false);
    // When the checksum cannot be written, its error is returned while the backup itself stays
    // written.
    return c.ok ? r : c;
}

ControleSauvegarde VerifieControle(const QString &fichierSauvegarde)
{
    const QString controle = FichierControle(fichierSauvegarde);
    // A missing checksum file gives Absent, which LitSauvegarde accepts and QuestionRestauration
    // mentions.
    if (!NomExiste(controle))
        return ControleSauvegarde::Absent;
    const FichierExterieur lu = LitFichierExterieur(controle, TailleMaxControle);
    // Only the first 64 characters are compared, lowered to match toHex's lowercase output; the
    // name after them is not checked.
    const QByteArray attendue = lu.octets.left(LongueurEmpreinte).toLower();
    // An unreadable backup hashes to an empty text, which never equals 64 characters, so it is
    // refused.
    if (!lu.ok() || attendue.size() != LongueurEmpreinte || attendue != empreinte(fichierSauvegarde))
        return ControleSauvegarde::NonConforme;
    return ControleSauvegarde::Conforme;
}

ResultatRestauration LitSauvegarde(const QString &fichier, Residences &out)
{
    ResultatRestauration r;
    r.controle = VerifieControle(fichier);
    if (r.controle == ControleSauvegarde::NonConforme) {
        // Emptied on every refusal so that the caller never holds a partial installation.
        out.Vide();
        r.erreur = LitMessage("MsgBox", "SvgControleFaux",
            QStringLiteral("La sauvegarde X1 ne correspond pas à son fichier de contrôle :*/*elle a été modifiée ou "
                           "n'est pas entière. Rien n'a été remplacé."),
            { QDir::toNativeSeparators(fichier) });
        return r;
    }
    OptionsLecture options;
    options.garderCopie = false; // the backup is not ours to move aside
    const ResultatLecture lu = LitBase(fichier, out, options);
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
        // Any warning from the reader also refuses the backup, and the warnings are joined by CR
        // LF into the message.
        r.erreur = lu.avertissements.join(QStringLiteral("\r\n"));
        return r;
    }
    r.ok = true;
    return r;
}

ComptesInstallation CompteInstallation(const Residences &residences)
{
    ComptesInstallation c;
    for (const auto &residence : residences) {
        ++c.residences;
        // Centrals are numbered from 1 up to Get_QteCentrales inclusive.
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i) {
            ++c.centrales;
            c.cles += residence->GetCentrale(i)->GetNbCle();
        }
    }
    return c;
}

QString QuestionRestauration(
    const ComptesInstallation &sauvegarde, const ComptesInstallation &actuelles, ControleSauvegarde controle)
{
    QStringList lignes;
    lignes << LitMessage("MsgBox", "ApercuRestaur",
        QStringLiteral("La sauvegarde contient X1 résidence(s), X2 centrale(s) et X3 clé(s).*/*"
                       "Les données actuelles : X4 résidence(s), X5 centrale(s) et X6 clé(s)."),
        { sauvegarde.residences, sauvegarde.centrales, sauvegarde.cles, actuelles.residences, actuelles.centrales,
            actuelles.cles });
    // Only an absent checksum adds a note; Conforme adds nothing.
    if (controle == ControleSauvegarde::Absent)
        lignes << LitTexte("MsgBox", "SvgSansControle",
            QStringLiteral("Cette sauvegarde n'a pas de fichier de contrôle (version plus ancienne du logiciel) : "
                           "elle n'a pas pu être vérifiée."));
    lignes << LitTexte("MsgBox", "SupprAllData",
        QStringLiteral("Vous vous apprêtez à supprimer toutes les données actuelles !*/*Voulez-vous continuer ?"));
    return lignes.join(QStringLiteral("\r\n"));
}
