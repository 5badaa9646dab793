/*
 * Owns the telephony service and the call, turns the service's events into the shared call state,
 * and provides the polling wait that the digit frames use. The usual order is PlaceAppel, which
 * runs InitTAPI, finds the modem by name, creates the call and connects, then AttendConnexion,
 * then the frames' waits, and finally CutTAPI. Attend hands the service 10 ms slices, so Evenement
 * runs on the caller's thread and updates etatAppel, abandon and reception there. The service
 * comes from a replaceable factory, with ModemV253 as the default.
 */
#include "ControleTAPI.h"

#include "ModemV253.h"

#include "programmer/SerialLine.h"
#include "startup/Parametres.h"
#include "startup/Textes.h"
#include "startup/UserSettings.h"

#include <QThread>

namespace {
FabriqueTelephony &fabrique()
{
    // Function-local static, built on first use and shared by every caller.
    static FabriqueTelephony f;
    return f;
}

constexpr int TrancheMs = 10;
} // namespace

std::unique_ptr<Telephony> CreeTelephony()
{
    // With no factory set, the default modem service is used.
    if (fabrique())
        return fabrique()();
    return std::make_unique<ModemV253>();
}

void SetFabriqueTelephony(FabriqueTelephony f)
{
    fabrique() = std::move(f);
}

ControleTAPI::~ControleTAPI()
{
    // Ending any call on destruction also drops the service, so the handler that captures this
    // cannot outlive the object.
    CutTAPI();
}

bool ControleTAPI::InitTAPI()
{
    // An existing service is reused, and its addresses are read only when it is created.
    if (!m_service) {
        m_service = CreeTelephony();
        if (!m_service || !m_service->initialise()) {
            // A failed service is dropped, so the next call tries again from scratch.
            m_service.reset();
            return false;
        }
        m_service->setGestionnaire([this](int kind, int value) { Evenement(kind, value); });
        m_adresses = m_service->adresses();
    }
    return true;
}

void ControleTAPI::CutTAPI()
{
    abandon = true;
    if (m_service) {
        // A hang-up is recorded only while a call is live; otherwise the earlier reason is kept.
        if (etatAppel != EtatAppel::Deconnecte && etatAppel != EtatAppel::Inactif)
            m_fin = FinAppel::Raccroche;
        m_service->arrete();
        m_service.reset();
    }
    m_adresses.clear();
}

int ControleTAPI::GetDeviceByName(const QString &nom, const QList<AdresseTelephonie> &adresses)
{
    for (qsizetype i = 0; i < adresses.size(); ++i)
        if (adresses[i].nom == nom)
            return int(i) + 1;
    return -1;
}

bool ControleTAPI::PlaceAppel(const QString &modem, const QString &numero)
{
    abandon = false;
    etatAppel = EtatAppel::Inactif;
    m_fin = FinAppel::Aucune;
    // Clears everything left by a previous call, the received reply included.
    reception = ReceptionDTMF();
    if (!InitTAPI()) {
        abandon = true;
        return false;
    }
    const int position = GetDeviceByName(modem, m_adresses);
    // A position below 1 means no address has that name.
    if (position < 1 || !m_service->creeAppel(position, numero) || !m_service->connecte()) {
        m_fin = FinAppel::Refuse;
        CutTAPI();
        return false;
    }
    return true;
}

void ControleTAPI::Evenement(int kind, int value)
{
    if (kind == EvenementEtatAppel) {
        etatAppel = value;
        if (value == EtatAppel::Deconnecte) {
            if (m_service)
                m_fin = m_service->fin();
            if (arreteMinuterie)
                arreteMinuterie();
            // Setting abandon makes any running Attend stop on its next turn.
            abandon = true;
        } else if (afficheMessage) {
            afficheMessage(TexteEtatAppel(value));
        }
    } else if (kind == EvenementChiffre) {
        // Digits beyond the expected count are ignored.
        if (reception.recu < reception.attendu)
            RecoitChiffre(reception, QChar(char16_t(value)));
    }
}

bool ControleTAPI::Attend(QDeadlineTimer limite, const std::function<bool()> &condition)
{
    for (;;) {
        // The condition is tested before the abort flag, so a condition already met still counts
        // after the call ends.
        if (condition())
            return true;
        if (abandon || limite.hasExpired())
            return false;
        // The slice is capped at 10 ms: with 4 ms left, the slice is 4.
        const int tranche = int(qMin<qint64>(limite.remainingTime(), TrancheMs));
        if (m_service)
            m_service->traiteEvenements(tranche);
        else
            QThread::msleep(quint64(qMax(0, tranche)));
        // The serial line is pumped once per slice.
        PumpSerial();
    }
}

bool ControleTAPI::AttendConnexion(int pauseMs)
{
    const QDeadlineTimer limite(qint64(LimiteConnexionMs * double(Parametres().facteurTimeOut)));
    // Both waits share one deadline. The first ends when the state leaves "in progress", the
    // second when it becomes connected.
    Attend(limite, [this] { return etatAppel != EtatAppel::EnCours; });
    Attend(limite, [this] { return etatAppel == EtatAppel::Connecte; });
    if (etatAppel != EtatAppel::Connecte || abandon)
        return false;
    // The condition never holds, so this waits the full pause unless the call ends.
    Attend(QDeadlineTimer(qMax(0, pauseMs)), [] { return false; });
    return etatAppel == EtatAppel::Connecte && !abandon;
}

QString TexteEtatAppel(int etat)
{
    switch (etat) {
    case EtatAppel::Inactif:
        return LitTexte("Dynamique", "EnAttente", "En attente");
    case EtatAppel::EnCours:
        return LitTexte("Dynamique", "EnConnection", "En connection");
    case EtatAppel::Connecte:
        return LitTexte("Dynamique", "Connect", "Connecté");
    case EtatAppel::Offert:
        return LitTexte("Dynamique", "Offert", "Offert");
    case EtatAppel::EnGarde:
        return LitTexte("Dynamique", "Occupé", "Occupé");
    case EtatAppel::EnFile:
        return LitTexte("Dynamique", "DernierCom", "Derniere com");
    default:
        // Any other state, state 3 included, has no text.
        return {};
    }
}

QStringList ListeModems()
{
    ControleTAPI controle;
    QStringList noms;
    if (controle.InitTAPI())
        for (const AdresseTelephonie &adresse : controle.adresses())
            if (adresse.fournisseur == QLatin1String(FournisseurModem))
                noms.append(adresse.nom);
    // Runs even when InitTAPI failed.
    controle.CutTAPI();
    return noms;
}

QString ModemMemorise()
{
    return UserSettings::get(QStringLiteral("Modem"), QString());
}

void MemoriseModem(const QString &nom)
{
    UserSettings::set(QStringLiteral("Modem"), nom);
}

int PositionModemMemorise(const QStringList &noms)
{
    const QString nom = ModemMemorise();
    // An empty remembered name gives -1 without searching the list.
    return nom.isEmpty() ? -1 : int(noms.indexOf(nom));
}
