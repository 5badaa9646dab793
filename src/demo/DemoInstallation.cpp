/*
 * Builds the sample installation in memory and writes it as the data folder's database when the
 * folder has none. InstallationDemo creates the residences and units and fills each unit through
 * ajouteApparts, and two of them through ajouteFiches as well. All key serials come from one
 * Series, so they come out the same and in the same order every time. One unit also gets a journal
 * of pending operations, whose serials and numbers are read back from the apartments built just
 * before it.
 */
#include "DemoInstallation.h"

#include "model/BaseFichier.h"
#include "model/CResidence.h"
#include "startup/NomsFichiers.h"

#include <QDir>
#include <QFileInfo>

namespace {
const char *const familles[]
    = { "Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy", "Moreau", "Simon",
          "Laurent", "Lefebvre", "Michel", "Garcia", "David", "Bertrand", "Roux", "Vincent", "Fournier" };

// Serial numbers that look like badges, the same on every run.
class Series {
public:
    // Steps a 32-bit linear congruential state, where unsigned arithmetic wraps. It prints the
    // state, XORed with a fixed mask, as 8 upper-case hex digits padded with zeros; the fixed
    // starting state makes the sequence repeat from one run to the next.
    QString suivante()
    {
        m_etat = m_etat * 1103515245u + 12345u;
        return QStringLiteral("%1").arg(m_etat ^ 0x5A3C0000u, 8, 16, QChar(u'0')).toUpper();
    }

private:
    quint32 m_etat = 20240611u;
};

// Apartments with keys; every few keys get a timetable, closed doors or a
// working week so the grid shows the rights.
void ajouteApparts(CCentrale &centrale, int nbApparts, int clesParAppart, int nbPortes, Series &series, int premier)
{
    for (int a = 0; a < nbApparts; ++a) {
        std::unique_ptr<CAppart> appart = centrale.NouvelAppart();
        const int numero = premier + a;
        appart->SetNom(QStringLiteral("Apt %1").arg(numero));
        // The family name is picked by (numero * 7) modulo the table size. For example, numero 101
        // gives 707 % 20 = index 7.
        appart->SetLabel(QString::fromLatin1(familles[(numero * 7) % std::size(familles)]));
        appart->SetNumCombine(QStringLiteral("%1").arg(numero, 4, 10, QChar(u'0')));
        appart->SetNumtel(
            QStringLiteral("01 45 %1 %2").arg(20 + a, 2, 10, QChar(u'0')).arg(numero % 100, 2, 10, QChar(u'0')));
        appart->SetNumBoite(qint16(a + 1));
        for (int c = 0; c < clesParAppart; ++c) {
            CCleVirdel cle;
            cle.SetSerie(series.suivante());
            cle.SetCouleur(c % 4);
            cle.SetTypecle(1);
            // (a + c) % 5 spreads the rights. Case 1 gets a weekday mask with one range. Case 2
            // gets door 2, or two ranges when the unit has a single door. Case 3 gets two ranges,
            // plus door 4 on four-door units. Cases 0 and 4 get nothing. For example, a = 0 and c
            // = 1 is case 1.
            switch ((a + c) % 5) {
            case 1:
                cle.SetSemaine(QStringLiteral("LMMJV--"));
                cle.SetPlage(QStringLiteral("07:00-20:00"), 1);
                break;
            case 2:
                if (nbPortes > 1)
                    cle.SetPorte(QString(), 2);
                else
                    cle.SetPlage(QStringLiteral("08:00-12:00"), 1), cle.SetPlage(QStringLiteral("14:00-18:00"), 2);
                break;
            case 3:
                cle.SetPlage(QStringLiteral("06:30-09:00"), 1);
                cle.SetPlage(QStringLiteral("17:00-22:00"), 2);
                if (nbPortes == 4)
                    cle.SetPorte(QString(), 4);
                break;
            default:
                break;
            }
            appart->AjouteVirdel(std::move(cle));
        }
        centrale.AjouteAppart(std::move(appart));
    }
}

void ajouteFiches(CCentrale &centrale)
{
    // Apartments are numbered from 1. Apartment 3 gets id 103 and call number 3, and only
    // apartment 1 is put in GroupePremier.
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        CAppart *appart = centrale.GetAppart(a);
        CPlatineRTC fiche; // kept as the apartment's own record kind
        fiche.SetNom(appart->GetLabel().toUpper());
        fiche.SetId(QString::number(100 + a));
        fiche.SetNumAppel(QString::number(a));
        fiche.SetNumtel(appart->GetNumTel());
        fiche.SetGroupe(a == 1 ? GroupePremier : GroupeNormal);
        appart->AjoutePlatine(fiche);
    }
}
} // namespace

