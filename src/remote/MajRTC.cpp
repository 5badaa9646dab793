/*
 * Builds the work lists for updating a telephone-line unit, estimates how long sending them takes,
 * and drives the calls that send them. The GenereMAJ… methods fill four lists from the unit's
 * journal or from the whole unit, with reset flags for the kind of update. After each build,
 * remetListes sizes each list's Liste progress record. LanceMAJ first calls VerifieCentrale, which
 * identifies the unit and may switch the update kind, then sends one batch per call. envoieLot
 * stores an identifier after each batch, so a later session resumes where the unit stopped. In the
 * server role, the night rule, status, log, mail and work folder go through SortiesServeur, and
 * m_issue records the outcome.
 */
#include "MajRTC.h"

#include "CommandesRTC.h"
#include "ControleTAPI.h"
#include "FichiersMaj.h"
#include "update/ImageCarte.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "model/BaseFichier.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CJournal.h"
#include "model/CPlatine.h"
#include "model/CResidence.h"
#include "model/FormesTexte.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

// Full-week text, a whole-day first range, the other two ranges 00:00-00:00, and door 1 "X".
// DepuisCle overwrites all five, so these defaults stay only on a group built bare.
CDCleRTC::CDCleRTC()
    : m_semaine(TexteToutesSemaine())
    , m_plages { QStringLiteral("00:00-24:00"), QStringLiteral("00:00-00:00"), QStringLiteral("00:00-00:00") }
    , m_porte1(QStringLiteral("X"))
{
}

void CDCleRTC::AddCle(const QString &serie)
{
    // Linear scan to the first serial not less than the new one. With {"A1","B2"}, adding "B0"
    // stops at i = 1, giving {"A1","B0","B2"}. A duplicate lands before its equal and is kept.
    qsizetype i = 0;
    while (i < m_cles.size() && m_cles[i] < serie)
        ++i;
    m_cles.insert(i, serie);
}

bool CDCleRTC::EstEgal(const CCle &cle) const
{
    // Exact text comparison. ajouteCle relies on it to reuse a group, so any textual difference in
    // week, range or door text opens a new group.
    return cle.GetSemaine() == m_semaine && cle.GetPlageHoraire(1) == m_plages[0]
        && cle.GetPlageHoraire(2) == m_plages[1] && cle.GetPlageHoraire(3) == m_plages[2]
        && cle.GetOuvreporte(1) == m_porte1;
}

CDCleRTC CDCleRTC::DepuisCle(const CCle &cle)
{
    // Copies only the rights; the caller adds the serial afterwards.
    CDCleRTC g;
    g.SetSemaine(cle.GetSemaine());
    g.SetPlage1(cle.GetPlageHoraire(1));
    g.SetPlage2(cle.GetPlageHoraire(2));
    g.SetPlage3(cle.GetPlageHoraire(3));
    g.SetPorte1(cle.GetOuvreporte(1));
    return g;
}

namespace {
// Group, then name, then identifier.
bool avant(const CDFicheRTC &a, const CDFicheRTC &b)
{
    // A strict ordering: equal group, name and identifier compare false both ways, which SetFiche
    // uses to keep arrival order.
    if (a.GetGroupe() != b.GetGroupe())
        return a.GetGroupe() < b.GetGroupe();
    if (a.GetNom() != b.GetNom())
        return a.GetNom() < b.GetNom();
    return a.GetId() < b.GetId();
}
} // namespace

void CDAppartRTC::SetFiche(const QString &nom, const QString &id, const QString &appel, qint32 groupe)
{
    CDFicheRTC f;
    f.SetNom(nom);
    f.SetId(id);
    f.SetAppel(appel);
    f.SetGroupe(groupe);
    // Stops at the first record that f sorts strictly before, so f goes after every record equal
    // to it.
    auto it = m_fiches.begin();
    while (it != m_fiches.end() && !avant(f, *it))
        ++it;
    m_fiches.insert(it, f);
}

namespace {
CDAppartRTC appartRTC(const CAppart &a)
{
    CDAppartRTC r;
    // One record per intercom entry of the apartment, indexed 1 … GetNbPlatine() and sorted by
    // SetFiche as they are added.
    r.SetAppart(a.GetNumCombine());
    r.SetTel(a.GetNumTel());
    for (qint32 j = 1; j <= a.GetNbPlatine(); ++j) {
        const CPlatine *f = a.GetPlatine(j);
        r.SetFiche(f->GetNom(), f->GetId(), f->GetNumAppel(), f->GetGroupe());
    }
    return r;
}
} // namespace

bool HeureDeNuit(const QTime &heure)
{
    // Hours 1 to 5 inclusive, so 05:59 is night and 06:00 is not. An invalid time is never night,
    // so a long update is then deferred.
    return heure.isValid() && heure.hour() >= 1 && heure.hour() <= 5;
}

bool ReporteALaNuit(qint32 estimationSecondes, const QTime &heure)
{
    // Example: 900 s at 14:00 waits, 900 s at 03:00 goes, and 899 s goes at any hour.
    return estimationSecondes >= SeuilMAJNuit && !HeureDeNuit(heure);
}

