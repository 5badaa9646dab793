// The bytes kept unit by unit always equal a fresh serialisation of the
// whole installation, whatever the edits, as long as each edit marks the
// unit it changed; and a state handed over is the tree at that moment,
// whatever is changed afterwards.
#include "model/OctetsParResidence.h"
#include "model/BaseFichier.h"
#include "model/CResidence.h"

#include "model/CJournal.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <random>

namespace {
// Both ends of the hand-over in one place: the editing side's marks and
// states, and the writing side's bytes.
struct Chaine {
    ReleveModifications releve;
    OctetsParResidence octets;

    bool metAJour(const Residences &residences) { return octets.applique(releve.releve(residences)); }
};

QByteArray assemble(const OctetsParResidence &cache)
{
    QByteArray octets;
    OctetsParResidence::assemble(cache.parties(), octets);
    return octets;
}

// The store's first state: the installation read from octets, its parts
// taken from the file where the reader found them as the writer puts them.
ResultatLecture litEtRemplit(const QByteArray &octets, Residences &residences, Chaine &chaine)
{
    ResultatLecture lu = LitBaseOctets(octets, residences, {}, nullptr, true);
    if (lu.ok && lu.avertissements.isEmpty()) {
        chaine.octets.depuisFichier(residences, octets, lu.residences);
        chaine.releve.connaitTout(residences);
    }
    return lu;
}

CCentrale *ajouteCentrale(CResidence &residence, std::mt19937 &aleas)
{
    const qint32 code = qint32(aleas() % 5);
    return residence.AjouteCentrale(QStringLiteral("C%1").arg(aleas() % 100), residence.Get_QteCentrales() + 1, code,
        QStringLiteral("7394"), code == CodeVirdel ? QStringLiteral("3") : QStringLiteral("0000ABCD"),
        QStringLiteral("Entrée"), {}, {}, {}, 59, 0);
}

void ajouteCle(CCentrale &centrale, std::mt19937 &aleas)
{
    if (centrale.GetNbAppart() == 0) {
        std::unique_ptr<CAppart> appart = centrale.NouvelAppart();
        appart->SetNom(QStringLiteral("Apt %1").arg(aleas() % 50));
        centrale.AjouteAppart(std::move(appart));
    }
    CAppart *appart = centrale.GetAppart(qint32(aleas() % quint32(centrale.GetNbAppart())) + 1);
    CCleVirdel cle(CCle::SansDefauts {});
    cle.SetSerie(QStringLiteral("%1").arg(aleas(), 8, 16, QChar(u'0')).toUpper());
    cle.SetSemaine(QStringLiteral("LMMJV--"));
    if (aleas() % 3 == 0)
        cle.SetPlage(QStringLiteral("08:00-19:00"), 1);
    appart->AjouteVirdel(std::move(cle));
}

CCentrale *centraleAuHasard(CResidence &residence, std::mt19937 &aleas)
{
    if (residence.Get_QteCentrales() == 0)
        return nullptr;
    return residence.GetCentrale(qint32(aleas() % quint32(residence.Get_QteCentrales())) + 1);
}

// Random edits, each marking the unit whose content it changed (and only
// that); after each one the parts must equal a fresh serialisation.
void editeAuHasard(Residences &residences, Chaine &chaine, std::mt19937 &aleas, int pas0, int nbPas)
{
    for (int pas = pas0; pas < pas0 + nbPas; ++pas) {
        const int n = residences.Count();
        CResidence *residence = n ? residences.Item(qint32(aleas() % quint32(n)) + 1) : nullptr;
        const CCentrale *marquee = nullptr;
        bool attendu = true; // the file may change
        switch (n ? aleas() % 11 : 0) {
        case 0:
            residences.Ajoute(CResidence(QStringLiteral("R%1").arg(pas)));
            break;
        case 1:
            residences.Supprime(qint32(aleas() % quint32(n)) + 1);
            break;
        case 2:
            residence->SetNom(residence->GetNom() + u'x');
            break;
        case 3:
            ajouteCentrale(*residence, aleas);
            break;
        case 4: {
            CCentrale *centrale = centraleAuHasard(*residence, aleas);
            if (!centrale)
                centrale = ajouteCentrale(*residence, aleas);
            ajouteCle(*centrale, aleas);
            marquee = centrale;
            break;
        }
        case 5:
            if (residence->Get_QteCentrales() > 0)
                residence->SupprimeCentrale(qint32(aleas() % quint32(residence->Get_QteCentrales())) + 1);
            else
                attendu = false;
            break;
        case 6: {
            // the whole tree replaced by a copy (a restore): other objects
            const Residences copie = residences;
            residences = copie;
            break;
        }
        case 7:
            // a residence removed and another put where it was
            residences.Supprime(n);
            residences.Ajoute(CResidence(QStringLiteral("Nouvelle %1").arg(pas)));
            break;
        case 8:
            // a unit removed and another added, maybe at the same address
            if (residence->Get_QteCentrales() > 0)
                residence->SupprimeCentrale(residence->Get_QteCentrales());
            ajouteCle(*ajouteCentrale(*residence, aleas), aleas);
            break;
        case 9:
            if (CCentrale *centrale = centraleAuHasard(*residence, aleas)) {
                centrale->SetNom(centrale->GetNom() + u'y');
                marquee = centrale;
            } else {
                attendu = false;
            }
            break;
        default:
            // a dialog that changed nothing still marks its unit
            marquee = centraleAuHasard(*residence, aleas);
            attendu = false;
            break;
        }
        chaine.releve.marque(marquee);
        const bool change = chaine.metAJour(residences);
        const QByteArray frais = OctetsBase(residences);
        ASSERT_EQ(assemble(chaine.octets), frais) << "step " << pas;
        EXPECT_EQ(chaine.octets.taille(), frais.size());
        if (!attendu) {
            EXPECT_FALSE(change) << "step " << pas;
        }
    }
}

TEST(OctetsParResidence, EgauxAUneSerialisationFraicheApresDesEditionsAuHasard)
{
    for (const unsigned graine : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(graine);
        std::mt19937 aleas(graine);
        Residences residences;
        Chaine chaine;
        EXPECT_TRUE(chaine.metAJour(residences)); // the first state is always new
        EXPECT_EQ(assemble(chaine.octets), OctetsBase(residences));
        editeAuHasard(residences, chaine, aleas, 0, 300);
    }
}

// The same when the parts were filled at load from the file's own bytes:
// they equal a fresh serialisation of what was read, and stay so through
// random edits.
TEST(OctetsParResidence, RemplisALaLectureEgauxAUneSerialisationFraiche)
{
    for (const unsigned graine : { 5u, 6u, 7u }) {
        SCOPED_TRACE(graine);
        std::mt19937 aleas(graine);
        Residences origine;
        Chaine premier;
        editeAuHasard(origine, premier, aleas, 0, 150);
        const QByteArray fichier = OctetsBase(origine);

        Residences residences;
        Chaine chaine;
        ASSERT_TRUE(litEtRemplit(fichier, residences, chaine).ok);
        ASSERT_GT(residences.Count(), 0);
        EXPECT_EQ(assemble(chaine.octets), fichier);
        EXPECT_EQ(assemble(chaine.octets), OctetsBase(residences));
        // What this program wrote is taken as it is, nothing serialised again.
        EXPECT_EQ(chaine.octets.serialiseesALaLecture(), 0);
        EXPECT_FALSE(chaine.metAJour(residences));
        editeAuHasard(residences, chaine, aleas, 150, 200);
    }
}

// A small installation with every family, journal, restrictions and
// records: two residences, so that a change in the second one shows it
// alone is serialised again.
QByteArray fichierDeReference()
{
    Residences residences;
    CResidence *premiere = residences.Ajoute(CResidence(QStringLiteral("Les Tilleuls")));
    CCentrale *autonome = premiere->AjouteCentrale(QStringLiteral("Hall A"), 1, CodeVirdel, QStringLiteral("7394"),
        QStringLiteral("12"), QStringLiteral("Entrée"), QStringLiteral("Garage"), {}, {}, 0, 0);
    std::unique_ptr<CAppart> appart = autonome->NouvelAppart();
    appart->SetNom(QStringLiteral("Apt 1"));
    CAppart *a = autonome->AjouteAppart(std::move(appart));
    CCleVirdel cle(CCle::SansDefauts {});
    cle.SetSerie(QStringLiteral("0000ABCD"));
    cle.SetCouleur(12);
    cle.SetSemaine(QStringLiteral("LMMJVSD"));
    cle.SetPlage(QStringLiteral("08:00-12:00"), 2);
    cle.SetPorte(QStringLiteral("X"), 1);
    a->AjouteVirdel(std::move(cle));

    CResidence *seconde = residences.Ajoute(CResidence(QStringLiteral("Le Parc")));
    CCentrale *rtc = seconde->AjouteCentrale(QStringLiteral("Portail"), 1, CodeProRTC, QStringLiteral("7394"),
        QStringLiteral("0000BEEF"), QStringLiteral("Rue"), {}, {}, {}, 0, 0);
    rtc->SetNumTel(QStringLiteral("0491000000"));
    CJournal journal;
    journal.SetIDDorvane(QStringLiteral("ID42"));
    journal.SetNbCle(3);
    journal.SetCRCCle(17);
    journal.AjouteTelQuel(CAction(3, QStringLiteral("0000FEED")));
    rtc->SetJournal(journal);
    std::unique_ptr<CAppart> appartRtc = rtc->NouvelAppart();
    appartRtc->SetNom(QStringLiteral("Dupont"));
    appartRtc->SetNumtel(QStringLiteral("0600000000"));
    CAppart *b = rtc->AjouteAppart(std::move(appartRtc));
    CCleVirdel cleRtc(CCle::SansDefauts {});
    cleRtc.SetSerie(QStringLiteral("00C0FFEE"));
    cleRtc.SetSemaine(QStringLiteral("LMMJV--"));
    cleRtc.SetMestral(true);
    b->AjouteVirdel(std::move(cleRtc));
    CPlatineRTC fiche;
    fiche.SetNom(QStringLiteral("DUPONT"));
    fiche.SetId(QStringLiteral("105"));
    fiche.SetNumAppel(QStringLiteral("105"));
    fiche.SetNumtel(QStringLiteral("0600000000"));
    fiche.SetGroupe(-1);
    b->AjoutePlatine(fiche);
    return OctetsBase(residences);
}

// Files that read to the same installation but whose items are not as the
// writer puts them: their residence is serialised again at load, never
// kept as read (else the first save would write a file that differs from
// the installation's serialisation, and the "nothing changed" test would
// compare against the wrong bytes).
TEST(OctetsParResidence, RemplisALaLectureHorsDeLaFormeDeLEcrivain)
{
    const QByteArray reference = fichierDeReference();
    {
        Residences residences;
        Chaine chaine;
        ASSERT_TRUE(litEtRemplit(reference, residences, chaine).ok);
        EXPECT_EQ(chaine.octets.serialiseesALaLecture(), 0);
        EXPECT_EQ(assemble(chaine.octets), reference);
    }
    struct Cas {
        const char *quoi;
        QByteArray avant;
        QByteArray apres;
        int serialisees = 1; // parts (a residence's own items, or a unit) serialised again at load
    };
    const QByteArray semaine("LMMJV--\r\n");
    const Cas cas[] = {
        { "leading zero", " 12 \r\n", " 012 \r\n" },
        { "plus sign", " 12 \r\n", "+12 \r\n" },
        { "two leading blanks", " 12 \r\n", "  12 \r\n" },
        { "no blank before a number", " 12 \r\n", "12 \r\n" },
        { "no blank before a digit", "\r\n 1 \r\nLes Tilleuls", "\r\n1 \r\nLes Tilleuls" },
        { "no blank after a number", " 12 \r\n", " 12\r\n" },
        { "two blanks after a number", " 12 \r\n", " 12  \r\n" },
        { "number ended by LF", " 12 \r\n", " 12 \n" },
        { "number ended by a comma", " 12 \r\n", " 12 ," },
        { "negative zero", " 17 \r\n 0 \r\n", " 17 \r\n-0 \r\n" },
        { "negative with a leading zero", "-1 \r\n", "-01 \r\n" },
        { "blank before a minus", "-1 \r\n", " -1 \r\n" },
        { "text ended by LF", "Dupont\r\n", "Dupont\n" },
        { "text ended by a comma", "Dupont\r\n", "Dupont," },
        { "text ended by CR", "Dupont\r\n", "Dupont\r" },
        { "text after a blank", "Dupont\r\n", " Dupont\r\n" },
        { "quoted text", "Dupont\r\n", "\"Dupont\"\r\n" },
        { "tab inside a text", "Dupont\r\n", "Du\tpont\r\n" },
        { "control byte inside a text", "Dupont\r\n", "Du\x01pont\r\n" },
        { "Boolean in small letters", "True\r\n", "true\r\n" },
        { "Boolean as a number", "True\r\n", " 1 \r\n" },
        { "Boolean after a blank", "True\r\n", " True\r\n" },
        { "Boolean ended by LF", "True\r\n", "True\n" },
        { "week of six days", semaine, "LMMJV-\r\n" },
        { "range \"-\"", "08:00-12:00\r\n", "-\r\n" },
        { "operation code on its own line", " 3 0000FEED\r\n", " 3 \r\n0000FEED\r\n" },
        { "operation code with a leading zero", " 3 0000FEED\r\n", " 03 0000FEED\r\n" },
        { "operation code after two blanks", " 3 0000FEED\r\n", "  3 0000FEED\r\n" },
        { "two blanks after the operation code", " 3 0000FEED\r\n", " 3  0000FEED\r\n" },
        { "operation code then a comma", " 3 0000FEED\r\n", " 3 ,0000FEED\r\n" },
        // Another installation, but as the writer puts it: kept as read.
        { "serial in small letters", "0000ABCD\r\n", "0000abcd\r\n", 0 },
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        const qsizetype ou = reference.indexOf(c.avant);
        ASSERT_GE(ou, 0);
        QByteArray fichier = reference;
        fichier.replace(ou, c.avant.size(), c.apres);
        Residences residences;
        Chaine chaine;
        const ResultatLecture lu = litEtRemplit(fichier, residences, chaine);
        ASSERT_TRUE(lu.ok) << qPrintable(lu.erreur);
        ASSERT_TRUE(lu.avertissements.isEmpty());
        const QByteArray frais = OctetsBase(residences);
        EXPECT_EQ(assemble(chaine.octets), frais);
        EXPECT_EQ(chaine.octets.taille(), frais.size());
        // Only the part that holds the change is serialised again.
        EXPECT_EQ(chaine.octets.serialiseesALaLecture(), c.serialisees);
    }
}

// Bytes from anywhere (the reader's fuzz seeds and every cut of them):
// whatever reads whole gives parts equal to its fresh serialisation.
TEST(OctetsParResidence, RemplisALaLectureDesGrainesDuFuzz)
{
    const QDir graines(QStringLiteral(DORVANE_SOURCE_DIR "/fuzz/corpus/fuzz_database"));
    const QStringList fichiers = graines.entryList({ "*.sgbd" }, QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    int entiers = 0;
    for (const QString &nom : fichiers) {
        QFile fichier(graines.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        std::mt19937 aleas(unsigned(qHash(nom)));
        for (int essai = 0; essai < 200; ++essai) {
            QByteArray variante = octets;
            // A few bytes changed to the bytes the forms hang on.
            static constexpr char choix[] = { ' ', '\r', '\n', ',', '"', '0', '-', '\t', 'T', char(0x81) };
            for (int n = int(aleas() % 3); n >= 0 && !variante.isEmpty(); --n)
                variante[qsizetype(aleas() % quint32(variante.size()))] = choix[aleas() % sizeof choix];
            Residences residences;
            Chaine chaine;
            const ResultatLecture lu = litEtRemplit(variante, residences, chaine);
            if (!lu.ok || !lu.avertissements.isEmpty())
                continue;
            ++entiers;
            ASSERT_EQ(assemble(chaine.octets), OctetsBase(residences)) << qPrintable(nom) << " try " << essai;
        }
    }
    EXPECT_GT(entiers, 0);
}

// What is reported as unchanged really is: two states without an edit,
// then every unit copied again.
TEST(OctetsParResidence, RienDeChangeRienARecrire)
{
    Residences residences;
    std::mt19937 aleas(7);
    for (int r = 0; r < 5; ++r) {
        CResidence *residence = residences.Ajoute(CResidence(QStringLiteral("R%1").arg(r)));
        ajouteCle(*ajouteCentrale(*residence, aleas), aleas);
    }
    Chaine chaine;
    EXPECT_TRUE(chaine.metAJour(residences));
    bool changeEventuel = true;
    const EtatInstallation etat = chaine.releve.releve(residences, &changeEventuel);
    EXPECT_FALSE(changeEventuel);
    EXPECT_FALSE(chaine.octets.applique(etat));
    chaine.releve.toutMarque();
    EXPECT_FALSE(chaine.metAJour(residences));
    EXPECT_EQ(assemble(chaine.octets), OctetsBase(residences));
}

// A state is the tree at the moment it was taken: only the marked unit is
// copied, and what is changed afterwards (before the writer gets to it)
// is not in it.
TEST(OctetsParResidence, UnEtatEstLArbreAuMomentOuIlEstPris)
{
    Residences residences;
    std::mt19937 aleas(11);
    CResidence *residence = residences.Ajoute(CResidence(QStringLiteral("R")));
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 20; ++k)
            ajouteCle(*ajouteCentrale(*residence, aleas), aleas);
    Chaine chaine;
    chaine.metAJour(residences);

    CCentrale *centrale = residence->GetCentrale(2);
    ajouteCle(*centrale, aleas);
    chaine.releve.marque(centrale);
    const EtatInstallation etat = chaine.releve.releve(residences);
    const QByteArray auMoment = OctetsBase(residences);
    ASSERT_EQ(etat.size(), 1u);
    int copiees = 0;
    for (const EtatCentrale &ec : etat.front().centrales)
        copiees += ec.copie ? 1 : 0;
    EXPECT_EQ(copiees, 1);

    // changed afterwards: the key added, the unit renamed, its apartment gone
    ajouteCle(*centrale, aleas);
    centrale->SetNom(QStringLiteral("Autre"));
    centrale->SupprimeAppart(1);
    residence->SetNom(QStringLiteral("Autre"));
    EXPECT_TRUE(chaine.octets.applique(etat));
    EXPECT_EQ(assemble(chaine.octets), auMoment);
}
} // namespace
