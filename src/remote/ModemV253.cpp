/*
 * Drives a voice modem on a serial port for one outgoing call and lists the machine's voice
 * modems. ListeModemsV253 merges the ports named in the ini file with ports whose device reports
 * voice class 8. A call goes through creeAppel, then connecte, which dials without waiting. After
 * that, each traiteEvenements call feeds serial bytes to recoit. recoit splits them into result
 * lines for ligne and DLE-shielded codes, and those move m_phase from Repos through Numerotation
 * and Connecte to Fini. DTMF digits are queued in m_aJouer and sent one AT+VTS at a time, each
 * waiting for its OK.
 */
#include "ModemV253.h"

#include "programmer/PortTable.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/ProfileFile.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace {
// Data-link escape: the next byte received is a shielded code (DTMF digit or line tone), not text.
constexpr char Dle = 0x10;
constexpr int RepliqueMs = 1000; // a modem answers an AT command within this
constexpr int SondageMs = 400; // a port that is no modem stays silent this long
// Serial settings string: 115200 baud, no parity, 8 data bits, 1 stop bit.
const char VitesseModem[] = "115200,N,8,1";

// Scales a wait by the user's timeout factor, never below 50 ms. With factor 2, SondageMs gives
// 800 ms; with factor 0.1 it gives 40, raised to 50.
int attenteMs(int ms)
{
    return qMax(50, int(ms * Parametres().facteurTimeOut));
}

bool estChiffreDTMF(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'D') || c == u'*' || c == u'#';
}

// Reads the modem's lines until a final result or the deadline.
QStringList litReponses(SerialLine &line, int ms)
{
    // Bytes are buffered until a '\n' arrives. trimmed() drops the '\r' and blanks, and empty
    // lines are skipped.
    QStringList lignes;
    QByteArray tampon;
    QDeadlineTimer limite(ms);
    while (!limite.hasExpired()) {
        if (line.bytesAvailable() == 0 && !line.waitForBytes(1, limite))
            break;
        tampon.append(line.read(line.bytesAvailable()));
        qsizetype fin;
        while ((fin = tampon.indexOf('\n')) >= 0) {
            const QString texte = QString::fromLatin1(tampon.left(fin)).trimmed();
            tampon.remove(0, fin + 1);
            if (texte.isEmpty())
                continue;
            lignes.append(texte);
            if (texte == u"OK" || texte == u"ERROR")
                return lignes;
        }
        // A run of more than 1024 bytes with no line end is dropped, so noise cannot grow the
        // buffer forever.
        if (tampon.size() > 1024)
            tampon.clear();
    }
    return lignes;
}

// Opens the port and switches echo off. Only a device that answers OK within the short probe wait
// is asked for its classes, so a silent port costs about SondageMs.
bool estModemVocal(int port)
{
    SerialControl control;
    control.settings = QString::fromLatin1(VitesseModem);
    if (OpenPort(Parametres().modeLiaison, port, control) != 0)
        return false;
    SerialLine &line = *control.line();
    line.clearInput();
    line.write("ATE0\r");
    bool vocal = false;
    if (litReponses(line, attenteMs(SondageMs)).contains(u"OK")) {
        line.write("AT+FCLASS=?\r");
        for (const QString &texte : litReponses(line, attenteMs(RepliqueMs))) {
            // Only lines made solely of class-list characters are read, which skips echoes and
            // other text. "(0,1,2,8)" loses its brackets and splits into 0,1,2,8, and the 8 makes
            // it vocal.
            static const QRegularExpression classes(QStringLiteral("^[0-9.,()\\- ]+$"));
            if (!classes.match(texte).hasMatch())
                continue;
            for (const QString &classe : QString(texte).remove(u'(').remove(u')').split(u','))
                vocal = vocal || classe.trimmed() == u"8";
        }
    }
    ClosePort(control);
    return vocal;
}
} // namespace

// Upper-cases first, so "a" becomes the DTMF digit A. Example: "01 23-45,6" gives "012345,6".
QString NumeroNumerotable(const QString &numero)
{
    QString sortie;
    for (QChar c : numero.toUpper())
        if (estChiffreDTMF(c) || c == u',')
            sortie.append(c);
    return sortie;
}