CMAJRTC::CMAJRTC(Role role)
    : m_role(role)
{
    // The server gets 10 identification attempts instead of the default 3 declared in the header.
    if (role == Role::Serveur)
        maxIdentifications = 10;
}

CMAJRTC::~CMAJRTC() = default;

QVariantList CMAJRTC::MinSec(qint32 secondes)
{
    // Example: 125 s gives {2, 5} for "X1 min X2 s".
    return { secondes / 60, secondes % 60 };
}

void CMAJRTC::Init(CCentrale *centrale, std::function<void(const QString &)> panneau)
{
    m_centrale = centrale;
    m_panneau = std::move(panneau);
    // The reference stamp is the journal's identifier, counts and CRCs. Without a journal it falls
    // back to 0 and 255, the same values as the member initializers. VerifieCentrale compares the
    // unit's identification against it.
    const CJournal *j = centrale ? centrale->GetJournal() : nullptr;
    if (j) {
        m_refId = j->GetIDDorvane();
        m_refNbCle = j->GetNbCle();
        m_refCrcCle = j->GetCRCCle();
        m_refNbFiche = j->GetNbFiche();
        m_refCrcFiche = j->GetCRCFiche();
    } else {
        m_refId.clear();
        m_refNbCle = 0;
        m_refCrcCle = 255;
        m_refNbFiche = 0;
        m_refCrcFiche = 255;
    }
    // With no unit, the password and number set earlier stay.
    if (centrale) {
        m_mdp = centrale->GetMotdepasse();
        m_numTel = centrale->GetNumTel();
    }
    // While m_dansInit is set, demande answers true without asking, so building the lists at Init
    // never shows a question.
    m_dansInit = true;
    GenereMAJJrl();
    m_dansInit = false;
}

namespace {
// A work folder's database, read only when it is a regular file (never
// followed through a link) of at most max bytes from start to end.
std::optional<QByteArray> litBaseBornee(const QString &chemin, qint64 max)
{
    // O_NOFOLLOW refuses a link as the last path component. O_NONBLOCK keeps the open from hanging
    // on a FIFO before fstat rejects it.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    // fstat checks the descriptor already opened, so the type and size tested belong to the very
    // file that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the file holds: filling it means the file grew.
    QByteArray octets(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype lus = 0;
    // Reads until the buffer is full, end of file or an error; an interrupted read is retried.
    while (lus < octets.size()) {
        const ssize_t n = ::read(fd, octets.data() + lus, size_t(octets.size() - lus));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        lus += qsizetype(n);
    }
    ::close(fd);
    // A full buffer means the file held more than fstat reported. Example: size 100, buffer 101,
    // reading 101 bytes rejects it.
    if (lus == octets.size())
        return std::nullopt;
    octets.truncate(lus);
    return octets;
}

// The telephone-line unit of that name; among several, the only one with
// that telephone number. Null when none (or no single one) fits.
CCentrale *trouveCentrale(Residences &base, const QString &nom, const QString &telephone)
{
    // Collects every telephone-line unit of that name across all residences of the database.
    std::vector<CCentrale *> trouvees;
    for (const auto &residence : base)
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i) {
            CCentrale *c = residence->GetCentrale(i);
            if (c->GetCentrale() == CodeProRTC && c->GetNom() == nom)
                trouvees.push_back(c);
        }
    // A single match is returned whatever its telephone number.
    if (trouvees.size() == 1)
        return trouvees.front();
    // Among several, the number decides: a second match with the same number, or none, gives null.
    // No match at all also gives null.
    CCentrale *choisie = nullptr;
    for (CCentrale *c : trouvees) {
        if (c->GetNumTel() != telephone)
            continue;
        if (choisie)
            return nullptr;
        choisie = c;
    }
    return choisie;
}
} // namespace

bool CMAJRTC::Init(const QString &dossier, SortiesServeur &sorties)
{
    // Reads at most one byte beyond TailleMaxFichierMaj, so the descriptor's text is never taken
    // whole when larger.
    QFile fichier(QDir(dossier).filePath(QStringLiteral("info.maj")));
    std::optional<DescripteurMaj> d;
    if (fichier.open(QIODevice::ReadOnly))
        d = LitDescripteur(fichier.read(TailleMaxFichierMaj + 1));
    // An empty name makes the other Init skip the lookup and take its not-found path. The number
    // is still passed when it is valid, so the log line can name it.
    if (!d || !EstNumeroSimple(d->telephone) || !EstNumeroSimple(d->numeroMaj)) {
        // Nothing to call: the unit is not found under any number.
        return Init(dossier, QString(), d && EstNumeroSimple(d->telephone) ? d->telephone : QString(), sorties);
    }
    return Init(dossier, d->nom, d->telephone, sorties);
}

