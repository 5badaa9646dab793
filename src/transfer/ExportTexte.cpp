/*
 * Writes an apartment list as tab-separated text lines ending in CRLF, encoded with the current
 * code page. The view decides the shape of a line: one per key in the key views, one per CPlatine
 * record in the platine views. VueClesDe and VueFichesDe pick the view for a centrale's type.
 * EcritExport saves the bytes atomically through QSaveFile and reports how many lines it wrote.
 */
#include "ExportTexte.h"

#include "editing/GrilleVues.h"
#include "model/CCentrale.h"
#include "startup/CodePage.h"

#include <QSaveFile>

namespace {
QString nombre(qint32 n)
{
    // A number gets a space on each side, but a negative one only after it, since the minus takes
    // the leading place: 5 gives " 5 ", -5 gives "-5 ".
    return n < 0 ? QString::number(n) + QLatin1Char(' ') : QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ');
}
} // namespace

int VueClesDe(const CCentrale &centrale)
{
    switch (centrale.GetCentrale()) {
    case CodeVirdel:
        return VueClesVirdel;
    case CodeBoite:
        return VueClesBoite;
    default:
        return VueCles;
    }
}

int VueFichesDe(const CCentrale &centrale)
{
    switch (centrale.GetCentrale()) {
    case CodeProPlatine:
        return VuePlatineCom;
    case CodeProRTC:
        return VuePlatineRTC;
    default:
        // -1: this centrale type has no record view.
        return -1;
    }
}

QByteArray OctetsExport(const CCentrale &centrale, int vue)
{
    const CodePage &page = CurrentCodePage();
    QByteArray octets;
    QString ligne;
    const auto ecrit = [&] {
        ligne.append(QLatin1String("\r\n"));
        page.encodeAppend(ligne, octets);
        ligne.clear();
    };
    const auto champ = [&](const QString &texte) {
        if (!ligne.isEmpty())
            ligne.append(QLatin1Char('\t'));
        ligne.append(texte);
    };
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        if (EstVueCles(vue)) {
            for (qint32 k = 1; k <= appart->GetNbCle(); ++k) {
                const CCle *cle = appart->GetCle(k);
                // The first field may be empty: the separator still follows it.
                ligne = appart->GetNom() + QLatin1Char('\t') + appart->GetLabel();
                champ(cle->GetSerie());
                champ(cle->GetSemaine());
                for (int n = 1; n <= 3; ++n)
                    champ(cle->GetPlageHoraire(n));
                // The Virdel key view has four door fields, the other key views one.
                const int portes = vue == VueClesVirdel ? 4 : 1;
                for (int n = 1; n <= portes; ++n)
                    champ(cle->GetOuvreporte(n));
                if (vue == VueClesBoite)
                    champ(nombre(appart->GetNumBoite()));
                ecrit();
            }
        } else if (EstVuePlatine(vue)) {
            for (qint32 f = 1; f <= appart->GetNbPlatine(); ++f) {
                const CPlatine *fiche = appart->GetPlatine(f);
                ligne = appart->GetNom() + QLatin1Char('\t') + fiche->GetNom();
                champ(fiche->GetId());
                champ(fiche->GetNumAppel());
                // The third field is the handset number for VuePlatineCom and the telephone number
                // otherwise.
                champ(vue == VuePlatineCom ? appart->GetNumCombine() : appart->GetNumTel());
                champ(nombre(fiche->GetGroupe()));
                ecrit();
            }
        }
    }
    return octets;
}

ResultatExport EcritExport(const QString &chemin, const CCentrale &centrale, int vue)
{
    const QByteArray octets = OctetsExport(centrale, vue);
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return { false, fichier.errorString() };
    // The target file is replaced only if every byte is written and commit succeeds.
    if (fichier.write(octets) != octets.size() || !fichier.commit())
        return { false, fichier.errorString() };
    // Every line ends in \r\n, so counting '\n' gives the number of lines written.
    return { true, {}, int(octets.count('\n')) };
}
