/*
 * Reads and writes the installation data file: a version item, then residences holding units, and
 * the units holding apartments, keys and intercom entries, all as items through LecteurItems and
 * EcrivainItems. LitBase loads the whole file into memory. LitBaseOctets checks the version line,
 * then LecteurBase walks the structure, adjusts to each older layout, and charges every object to
 * a memory budget that ends the read when damaged counts would allocate too much; a read can also
 * keep only keys whose serial matches a prefix. EcrivainBase always writes the current layout.
 * BaseDonnees refuses to save over a file whose read failed or warned, unless its bytes were
 * copied aside, and deletes consumed legacy journal files after a successful save.
 */
#include "BaseFichier.h"

#include "GrandesPages.h"
#include "ItemsBase.h"
#include "SemainesPartagees.h"

#include "startup/CodePage.h"
#include "startup/DataFolder.h"
#include "startup/NomsFichiers.h"
#include "startup/Parametres.h"
#include "startup/Textes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <array>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString SectionMsg = QStringLiteral("MsgBox");
// Caps the apartment reservation made from a count read in the file. Apartments beyond the cap are
// still read one at a time, each charged to the budget.
constexpr qint32 ReserveMax = 4096; // never trust a count read from the file for more
// Legacy journal files larger than 16 MiB are refused without being read, with a warning.
constexpr qint64 TailleMaxJournalHerite = 16 * 1024 * 1024;

// Every message of this file is looked up under the MsgBox section, with its French default text
// and its values.
QString texteMsg(const char *cle, const char *defaut, const QVariantList &valeurs = {})
{
    return LitMessage(SectionMsg, QLatin1String(cle), QString::fromUtf8(defaut), valeurs);
}

// ---------------------------------------------------------------- reading

// What the objects read so far take in memory, as an estimate, against the
// budget of the file (BudgetMemoireLecture). Each object is counted with
// its slot in its container and the allocator's own share; a text with its
// characters and header.
class BudgetLecture {
public:
    explicit BudgetLecture(qint64 max)
        : m_max(max)
    {
    }

    // The running total only grows. Once it passes the maximum, the read ends through items.echec
    // with a message saying the file is probably damaged.
    void ajoute(qint64 octets, const LecteurItems &items)
    {
        m_cout += octets;
        if (m_cout > m_max)
            items.echec(texteMsg("BaseTropDElements",
                "le fichier contient bien plus d'éléments qu'une installation de cette taille ; il est sans doute "
                "endommagé"));
    }
    void texte(const QString &texte, const LecteurItems &items) { caracteres(texte.size(), items); }
    // A text still in the file's bytes, as it will decode: as many
    // characters as bytes (the code pages are single-byte).
    void texte(QByteArrayView octets, const LecteurItems &items) { caracteres(octets.size(), items); }

private:
    // Each text costs a 32-byte header plus 2 bytes per UTF-16 character, so a 10-character text
    // costs 52. An empty text costs nothing.
    void caracteres(qsizetype n, const LecteurItems &items)
    {
        if (n > 0)
            ajoute(32 + 2 * qint64(n), items);
    }

    qint64 m_cout = 0;
    const qint64 m_max;
};

// A unit is charged the size of the largest unit class plus an allocator share, so every family
// costs the same whatever its code.
constexpr qint64 CoutCentrale = qint64(std::max({ sizeof(CCenVirdel), sizeof(CCenPro), sizeof(CCenBoite) })) + 32;
constexpr qint64 CoutAppart
    = qint64(std::max({ sizeof(CAppartSeul), sizeof(CAppartPlatine), sizeof(CAppartRTC), sizeof(CAppartBoite) })) + 16;
constexpr qint64 CoutResidence = qint64(sizeof(CResidence)) + 32;
constexpr qint64 CoutCle = qint64(sizeof(CCleVirdel)) + 16;
constexpr qint64 CoutFiche = qint64(std::max(sizeof(CPlatineCom), sizeof(CPlatineRTC))) + 16;
// Operations and time ranges are charged twice their object size, which covers their slot in the
// container as well.
constexpr qint64 CoutOperation = 2 * qint64(sizeof(CAction));
constexpr qint64 CoutPlage = 2 * qint64(std::max(sizeof(CPlage), sizeof(CPorte)));

// A journal's items, read and counted in the memory budget whether it is
// kept or not: a search keeps none, and fails or passes where a whole read
// does. None for "JOURNALNULL" or when not kept.
std::optional<CJournal> litJournal(LecteurItems &items, BudgetLecture &budget, bool garder)
{
    const QString id = items.texte();
    if (id == QLatin1String("JOURNALNULL"))
        return std::nullopt;
    CJournal journal;
    journal.SetIDDorvane(id);
    journal.SetNbCle(items.nombre32());
    journal.SetCRCCle(items.octet());
    journal.SetNbFiche(items.nombre32());
    journal.SetCRCFiche(items.octet());
    const qint32 n = items.compte();
    for (qint32 i = 0; i < n; ++i) {
        const quint8 code = items.codeOperation();
        const QByteArrayView ident = items.texteBrut();
        budget.ajoute(CoutOperation, items);
        budget.texte(ident, items);
        if (garder)
            journal.AjouteTelQuel(CAction(code, items.decode(ident)));
    }
    if (!garder)
        return std::nullopt;
    return journal;
}
} // namespace

namespace {
// The keys a search keeps: those whose serial, blanks around it left out,
// starts with the wanted text in any letter case. A serial of printable
// ASCII bytes is compared as bytes (the code pages decode those bytes as
// themselves); any other is decoded first.
class FiltreSeries {
public:
    // The byte fast path is used only when the wanted text is all ASCII and the code page decodes
    // every printable byte from 0x21 to 0x7E as itself; otherwise every serial is decoded.
    FiltreSeries(const QString &prefixe, const CodePage &page)
        : m_voulu(prefixe.trimmed().toUpper())
    {
        bool ascii = true;
        for (QChar c : m_voulu)
            ascii = ascii && c.unicode() < 0x80;
        for (int b = 0x21; b < 0x7f; ++b)
            ascii = ascii && page.decodeChar(uchar(b)) == QChar(b);
        if (ascii)
            m_octets = m_voulu.toLatin1();
        m_ascii = ascii;
    }

    bool actif() const { return !m_voulu.isEmpty(); }