bool CMAJRTC::Init(
    const QString &dossier, const QString &nomCentrale, const QString &telephone, SortiesServeur &sorties)
{
    // Forces the server role whatever the constructor was given.
    m_role = Role::Serveur;
    m_sorties = &sorties;
    m_issue = Issue::Aucune;
    m_identifiee = false;
    m_numTel = telephone;
    // m_base owns the database; m_centrale then points into it, so a new Init replaces both
    // together.
    m_base = std::make_unique<Residences>();
    // The legacy journal of a v1.0.7 file is "<unit name>.jrl" of the work
    // folder (a name that could leave the folder names no file); later
    // files carry the unit's journal inline.
    const std::optional<QByteArray> octets
        = litBaseBornee(QDir(dossier).filePath(QStringLiteral("Base.sgbd")), tailleMaxBase);
    const bool lue = octets && LitBaseOctets(*octets, *m_base, dossier).ok;
    // The lookup is skipped when the database could not be read or no name was given.
    CCentrale *centrale = lue && !nomCentrale.isEmpty() ? trouveCentrale(*m_base, nomCentrale, telephone) : nullptr;
    if (!centrale) {
        m_centrale = nullptr;
        const QString ligne = LitMessage(QStringLiteral("Suivi"), QStringLiteral("CentraleIntrouvable"),
            QStringLiteral("La centrale n'a pas été trouvée dans la base pour le X1"), { m_numTel });
        // The status written here carries the reference stamp, because m_identifiee was just
        // cleared.
        m_sorties->Suivi(ligne);
        etat("DonneeInvalide", m_sorties->Maintenant());
        m_sorties->Mail(ligne);
        m_sorties->SupprimeDossier();
        m_issue = Issue::DonneeInvalide;
        return false;
    }
    m_centrale = centrale;
    // Same reference stamp and defaults as the other Init.
    const CJournal *j = centrale->GetJournal();
    if (j) {
        m_refId = j->GetIDDorvane();
        m_refNbCle = j->GetNbCle();
        m_refCrcCle = j->GetCRCCle();
        m_refNbFiche = j->GetNbFiche();
        m_refCrcFiche = j->GetCRCFiche();
    } else {
        m_refId.clear();
        m_refNbCle = 0;
        m_refCrcCle = 255;
        m_refNbFiche = 0;
        m_refCrcFiche = 255;
    }
    m_mdp = centrale->GetMotdepasse();
    // GenereMAJJrl answers false in the server role only when the night rule defers the update.
    m_dansInit = true;
    const bool suite = GenereMAJJrl();
    m_dansInit = false;
    return suite;
}

// ------------------------------------------------------------- server role

// A log line; X1 in the text is the unit's telephone number.
void CMAJRTC::suivi(const char *cle, const QString &defaut)
{
    if (m_sorties)
        m_sorties->Suivi(LitMessage(QStringLiteral("Suivi"), QString::fromLatin1(cle), defaut, { m_numTel }));
}

void CMAJRTC::etat(const char *valeur, const QDateTime &fin)
{
    if (!m_sorties)
        return;
    SortiesServeur::Etat e;
    e.etat = QString::fromLatin1(valeur);
    e.fin = fin;
    // Once the unit has been identified, the status reports its values; before that, the journal's
    // stamp.
    if (m_identifiee) {
        e.id = m_idCentrale;
        e.nbCle = m_nbCleCentrale;
        e.crcCle = m_crcCleCentrale;
        e.nbFiche = m_nbFicheCentrale;
        e.crcFiche = m_crcFicheCentrale;
    } else {
        e.id = m_refId;
        e.nbCle = m_refNbCle;
        e.crcCle = m_refCrcCle;
        e.nbFiche = m_refNbFiche;
        e.crcFiche = m_refCrcFiche;
    }
    m_sorties->EcritEtat(e);
}

// The night rule, then the log line and "EnCours" with the expected end.
bool CMAJRTC::accepteServeur(const char *cleSuivi, const QString &defautSuivi)
{
    // The estimate is computed before the m_sorties check, so m_tempsRestant is refreshed either
    // way.
    const qint32 t = GetTpsMAJ();
    if (!m_sorties)
        return true;
    const QDateTime maintenant = m_sorties->Maintenant();
    // Deferred: the folder is set to wait, the status is EnAttente with the current time, and the
    // caller gets false.
    if (ReporteALaNuit(t, maintenant.time())) {
        m_sorties->MetEnAttente();
        etat("EnAttente", maintenant);
        suivi("MAJNuit", QStringLiteral("Mise à jour de nuit du X1"));
        m_issue = Issue::EnAttente;
        return false;
    }
    suivi(cleSuivi, defautSuivi);
    // Expected end is now plus the estimate plus 300 s. Example: 600 s at 10:00:00 gives 10:15:00.
    etat("EnCours", maintenant.addSecs(t + 300));
    return true;
}

// A step that failed: log line, and the mail with the step's text.
void CMAJRTC::echecEtape()
{
    // No-op outside the server role.
    if (m_role != Role::Serveur || !m_sorties)
        return;
    const QString ligne = LitMessage(
        QStringLiteral("Suivi"), QStringLiteral("ErreurMAJ"), QStringLiteral("Erreur mise à jour du X1"), { m_numTel });
    m_sorties->Suivi(ligne);
    // The mail adds m_texteEtape, which the failing step set just before its command.
    m_sorties->Mail(ligne + QStringLiteral("\n") + m_texteEtape);
}