Residences InstallationDemo()
{
    Residences installation;
    // A fresh Series is made on each call, so every call gives the same serials. Code that
    // rebuilds the sample therefore finds the same keys.
    Series series;

    CResidence *tilleuls = installation.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    CCentrale *hallA = tilleuls->AjouteCentrale(QStringLiteral("Hall A"), 1, CodeVirdel, QStringLiteral("4711"),
        QStringLiteral("12"), QStringLiteral("Entrée"), QStringLiteral("Parking"), QStringLiteral("Local vélos"),
        QStringLiteral("Cave"), 0, 0);
    ajouteApparts(*hallA, 12, 3, 4, series, 101);
    CCentrale *hallB = tilleuls->AjouteCentrale(QStringLiteral("Hall B"), 2, CodeProSeul, QStringLiteral("2580"),
        QStringLiteral("71A1B2C2"), QStringLiteral("Porte principale"), {}, {}, {}, 0, 0);
    ajouteApparts(*hallB, 8, 2, 1, series, 201);

    CResidence *erables = installation.Ajoute(CResidence(QStringLiteral("Parc des Érables")));
    CCentrale *portail = erables->AjouteCentrale(QStringLiteral("Portail"), 1, CodeProPlatine, QStringLiteral("1357"),
        QStringLiteral("00C4D5E6"), QStringLiteral("Portail"), {}, {}, {}, 0, 0);
    ajouteApparts(*portail, 10, 2, 1, series, 1);
    ajouteFiches(*portail);
    CCentrale *rue = erables->AjouteCentrale(QStringLiteral("Interphone rue"), 2, CodeProRTC, QStringLiteral("9753"),
        QStringLiteral("00F7A8B9"), QStringLiteral("Porte rue"), {}, {}, {}, 0, 0);
    rue->SetNumTel(QStringLiteral("0145678900"));
    ajouteApparts(*rue, 6, 2, 1, series, 11);
    ajouteFiches(*rue);
    // Changes made since the unit's last update: waiting for the next call.
    // The stamp is that of the unit's card before these changes, as the
    // demo's simulated unit holds it (remote/DemoModem; a test checks it).
    CJournal *journal = rue->InitJournal();
    journal->SetIDDorvane(QStringLiteral("14892"));
    journal->SetNbCle(11);
    journal->SetCRCCle(0xA5);
    journal->SetNbFiche(5);
    journal->SetCRCFiche(0x32);
    // These lines reach apartments 6 and 2 and their keys 1 and 2, so they rely on the counts
    // passed to ajouteApparts for this unit just above. CentraleRTCDemoAvant undoes the additions
    // and the deletion by these same serials and numbers.
    journal->Ajout(CAction(OpAjoutCle, rue->GetAppart(6)->GetCle(1)->GetSerie()));
    journal->Ajout(CAction(OpAjoutCle, rue->GetAppart(6)->GetCle(2)->GetSerie()));
    journal->Ajout(CAction(OpModifCle, rue->GetAppart(2)->GetCle(1)->GetSerie()));
    // This serial is written out rather than drawn from series, so it does not shift the serials
    // of the units built after it.
    journal->Ajout(CAction(OpSupprCle, QStringLiteral("5A3C19F0")));
    journal->Ajout(CAction(OpAjoutFiche, rue->GetAppart(6)->GetNumCombine()));

    CResidence *port = installation.Ajoute(CResidence(QStringLiteral("Résidence du Port")));
    CCentrale *boites = port->AjouteCentrale(QStringLiteral("Boîtes aux lettres"), 1, CodeBoite, QString(),
        QStringLiteral("00B0B1B2"), QStringLiteral("Hall boîtes"), {}, {}, {}, 40, 2);
    ajouteApparts(*boites, 8, 2, 1, series, 301);
    // The if guards the lookup. With the 8 apartments made above, it finds the last one, which is
    // renamed Gardien and gets box number 0.
    if (CAppart *technique = boites->GetAppart(8)) {
        technique->SetNom(QStringLiteral("Gardien"));
        technique->SetNumBoite(0);
    }

    // A residence with no unit at all.
    installation.Ajoute(CResidence(QStringLiteral("Villa Nova (chantier)")));
    return installation;
}

bool PrepareDemoInstallation(const QString &dataFolder, QString *error)
{
    const QString chemin = QDir(dataFolder).filePath(QStringLiteral("Base.sgbd"));
    // An existing file is left as it is and counts as success.
    if (NomExiste(chemin))
        return true;
    const ResultatEcriture resultat = EcritBase(chemin, InstallationDemo());
    if (!resultat.ok && error)
        *error = resultat.erreur;
    return resultat.ok;
}