QList<AdresseTelephonie> ListeModemsV253()
{
    QList<AdresseTelephonie> liste;
    QList<int> nommes;
    // Entries read like Name=COM3, matched case-insensitively. A value that is not COMn, or whose
    // port lies outside 1..PortTable::MaxPort, is skipped.
    const ProfileFile &ini = CachedProfile(DataFolder::iniFile());
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &nom : ini.keys(QStringLiteral("Modems"))) {
        const auto trouve = com.match(ini.value(QStringLiteral("Modems"), nom).trimmed());
        const int port = trouve.hasMatch() ? trouve.captured(1).toInt() : 0;
        if (port < 1 || port > PortTable::MaxPort)
            continue;
        liste.append({ nom, QString::fromLatin1(FournisseurModem), port });
        nommes.append(port);
    }
    const QMap<int, QString> table = PortTable::entries();
    // Ports already named and the programmer's port are not probed. Every other port in the table
    // is opened in turn, so the listing can take several probe waits.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const int port = it.key();
        if (nommes.contains(port) || port == Parametres().portProg)
            continue;
        if (estModemVocal(port))
            liste.append({ QStringLiteral("Modem COM%1").arg(port), QString::fromLatin1(FournisseurModem), port });
    }
    return liste;
}

ModemV253::ModemV253()
{
    m_control.settings = QString::fromLatin1(VitesseModem);
}

ModemV253::~ModemV253()
{
    arrete();
}

bool ModemV253::initialise()
{
    // Nothing to prepare: each port is opened only when a call is placed.
    return true;
}

QList<AdresseTelephonie> ModemV253::adresses()
{
    // The listing probes ports, so it runs once per object and the result is reused.
    if (!m_adressesLues) {
        m_adresses = ListeModemsV253();
        m_adressesLues = true;
    }
    return m_adresses;
}

bool ModemV253::creeAppel(int position, const QString &numero)
{
    const QList<AdresseTelephonie> liste = adresses();
    // position counts from 1. A new call is refused while one is dialling or connected, but a
    // finished one (Fini) may be replaced.
    if (position < 1 || position > liste.size() || m_phase == Phase::Numerotation || m_phase == Phase::Connecte)
        return false;
    m_numero = NumeroNumerotable(numero);
    if (m_numero.isEmpty())
        return false;
    m_port = liste[position - 1].port;
    // Returns a finished call to Repos so connecte accepts it, and clears the last end reason.
    m_phase = Phase::Repos;
    m_fin = FinAppel::Aucune;
    return true;
}

bool ModemV253::commande(const QByteArray &at, int ms)
{
    SerialLine *line = m_control.line();
    if (!line)
        return false;
    line->write(at + '\r');
    // Each command overwrites m_reponses. Success requires an OK line before the scaled deadline;
    // ERROR or silence give false.
    m_reponses = litReponses(*line, attenteMs(ms));
    return m_reponses.contains(u"OK");
}

bool ModemV253::connecte()
{
    // Requires a prepared call (creeAppel set m_port) that has not yet been placed.
    if (m_port == 0 || m_phase != Phase::Repos)
        return false;
    if (OpenPort(Parametres().modeLiaison, m_port, m_control) != 0)
        return false;
    // Old bytes and all per-call parse state are cleared, so a previous call's partial line or
    // pending digits cannot leak in.
    m_control.line()->clearInput();
    m_ligne.clear();
    m_dle = false;
    m_aJouer.clear();
    m_tonalites = false;
    m_detection = false;
    if (!commande("ATE0", RepliqueMs) || !commande("AT+FCLASS=8", RepliqueMs)) {
        ClosePort(m_control);
        return false;
    }
    // ATD is written without waiting. Its result (VCON, OK, BUSY…) arrives later through
    // traiteEvenements and ligne.
    m_control.line()->write("ATD" + m_numero.toLatin1() + '\r');
    m_phase = Phase::Numerotation;
    signale(EvenementEtatAppel, EtatAppel::EnCours);
    return true;
}

bool ModemV253::genereChiffres(const QString &chiffres)
{
    if (m_phase != Phase::Connecte)
        return false;
    QString filtres;
    for (QChar c : chiffres.toUpper())
        if (estChiffreDTMF(c))
            filtres.append(c);
    // Splits into runs of ChiffresParCommande: 20 digits become one run of 16 and one of 4.
    for (qsizetype at = 0; at < filtres.size(); at += ChiffresParCommande)
        m_aJouer.append(filtres.mid(at, ChiffresParCommande));
    envoieSuite();
    return true;
}

bool ModemV253::detecteChiffres()
{
    if (m_phase != Phase::Connecte)
        return false;
    m_detection = true;
    return true;
}

// Sends one queued run only when none is playing. m_tonalites stays set until ligne sees the OK
// that ends it. "123" becomes "AT+VTS=1,2,3\r".
void ModemV253::envoieSuite()
{
    SerialLine *line = m_control.line();
    if (m_tonalites || m_aJouer.isEmpty() || !line || m_phase != Phase::Connecte)
        return;
    const QString suite = m_aJouer.takeFirst();
    QByteArray at = "AT+VTS=";
    for (qsizetype i = 0; i < suite.size(); ++i) {
        if (i)
            at.append(',');
        at.append(char(suite[i].toLatin1()));
    }
    m_tonalites = true;
    line->write(at + '\r');
}