void CMAJRTC::termineServeur(Issue issue, const char *valeur, const char *cleSuivi, const QString &defautSuivi)
{
    if (m_role != Role::Serveur || !m_sorties)
        return;
    // Order: status, then log line, then folder deletion, then the outcome.
    etat(valeur, m_sorties->Maintenant());
    suivi(cleSuivi, defautSuivi);
    m_sorties->SupprimeDossier();
    m_issue = issue;
}

void CMAJRTC::videListes()
{
    // Clears the data only. The Liste progress records are reset by remetListes once the lists are
    // rebuilt.
    m_razTotale = m_razCles = m_razFiches = false;
    m_supprCles.clear();
    m_supprFiches.clear();
    m_groupes.clear();
    m_apparts.clear();
}

void CMAJRTC::remetListes()
{
    // ids is sized to each list, so envoieLot can index it by the position of a batch's last
    // element.
    m_lSupprCles.remet(qint32(m_supprCles.size()));
    m_lSupprFiches.remet(qint32(m_supprFiches.size()));
    m_lGroupes.remet(qint32(m_groupes.size()));
    m_lApparts.remet(qint32(m_apparts.size()));
}

void CMAJRTC::ajouteCle(const CCle &cle)
{
    // The first group whose rights equal the key's takes the serial; otherwise a new group is
    // appended.
    for (CDCleRTC &g : m_groupes) {
        if (g.EstEgal(cle)) {
            g.AddCle(cle.GetSerie());
            return;
        }
    }
    m_groupes.push_back(CDCleRTC::DepuisCle(cle));
    m_groupes.back().AddCle(cle.GetSerie());
}

void CMAJRTC::ajouteOperationsCles(const CJournal &journal)
{
    for (const CAction &op : journal.Operations()) {
        if (op.GetNumOp() == OpAjoutCle || op.GetNumOp() == OpModifCle) {
            const CCle *trouvee = nullptr;
            // Searches every apartment's keys for the serial; !trouvee in the loop condition ends
            // the search at the first hit.
            for (qint32 i = 1; !trouvee && i <= m_centrale->GetNbAppart(); ++i) {
                const CAppart *a = m_centrale->GetAppart(i);
                for (qint32 k = 1; k <= a->GetNbCle(); ++k) {
                    if (a->GetCle(k)->GetSerie() == op.GetIdent()) {
                        trouvee = a->GetCle(k);
                        break;
                    }
                }
            }
            // A key no longer in the unit has nothing to send.
            if (trouvee)
                ajouteCle(*trouvee);
        } else if (op.GetNumOp() == OpSupprCle) {
            // The deletion identifier is queued as the journal gives it.
            m_supprCles.append(op.GetIdent());
        }
    }
}

void CMAJRTC::ajouteOperationsFiches(const CJournal &journal)
{
    for (const CAction &op : journal.Operations()) {
        if (op.GetNumOp() == OpAjoutFiche || op.GetNumOp() == OpModifFiche) {
            for (qint32 i = 1; i <= m_centrale->GetNbAppart(); ++i) {
                const CAppart *a = m_centrale->GetAppart(i);
                // A record operation matches an apartment through IdentOperationFiche of its
                // combined number. Only the first match is sent; no match sends nothing.
                if (IdentOperationFiche(a->GetNumCombine()) == op.GetIdent()) {
                    m_apparts.push_back(appartRTC(*a));
                    break;
                }
            }
        } else if (op.GetNumOp() == OpSupprFiche) {
            m_supprFiches.append(op.GetIdent());
        }
    }
}

void CMAJRTC::groupeToutesCles()
{
    // Keys with an empty serial are left out.
    for (qint32 i = 1; i <= m_centrale->GetNbAppart(); ++i) {
        const CAppart *a = m_centrale->GetAppart(i);
        for (qint32 k = 1; k <= a->GetNbCle(); ++k)
            if (!a->GetCle(k)->GetSerie().isEmpty())
                ajouteCle(*a->GetCle(k));
    }
}

void CMAJRTC::toutesFiches()
{
    for (qint32 i = 1; i <= m_centrale->GetNbAppart(); ++i) {
        const CAppart *a = m_centrale->GetAppart(i);
        // Apartments without intercom records are not sent.
        if (a->GetNbPlatine() > 0)
            m_apparts.push_back(appartRTC(*a));
    }
}

void CMAJRTC::panneau(const QString &texte)
{
    if (m_role == Role::Interactif && m_panneau)
        m_panneau(texte);
}

bool CMAJRTC::demande(const char *cle, const QString &defaut)
{
    // Computed before the role check, so m_tempsRestant is current even when no question is asked.
    const qint32 t = GetTpsMAJ();
    // Muet, the server and any call made during Init answer true.
    if (m_role != Role::Interactif || m_dansInit)
        return true;
    return Boite().question(LitMessage(QStringLiteral("MsgBox"), QString::fromLatin1(cle), defaut, MinSec(t)));
}

