#include "MajRTC.h"

#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CJournal.h"
#include "model/CPlatine.h"
#include "model/FormesTexte.h"
#include "startup/Prompter.h"
#include "startup/Textes.h"

CDCleRTC::CDCleRTC()
    : m_semaine(TexteToutesSemaine())
    , m_plages{QStringLiteral("00:00-24:00"), QStringLiteral("00:00-00:00"), QStringLiteral("00:00-00:00")}
    , m_porte1(QStringLiteral("X"))
{
}

void CDCleRTC::AddCle(const QString &serie)
{
    qsizetype i = 0;
    while (i < m_cles.size() && m_cles[i] < serie)
        ++i;
    m_cles.insert(i, serie);
}

bool CDCleRTC::EstEgal(const CCle &cle) const
{
    return cle.GetSemaine() == m_semaine && cle.GetPlageHoraire(1) == m_plages[0]
        && cle.GetPlageHoraire(2) == m_plages[1] && cle.GetPlageHoraire(3) == m_plages[2]
        && cle.GetOuvreporte(1) == m_porte1;
}

CDCleRTC CDCleRTC::DepuisCle(const CCle &cle)
{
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
    auto it = m_fiches.begin();
    while (it != m_fiches.end() && !avant(f, *it))
        ++it;
    m_fiches.insert(it, f);
}

namespace {
CDAppartRTC appartRTC(const CAppart &a)
{
    CDAppartRTC r;
    r.SetAppart(a.GetNumCombine());
    r.SetTel(a.GetNumTel());
    for (qint32 j = 1; j <= a.GetNbPlatine(); ++j) {
        const CPlatine *f = a.GetPlatine(j);
        r.SetFiche(f->GetNom(), f->GetId(), f->GetNumAppel(), f->GetGroupe());
    }
    return r;
}
} // namespace

QVariantList CMAJRTC::MinSec(qint32 secondes)
{
    return {secondes / 60, secondes % 60};
}

void CMAJRTC::Init(CCentrale *centrale, std::function<void(const QString &)> panneau)
{
    m_centrale = centrale;
    m_panneau = std::move(panneau);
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
    m_dansInit = true;
    GenereMAJJrl();
    m_dansInit = false;
}

void CMAJRTC::videListes()
{
    m_razTotale = m_razCles = m_razFiches = false;
    m_supprCles.clear();
    m_supprFiches.clear();
    m_groupes.clear();
    m_apparts.clear();
}

void CMAJRTC::remetListes()
{
    m_lSupprCles.remet(qint32(m_supprCles.size()));
    m_lSupprFiches.remet(qint32(m_supprFiches.size()));
    m_lGroupes.remet(qint32(m_groupes.size()));
    m_lApparts.remet(qint32(m_apparts.size()));
}

void CMAJRTC::ajouteCle(const CCle &cle)
{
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
    const qint32 t = GetTpsMAJ();
    if (m_role != Role::Interactif || m_dansInit)
        return true;
    return Boite().question(LitMessage(QStringLiteral("MsgBox"), QString::fromLatin1(cle), defaut, MinSec(t)));
}

void CMAJRTC::GenereMAJJrl()
{
    videListes();
    const CJournal *j = m_centrale ? m_centrale->GetJournal() : nullptr;
    if (!j) {
        genereTotale(false);
        return;
    }
    ajouteOperationsCles(*j);
    ajouteOperationsFiches(*j);
    remetListes();
    const qint32 t = GetTpsMAJ();
    panneau(LitMessage(QStringLiteral("Dynamique"), QStringLiteral("TpsMAJ"), QStringLiteral("Temps estimé : X1 min X2 s"),
                       MinSec(t)));
}

bool CMAJRTC::genereTotale(bool demandeAutorisee)
{
    videListes();
    m_razTotale = true;
    if (m_centrale) {
        groupeToutesCles();
        toutesFiches();
    }
    remetListes();
    if (!demandeAutorisee) {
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
    m_razCles = true;
    if (m_centrale) {
        if (const CJournal *j = m_centrale->GetJournal())
            ajouteOperationsFiches(*j);
        groupeToutesCles();
    }
    remetListes();
    return demande("TpsMAJCles",
                   QStringLiteral("La mise à jour des clés de la centrale durerait :*/*            X1 min X2 s */*"
                                  "       Souhaitez-vous recharger maintenant ?"));
}

bool CMAJRTC::GenereMAJFiche()
{
    videListes();
    m_razFiches = true;
    if (m_centrale) {
        if (const CJournal *j = m_centrale->GetJournal())
            ajouteOperationsCles(*j);
        toutesFiches();
    }
    remetListes();
    return demande("TpsMAJFiches",
                   QStringLiteral("La mise à jour fiches de la centrale durerait :*/*            X1 min X2 s */*"
                                  "       Souhaitez-vous recharger maintenant ?"));
}

qint32 CMAJRTC::GetTpsMAJ()
{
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
