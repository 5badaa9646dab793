/*
 * Builds the data of the telephone-line unit's commands and runs each one as a request and its
 * reply over a call held by ControleTAPI. Every command goes through echange, which calls
 * EnvoieTrame, AttendReponse and VerifieReponse in that order. The state they share is
 * controle.reception. EnvoieTrame stores the expected challenge and resets the reception,
 * AttendReponse sizes its buffer, and the controller's Evenement fills it with digits in between.
 * A command only sends when the call is already connected and not aborted.
 */
#include "CommandesRTC.h"

#include "model/FormesTexte.h"
#include "programmer/PackNom.h"
#include "programmer/StreamCipher.h"
#include "startup/Parametres.h"
#include "update/ImageCarte.h"

bool EnvoieTrame(ControleTAPI &controle, quint8 adresse, quint8 commande, QByteArrayView donnees)
{
    const quint8 aleatoire = RandomByte();
    const QByteArray trame = BuildFrame(LoadKey(1), adresse, commande, aleatoire, donnees);
    controle.reception.challenge = ChallengeFor(aleatoire);
    Telephony *service = controle.service();
    if (controle.etatAppel != EtatAppel::Connecte || controle.abandon || !service)
        return false;
    if (!service->genereChiffres(CodeChiffres(trame)))
        return false;
    service->detecteChiffres();
    // The reset comes after the digits are played, so the count starts from zero for the reply.
    controle.reception.remiseAZero();
    return true;
}

bool AttendReponse(ControleTAPI &controle, double secondes, int count)
{
    ReceptionDTMF &reception = controle.reception;
    // The count is clamped to 0 – 255, and the buffer holds one byte more than that.
    reception.attendu = qBound(0, count, 255);
    reception.tampon = QByteArray(reception.attendu + 1, '\0');
    // The limit is seconds × the time-out factor × 1000 ms: 60 s with a factor of 1.5 gives 90000
    // ms.
    const QDeadlineTimer limite(qint64(secondes * double(Parametres().facteurTimeOut) * 1000.0));
    if (!controle.Attend(limite, [&] { return reception.recu >= reception.attendu; }))
        return false;
    // Only the count is cleared; the buffer keeps its bytes for VerifieReponse.
    reception.recu = 0;
    return true;
}

int VerifieReponse(ControleTAPI &controle, int count, Trame &trame)
{
    return VerifieReponse(controle.reception, count, trame);
}

QByteArray CodeMotDePasse(const QString &motDePasse)
{
    QByteArray octets(4, char(0xFF));
    const QString texte = motDePasse.left(8);
    for (qsizetype paire = 0; paire * 2 < texte.size(); ++paire) {
        const int fort = texte[paire * 2].digitValue() & 0x0F;
        const int faible = paire * 2 + 1 < texte.size() ? texte[paire * 2 + 1].digitValue() & 0x0F : 0x0F;
        // "1234" gives FF FF 34 12 and "123" gives FF FF 3F 12. A non-digit has digitValue -1,
        // which the mask turns into 0xF.
        octets[3 - paire] = char((fort << 4) | faible);
    }
    return octets;
}

QString TexteQuartets(QByteArrayView quatreOctets)
{
    QString texte;
    for (qsizetype i = quatreOctets.size() - 1; i >= 0; --i) {
        const quint8 octet = quint8(quatreOctets[i]);
        // left(1) keeps the first decimal digit of the nibble: 0x3C gives "31".
        texte.append(QString::number(octet >> 4).left(1));
        texte.append(QString::number(octet & 0x0F).left(1));
    }
    return texte;
}

QByteArray HandsetBCD(const QString &combine)
{
    // 51234 → 1234 → the text "1234" read in base 16 → 0x1234 → bytes 34 12. A short number such
    // as 56 gives 56 00.
    const quint16 bcd = quint16(QString::number(NumeroCombineRTC(combine) % 10000).toUInt(nullptr, 16));
    const char octets[] = { char(bcd & 0xFF), char(bcd >> 8) };
    return QByteArray(octets, 2);
}

QByteArray DonneesParamCles(bool porte1, const QString &semaine, const std::array<QString, 3> &plages)
{
    // The key record's own coding of the week and ranges, taken from a
    // record written in a scratch slot.
    EnregistrementCle cle;
    cle.serie = QStringLiteral("00000000");
    cle.semaine = semaine;
    for (size_t n = 0; n < 3; ++n) {
        cle.debut[n] = DebutPlage(plages[n]).toString();
        cle.fin[n] = FinPlage(plages[n]).toString();
    }
    QByteArray enregistrement(ImageCarte::TailleCle, '\0');
    EcritCle(enregistrement, 0, 1, cle);
    // Takes the 13 bytes that start at offset 5 of the written record, after the door flag.
    return char(porte1 ? 1 : 0) + enregistrement.mid(5, 13);
}

QByteArray DonneesFiche(const QString &combine, const QString &telephone, const FicheEnvoyee &fiche)
{
    QByteArray appel = CodeNumero(fiche.appel);
    // A call number that CodeNumero codes as FF FF is sent as 00 00.
    if (appel == QByteArray(2, char(0xFF)))
        appel = QByteArray(2, '\0');
    return appel + CodeTelephone(telephone) + PackNom12(fiche.groupe, fiche.nom, fiche.id) + HandsetBCD(combine);
}

