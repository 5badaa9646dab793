#pragma once

#include "CodageDTMF.h"
#include "Telephony.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <functional>
#include <memory>

// The telephony objects of the modem update and the state they share with
// the digit frames: the service, its addresses, the call, the last call
// state, the abort flag and the reply being received. The modem dialog owns
// one; the remote session and the command-line tool drive the call through
// it. Events reach Evenement on the caller's thread while a wait polls.
class ControleTAPI {
public:
    ControleTAPI() = default;
    ~ControleTAPI();
    ControleTAPI(const ControleTAPI &) = delete;
    ControleTAPI &operator=(const ControleTAPI &) = delete;

    // Creates the service when there is none, attaches the event handler
    // and reads the addresses. False when the service cannot be used.
    bool InitTAPI();
    // Sets the abort flag, shuts the service down (ending any call) and
    // releases everything. Safe to call at any time.
    void CutTAPI();
    // Position (from 1) of the first address of that name, -1 when none.
    static int GetDeviceByName(const QString &nom, const QList<AdresseTelephonie> &adresses);
    const QList<AdresseTelephonie> &adresses() const { return m_adresses; }

    // Clears the abort flag, then InitTAPI, the address of the modem of that
    // name, the call to the number and its placing. On a failure the abort
    // flag is set and everything is released; false.
    bool PlaceAppel(const QString &modem, const QString &numero);
    // The wait for the connection: while the call is in progress, then
    // until it is connected (bounded by the connection time limit), then
    // pauseMs before the first digits. True when connected and not aborted.
    bool AttendConnexion(int pauseMs);
    // Hangs up: abort flag and CutTAPI.
    void Raccroche() { CutTAPI(); }

    // The event handler: call states and received digits.
    void Evenement(int kind, int value);

    // Polls (delivering telephony events and pumping the window) until the
    // condition holds (true), the deadline passes or the call ends (false).
    bool Attend(QDeadlineTimer limite, const std::function<bool()> &condition);

    Telephony *service() const { return m_service.get(); }
    // Why the last call ended (known after state 3).
    FinAppel fin() const { return m_fin; }

    // Shared state.
    int etatAppel = EtatAppel::Inactif;
    bool abandon = false;
    ReceptionDTMF reception;

    // Hooks of the owning window: the message panel shows the call state
    // texts; the countdown stops when the call ends.
    std::function<void(const QString &)> afficheMessage;
    std::function<void()> arreteMinuterie;

    // Longest wait for the far end to answer, before the time-out factor.
    static constexpr int LimiteConnexionMs = 120000;
    // Pause after the connection before the first digits.
    static constexpr int PauseAvantChiffresMs = 8000;

private:
    std::unique_ptr<Telephony> m_service;
    QList<AdresseTelephonie> m_adresses;
    FinAppel m_fin = FinAppel::Aucune;
};

// Text of a call state for the message panel (section "Dynamique"); empty
// for state 3 and unknown states.
QString TexteEtatAppel(int etat);

// The voice modems of the computer, by name (InitTAPI, list, CutTAPI).
QStringList ListeModems();
// The modem remembered under "Modem" of the settings store.
QString ModemMemorise();
void MemoriseModem(const QString &nom);
// Position (from 0) of the remembered modem in the list, -1 when absent.
int PositionModemMemorise(const QStringList &noms);