    // The fast path needs a serial at least as long as the prefix and a first byte that is
    // printable and not a blank, so no trimming can change the comparison. With the prefix "ab",
    // stored as "AB", the serial "ab12" matches byte by byte, while " AB12" takes the decoding
    // path that trims it. When the bytes differ and none of them is 0x80 or above, no decoding
    // could match, so false is returned without decoding.
    bool garde(QByteArrayView brut, const LecteurItems &items) const
    {
        if (m_ascii && brut.size() >= m_octets.size() && quint8(brut[0]) > 0x20 && quint8(brut[0]) < 0x7f) {
            if (egauxDebut(brut, m_octets.size()))
                return true;
            // Only a byte above ASCII may decode to what matches.
            for (qsizetype i = 0; i < m_octets.size(); ++i)
                if (quint8(brut[i]) >= 0x80)
                    return lent(brut, items);
            return false;
        }
        return lent(brut, items);
    }

private:
    // Only ASCII lowercase bytes are raised; m_octets is already in capitals.
    bool egauxDebut(QByteArrayView brut, qsizetype n) const
    {
        for (qsizetype i = 0; i < n; ++i) {
            char c = brut[i];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != m_octets[i])
                return false;
        }
        return true;
    }
    bool lent(QByteArrayView brut, const LecteurItems &items) const
    {
        return items.decode(brut).trimmed().toUpper().startsWith(m_voulu);
    }

    QString m_voulu;
    QByteArray m_octets;
    bool m_ascii = false;
};
} // namespace

// The budget grows with the file size (FacteurMemoireLecture times the size) but never falls below
// PlancherMemoireLecture, so small files still get a workable allowance.
qint64 BudgetMemoireLecture(qint64 tailleFichier)
{
    return std::max(FacteurMemoireLecture * tailleFichier, PlancherMemoireLecture);
}

// Reads the structure of the file over the item reader, applying the
// rules of each older version.
class LecteurBase {
public:
    // The layout flags come from comparing the version text as strings. For example, "v1.0.2" sets
    // m_adresseAncienne and m_seulAvecNombreEnPlus, and only "v1.0.3" itself sets
    // m_combineRtcIgnore. An inactive filter is stored as null, so the rest of the reader only
    // tests the pointer.
    LecteurBase(LecteurItems &items, const QString &version, const QString &dossierJournaux, ResultatLecture &resultat,
        qint64 budget, const FiltreSeries *filtre = nullptr)
        : m_items(items)
        , m_filtre(filtre && filtre->actif() ? filtre : nullptr)
        , m_budget(budget)
        , m_dossierJournaux(dossierJournaux)
        , m_resultat(resultat)
        , m_ancienneDisposition(version <= QLatin1String(VersionAncienneDisposition))
        , m_adresseAncienne(version > QLatin1String("v1.0.1"))
        , m_seulAvecNombreEnPlus(version < QLatin1String("v1.0.3"))
        , m_combineRtcIgnore(version == QLatin1String("v1.0.3"))
        , m_journalEnLigne(version > QLatin1String(VersionJournauxSepares))
        , m_journalHerite(version == QLatin1String(VersionJournauxSepares))
        , m_dispositionCourante(version > QLatin1String(VersionJournauxSepares))
    {
    }

    // Once given, the progress is stored in thousandths of the file after each unit is read.
    void suitProgression(std::atomic<int> *progression, const char *debut, qsizetype taille)
    {
        m_progression = progression;
        m_debutFichier = debut;
        m_tailleFichier = taille;
    }

    // lues (when given) receives where each residence lies, from debut.
    void litResidences(Residences &out, const char *debut = nullptr, std::vector<ResidenceLue> *lues = nullptr)
    {
        // Each residence is a count of units and a name. With lues, offsets are recorded from
        // debut, together with the header size and each unit's start and length. telleQuelle holds
        // when the layout is the current one and the item reader reports the bytes since
        // nouvelleForme in the writer's form; a residence is telleQuelle only when its header and
        // all its units are.
        while (!m_items.finDeFichier()) {
            const char *debutResidence = m_items.position();
            m_items.nouvelleForme();
            const qint32 nb = m_items.compte();
            m_budget.ajoute(CoutResidence + (lues ? qint64(sizeof(ResidenceLue)) : 0), m_items);
            CResidence *residence = out.Ajoute(CResidence(texte()));
            if (!lues) {
                for (qint32 i = 0; i < nb; ++i)
                    litCentrale(*residence);
                // The unit count is set once all the units have been read.
                residence->Set_NbCentrale(nb);
                continue;
            }
            ResidenceLue lue;
            lue.debut = debutResidence - debut;
            lue.tailleEntete = m_items.position() - debutResidence;
            lue.telleQuelle = m_dispositionCourante && m_items.formeEcrivain();
            lue.enteteTelQuel = lue.telleQuelle;
            for (qint32 i = 0; i < nb; ++i) {
                const char *debutCentrale = m_items.position();
                m_items.nouvelleForme();
                litCentrale(*residence);
                const bool telleQuelle = m_dispositionCourante && m_items.formeEcrivain();
                m_budget.ajoute(qint64(sizeof(CentraleLue)), m_items);
                lue.centrales.push_back({ debutCentrale - debut, m_items.position() - debutCentrale, telleQuelle });
                lue.telleQuelle = lue.telleQuelle && telleQuelle;
            }
            residence->Set_NbCentrale(nb);
            lue.taille = m_items.position() - debutResidence;
            lues->push_back(std::move(lue));
        }
    }

private:
    [[noreturn]] void codeInconnu(qint32 code)
    {
        m_items.echec(texteMsg("BaseFamille", "code de famille de centrale inconnu : X1", { code }));
    }

    // In the old layout the apartment count comes first, then the name, then the family code,
    // which is range-checked before CreeCentrale. In the current layout the code comes first, and
    // an unknown code fails because CreeCentrale returns no unit. The fields after that follow the
    // order EcrivainBase::ecrit(CCentrale) writes.
    void litCentrale(CResidence &residence)
    {
        std::unique_ptr<CCentrale> centrale;
        qint32 nbApparts = 0;
        m_budget.ajoute(CoutCentrale, m_items);
        if (m_ancienneDisposition) {
            nbApparts = m_items.compte();
            const QString nom = texte();
            const qint32 code = m_items.nombre32();
            if (code < CodeVirdel || code > CodeProRTC)
                codeInconnu(code);
            centrale = CreeCentrale(code);
            centrale->SetNom(nom);
            centrale->SetMotdepasse(texte());
            if (code == CodeVirdel) {
                if (m_adresseAncienne)
                    centrale->SetAdresse(texte());
                for (qint16 porte = 1; porte <= 4; ++porte)
                    centrale->SetNomPorte(texte(), porte);
            } else {
                centrale->SetNumCanon(texte());
                centrale->SetNomPorte(texte(), 1);
            }
        } else {
            const qint32 code = m_items.nombre32();
            centrale = CreeCentrale(code);
            if (!centrale)
                codeInconnu(code);
            nbApparts = m_items.compte();
            centrale->SetNom(texte());
            switch (code) {
            case CodeVirdel:
                centrale->SetMotdepasse(texte());
                centrale->SetAdresse(texte());
                for (qint16 porte = 1; porte <= 4; ++porte)
                    centrale->SetNomPorte(texte(), porte);
                break;
            case CodeBoite:
                centrale->SetNbBoite(m_items.nombre16());
                centrale->SetNbTableaux(m_items.nombre16());
                centrale->SetMotdepasse(texte());
                centrale->SetNumCanon(texte());
                centrale->SetNomPorte(texte(), 1);
                break;
            default:
                centrale->SetMotdepasse(texte());
                centrale->SetNumCanon(texte());
                if (code == CodeProRTC)
                    litPartieRtc(*centrale);
                centrale->SetNomPorte(texte(), 1);
                break;
            }
        }
        CCentrale *c = residence.AjouteCentrale(std::move(centrale));
        // A search skips the reservation, because most of the apartments it reads are dropped.
        if (!m_filtre) // a search keeps few apartments
            c->ReserveApparts(qMin(nbApparts, ReserveMax));
        for (qint32 i = 0; i < nbApparts; ++i)
            litAppart(*c);
        // For example, a position 250 000 bytes into a 1 000 000-byte file stores 250.
        if (m_progression && m_tailleFichier > 0)
            m_progression->store(
                int(qint64(m_items.position() - m_debutFichier) * 1000 / m_tailleFichier), std::memory_order_relaxed);
    }