void ModemV253::signale(int kind, int value)
{
    // The handler may be empty; arrete clears it so no event follows.
    if (m_gestionnaire)
        m_gestionnaire(kind, value);
}

void ModemV253::termine(FinAppel fin)
{
    // Only a call in progress ends. Later hang-up reports therefore raise no second Deconnecte and
    // keep the first reason.
    if (m_phase != Phase::Numerotation && m_phase != Phase::Connecte)
        return;
    m_phase = Phase::Fini;
    m_fin = fin;
    m_aJouer.clear();
    m_tonalites = false;
    signale(EvenementEtatAppel, EtatAppel::Deconnecte);
}

void ModemV253::ligne(const QString &texte)
{
    // Outside dialling, OK acknowledges the AT+VTS that was playing and starts the next queued
    // run.
    if (texte == u"OK" && m_phase != Phase::Numerotation) {
        if (m_tonalites) {
            m_tonalites = false;
            envoieSuite();
        }
    } else if (texte == u"VCON" || texte == u"OK" || texte.startsWith(u"CONNECT")) {
        // Some modems end the voice dialling with OK once the far end
        // answers, others with VCON.
        if (m_phase == Phase::Numerotation) {
            m_phase = Phase::Connecte;
            signale(EvenementEtatAppel, EtatAppel::Connecte);
        }
    } else if (texte == u"BUSY") {
        termine(FinAppel::Occupe);
    } else if (texte == u"NO ANSWER") {
        termine(FinAppel::PasDeReponse);
    } else if (texte == u"NO CARRIER") {
        termine(m_phase == Phase::Numerotation ? FinAppel::Refuse : FinAppel::Raccroche);
    } else if (texte == u"NO DIALTONE" || texte == u"NO DIAL TONE") {
        termine(FinAppel::PasDeTonalite);
    } else if (texte == u"ERROR") {
        // An ERROR after dialling ends the call as refused; at any phase it drops the digits still
        // queued.
        if (m_phase == Phase::Numerotation)
            termine(FinAppel::Refuse);
        m_tonalites = false;
        m_aJouer.clear();
    }
}

void ModemV253::recoit(QByteArrayView octets)
{
    for (const char octet : octets) {
        // The byte after DLE is a code, not text. Digits are reported only once detecteChiffres
        // was called on a connected call.
        if (m_dle) {
            m_dle = false;
            const QChar code = QChar::fromLatin1(octet);
            if (estChiffreDTMF(code)) {
                if (m_detection && m_phase == Phase::Connecte)
                    signale(EvenementChiffre, code.unicode());
            } else if (m_phase == Phase::Connecte && (octet == 'b' || octet == 'd' || octet == 'l')) {
                termine(FinAppel::Raccroche); // busy tone, dial tone, loop interrupted: the far end hung up
            }
            continue;
        }
        if (octet == Dle) {
            m_dle = true;
        } else if (octet == '\r' || octet == '\n') {
            const QString texte = QString::fromLatin1(m_ligne).trimmed();
            m_ligne.clear();
            // Lines starting with "AT" are echoed commands and are ignored. Text is capped at 256
            // bytes per line.
            if (!texte.isEmpty() && !texte.startsWith(u"AT"))
                ligne(texte);
        } else if (m_ligne.size() < 256) {
            m_ligne.append(octet);
        }
    }
}

void ModemV253::traiteEvenements(int maxMs)
{
    SerialLine *line = m_control.line();
    if (!line)
        return;
    // Waits at most maxMs (negatives count as 0) for a first byte, then takes everything
    // available.
    if (line->bytesAvailable() == 0)
        line->waitForBytes(1, QDeadlineTimer(qMax(0, maxMs)));
    const QByteArray octets = line->read(line->bytesAvailable());
    if (!octets.isEmpty())
        recoit(octets);
    // A failed line ends the call as LignePerdue, with its event, and releases the port.
    if (line->failed()) {
        termine(FinAppel::LignePerdue);
        ClosePort(m_control);
    }
}

void ModemV253::arrete()
{
    // The handler is dropped first, so nothing below reports an event.
    m_gestionnaire = nullptr;
    if (m_control.isOpen()) {
        if (m_phase == Phase::Numerotation || m_phase == Phase::Connecte) {
            // Stale input is cleared so commande's wait for OK after ATH is not satisfied by older
            // lines.
            m_control.line()->clearInput();
            commande("ATH", RepliqueMs);
        }
        ClosePort(m_control);
    }
    // A call that was still active counts as hung up. An earlier end reason is kept.
    if (m_phase == Phase::Numerotation || m_phase == Phase::Connecte)
        m_fin = FinAppel::Raccroche;
    m_phase = Phase::Repos;
    m_aJouer.clear();
    m_tonalites = false;
    m_detection = false;
}
