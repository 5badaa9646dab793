#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// The telephony service the remote update uses: the computer's modems
// ("addresses"), one outgoing audio call at a time, its state, DTMF digits
// sent and received, and shutdown. Events are delivered on the caller's
// thread, from traiteEvenements, to the handler set with setGestionnaire.

// Call states reported with EvenementEtatAppel.
namespace EtatAppel {
inline constexpr int Inactif = 0; // idle
inline constexpr int EnCours = 1; // dialling, ringing
inline constexpr int Connecte = 2; // the far end answered
inline constexpr int Deconnecte = 3; // ended (busy, no answer, hung up, line lost)
inline constexpr int Offert = 4;
inline constexpr int EnGarde = 5;
inline constexpr int EnFile = 6;
} // namespace EtatAppel

// Event kinds, as the handler receives them.
inline constexpr int EvenementEtatAppel = 8; // value: the call state
inline constexpr int EvenementChiffre = 0x8000; // value: the digit's character

// Why a call ended, known once it is in state 3.
enum class FinAppel { Aucune, Occupe, PasDeReponse, Raccroche, PasDeTonalite, Refuse, LignePerdue };

// Provider name of the addresses that are voice modems.
inline constexpr char FournisseurModem[] = "V.253";

struct AdresseTelephonie {
    QString nom; // shown in the modem list, remembered under "Modem"
    QString fournisseur; // FournisseurModem for a voice modem
    int port = 0; // COM number
};

class Telephony {
public:
    using Gestionnaire = std::function<void(int kind, int value)>;

    virtual ~Telephony() = default;

    // Prepares the service; false when it cannot be used.
    virtual bool initialise() = 0;
    virtual QList<AdresseTelephonie> adresses() = 0;
    virtual void setGestionnaire(Gestionnaire gestionnaire) = 0;

    // Prepares an audio call to the number on the address at that position
    // of adresses() (from 1); false when the address cannot take a call.
    virtual bool creeAppel(int position, const QString &numero) = 0;
    // Places the prepared call without waiting for its answer; its states
    // follow as events. False when the modem refused to dial.
    virtual bool connecte() = 0;
    // Plays DTMF digits on the connected call (0-9, A-D, *, #); they are
    // queued behind digits still playing. False when the call cannot.
    virtual bool genereChiffres(const QString &chiffres) = 0;
    // Reports each DTMF digit the far end sends once it has ended.
    virtual bool detecteChiffres() = 0;
    // Delivers the events that have come, waiting at most maxMs for one.
    virtual void traiteEvenements(int maxMs) = 0;
    // Ends any call and releases the modem; no event follows.
    virtual void arrete() = 0;

    // Why the last call ended.
    virtual FinAppel fin() const = 0;
};

// The service the program uses: voice modems on serial ports (ModemV253).
// Tests may put another in place.
using FabriqueTelephony = std::function<std::unique_ptr<Telephony>()>;
std::unique_ptr<Telephony> CreeTelephony();
void SetFabriqueTelephony(FabriqueTelephony fabrique);