    // The current layout holds the phone number, the update number and the journal inline. The
    // version equal to VersionJournauxSepares kept the journal in a separate .jrl file in the
    // journals folder, and older versions hold none of these.
    void litPartieRtc(CCentrale &centrale)
    {
        if (m_journalEnLigne) {
            centrale.SetNumTel(texte());
            centrale.SetNumMAJ(texte());
            // The inline block is always consumed, so the rest of the file
            // stays in step; a leftover legacy file is older than it.
            if (std::optional<CJournal> journal = litJournal(m_items, m_budget, !m_filtre))
                centrale.SetJournal(std::move(*journal));
        } else if (m_journalHerite && !m_dossierJournaux.isEmpty()) {
            if (std::optional<CJournal> journal = litJournalHerite(centrale.GetNom()))
                centrale.SetJournal(std::move(*journal));
        }
    }

    std::optional<CJournal> litJournalHerite(const QString &nomCentrale)
    {
        const QString chemin = CheminJournalHerite(m_dossierJournaux, nomCentrale);
        // The file belongs to the first unit of that name in file order:
        // it is consumed once the installation is saved, and a second unit
        // of the same name (in this residence or another) would otherwise
        // be sent the first one's changes by a later remote update.
        if (chemin.isEmpty() || m_journauxPris.contains(chemin))
            return std::nullopt;
        m_journauxPris.insert(chemin);
        // the data folder's name may hold bytes that are not UTF-8
        struct stat lien { };
        // A symbolic link or a path that is not a regular file is ignored without any warning.
        if (::lstat(NomNatif(chemin).constData(), &lien) != 0 || !S_ISREG(lien.st_mode))
            return std::nullopt;
        QFile fichier;
        if (lien.st_size > TailleMaxJournalHerite || !OuvreFichier(fichier, chemin, QIODevice::ReadOnly)) {
            m_resultat.avertissements << texteMsg(
                "BaseJournalIllisible", "Journal X1 illisible : X2", { chemin, fichier.errorString() });
            return std::nullopt;
        }
        const QByteArray octets = fichier.readAll();
        LecteurItems items(octets, CurrentCodePage());
        // The first two text items of the legacy file come before the journal and are skipped. The
        // journal is always kept, and it is charged to the same budget as the data file.
        try {
            items.texte();
            items.texte();
            std::optional<CJournal> journal = litJournal(items, m_budget, true);
            // The path is recorded only when the journal was read, so BaseDonnees deletes only
            // files whose content was taken in. A damaged legacy file becomes a warning and does
            // not fail the read of the data file.
            m_resultat.journauxHerites << chemin;
            return journal;
        } catch (const ErreurLecture &erreur) {
            m_resultat.avertissements << texteMsg("BaseJournalIllisible", "Journal X1 illisible : X2",
                { chemin, texteMsg("BaseLigne", "ligne X1, X2", { erreur.ligne, erreur.texte }) });
            return std::nullopt;
        }
    }

    // The genre comes from the apartment the unit makes. Items: the key count; an extra number,
    // ignored, for single apartments before v1.0.3; the intercom count for Platine and RTC; then
    // the name and label as shared texts; then the box number or the handset number. In v1.0.3 the
    // RTC handset is skipped.
    void litAppart(CCentrale &centrale)
    {
        if (m_filtre)
            return litAppartFiltre(centrale);
        std::unique_ptr<CAppart> nouveau = centrale.NouvelAppart();
        const GenreAppart genre = nouveau->Genre();
        m_budget.ajoute(CoutAppart, m_items);
        const qint32 nbCles = m_items.compte();
        qint32 nbFiches = 0;
        if (genre == GenreAppart::Seul && m_seulAvecNombreEnPlus)
            m_items.nombre32();
        if (genre == GenreAppart::Platine || genre == GenreAppart::RTC)
            nbFiches = m_items.compte();
        nouveau->SetNom(partage());
        nouveau->SetLabel(partage());
        if (genre == GenreAppart::Boite) {
            nouveau->SetNumBoite(m_items.nombre16());
        } else if (genre == GenreAppart::RTC && m_combineRtcIgnore) {
            m_items.texteBrut();
        } else {
            nouveau->SetNumCombine(partage());
        }
        if (genre == GenreAppart::RTC)
            nouveau->SetNumtel(texte());
        CAppart *appart = centrale.AjouteAppart(std::move(nouveau));

        // Keys beyond the limit are still read, so the rest of the file stays in step, but they
        // are dropped. plafond then warns and marks the form as not the writer's.
        const qint32 maxCles = MaxClesAppartLues(centrale.GetCentrale());
        const bool garderCles = nbCles <= maxCles;
        if (garderCles)
            appart->ReserveCles(nbCles);
        else
            plafond(centrale, *appart, nbCles, maxCles, "BasePlafondCles",
                "Centrale X1, appartement X2 : X3 clés dépassent la limite de X4 ; elles n'ont pas été gardées.");
        for (qint32 i = 0; i < nbCles; ++i) {
            std::unique_ptr<CCleVirdel> cle = litCle();
            if (garderCles)
                appart->AjouteVirdel(std::move(cle));
        }

        if (nbFiches == 0)
            return;
        // This relies on Platine and RTC apartments being CAppartInterphone; nbFiches is read only
        // for those two genres.
        auto *interphone = static_cast<CAppartInterphone *>(appart);
        const qint32 maxFiches = genre == GenreAppart::RTC ? MaxFichesAppartRTC : MaxFichesAppartPlatine;
        const bool garderFiches = nbFiches <= maxFiches;
        if (!garderFiches)
            plafond(centrale, *appart, nbFiches, maxFiches, "BasePlafondFiches",
                "Centrale X1, appartement X2 : X3 fiches Interphone dépassent la limite de X4 ; elles n'ont pas "
                "été gardées.");
        for (qint32 i = 0; i < nbFiches; ++i) {
            std::unique_ptr<CPlatine> fiche = litFiche(genre);
            if (garderFiches)
                interphone->AjoutePlatine(std::move(fiche));
        }
    }

