#pragma once

#include "Telephony.h"

#include "programmer/SerialControl.h"

#include <QByteArray>
#include <QStringList>

// Telephony over a voice modem on a serial port, with the ITU-T V.253
// commands: voice mode (AT+FCLASS=8), dialling (ATD), DTMF generation
// (AT+VTS), DLE-shielded reports of the detected digits and of the line's
// tones, hang-up (ATH). The call's states follow the modem's result codes:
// dialling → 1; VCON (or OK, or CONNECT, ending the dialling) → 2; BUSY, NO ANSWER, NO CARRIER,
// NO DIALTONE, or a busy/dial tone or a loop interruption reported during
// the call → 3.
//
// The modems are the entries of section [Modems] of Dorvane.ini
// (Name=COMn), then the other ports of the port table whose device answers
// AT+FCLASS=? with a list holding class 8 ("Modem COMn"); the programmer's
// port is not probed.
class ModemV253 final : public Telephony {
public:
    ModemV253();
    ~ModemV253() override;

    bool initialise() override;
    QList<AdresseTelephonie> adresses() override;
    void setGestionnaire(Gestionnaire gestionnaire) override { m_gestionnaire = std::move(gestionnaire); }
    bool creeAppel(int position, const QString &numero) override;
    bool connecte() override;
    bool genereChiffres(const QString &chiffres) override;
    bool detecteChiffres() override;
    void traiteEvenements(int maxMs) override;
    void arrete() override;
    FinAppel fin() const override { return m_fin; }

    // Longest run of digits in one AT+VTS command.
    static constexpr int ChiffresParCommande = 16;

private:
    enum class Phase { Repos, Numerotation, Connecte, Fini };

    bool commande(const QByteArray &at, int ms);
    void recoit(QByteArrayView octets);
    void ligne(const QString &texte);
    void termine(FinAppel fin);
    void envoieSuite();
    void signale(int kind, int value);

    SerialControl m_control;
    QList<AdresseTelephonie> m_adresses;
    bool m_adressesLues = false;
    Gestionnaire m_gestionnaire;
    int m_port = 0;
    QString m_numero;
    Phase m_phase = Phase::Repos;
    FinAppel m_fin = FinAppel::Aucune;
    QByteArray m_ligne;
    bool m_dle = false;
    QStringList m_aJouer; // AT+VTS digit runs still to send
    bool m_tonalites = false; // an AT+VTS is playing
    bool m_detection = false;
    // Result lines collected by commande().
    QStringList m_reponses;
};

// The voice modems as listed by ModemV253 (names and ports).
QList<AdresseTelephonie> ListeModemsV253();

// Keeps only the characters a dial string may carry (0-9, *, #, A-D, and
// the pause ","); blanks and separators of a written number go.
QString NumeroNumerotable(const QString &numero);
