/*
 * Helpers for the modem update: stamping the unit's journal from the session's last
 * identification, the countdown tick and its texts, and the bound on failed calls read from the
 * ini file.
 */
#include "MajModem.h"

#include "MajRTC.h"

#include "model/CCentrale.h"
#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"
#include "startup/Textes.h"
#include "update/ImageCarte.h"

void StampeJournalModem(CCentrale &centrale, const CMAJRTC &session)
{
    TamponJournal tampon;
    // The identifier is held as text; toUShort gives 0 when it is not a whole number from 0 to
    // 65535.
    tampon.id = session.GetIDDorvane().toUShort();
    tampon.nbCles = session.GetNbCle();
    tampon.crcCles = quint8(session.GetCRCCle());
    tampon.nbFiches = session.GetNbFiche();
    tampon.crcFiches = quint8(session.GetCRCFiche());
    StampeJournal(centrale, tampon);
}

qint32 DecompteSuivant(qint32 restant)
{
    // Example: 7 gives 5, 3, then 1; 1 is below 3 and gives 21, so the countdown never reaches
    // zero.
    return restant < 3 ? restant + 20 : restant - 2;
}

QString TexteTempsRestant(qint32 restant)
{
    return LitMessage(QStringLiteral("Dynamique"), QStringLiteral("TpsResMAJ"),
        QStringLiteral("Temps restant : X1 min X2 s"), CMAJRTC::MinSec(restant));
}

QString TexteTempsEstime(qint32 secondes)
{
    return LitMessage(QStringLiteral("Dynamique"), QStringLiteral("TpsMAJ"),
        QStringLiteral("Temps estimé : X1 min X2 s"), CMAJRTC::MinSec(secondes));
}

int EchecsModemBorne(const QString &texte)
{
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    // " 12 " reads as 12; "0", "1001" and "abc" give 20.
    return ok && n >= 1 && n <= EchecsModemMax ? n : EchecsModemDefaut;
}

int EchecsModem()
{
    return EchecsModemBorne(CachedProfile(DataFolder::iniFile()).value("System", "EchecsModem"));
}