    // The same items as litAppart, only the keys the filter keeps made,
    // and the apartment only when it keeps one.
    void litAppartFiltre(CCentrale &centrale)
    {
        const GenreAppart genre = GenreAppartsDe(centrale.GetCentrale());
        m_budget.ajoute(CoutAppart, m_items);
        const qint32 nbCles = m_items.compte();
        qint32 nbFiches = 0;
        if (genre == GenreAppart::Seul && m_seulAvecNombreEnPlus)
            m_items.nombre32();
        if (genre == GenreAppart::Platine || genre == GenreAppart::RTC)
            nbFiches = m_items.compte();
        const QByteArrayView nom = m_items.texteBrut();
        const QByteArrayView label = m_items.texteBrut();
        qint16 numBoite = 0;
        QByteArrayView combine;
        QByteArrayView numTel;
        if (genre == GenreAppart::Boite)
            numBoite = m_items.nombre16();
        else if (genre == GenreAppart::RTC && m_combineRtcIgnore)
            m_items.texteBrut();
        else
            combine = m_items.texteBrut();
        if (genre == GenreAppart::RTC)
            numTel = m_items.texteBrut();

        const qint32 maxCles = MaxClesAppartLues(centrale.GetCentrale());
        const bool garderCles = nbCles <= maxCles;
        if (!garderCles)
            m_resultat.avertissements << texteMsg("BasePlafondCles",
                "Centrale X1, appartement X2 : X3 clés dépassent la limite de X4 ; elles n'ont pas été gardées.",
                { centrale.GetNom(), m_items.decode(nom), nbCles, maxCles });
        std::vector<std::unique_ptr<CCleVirdel>> gardees;
        for (qint32 i = 0; i < nbCles; ++i) {
            const QByteArrayView serie = m_items.texteBrut();
            // The serial is read first so the filter can decide; the rest of the key is then
            // either built on that serial or skipped.
            if (garderCles && m_filtre->garde(serie, m_items))
                gardees.push_back(litCle(serie));
            else
                sauteCle();
        }
        if (nbFiches > 0) {
            const qint32 maxFiches = genre == GenreAppart::RTC ? MaxFichesAppartRTC : MaxFichesAppartPlatine;
            if (nbFiches > maxFiches)
                m_resultat.avertissements << texteMsg("BasePlafondFiches",
                    "Centrale X1, appartement X2 : X3 fiches Interphone dépassent la limite de X4 ; elles n'ont pas "
                    "été gardées.",
                    { centrale.GetNom(), m_items.decode(nom), nbFiches, maxFiches });
            for (qint32 i = 0; i < nbFiches; ++i)
                sauteFiche(genre);
        }
        if (gardees.empty())
            return;
        std::unique_ptr<CAppart> nouveau = centrale.NouvelAppart();
        nouveau->SetNom(m_items.decode(nom));
        nouveau->SetLabel(m_items.decode(label));
        if (genre == GenreAppart::Boite)
            nouveau->SetNumBoite(numBoite);
        else
            nouveau->SetNumCombine(m_items.decode(combine));
        if (genre == GenreAppart::RTC)
            nouveau->SetNumtel(m_items.decode(numTel));
        CAppart *appart = centrale.AjouteAppart(std::move(nouveau));
        appart->ReserveCles(qint32(gardees.size()));
        for (std::unique_ptr<CCleVirdel> &cle : gardees)
            appart->AjouteVirdel(std::move(cle));
    }

    // The items of a key after its serial, nothing made.
    void sauteCle()
    {
        // Mirrors litCle item for item and charges the same costs, except for the week text, so a
        // search fails on the same files as a full read.
        m_budget.ajoute(CoutCle, m_items);
        m_items.nombre32();
        m_items.nombre32();
        m_items.booleen();
        m_items.texteBrut();
        const qint32 nbPortes = m_items.compte();
        const qint32 nbPlages = m_items.compte();
        if (nbPortes == 0 && nbPlages == 0)
            return;
        m_budget.ajoute(qint64(sizeof(CCle::Restrictions)) + 16 + CoutPlage * (qint64(nbPortes) + nbPlages), m_items);
        for (qint32 i = 0; i < nbPlages; ++i) {
            m_items.texteBrut();
            m_items.nombre32();
        }
        for (qint32 i = 0; i < nbPortes; ++i) {
            m_items.texteBrut();
            m_items.nombre32();
        }
    }

    void sauteFiche(GenreAppart genre)
    {
        m_budget.ajoute(CoutFiche, m_items);
        m_items.texteBrut();
        m_items.texteBrut();
        m_items.texteBrut();
        if (genre == GenreAppart::RTC)
            m_items.texteBrut();
        m_items.nombre16();
    }

    // The warning names the unit and the apartment and gives the count and the limit.
    void plafond(
        const CCentrale &centrale, const CAppart &appart, qint32 nb, qint32 max, const char *cle, const char *defaut)
    {
        m_resultat.avertissements << texteMsg(cle, defaut, { centrale.GetNom(), appart.GetNom(), nb, max });
        m_items.horsForme(); // what was left out is not written again
    }

    std::unique_ptr<CCleVirdel> litCle() { return litCle(m_items.texteBrut()); }

    // The counts come as doors then ranges, but the ranges are read before the doors, as
    // EcrivainBase writes them. m_plages.depuis turns the raw range text into a string that can be
    // shared among repeats.
    std::unique_ptr<CCleVirdel> litCle(QByteArrayView serie)
    {
        m_budget.ajoute(CoutCle, m_items);
        auto cle = std::make_unique<CCleVirdel>(CCle::SansDefauts {});
        litSerie(*cle, serie);
        cle->m_couleur = m_items.nombre32();
        cle->m_typeCle = m_items.nombre32();
        cle->m_mestral = m_items.booleen();
        litSemaine(*cle);
        const qint32 nbPortes = m_items.compte();
        const qint32 nbPlages = m_items.compte();
        if (nbPortes == 0 && nbPlages == 0)
            return cle;
        m_budget.ajoute(qint64(sizeof(CCle::Restrictions)) + 16 + CoutPlage * (qint64(nbPortes) + nbPlages), m_items);
        CCle::Restrictions &restrictions = cle->restrictions();
        for (qint32 i = 0; i < nbPlages; ++i) {
            const QByteArrayView brut = m_items.texteBrut();
            if (brut == "-")
                m_items.horsForme(); // kept as "00:00-00:00"
            const QString horaire = m_plages.depuis(brut, m_items);
            restrictions.plages.emplace_back(horaire, m_items.nombre32());
        }
        for (qint32 i = 0; i < nbPortes; ++i) {
            const QString ouvre = texte();
            restrictions.portes.emplace_back(ouvre, m_items.nombre32());
        }
        cle->libereSiVide();
        return cle;
    }

