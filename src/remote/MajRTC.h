#pragma once

#include "FichiersMaj.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class CCentrale;
class Residences;
class ControleTAPI;
class CCle;
class CJournal;

// A group of keys that share their rights (week, three ranges, door 1):
// one parameter command, then the serials in runs of 30.
class CDCleRTC {
public:
    CDCleRTC();

    void SetSemaine(const QString &s) { m_semaine = s; }
    void SetPlage1(const QString &p) { m_plages[0] = p; }
    void SetPlage2(const QString &p) { m_plages[1] = p; }
    void SetPlage3(const QString &p) { m_plages[2] = p; }
    void SetPorte1(const QString &p) { m_porte1 = p; }
    QString GetSemaine() const { return m_semaine; }
    QString GetPlage1() const { return m_plages[0]; }
    QString GetPlage2() const { return m_plages[1]; }
    QString GetPlage3() const { return m_plages[2]; }
    QString GetPorte1() const { return m_porte1; }

    // Serials in ascending text order: the new one goes before the first
    // serial greater than or equal to it.
    void AddCle(const QString &serie);
    qint32 GetNbCle() const { return qint32(m_cles.size()); }
    // The i-th serial (1-based), or an empty text.
    QString GetCle(qint32 i) const { return i >= 1 && i <= GetNbCle() ? m_cles[i - 1] : QString(); }
    const QStringList &Cles() const { return m_cles; }

    // The key's week, three range texts and door-1 answer equal the group's.
    bool EstEgal(const CCle &cle) const;
    // A group carrying the key's rights (no serial yet).
    static CDCleRTC DepuisCle(const CCle &cle);

private:
    QString m_semaine;
    QString m_plages[3];
    QString m_porte1;
    QStringList m_cles;
};

// One intercom record as sent to the unit.
class CDFicheRTC {
public:
    void SetNom(const QString &n) { m_nom = n; }
    void SetId(const QString &i) { m_id = i; }
    void SetAppel(const QString &a) { m_appel = a; }
    void SetGroupe(qint32 g) { m_groupe = g; }
    QString GetNom() const { return m_nom; }
    QString GetId() const { return m_id; }
    QString GetAppel() const { return m_appel; }
    qint32 GetGroupe() const { return m_groupe; }

private:
    QString m_nom;
    QString m_id;
    QString m_appel;
    qint32 m_groupe = 1;
};

// The intercom records of one apartment, sorted by display group, then
// name, then identifier (equal ones keep their order of arrival).
class CDAppartRTC {
public:
    void SetAppart(const QString &a) { m_appart = a; }
    void SetTel(const QString &t) { m_tel = t; }
    QString GetAppart() const { return m_appart; }
    QString GetTel() const { return m_tel; }

    void SetFiche(const QString &nom, const QString &id, const QString &appel, qint32 groupe);
    qint32 GetNbFiche() const { return qint32(m_fiches.size()); }
    // The i-th record (1-based); i must be in 1 … GetNbFiche().
    const CDFicheRTC &GetFiche(qint32 i) const { return m_fiches[size_t(i - 1)]; }

private:
    QString m_appart;
    QString m_tel;
    std::vector<CDFicheRTC> m_fiches;
};

// What the unattended server role reports instead of showing it: lines of
// the follow-up log, the update's status, the report mail, and what becomes
// of the work folder. The server program implements it over its own files;
// tests record the calls. The session itself writes no file.
class SortiesServeur {
public:
    // The seven values of a status file (the counts and CRCs of the unit's
    // last identification, or of the journal's stamp before any).
    struct Etat {
        QString etat; // "EnAttente", "EnCours", "Fini", "MDPIncorrect", "DonneeInvalide"
        QDateTime fin; // expected end ("EnCours"), else the moment of the change
        QString id;
        qint32 nbCle = 0, crcCle = 0, nbFiche = 0, crcFiche = 0;
    };
    virtual ~SortiesServeur() = default;
    // The clock of the night rule and of the expected end.
    virtual QDateTime Maintenant() const = 0;
    // One line of the follow-up log (the date is added by the log).
    virtual void Suivi(const QString &texte) = 0;
    virtual void EcritEtat(const Etat &etat) = 0;
    // The report mail's body (subject "Infos MAJRTC").
    virtual void Mail(const QString &corps) = 0;
    // The work folder waits for the night in "Attente".
    virtual void MetEnAttente() = 0;
    // The work folder is done with (finished, or refused for good).
    virtual void SupprimeDossier() = 0;
};