bool CMAJRTC::GenereMAJJrl()
{
    // Without a journal the whole unit goes with a total reset and no question.
    videListes();
    const CJournal *j = m_centrale ? m_centrale->GetJournal() : nullptr;
    if (!j)
        return genereTotale(false);
    // Both lists are filled before remetListes sizes their progress records.
    ajouteOperationsCles(*j);
    ajouteOperationsFiches(*j);
    remetListes();
    if (m_role == Role::Serveur)
        return accepteServeur("DebutMAJ", QStringLiteral("Début de la mise à jour du X1"));
    // Reached by Interactif and Muet; panneau shows the estimate only in the interactive role.
    const qint32 t = GetTpsMAJ();
    panneau(LitMessage(QStringLiteral("Dynamique"), QStringLiteral("TpsMAJ"),
        QStringLiteral("Temps estimé : X1 min X2 s"), MinSec(t)));
    return true;
}

bool CMAJRTC::genereTotale(bool demandeAutorisee)
{
    videListes();
    // A total update sends every key group and record; no deletion lists are built, since the
    // reset clears the unit.
    m_razTotale = true;
    if (m_centrale) {
        groupeToutesCles();
        toutesFiches();
    }
    remetListes();
    if (m_role == Role::Serveur)
        return accepteServeur("DebutMAJTotale", QStringLiteral("Début de la mise à jour totale du X1"));
    if (!demandeAutorisee) {
        // Called only to refresh m_tempsRestant.
        GetTpsMAJ();
        return true;
    }
    return demande("TpsMAJTotale",
        QStringLiteral("La mise à jour totale de la centrale durerait :*/*                      X1 min X2 s*/*"
                       "       Souhaitez-vous recharger maintenant ?"));
}

bool CMAJRTC::GenereMAJCle()
{
    videListes();
    // Key reset: all keys are regrouped, and the journal's record operations are still sent.
    m_razCles = true;
    if (m_centrale) {
        if (const CJournal *j = m_centrale->GetJournal())
            ajouteOperationsFiches(*j);
        groupeToutesCles();
    }
    remetListes();
    if (m_role == Role::Serveur)
        return accepteServeur("DebutMAJCles", QStringLiteral("Début de la mise à jour des clés du X1"));
    return demande("TpsMAJCles",
        QStringLiteral("La mise à jour des clés de la centrale durerait :*/*            X1 min X2 s */*"
                       "       Souhaitez-vous recharger maintenant ?"));
}

bool CMAJRTC::GenereMAJFiche()
{
    videListes();
    // Record reset: all records are sent, and the journal's key operations are still sent.
    m_razFiches = true;
    if (m_centrale) {
        if (const CJournal *j = m_centrale->GetJournal())
            ajouteOperationsCles(*j);
        toutesFiches();
    }
    remetListes();
    if (m_role == Role::Serveur)
        return accepteServeur("DebutMAJFiches", QStringLiteral("Début de la mise à jour des fiches du X1"));
    return demande("TpsMAJFiches",
        QStringLiteral("La mise à jour fiches de la centrale durerait :*/*            X1 min X2 s */*"
                       "       Souhaitez-vous recharger maintenant ?"));
}

qint32 CMAJRTC::GetTpsMAJ()
{
    // Seconds per step: a reset adds 41. Example for a journal update with 3 key deletions, no
    // record deletion, one group of 40 keys and 2 apartments of 2 and 3 records: 33 + 60 + 33 +
    // 143 + 33 + 34 + 47 + 33 = 416 s, shown as 6 min 56 s.
    qint32 t = (m_razTotale || m_razCles || m_razFiches) ? 74 : 33;
    const qint32 d = qint32(m_supprCles.size());
    t += 9 * d + (d / 10) * 33 + 33;
    const qint32 f = qint32(m_supprFiches.size());
    t += 9 * f + (f / 5) * 33 + 33;
    for (const CDCleRTC &g : m_groupes) {
        const qint32 n = g.GetNbCle();
        t += 31 + 8 * (1 + n / 30) + 2 * n + 16;
    }
    const qint32 a = qint32(m_apparts.size());
    t += (a / 5) * 33 + 33;
    for (const CDAppartRTC &ap : m_apparts)
        t += 8 + 13 * ap.GetNbFiche();
    t += 33;
    m_tempsRestant = t;
    return t;
}

// ---------------------------------------------------------------- the calls

void CMAJRTC::message(const char *section, const char *cle, const QString &defaut)
{
    if (m_role == Role::Interactif)
        Boite().information(LitTexte(QString::fromLatin1(section), QString::fromLatin1(cle), defaut));
}