    // Most keys repeat one of a few weeks: the last ones read are found here
    // with their shared number, neither decoded nor looked up again. A text
    // of up to eight bytes is compared as one integer.
    void litSemaine(CCle &cle)
    {
        // The bytes are packed into a 64-bit integer, the first byte lowest. With 8 bytes left in
        // the buffer, one 8-byte load is masked down to the text's length; for "1111100" the mask
        // (1<<56)-1 keeps the 7 low bytes. At exactly eight bytes no mask is applied, because the
        // shift would cover the whole width. Nearer the end, the bytes are packed one by one so
        // nothing past the buffer is read.
        const QByteArrayView octets = m_items.texteBrut();
        const bool court = octets.size() <= 8;
        quint64 motif = 0;
        if (court) {
            if (m_items.fin() - octets.data() >= 8) {
                motif = qFromLittleEndian<quint64>(octets.data());
                if (octets.size() < 8)
                    motif &= (quint64(1) << (8 * octets.size())) - 1;
            } else {
                for (qsizetype i = 0; i < octets.size(); ++i)
                    motif |= quint64(quint8(octets[i])) << (8 * i);
            }
            // Every place compared, without a branch on which one holds it:
            // the weeks of successive keys follow no order.
            int trouvee = -1;
            for (int i = 0; i < int(m_semainesLues.size()); ++i) {
                const SemaineLue &lue = m_semainesLues[size_t(i)];
                // The last matching slot wins. An empty slot has taille -1, which no text length
                // equals.
                trouvee = ((lue.motif == motif) & (lue.taille == octets.size())) ? i : trouvee;
            }
            if (trouvee >= 0) {
                const SemaineLue &lue = m_semainesLues[size_t(trouvee)];
                cle.m_semaine = lue.numero;
                // A cached week whose text was not exactly seven characters is marked out of form
                // again, because the writer will write the adjusted text.
                if (!lue.exacte)
                    m_items.horsForme();
                return;
            }
        }
        const QString texte = m_items.decode(octets);
        const bool exacte = texte.size() == JoursParSemaine;
        if (!exacte)
            m_items.horsForme(); // padded or cut to seven days
        cle.SetSemaine(texte);
        // Aucun means the shared table gave no number, so the key's own text is charged and the
        // week is not cached.
        if (cle.m_semaine == semaines_partagees::Aucun) {
            // The shared table is full: this key keeps its own text.
            m_budget.ajoute(qint64(sizeof(CCle::Restrictions) + sizeof(CCle::TextesAPart)), m_items);
            m_budget.texte(cle.semaine(), m_items);
            return;
        }
        // Only texts of up to eight bytes are cached, in eight slots filled in turn by
        // m_semaineSuivante modulo 8.
        if (court)
            m_semainesLues[m_semaineSuivante++ % m_semainesLues.size()]
                = { motif, qint8(octets.size()), cle.m_semaine, exacte };
    }

    // The usual eight capital digits become a number without a text.
    void litSerie(CCle &cle, QByteArrayView octets)
    {
        // The number is written back by EcrivainBase as eight capital hexadecimal digits, most
        // significant first; 0x00A1B2C3 becomes "00A1B2C3".
        if (quint32 valeur = 0; SerieUsuelle(octets, valeur))
            return cle.setSerieNumerique(valeur);
        cle.SetSerie(m_items.decode(octets));
    }

    // The name is an own text; the id, the call number and, for RTC, the phone number are shared
    // texts; the group number follows.
    std::unique_ptr<CPlatine> litFiche(GenreAppart genre)
    {
        m_budget.ajoute(CoutFiche, m_items);
        std::unique_ptr<CPlatine> fiche;
        if (genre == GenreAppart::RTC)
            fiche = std::make_unique<CPlatineRTC>();
        else
            fiche = std::make_unique<CPlatineCom>();
        fiche->SetNom(texte());
        fiche->SetId(partage());
        fiche->SetNumAppel(partage());
        if (genre == GenreAppart::RTC)
            fiche->SetNumtel(partage());
        fiche->SetGroupe(m_items.nombre16());
        return fiche;
    }

    // A shared text is charged only the first time it is met; later repeats cost nothing.
    QString partage()
    {
        bool nouveau = false;
        QString texte = m_partages.depuis(m_items.texteBrut(), m_items, &nouveau);
        if (nouveau)
            m_budget.texte(texte, m_items);
        return texte;
    }
    QString texte()
    {
        QString texte = m_items.texte();
        m_budget.texte(texte, m_items);
        return texte;
    }

    LecteurItems &m_items;
    const FiltreSeries *m_filtre;
    std::atomic<int> *m_progression = nullptr;
    const char *m_debutFichier = nullptr;
    qsizetype m_tailleFichier = 0;
    BudgetLecture m_budget;
    TextesPartages m_partages;
    QString m_dossierJournaux;
    QSet<QString> m_journauxPris;
    ResultatLecture &m_resultat;
    struct SemaineLue {
        quint64 motif = 0; // the bytes, the first one lowest
        qint8 taille = -1; // never equal to a text item's
        quint16 numero = 0;
        bool exacte = true; // seven characters as read
    };
    // Eight recent weeks, each with its bytes, length, shared number and exactness.
    std::array<SemaineLue, 8> m_semainesLues;
    unsigned m_semaineSuivante = 0;
    TexteRepete m_plages;
    const bool m_ancienneDisposition;
    const bool m_adresseAncienne;
    const bool m_seulAvecNombreEnPlus;
    const bool m_combineRtcIgnore;
    const bool m_journalEnLigne;
    const bool m_journalHerite;
    const bool m_dispositionCourante; // the layout this program writes
};

// ---------------------------------------------------------------- writing

class EcrivainBase {
public:
    // Writes only the current layout, whatever version the data was read from.
    explicit EcrivainBase(EcrivainItems &items)
        : m_items(items)
    {
    }

    void ecrit(const Residences &residences)
    {
        entete();
        for (const auto &residence : residences)
            ecrit(*residence);
    }

    // The version text is the first item of every file; estVersion checks it on reading.
    void entete() { m_items.texte(QString::fromLatin1(VersionTexte)); }

    void ecrit(const CResidence &residence)
    {
        // The real number of units: the file must hold as many as it
        // announces.
        entete(residence.GetNom(), residence.Get_QteCentrales());
        for (qint32 i = 1; i <= residence.Get_QteCentrales(); ++i)
            ecrit(*residence.GetCentrale(i));
    }