IdentiteCentrale DecodeIdentite(QByteArrayView d)
{
    IdentiteCentrale identite;
    // Fewer than 19 bytes leaves every field at its default.
    if (d.size() < 19)
        return identite;
    // A 16-bit little-endian value at that offset.
    const auto u16 = [&](int at) { return int(quint8(d[at])) | (int(quint8(d[at + 1])) << 8); };
    identite.echo = TexteQuartets(d.sliced(0, 4));
    // Bytes 4 – 6 are not read.
    identite.texte2 = TexteQuartets(d.sliced(7, 4));
    identite.nbCle = u16(11);
    identite.nbFiche = u16(13);
    identite.crcCle = quint8(d[15]);
    identite.crcFiche = quint8(d[16]);
    identite.idDorvane = QString::number(u16(17));
    return identite;
}

namespace {
// One request and its reply: 0 a good reply echoing the command; 1 no
// reply in time; -1 not sent or a reply failing the checks.
int echange(
    ControleTAPI &controle, quint8 commande, QByteArrayView donnees, int longueur, double secondes, Trame &reponse)
{
    if (!EnvoieTrame(controle, AdresseCentraleRTC, commande, donnees))
        return -1;
    if (!AttendReponse(controle, secondes, longueur))
        return 1;
    // The reply must also come from the same address and echo the same command.
    if (VerifieReponse(controle, longueur, reponse) != ReponseBonne || reponse.adresse != AdresseCentraleRTC
        || reponse.commande != commande)
        return -1;
    return 0;
}

// Commands whose reply's first byte says acknowledged (not 0) or refused.
int modification(ControleTAPI &controle, QByteArrayView donnees, double secondes)
{
    Trame reponse;
    const int resultat = echange(controle, CommandeRTC::Modifie, donnees, 6, secondes, reponse);
    if (resultat != 0)
        return resultat;
    // An empty reply is treated as a refusal, the same as a first byte of 0.
    return reponse.donnees.isEmpty() || reponse.donnees[0] == 0 ? 2 : 0;
}
} // namespace

int IdentifieCentrale(ControleTAPI &controle, const QString &motDePasse, IdentiteCentrale &identite)
{
    Trame reponse;
    const int resultat = echange(
        controle, CommandeRTC::Identifie, CodeMotDePasse(motDePasse), 24, CommandeRTC::AttenteCourte, reponse);
    if (resultat != 0)
        return resultat;
    identite = DecodeIdentite(reponse.donnees);
    // The refusal echo counts as a wrong password only when that text was not itself the password
    // sent.
    if (identite.echo == QLatin1String(EchoRefus) && motDePasse != QLatin1String(EchoRefus))
        return 2;
    return 0;
}

int EcritIDDorvane(ControleTAPI &controle, quint16 id)
{
    Trame reponse;
    const char octets[] = { char(id & 0xFF), char(id >> 8) };
    const QByteArray donnees(octets, 2);
    // Only a good reply gives 1. No reply, a refused send and a failed check all give -1.
    return echange(controle, CommandeRTC::EcritID, donnees, 5, CommandeRTC::AttenteCourte, reponse) == 0 ? 1 : -1;
}

int RazCentrale(ControleTAPI &controle, quint8 quoi)
{
    return modification(controle, QByteArray(1, char(quoi)), CommandeRTC::AttenteCourte);
}

int SupprimeFichesAppart(ControleTAPI &controle, const QString &combine)
{
    // Data: the subcommand byte, then the handset in BCD.
    return modification(controle, char(CommandeRTC::SupprimeFiches) + HandsetBCD(combine), CommandeRTC::AttenteCourte);
}

namespace {
QByteArray donneesCles(quint8 operation, const QStringList &series)
{
    // The operation byte, then each serial number coded in turn.
    QByteArray donnees(1, char(operation));
    for (const QString &serie : series)
        donnees.append(CodeSerie(serie));
    return donnees;
}
} // namespace

int AjouteCles(ControleTAPI &controle, const QStringList &series)
{
    // More than 30 serial numbers are rejected without sending anything.
    if (series.size() > CommandeRTC::ClesParTrame)
        return -1;
    // Refusal (2) and no reply (1) are both turned into -1.
    return modification(controle, donneesCles(CommandeRTC::AjouteCles, series), CommandeRTC::AttenteLongue) == 0 ? 0
                                                                                                                 : -1;
}

int SupprimeCles(ControleTAPI &controle, const QStringList &series)
{
    if (series.size() > CommandeRTC::ClesParTrame)
        return -1;
    return modification(controle, donneesCles(CommandeRTC::SupprimeCles, series), CommandeRTC::AttenteLongue);
}

int EcritParamCles(ControleTAPI &controle, bool porte1, const QString &semaine, const std::array<QString, 3> &plages)
{
    const QByteArray donnees = char(CommandeRTC::ParamCles) + DonneesParamCles(porte1, semaine, plages);
    return modification(controle, donnees, CommandeRTC::AttenteLongue) == 0 ? 0 : -1;
}

int AjouteFiches(
    ControleTAPI &controle, const QString &combine, const QString &telephone, const QList<FicheEnvoyee> &fiches)
{
    QByteArray donnees(1, char(CommandeRTC::AjouteFiches));
    for (const FicheEnvoyee &fiche : fiches)
        donnees.append(DonneesFiche(combine, telephone, fiche));
    // The size is checked after every record is added, so too many records send nothing.
    if (donnees.size() > MaxFrameData)
        return -1;
    return modification(controle, donnees, CommandeRTC::AttenteLongue);
}