bool CMAJRTC::attends(int ms)
{
    // A negative wait counts as 0. Events are processed every 5 ms, so Arrete from a dialog is
    // seen. The result is false once stopped.
    QDeadlineTimer limite(qMax(ms, 0));
    while (!m_arret && !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return !m_arret;
}

void CMAJRTC::raccroche()
{
    // Without a telephony object there is nothing to hang up.
    if (m_controle)
        m_controle->Raccroche();
}

// Places the call; false when it could not be placed. connecte: the unit
// answered.
bool CMAJRTC::appelle(bool &connecte)
{
    connecte = false;
    // A failed placement still hangs up, so the line is never left engaged.
    if (!m_controle || !m_controle->PlaceAppel(m_modem, m_numTel)) {
        raccroche();
        return false;
    }
    panneau(LitTexte(QStringLiteral("Dynamique"), QStringLiteral("Numeration"), QStringLiteral("Numérotation")));
    // connecte tells whether the unit answered within connexionMs.
    connecte = m_controle->AttendConnexion(pauses.connexionMs);
    return true;
}

bool CMAJRTC::VerifieCentrale()
{
    // Clearing the stop flag here also clears it for LanceMAJ, which calls this first.
    m_arret = false;
    for (int essai = 1;; ++essai) {
        if (!attends(pauses.appelMs))
            return false;
        bool connecte = false;
        if (!appelle(connecte))
            return true; // the lists stay as built; the session's calls retry
        IdentiteCentrale identite;
        // An unanswered call counts as result 1, a failed identification.
        const int r = connecte ? IdentifieCentrale(*m_controle, m_mdp, identite) : 1;
        if (r == 0) {
            m_idCentrale = identite.idDorvane;
            m_nbCleCentrale = identite.nbCle;
            m_crcCleCentrale = identite.crcCle;
            m_nbFicheCentrale = identite.nbFiche;
            m_crcFicheCentrale = identite.crcFiche;
            m_idCourant = identite.idDorvane;
            m_identifiee = true;
            // Both the count and the CRC must match the reference.
            const bool clesEgales = identite.nbCle == m_refNbCle && identite.crcCle == m_refCrcCle;
            const bool fichesEgales = identite.nbFiche == m_refNbFiche && identite.crcFiche == m_refCrcFiche;
            // A non-numeric identifier becomes 0.
            const quint16 id = identite.idDorvane.toUShort();
            // An identifier this session wrote: a session stopped earlier resumes.
            bool ecritParLaSession = false;
            // Looks through every identifier stored in the four lists.
            for (const Liste *l : { &m_lSupprCles, &m_lSupprFiches, &m_lGroupes, &m_lApparts })
                for (const QString &i : l->ids)
                    ecritParLaSession = ecritParLaSession || (!i.isEmpty() && i == identite.idDorvane);
            // The lists stay as built when the unit holds the reference identifier, its data
            // matches the stamp, a reset is already planned, or this session wrote its identifier.
            // The identifier read is written back.
            if (identite.idDorvane == m_refId || (clesEgales && fichesEgales) || m_razTotale || m_razCles || m_razFiches
                || ecritParLaSession) {
                EcritIDDorvane(*m_controle, id);
                raccroche();
                return true;
            }
            // Otherwise the narrowest rebuild is chosen: matching keys give a records-only reset,
            // matching records give a keys-only reset, and neither gives a total reset. Each
            // rebuild resets progress, and its answer (a question or the night rule) becomes the
            // result.
            message("Dynamique", "MAJAutreMoyen", QStringLiteral("La centrale a été mise à jour par un autre moyen !"));
            EcritIDDorvane(*m_controle, id);
            raccroche();
            attends(pauses.commandeMs);
            message(
                "Dynamique", "IDDorvaneDif", QStringLiteral("L'ID Dorvane est différent,*/*actualisation des données"));
            if (clesEgales)
                return GenereMAJFiche();
            if (fichesEgales)
                return GenereMAJCle();
            return GenereMAJTotale();
        }
        raccroche();
        if (!connecte && m_role == Role::Serveur) {
            // A busy line or no answer says nothing of the data: the session
            // ends without a final status and the server tries it again at a
            // later pass, as many times as it is set to.
            suivi("PasDeReponse", QStringLiteral("Le X1 est occupé ou ne répond pas"));
            return false;
        }
        // Result 2 is a wrong password. It ends the session for good, and in the server role also
        // ends the work folder.
        if (r == 2) {
            message("MsgBox", "MDPIncorrect", QStringLiteral("Mot de passe incorrect !"));
            termineServeur(Issue::MDPIncorrect, "MDPIncorrect", "MDPIncorrect",
                QStringLiteral("Mot de passe incorrect pour le X1"));
            return false;
        }
        // Other failures retry up to maxIdentifications times, each adding 60 s to the remaining
        // time. With 3, attempts 1 and 2 retry and the third gives up.
        if (essai < maxIdentifications) {
            panneau(LitTexte(QStringLiteral("Dynamique"), QStringLiteral("EnAttente"), QStringLiteral("En attente"))
                + QStringLiteral("..."));
            m_tempsRestant += 60;
            continue;
        }
        message("MsgBox", "MAJDonneeInvalide",
            QStringLiteral("Les données sont invalides,*/*vérifiez le n° de téléphone et*/*le mot de passe de la "
                           "centrale !"));
        termineServeur(Issue::DonneeInvalide, "DonneeInvalide", "DonneeInvalide",
            QStringLiteral("Centrale injoignable ou données invalides pour le X1"));
        return false;
    }
}

bool CMAJRTC::LanceMAJ()
{
    if (!VerifieCentrale()) {
        // A server failure with no more specific outcome becomes Echec.
        if (m_role == Role::Serveur && m_issue == Issue::Aucune)
            m_issue = Issue::Echec;
        return false;
    }
    // Lists empty from the start are marked done so the dispatch skips them. A done flag from an
    // earlier session stays.
    m_lSupprCles.fini = m_lSupprCles.fini || m_supprCles.isEmpty();
    m_lSupprFiches.fini = m_lSupprFiches.fini || m_supprFiches.isEmpty();
    m_lGroupes.fini = m_lGroupes.fini || m_groupes.empty();
    m_lApparts.fini = m_lApparts.fini || m_apparts.empty();
    // echecs counts failures in a row; any successful batch resets it to 0.
    int echecs = 0;
    for (;;) {
        if (echecs >= maxEchecs) {
            message("MsgBox", "MAJEchecs",
                QStringLiteral("La centrale ne répond pas.*/*Relancez la mise à jour pour reprendre où elle s'est "
                               "arrêtée."));
            if (m_role == Role::Serveur)
                m_issue = Issue::Echec;
            return false;
        }
        if (!attends(pauses.appelMs)) {
            if (m_role == Role::Serveur)
                m_issue = Issue::Echec;
            return false;
        }
        bool connecte = false;
        if (!appelle(connecte)) {
            ++echecs;
            continue;
        }
        if (!connecte) {
            raccroche();
            panneau(LitTexte(QStringLiteral("Dynamique"), QStringLiteral("LigneOcc"), QStringLiteral("Ligne occupée")));
            ++echecs;
            continue;
        }
        panneau(LitTexte(QStringLiteral("Dynamique"), QStringLiteral("Connect"), QStringLiteral("Connecté")));
        IdentiteCentrale identite;
        // Each call re-identifies the unit. m_idCourant takes what the unit reports, which
        // envoieLot compares with the identifiers it stored.
        if (IdentifieCentrale(*m_controle, m_mdp, identite) != 0) {
            raccroche();
            ++echecs;
            continue;
        }
        m_idCourant = identite.idDorvane;
        m_idCentrale = identite.idDorvane;
        m_nbCleCentrale = identite.nbCle;
        m_crcCleCentrale = identite.crcCle;
        m_nbFicheCentrale = identite.nbFiche;
        m_crcFicheCentrale = identite.crcFiche;
        m_identifiee = true;
        // The reset comes first in every call while a flag remains; EnvoieRaz clears the flags on
        // success.
        if ((m_razTotale || m_razCles || m_razFiches) && !EnvoieRaz()) {
            echecEtape();
            ++echecs;
            continue;
        }
        bool ok;
        // One list per call, in a fixed order: key deletions, record deletions, key groups,
        // records. Each send hangs up itself.
        if (!m_lSupprCles.fini)
            ok = EnvoieSuppressionsCles();
        else if (!m_lSupprFiches.fini)
            ok = EnvoieSuppressionsFiches();
        else if (!m_lGroupes.fini)
            ok = EnvoieCles();
        else if (!m_lApparts.fini)
            ok = EnvoieFiches();
        else {
            // With everything sent, the current identifier is written once more; the session ends
            // only when the unit answers 1.
            const bool ecrit = EcritIDDorvane(*m_controle, m_idCourant.toUShort()) == 1;
            raccroche();
            if (!ecrit) {
                ++echecs;
                continue;
            }
            break;
        }
        if (!ok)
            echecEtape();
        echecs = ok ? 0 : echecs + 1;
    }
    panneau(LitTexte(QStringLiteral("Dynamique"), QStringLiteral("Disconnect"), QStringLiteral("Déconnexion")));
    // Does nothing outside the server role.
    termineServeur(Issue::Fini, "Fini", "FinMAJ", QStringLiteral("Fin de la mise à jour du X1"));
    return true;
}

bool CMAJRTC::EnvoieRaz()
{
    // The step text is set before the wait, so a failure mail names the reset.
    m_texteEtape = LitTexte(QStringLiteral("Suivi"), QStringLiteral("EtapeRaz"), QStringLiteral("Lors du RAZ total"));
    if (!attends(pauses.commandeMs))
        return false;
    // Total wins over records, which win over keys. Example: only m_razFiches set gives RazFiches.
    const quint8 quoi = m_razTotale ? CommandeRTC::RazTout
        : m_razFiches               ? CommandeRTC::RazFiches
                                    : CommandeRTC::RazCles;
    if (RazCentrale(*m_controle, quoi) != 0) {
        raccroche();
        return false;
    }
    // All three flags are cleared, so a later call never sends the reset again.
    m_razTotale = m_razCles = m_razFiches = false;
    return true;
}

bool CMAJRTC::envoieLot(Liste &l, qint32 taille, qint32 parLot, const std::function<bool(qint32)> &envoie)
{
    // Checked only after a batch of this list was sent (index > 1) and when the unit reports an
    // identifier other than "0" that differs from the one stored for element index − 1.
    if (l.index > 1 && m_idCourant != QLatin1String("0") && l.index - 2 < qint32(l.ids.size())
        && m_idCourant != l.ids[size_t(l.index - 2)]) {
        // The unit did not keep the last batch: resume after the batch whose
        // identifier it reports.
        qint32 j = 0;
        // The last position holding the reported identifier wins. Example: with 5 per batch,
        // ids[4] = "A" and ids[9] = "B", index is 11. The unit reports "A", so j = 5, index
        // becomes 6, and elements 6 … 10 are sent again.
        for (qint32 k = 1; k <= qint32(l.ids.size()); ++k)
            if (!l.ids[size_t(k - 1)].isEmpty() && l.ids[size_t(k - 1)] == m_idCourant)
                j = k;
        // An identifier this list never wrote gives no resume point, so the call fails.
        if (j == 0) {
            raccroche();
            return false;
        }
        l.index = j + 1;
        // When the identifier found belongs to the list's last element, the list is already
        // complete.
        if (l.index > taille) {
            l.fini = true;
            raccroche();
            return true;
        }
    }
    // Example: index 6, 5 per batch, 8 elements gives the last element 8.
    const qint32 dernier = qMin(l.index + parLot - 1, taille);
    for (qint32 i = l.index; i <= dernier; ++i) {
        // A wait comes before each element. On any failure the index stays, so the whole batch is
        // sent again later.
        if (!attends(pauses.commandeMs) || !envoie(i)) {
            raccroche();
            return false;
        }
    }
    // Stored before the write: when the unit takes it but its reply is
    // lost, the next identification still finds where to resume.
    const quint16 id = GenereIDDorvane(QDateTime::currentDateTime());
    l.ids[size_t(dernier - 1)] = QString::number(id);
    if (EcritIDDorvane(*m_controle, id) != 1) {
        raccroche();
        return false;
    }
    m_idCourant = QString::number(id);
    // The index advances only after the identifier write succeeds.
    l.index = dernier + 1;
    l.fini = dernier >= taille;
    raccroche();
    return true;
}

bool CMAJRTC::EnvoieSuppressionsCles()
{
    // Ten key deletions per batch; i counts from 1.
    return envoieLot(m_lSupprCles, qint32(m_supprCles.size()), 10, [this](qint32 i) {
        m_texteEtape = LitMessage(QStringLiteral("Suivi"), QStringLiteral("EtapeSupprCle"),
            QStringLiteral("Suppression de la clé n°X1"), { m_supprCles[i - 1] });
        return SupprimeCles(*m_controle, { m_supprCles[i - 1] }) == 0;
    });
}

bool CMAJRTC::EnvoieSuppressionsFiches()
{
    // Five apartments' record deletions per batch.
    return envoieLot(m_lSupprFiches, qint32(m_supprFiches.size()), 5, [this](qint32 i) {
        m_texteEtape = LitMessage(QStringLiteral("Suivi"), QStringLiteral("EtapeSupprFiche"),
            QStringLiteral("Suppression de la fiche de l'appart n°X1"), { m_supprFiches[i - 1] });
        return SupprimeFichesAppart(*m_controle, m_supprFiches[i - 1]) == 0;
    });
}

bool CMAJRTC::EnvoieCles()
{
    // One group per call: its parameter command, then its serials.
    return envoieLot(m_lGroupes, qint32(m_groupes.size()), 1, [this](qint32 i) {
        const CDCleRTC &g = m_groupes[size_t(i - 1)];
        m_texteEtape = LitTexte(QStringLiteral("Suivi"), QStringLiteral("EtapeParamCles"),
            QStringLiteral("Envoi des paramètres de la clé"));
        if (EcritParamCles(
                *m_controle, !g.GetPorte1().isEmpty(), g.GetSemaine(), { g.GetPlage1(), g.GetPlage2(), g.GetPlage3() })
            != 0)
            return false;
        // Serials go in frames of ClesParTrame; with 30, 65 serials go as 30, 30 and 5. envoieLot
        // already waited before the first frame.
        for (qint32 k = 0; k < g.GetNbCle(); k += CommandeRTC::ClesParTrame) {
            if (k > 0 && !attends(pauses.commandeMs))
                return false;
            const QStringList lot = g.Cles().mid(k, CommandeRTC::ClesParTrame);
            m_texteEtape = LitMessage(QStringLiteral("Suivi"), QStringLiteral("EtapeEnvoiCles"),
                QStringLiteral("Envoi des clés (nb clés : X1)"), { qint32(lot.size()) });
            if (AjouteCles(*m_controle, lot) != 0)
                return false;
        }
        return true;
    });
}

bool CMAJRTC::EnvoieFiches()
{
    // Five apartments per batch, each sending all its records in one command.
    return envoieLot(m_lApparts, qint32(m_apparts.size()), 5, [this](qint32 i) {
        const CDAppartRTC &a = m_apparts[size_t(i - 1)];
        m_texteEtape = LitMessage(QStringLiteral("Suivi"), QStringLiteral("EtapeAjoutFiche"),
            QStringLiteral("Ajout d'une fiche n°X1"), { a.GetAppart() });
        QList<FicheEnvoyee> fiches;
        for (qint32 k = 1; k <= a.GetNbFiche(); ++k) {
            const CDFicheRTC &f = a.GetFiche(k);
            fiches.append({ f.GetNom(), f.GetId(), f.GetAppel(), f.GetGroupe() });
        }
        return AjouteFiches(*m_controle, a.GetAppart(), a.GetTel(), fiches) == 0;
    });
}