// Night hours of the server role: from 01:00 to 05:59.
bool HeureDeNuit(const QTime &heure);
// An update estimated at 15 minutes or more waits for the night.
inline constexpr qint32 SeuilMAJNuit = 15 * 60;
bool ReporteALaNuit(qint32 estimationSecondes, const QTime &heure);

// What a telephone-line unit needs and how long sending it takes: the four
// work lists (keys to delete, apartments whose records are deleted, key
// groups, apartments whose records are sent) built from the unit's journal
// or from the whole unit, and the reset to send first. Each list keeps the
// index of its next element (from 1), a done flag and the data-set
// identifier written after each batch, indexed by the position of the
// batch's last element, so that an interrupted session resumes.
//
// Messages go to the message panel (a callback) and questions to the
// program's prompter (Boite()), in the interactive role only; the session
// never touches a widget.
class CMAJRTC {
public:
    // Interactif: messages to the panel, questions to the prompter.
    // Muet: nothing shown, every question answered Yes. Serveur: the
    // unattended update server (dorvane-server): nothing shown, no question,
    // long updates wait for the night, status, log and mail go to the
    // SortiesServeur given to Init.
    enum class Role { Interactif, Muet, Serveur };

    // How a server-role session ended (Aucune: still running, or another
    // role).
    enum class Issue { Aucune, Fini, EnAttente, MDPIncorrect, DonneeInvalide, Echec };

    struct Liste {
        qint32 index = 1;
        bool fini = false;
        std::vector<QString> ids; // ids[k - 1]: written after the batch ending at k
        void remet(qint32 taille)
        {
            index = 1;
            fini = false;
            ids.assign(size_t(taille), QString());
        }
    };

    explicit CMAJRTC(Role role = Role::Interactif);
    ~CMAJRTC();

    // Takes the unit (kept, not owned) and its journal's stamp, then builds
    // the lists from the journal, or for a total update without one.
    void Init(CCentrale *centrale, std::function<void(const QString &)> panneau = {});
    // Server role: the work folder's database "Base.sgbd" (with its legacy
    // journal "<unit name>.jrl" for a v1.0.7 file), the telephone-line unit
    // of that name (among several, the one with that telephone number), the
    // number called and logged (the descriptor's, checked by the server).
    // False when the session must not go on: unit not found (logged,
    // "DonneeInvalide", mail, folder deleted) or the update waits for the
    // night; Resultat() tells which.
    bool Init(const QString &dossier, const QString &nomCentrale, const QString &telephone, SortiesServeur &sorties);
    // The same from the work folder alone: its descriptor "info.maj" gives
    // the unit's name and the number. A descriptor that cannot be read, or
    // whose number is not a plain telephone number, is invalid data (logged,
    // "DonneeInvalide", mail, folder deleted).
    bool Init(const QString &dossier, SortiesServeur &sorties);
    Issue Resultat() const { return m_issue; }
    // The unit of the server role's database (null before Init).
    CCentrale *Centrale() const { return m_centrale; }

    // Lists from the journal's pending operations; shows the estimate. The
    // server role answers false when the update waits for the night.
    bool GenereMAJJrl();
    // Reset flag and lists; in the interactive role asks whether to go on
    // (Yes gives true); the silent role answers true.
    bool GenereMAJTotale() { return genereTotale(true); }
    bool GenereMAJCle();
    bool GenereMAJFiche();

    // Estimate in seconds; also becomes the countdown's remaining time.
    qint32 GetTpsMAJ();
    qint32 TempsRestant() const { return m_tempsRestant; }
    void SetTempsRestant(qint32 s) { m_tempsRestant = s; }

    // The reference stamp (from the journal, or the defaults).
    QString RefID() const { return m_refId; }
    qint32 RefNbCle() const { return m_refNbCle; }
    qint32 RefCRCCle() const { return m_refCrcCle; }
    qint32 RefNbFiche() const { return m_refNbFiche; }
    qint32 RefCRCFiche() const { return m_refCrcFiche; }

    bool RazTotale() const { return m_razTotale; }
    bool RazCles() const { return m_razCles; }
    bool RazFiches() const { return m_razFiches; }

    const QStringList &ClesASupprimer() const { return m_supprCles; }
    const QStringList &FichesASupprimer() const { return m_supprFiches; }
    const std::vector<CDCleRTC> &GroupesCles() const { return m_groupes; }
    const std::vector<CDAppartRTC> &AppartsAEnvoyer() const { return m_apparts; }

    void SetMDP(const QString &mdp) { m_mdp = mdp; }
    void SetNumtel(const QString &tel) { m_numTel = tel; }