    void entete(const QString &nom, qint32 nbCentrales)
    {
        // The count comes before the name, which is the order litResidences reads.
        m_items.nombre(nbCentrales);
        m_items.texte(nom);
    }

    // The layout follows the family code; fields come through the unit's
    // accessors, so an object can never put the file out of step.
    void ecrit(const CCentrale &centrale)
    {
        const qint32 code = centrale.GetCentrale();
        m_items.nombre(code);
        m_items.nombre(centrale.GetNbAppart());
        m_items.texte(centrale.GetNom());
        switch (code) {
        case CodeVirdel:
            m_items.texte(centrale.GetMotdepasse());
            m_items.texte(centrale.GetAdresse());
            for (qint16 porte = 1; porte <= 4; ++porte)
                m_items.texte(centrale.GetNomPorte(porte));
            break;
        case CodeBoite:
            m_items.nombre(centrale.GetNbBoite());
            m_items.nombre(centrale.GetNbTableaux());
            m_items.texte(centrale.GetMotdepasse());
            m_items.texte(centrale.GetNumCanon());
            m_items.texte(centrale.GetNomPorte(1));
            break;
        default:
            m_items.texte(centrale.GetMotdepasse());
            m_items.texte(centrale.GetNumCanon());
            if (code == CodeProRTC) {
                m_items.texte(centrale.GetNumTel());
                m_items.texte(centrale.GetNumMAJ());
                if (const CJournal *journal = centrale.GetJournal())
                    ecrit(*journal);
                else
                    m_items.texte(u"JOURNALNULL");
            }
            m_items.texte(centrale.GetNomPorte(1));
            break;
        }
        for (qint32 i = 1; i <= centrale.GetNbAppart(); ++i)
            ecrit(*centrale.GetAppart(i), code);
    }

private:
    // Same order as litJournal: the ID, the counts with their CRCs, the number of operations, then
    // each operation.
    void ecrit(const CJournal &journal)
    {
        m_items.texte(journal.GetIDDorvane());
        m_items.nombre(journal.GetNbCle());
        m_items.nombre(journal.GetCRCCle());
        m_items.nombre(journal.GetNbFiche());
        m_items.nombre(journal.GetCRCFiche());
        m_items.nombre(journal.GetNBOperations());
        for (const CAction &action : journal.Operations())
            m_items.operation(action.GetNumOp(), action.GetIdent());
    }

    // For the ProPlatine and ProRTC families, the intercom count follows the key count. A box
    // family writes a number where the others write the handset text.
    void ecrit(const CAppart &appart, qint32 code)
    {
        const bool avecFiches = code == CodeProPlatine || code == CodeProRTC;
        m_items.nombre(appart.GetNbCle());
        if (avecFiches)
            m_items.nombre(appart.GetNbPlatine());
        m_items.texte(appart.m_nom);
        m_items.texte(appart.m_label);
        if (code == CodeBoite)
            m_items.nombre(appart.GetNumBoite());
        else
            m_items.texte(appart.GetNumCombine());
        if (code == CodeProRTC)
            m_items.texte(appart.GetNumTel());
        for (const auto &cle : appart.m_cles)
            ecrit(*cle);
        if (!avecFiches)
            return;
        for (qint32 i = 1; i <= appart.GetNbPlatine(); ++i) {
            const CPlatine &fiche = *appart.GetPlatine(i);
            m_items.texte(fiche.m_nom);
            m_items.texte(fiche.m_id);
            m_items.texte(fiche.m_numAppel);
            if (code == CodeProRTC)
                m_items.texte(fiche.GetNumTel());
            m_items.nombre(fiche.GetGroupe());
        }
    }

    // A numeric serial is written as eight hexadecimal digits: digit i takes bits 28-4i to 31-4i.
    // Then the counts are written doors first, followed by the ranges and then the doors.
    void ecrit(const CCle &cle)
    {
        if (cle.m_formeSerie == CCle::FormeSerie::Nombre) {
            static constexpr char16_t chiffres[] = u"0123456789ABCDEF";
            char16_t texte[8];
            for (int i = 0; i < 8; ++i)
                texte[i] = chiffres[(cle.m_serieNombre >> (28 - 4 * i)) & 0xF];
            m_items.texte(QStringView(texte, 8));
        } else {
            m_items.texte(cle.GetSerie());
        }
        m_items.nombre(cle.m_couleur);
        m_items.nombre(cle.m_typeCle);
        m_items.booleen(cle.m_mestral);
        m_items.texte(cle.semaine());
        const auto &plages = cle.Plages();
        const auto &portes = cle.Portes();
        m_items.nombre(qint64(portes.size()));
        m_items.nombre(qint64(plages.size()));
        for (const CPlage &plage : plages) {
            m_items.texte(plage.Get_Horaire());
            m_items.nombre(plage.Get_Numero());
        }
        for (const CPorte &porte : portes) {
            m_items.texte(porte.Get_Ouvre());
            m_items.nombre(porte.Num());
        }
    }

    EcrivainItems &m_items;
};

namespace {
// A size estimate, so the bytes are written into one block.
qsizetype estimeTaille(const CCentrale &centrale)
{
    // A rough per-item allowance, so the writer can reserve its buffer once; it does not limit
    // what is written.
    qsizetype taille = 256;
    if (const CJournal *journal = centrale.GetJournal())
        taille += 64 + 24 * qsizetype(journal->GetNBOperations());
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart &appart = *centrale.GetAppart(a);
        taille += 96 + 80 * qsizetype(appart.GetNbCle()) + 96 * qsizetype(appart.GetNbPlatine());
    }
    return taille;
}

qsizetype estimeTaille(const CResidence &residence)
{
    qsizetype taille = 16 + residence.GetNom().size();
    for (qint32 i = 1; i <= residence.Get_QteCentrales(); ++i)
        taille += estimeTaille(*residence.GetCentrale(i));
    return taille;
}

qsizetype estimeTaille(const Residences &residences)
{
    qsizetype taille = 64;
    for (const auto &residence : residences)
        taille += estimeTaille(*residence);
    return taille;
}

