/*
 * Helpers for talking to a unit over the direct cable. They check typed port, address and code,
 * open the cable, read the unit's memory image, turn the image's key records into tab-separated
 * lines, and fill key records from a CCentrale. LitCentraleDirecte and MetAJourCentraleDirecte set
 * EtatCom's byte counters before calling ReadMemory or WriteMemory. MetAJourCentraleDirecte reads
 * the image, fills its key records, and writes that same image back, unless a stop arrived after
 * the read.
 */
#include "CentraleDirecte.h"

#include "ImageMemoire.h"

#include "model/CAppart.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "programmer/Frames.h"
#include "programmer/SerialControl.h"
#include "programmer/SerialLine.h"
#include "programmer/StreamCipher.h"
#include "programmer/TransfertMemoire.h"
#include "startup/CodePage.h"
#include "startup/EtatCom.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

namespace {
// True only for a nonempty string of ASCII digits 0 to 9.
bool chiffres(QStringView texte)
{
    return !texte.isEmpty() && std::all_of(texte.begin(), texte.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Zero-pads to two digits, so 7 gives "07". A value of 100 or more keeps all three digits.
QString deux(quint8 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Waits while keeping serial traffic pumped. It sleeps in slices clamped between 1 ms and
// PumpSliceMs until the deadline passes.
void attends(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        PumpSerial();
        QThread::msleep(quint32(qBound(qint64(1), deadline.remainingTime(), qint64(PumpSliceMs))));
    }
}

// Reads two characters starting at from. Non-numeric text gives 0 and the result is clamped to
// 0..255; with "08:30-12:00" and from 3 it returns 30.
quint8 nombre(const QString &texte, int from)
{
    return quint8(qBound(0, texte.mid(from, 2).toInt(), 255));
}
} // namespace

bool LitPortSaisi(const QString &texte, int &port, QString &texteSauve)
{
    // Accepts "COM3", "com12" or a bare "3", with 1 to 3 digits; "COM" alone fails. The saved text
    // keeps the typed prefix, or gets "Com" added, so "7" gives port 7 and "Com7".
    const bool prefixe = texte.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
    const QString nombreTexte = prefixe ? texte.mid(3) : texte;
    if (!chiffres(nombreTexte) || nombreTexte.size() > 3)
        return false;
    port = nombreTexte.toInt();
    texteSauve = prefixe ? texte : QStringLiteral("Com") + texte;
    return true;
}

bool AdresseCentraleValide(const QString &texte, int &adresse)
{
    // Accepts 1 to 3 digits with a value from 1 to 250. "007" passes as 7, while "0" and "251"
    // fail.
    if (!chiffres(texte) || texte.size() > 3)
        return false;
    adresse = texte.toInt();
    return adresse >= 1 && adresse <= 250;
}

bool CodeCentraleValide(const QString &texte)
{
    // A code has 4 to 8 digits.
    return texte.size() >= 4 && texte.size() <= 8 && chiffres(texte);
}

QStringList LignesClesVirdel(const QByteArray &image)
{
    QStringList lignes;
    // Records are read from 1 up to the key maximum. Reading stops at the first record that fails
    // or whose serial is "FFFFFFFF", and records after it are ignored.
    for (int k = 1; k <= MaxClesVirdel; ++k) {
        CleVirdel cle;
        if (!LitCleVirdel(image, k, cle) || cle.serie == QLatin1String("FFFFFFFF"))
            break;
        // Each line holds the serial, the week, three ranges written HH:MM-HH:MM from four bytes
        // each (8,30,12,0 gives "08:30-12:00"), then one door field per door.
        QStringList champs { cle.serie, cle.semaine };
        for (int p = 0; p < 3; ++p) {
            const auto &b = cle.plages;
            champs.append(
                deux(b[4 * p]) + u':' + deux(b[4 * p + 1]) + u'-' + deux(b[4 * p + 2]) + u':' + deux(b[4 * p + 3]));
        }
        for (int porte : cle.portes)
            champs.append(porte == 1 ? QStringLiteral("X") : QString());
        lignes.append(champs.join(u'\t'));
    }
    return lignes;
}

QByteArray TexteClesVirdel(const QByteArray &image)
{
    QByteArray texte;
    for (const QString &ligne : LignesClesVirdel(image)) {
        // Each line is encoded in the current code page and ends with CRLF.
        CurrentCodePage().encodeAppend(ligne, texte);
        texte.append("\r\n");
    }
    return texte;
}

int RempliClesVirdel(QByteArray &image, const CCentrale &centrale)
{
    QList<const CCle *> cles;
    // Collects every key with a nonempty serial across all flats, using 1-based indexes and
    // skipping null flats and keys.
    for (qint32 a = 1; a <= centrale.GetNbAppart(); ++a) {
        const CAppart *appart = centrale.GetAppart(a);
        for (qint32 c = 1; appart && c <= appart->GetNbCle(); ++c) {
            const CCle *cle = appart->GetCle(c);
            if (cle && !cle->GetSerie().isEmpty())
                cles.append(cle);
        }
    }
    // Sorts by serial text, so "100" comes before "20". The sort is stable, so equal serials keep
    // their flat order.
    std::stable_sort(
        cles.begin(), cles.end(), [](const CCle *a, const CCle *b) { return a->GetSerie() < b->GetSerie(); });
    int ecrites = 0;
    for (const CCle *cle : cles) {
        // Keys past the maximum are dropped. Slots are numbered ecrites+1, so a key EcritCleVirdel
        // rejects leaves no gap, and the return value counts only accepted keys.
        if (ecrites >= MaxClesVirdel)
            break;
        CleVirdel v;
        v.serie = cle->GetSerie();
        for (int p = 0; p < 4; ++p)
            v.portes[p] = cle->GetBoolporte(p + 1) ? 1 : 0;
        v.semaine = cle->GetSemaine();
        for (int n = 0; n < 3; ++n) {
            const QString plage = cle->GetPlageHoraire(n + 1);
            for (int i = 0; i < 4; ++i)
                v.plages[4 * n + i] = nombre(plage, 3 * i);
        }
        if (EcritCleVirdel(image, ecrites + 1, v))
            ++ecrites;
    }
    return ecrites;
}

int OuvreCableDirect(SerialControl &control, int port)
{
    // Closes any port still open on this control before opening the new one.
    ClosePort(control);
    const int erreur = OpenPort(0, port, control);
    if (erreur != 0)
        return erreur;
    if (SerialLine *line = control.line())
        line->write(QByteArray(13, '\0'));
    attends(100);
    ViderEntree(control);
    return 0;
}

int LitCentraleDirecte(SerialControl &control, int adresse, const QString &code, QByteArray &image)
{
    EtatCommunication &etat = EtatCom();
    etat.octetsFaits = 0;
    // The total is set to the full memory size before the read, so progress is measured against
    // it.
    etat.octetsTotal = TailleMemoireCentrale;
    return ReadMemory(control, LoadKey(1), quint8(adresse), code, EtatEchange::Lecture, 3, image);
}

int MetAJourCentraleDirecte(SerialControl &control, int adresse, const QString &code, const CCentrale &centrale,
    int *ecrites, const std::function<void()> &avantEcriture)
{
    EtatCommunication &etat = EtatCom();
    etat.octetsFaits = 0;
    // The first read counts its progress against 256 bytes, and the write later counts against the
    // full memory size.
    etat.octetsTotal = 256;
    QByteArray image;
    const Cle key = LoadKey(1);
    int resultat = ReadMemory(control, key, quint8(adresse), code, EtatEchange::Lecture, 4, image);
    if (resultat != 0)
        return resultat;
    const int n = RempliClesVirdel(image, centrale);
    if (ecrites)
        *ecrites = n;
    // A stop during the read prevents any write and returns -1; *ecrites has already been set.
    if (etat.etat == EtatEchange::Stop)
        return -1;
    // Runs after the image is filled and before any byte is written.
    if (avantEcriture)
        avantEcriture();
    etat.octetsFaits = 0;
    etat.octetsTotal = TailleMemoireCentrale;
    // The counters are reset and the state switched to Ecriture, so write progress starts from
    // zero.
    etat.etat = EtatEchange::Ecriture;
    return WriteMemory(control, key, quint8(adresse), code, EtatEchange::Ecriture, 3, image);
}