    // The call side: the telephony objects (kept, not owned) and the modem.
    void SetTelephonie(ControleTAPI *controle, const QString &modem)
    {
        m_controle = controle;
        m_modem = modem;
    }
    // Waits of the session, in milliseconds: before each call, before each
    // command, after the unit answers before the first digits.
    struct Pauses {
        int appelMs = 6000;
        int commandeMs = 1000;
        int connexionMs = 8000;
    };
    Pauses pauses;
    // Failed identifications after which VerifieCentrale gives up (3 in the
    // interactive role; the server role tries 10 times).
    int maxIdentifications = 3;
    // Failed calls in a row after which LanceMAJ gives up (the lists, indexes
    // and stored identifiers stay: the next LanceMAJ resumes).
    int maxEchecs = 20;
    // Server role: the largest work-folder database read; a larger one (or
    // one that grows while it is read) is invalid data, never read whole.
    qint64 tailleMaxBase = TailleMaxBaseMaj;
    // Stops the session at its next wait (the dialog's cancel).
    void Arrete() { m_arret = true; }

    // First call: identifies the unit and decides the kind of update.
    bool VerifieCentrale();
    // Runs the whole session; true when the unit has been brought up to date.
    bool LanceMAJ();
    // One batch each, inside the current call; each hangs up at its end.
    bool EnvoieRaz();
    bool EnvoieSuppressionsCles();
    bool EnvoieSuppressionsFiches();
    bool EnvoieCles();
    bool EnvoieFiches();

    // The unit's values of the last identification.
    QString GetIDDorvane() const { return m_idCentrale; }
    qint32 GetNbCle() const { return m_nbCleCentrale; }
    qint32 GetCRCCle() const { return m_crcCleCentrale; }
    qint32 GetNbFiche() const { return m_nbFicheCentrale; }
    qint32 GetCRCFiche() const { return m_crcFicheCentrale; }
    const Liste &EtatSupprCles() const { return m_lSupprCles; }
    const Liste &EtatSupprFiches() const { return m_lSupprFiches; }
    const Liste &EtatGroupes() const { return m_lGroupes; }
    const Liste &EtatApparts() const { return m_lApparts; }

    // Text "X1 min X2 s" values of an estimate.
    static QVariantList MinSec(qint32 secondes);

private:
    bool genereTotale(bool demande);
    void videListes();
    void remetListes();
    void ajouteOperationsCles(const CJournal &journal);
    void ajouteOperationsFiches(const CJournal &journal);
    void ajouteCle(const CCle &cle);
    void groupeToutesCles();
    void toutesFiches();
    bool demande(const char *cle, const QString &defaut);
    bool accepteServeur(const char *cleSuivi, const QString &defautSuivi);
    void suivi(const char *cle, const QString &defaut);
    void etat(const char *valeur, const QDateTime &fin);
    void echecEtape();
    void termineServeur(Issue issue, const char *etat, const char *cleSuivi, const QString &defautSuivi);
    void panneau(const QString &texte);
    void message(const char *section, const char *cle, const QString &defaut);
    bool attends(int ms);
    bool appelle(bool &connecte);
    void raccroche();
    bool envoieLot(Liste &l, qint32 taille, qint32 parLot, const std::function<bool(qint32)> &envoie);

    Role m_role;
    CCentrale *m_centrale = nullptr;
    std::unique_ptr<Residences> m_base; // server role: the work folder's database
    SortiesServeur *m_sorties = nullptr;
    Issue m_issue = Issue::Aucune;
    bool m_identifiee = false; // the unit was identified once
    QString m_texteEtape; // server role: what the current step was doing
    std::function<void(const QString &)> m_panneau;
    bool m_dansInit = false;

    QString m_refId;
    qint32 m_refNbCle = 0, m_refCrcCle = 255, m_refNbFiche = 0, m_refCrcFiche = 255;

    bool m_razTotale = false, m_razCles = false, m_razFiches = false;
    QStringList m_supprCles;
    QStringList m_supprFiches;
    std::vector<CDCleRTC> m_groupes;
    std::vector<CDAppartRTC> m_apparts;
    Liste m_lSupprCles, m_lSupprFiches, m_lGroupes, m_lApparts;

    qint32 m_tempsRestant = 0;
    ControleTAPI *m_controle = nullptr;
    QString m_modem;
    bool m_arret = false;
    QString m_idCourant;
    QString m_idCentrale;
    qint32 m_nbCleCentrale = 0, m_crcCleCentrale = 0, m_nbFicheCentrale = 0, m_crcFicheCentrale = 0;
    QString m_mdp;
    QString m_numTel;
};