QString dateCopie()
{
    // The local time with seconds, in a form that sorts by date.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Keeps the bytes that were read beside the file; the path, or empty.
QString garderCopie(const QString &chemin, QByteArrayView octets)
{
    const QString base = chemin + QStringLiteral(".damaged-") + dateCopie();
    QString copie = base;
    struct stat st;
    for (int n = 2; ::lstat(NomNatif(copie).constData(), &st) == 0 && n < 1000; ++n)
        copie = base + u'-' + QString::number(n);
    if (!EcritFichierAtomique(copie, octets).ok)
        return {};
    return copie;
}

// The first item of every file: "v" and three numbers, as this version and
// every older one write it ("v1.2.1").
bool estVersion(QByteArrayView texte)
{
    // Accepts "v" followed by exactly three non-empty digit runs joined by dots, 6 to 32 bytes
    // long. "v1.2.1" passes; "v1.2" has only two numbers; "v1..2.3" has an empty run; "v1.2.3."
    // fails on the dot after the third number.
    if (texte.size() < 6 || texte.size() > 32 || texte.front() != 'v')
        return false;
    int nombres = 0;
    qsizetype i = 1;
    while (i < texte.size()) {
        const qsizetype debut = i;
        while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9')
            ++i;
        if (i == debut)
            return false;
        ++nombres;
        if (i == texte.size())
            break;
        if (texte[i] != '.' || nombres == 3)
            return false;
        ++i;
    }
    return nombres == 3;
}

ResultatEcriture echecEcriture(const QString &chemin, const QString &raison)
{
    // The result is not ok, carries the path and the reason, and has an empty third member.
    return { false, texteMsg("BaseEcriture", "Le fichier X1 n'a pas pu être enregistré : X2", { chemin, raison }), {} };
}
} // namespace

// The read limit for keys per apartment is the unit family's limit.
qint32 MaxClesAppartLues(qint32 codeCentrale)
{
    return MaxClesCentrale(codeCentrale);
}

QString CheminJournalHerite(const QString &dossierJournaux, const QString &nomCentrale)
{
    // The name becomes one file name inside the folder: anything that could
    // name another folder is refused.
    if (dossierJournaux.isEmpty() || nomCentrale.contains(u'/') || nomCentrale.contains(u'\\')
        || nomCentrale.contains(QChar(0)))
        return {};
    // Beyond refusing separators and NUL, the file's folder must be the journals folder itself;
    // any other result gives an empty path, and litJournalHerite then reads nothing.
    const QString chemin = CheminSansCasse(QDir(dossierJournaux).filePath(nomCentrale + QStringLiteral(".jrl")));
    if (QFileInfo(chemin).absolutePath() != QFileInfo(CheminSansCasse(dossierJournaux)).absoluteFilePath())
        return {};
    return chemin;
}

ResultatLecture LitBaseOctets(QByteArrayView octets, Residences &out, const QString &dossierJournaux,
    std::atomic<int> *progression, bool situerResidences)
{
    OptionsLecture options;
    options.dossierJournaux = dossierJournaux;
    options.progression = progression;
    options.situerResidences = situerResidences;
    return LitBaseOctets(octets, out, options);
}

ResultatLecture LitBaseOctets(QByteArrayView octets, Residences &out, const OptionsLecture &options)
{
    const QString &dossierJournaux = options.dossierJournaux;
    std::atomic<int> *progression = options.progression;
    const bool situerResidences = options.situerResidences;
    const FiltreSeries filtre(options.seulementSeries, CurrentCodePage());
    ResultatLecture resultat;
    out.Vide();
    LecteurItems items(octets, CurrentCodePage());
    try {
        if (items.finDeFichier())
            items.echec(texteMsg("BaseVide", "le fichier est vide"));
        // Anything else (a file of zeros, another program's file, a file
        // cut inside its first line) is not an empty installation.
        const QByteArrayView version = items.texteBrut();
        if (!estVersion(version))
            throw ErreurLecture { texteMsg("BaseVersion",
                                      "ce n'est pas un fichier de données : la première ligne n'est pas un numéro "
                                      "de version"),
                1 };
        resultat.version = items.decode(version);
        LecteurBase lecteur(
            items, resultat.version, dossierJournaux, resultat, BudgetMemoireLecture(octets.size()), &filtre);
        if (progression)
            lecteur.suitProgression(progression, octets.data(), octets.size());
        lecteur.litResidences(out, octets.data(), situerResidences ? &resultat.residences : nullptr);
        if (progression)
            progression->store(1000, std::memory_order_relaxed);
        // Every writer ends the last item with a line end: without one the
        // file was cut short, maybe inside that item.
        if (octets.back() != '\n')
            throw ErreurLecture { texteMsg("BaseCoupe", "le fichier est coupé : sa dernière ligne n'a pas de fin"),
                qint64(std::count(octets.begin(), octets.end(), '\n')) + 1 };
        resultat.ok = true;
    } catch (const ErreurLecture &erreur) {
        resultat.ok = false;
        resultat.erreur = erreur.texte;
        resultat.ligne = erreur.ligne;
    }
    return resultat;
}

namespace {
// The whole file, read only when it is a regular file (a FIFO or a device
// would block or never end). An empty result with *erreur set on failure.
QByteArray litFichier(const QByteArray &chemin, int *erreur, bool *absent, bool *pasFichier)
{
    *erreur = 0;
    // O_NONBLOCK keeps the open from waiting on a FIFO, and fstat then refuses anything that is
    // not a regular file. The flags are only ever set to true, so callers start them at false.
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *erreur = errno;
        *absent = errno == ENOENT;
        return {};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *erreur = errno;
        *pasFichier = true;
        ::close(fd);
        return {};
    }
    // Straight into a block of the file's size (one more byte tells that
    // the file grew meanwhile); it grows if the file does.
    QByteArray octets;
    qsizetype lus = 0;
    // A 1000-byte file gets a 1001-byte buffer: the first read returns 1000 and the next returns
    // 0. If the file grew, the spare byte fills, and the buffer grows by half its size, at least
    // 64 KiB. A size of zero or an unlikely size starts at 64 KiB.
    octets.resize(st.st_size > 0 && st.st_size < (qint64(1) << 40) ? qsizetype(st.st_size) + 1 : 1 << 16);
    pool_objets::grandesPages(octets.data(), size_t(octets.size()));
    for (;;) {
        if (lus == octets.size())
            octets.resize(octets.size() + std::max<qsizetype>(octets.size() / 2, 1 << 16));
        const ssize_t n = ::read(fd, octets.data() + lus, size_t(octets.size() - lus));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *erreur = errno;
            ::close(fd);
            return {};
        }
        if (n == 0)
            break;
        lus += qsizetype(n);
    }
    ::close(fd);
    octets.resize(lus);
    return octets;
}

} // namespace

ResultatLecture LitBase(const QString &chemin, Residences &out, const OptionsLecture &options)
{
    out.Vide();
    int erreur = 0;
    bool absent = false;
    bool pasFichier = false;
    const QByteArray octets = litFichier(NomNatif(chemin), &erreur, &absent, &pasFichier);
    // A missing file counts as ok with absent set, an installation with no data.
    if (absent) {
        ResultatLecture resultat;
        resultat.ok = true;
        resultat.absent = true;
        return resultat;
    }
    if (pasFichier || erreur) {
        ResultatLecture resultat;
        resultat.erreur = pasFichier ? texteMsg("BasePasFichier", "ce n'est pas un fichier ordinaire")
                                     : texteMsg("BaseOuverture", "le fichier ne peut pas être lu : X1",
                                         { QString::fromLocal8Bit(std::strerror(erreur)) });
        return resultat;
    }

    // By default the legacy journals are looked up in an "RTC" folder beside the data file.
    const QString dossierJournaux = options.dossierJournaux.isEmpty()
        ? CheminSansCasse(QFileInfo(chemin).absoluteDir().filePath(QStringLiteral("RTC")))
        : options.dossierJournaux;
    OptionsLecture lecture = options;
    lecture.dossierJournaux = dossierJournaux;
    if (options.tasEnGrandesPages)
        pool_objets::tasEnGrandesPages(std::size_t(octets.size() / 4));
    ResultatLecture resultat = LitBaseOctets(octets, out, lecture);
    // A failed read, or one with warnings, keeps its bytes aside when asked; copieEndommagee stays
    // empty if that copy could not be written, and BaseDonnees then refuses to save.
    if ((!resultat.ok || !resultat.avertissements.isEmpty()) && options.garderCopie)
        resultat.copieEndommagee = garderCopie(chemin, octets);
    if (options.garderOctets)
        resultat.octets = octets;
    return resultat;
}

QByteArray OctetsBase(const Residences &in)
{
    QByteArray octets;
    {
        // The inner block ends the item writer's life before octets is returned.
        EcrivainItems items(octets, CurrentCodePage(), estimeTaille(in));
        EcrivainBase(items).ecrit(in);
    }
    return octets;
}

void OctetsBase(const Residences &in, QByteArray &tampon)
{
    // A buffer that already held a save is used as it is (its size was
    // found by that save) and grows in place when the installation grew.
    const qsizetype capacite = tampon.isDetached() ? tampon.capacity() : 0;
    tampon.resize(0);
    {
        EcrivainItems items(tampon, CurrentCodePage(), capacite > 0 ? capacite : estimeTaille(in));
        EcrivainBase(items).ecrit(in);
    }
}

QByteArray OctetsEnteteBase()
{
    QByteArray octets;
    {
        EcrivainItems items(octets, CurrentCodePage(), 64);
        EcrivainBase(items).entete();
    }
    return octets;
}

QByteArray OctetsResidence(const CResidence &residence)
{
    QByteArray octets;
    {
        // The same items that ecrit(Residences) writes for this residence: its header, then its
        // units.
        EcrivainItems items(octets, CurrentCodePage(), estimeTaille(residence));
        EcrivainBase(items).ecrit(residence);
    }
    return octets;
}

QByteArray OctetsEnteteResidence(const QString &nom, qint32 nbCentrales)
{
    QByteArray octets;
    {
        EcrivainItems items(octets, CurrentCodePage(), 32 + 3 * nom.size());
        EcrivainBase(items).entete(nom, nbCentrales);
    }
    return octets;
}

QByteArray OctetsCentrale(const CCentrale &centrale)
{
    QByteArray octets;
    {
        EcrivainItems items(octets, CurrentCodePage(), estimeTaille(centrale));
        EcrivainBase(items).ecrit(centrale);
    }
    return octets;
}

ResultatEcriture EcritBase(const QString &chemin, const Residences &in, bool garderPrecedent)
{
    const QByteArray octets = OctetsBase(in);
    // Goes straight to the atomic write, without the checks BaseDonnees makes.
    return EcritFichierAtomique(chemin, octets, garderPrecedent);
}

bool SupprimeJournauxHerites(const QStringList &fichiers)
{
    bool ok = true;
    // SupprimeFichier is called first, so every file is tried even after one fails; the result is
    // false if any deletion failed.
    for (const QString &fichier : fichiers)
        ok = SupprimeFichier(fichier) && ok;
    return ok;
}

QString MessageLecture(const ResultatLecture &resultat)
{
    // Gives an empty message for a clean read. A failure gives its line and text; warnings are
    // joined with CRLF. Either way, the message then says whether the original was kept aside or
    // will not be replaced.
    QString message;
    if (!resultat.ok)
        message = texteMsg("BaseLuePartie", "Le fichier de données n'a été lu qu'en partie (ligne X1 : X2).",
            { resultat.ligne, resultat.erreur });
    else if (!resultat.avertissements.isEmpty())
        message = resultat.avertissements.join(QStringLiteral("\r\n"));
    else
        return {};
    if (!resultat.copieEndommagee.isEmpty())
        message += QStringLiteral("\r\n")
            + texteMsg("BaseCopieGardee", "Le fichier d'origine a été gardé sous le nom X1.",
                { QFileInfo(resultat.copieEndommagee).fileName() });
    else
        message += QStringLiteral("\r\n")
            + texteMsg("BaseNonRemplacee",
                "Le fichier d'origine n'a pas pu être gardé à part : il ne sera pas "
                "remplacé.");
    return message;
}

ResultatLecture BaseDonnees::Charge(Residences &out, const OptionsLecture &options)
{
    ResultatLecture resultat = LitBase(m_chemin, out, options);
    // Saving is allowed after a clean read (a missing file included) or when the damaged bytes
    // were copied aside; m_precedentGarde records that copy for the next save.
    m_ecritureAutorisee = (resultat.ok && resultat.avertissements.isEmpty()) || !resultat.copieEndommagee.isEmpty();
    m_journauxHerites = resultat.journauxHerites;
    m_precedentGarde = !resultat.copieEndommagee.isEmpty();
    return resultat;
}

ResultatEcriture BaseDonnees::Sauve(const Residences &in)
{
    // The same check as in SauveParties, made here so that no bytes are built for a save that
    // would be refused.
    if (!m_ecritureAutorisee)
        return echecEcriture(m_chemin,
            texteMsg("BaseProtegee",
                "le fichier actuel n'a pas pu être lu entièrement "
                "ni gardé à part ; il n'est pas remplacé."));
    return SauveOctets(OctetsBase(in));
}

ResultatEcriture BaseDonnees::SauveOctets(QByteArrayView octets)
{
    return SauveParties(std::span<const QByteArrayView>(&octets, 1));
}

ResultatEcriture BaseDonnees::SauveParties(std::span<const QByteArrayView> parties)
{
    if (!m_ecritureAutorisee)
        return echecEcriture(m_chemin,
            texteMsg("BaseProtegee",
                "le fichier actuel n'a pas pu être lu entièrement "
                "ni gardé à part ; il n'est pas remplacé."));
    // A damaged file was already kept aside: it does not push the last good
    // backup out of <file>.bak.
    ResultatEcriture resultat = EcritFichierAtomique(m_chemin, parties, !m_precedentGarde);
    if (resultat.ok)
        m_precedentGarde = false;
    // Legacy journals are deleted only after the new file holds their content, and the list is
    // cleared whether or not every deletion succeeded.
    if (resultat.ok && !m_journauxHerites.isEmpty()) {
        SupprimeJournauxHerites(m_journauxHerites);
        m_journauxHerites.clear();
    }
    return resultat;
}
