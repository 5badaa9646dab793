/*
 * Fetches the account page and turns it into the five account fields. LitCompte gets the page
 * through LitPageWeb. DecodePageCompte filters it down to base-16 digits in ChiffresDeLaPage,
 * pairs them into bytes, deciphers them with key set 6 and the leading random byte, checks that
 * byte and splits the text on commas. Every failure yields an empty CompteInternet.
 */
#include "Compte.h"

#include "programmer/StreamCipher.h"
#include "startup/CodePage.h"

#include <QStringList>

namespace {
int ValeurHex(char c)
{
    // Only capitals count, so lower-case a – f are dropped by the filter.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The page's base-16 digits, markup and character references left out.
QByteArray ChiffresDeLaPage(QByteArrayView page)
{
    QByteArray chiffres;
    qsizetype i = 0;
    const qsizetype n = page.size();
    while (i < n) {
        const char c = page[i];
        if (c == '<') {
            const qsizetype fin = page.indexOf('>', i + 1);
            // A '<' that is never closed ends the scan, and the rest of the page is ignored.
            if (fin < 0)
                break;
            i = fin + 1;
            continue;
        }
        if (c == '&') {
            // A reference is "&name;" or "&#123;" within a few characters.
            qsizetype j = i + 1;
            while (j < n && j - i <= 10 && page[j] != ';' && page[j] != '&' && page[j] != '<')
                ++j;
            // Without a ';' close enough, the '&' is just skipped like any non-digit, and the
            // characters after it are scanned as usual.
            if (j < n && page[j] == ';') {
                i = j + 1;
                continue;
            }
        }
        if (ValeurHex(c) >= 0)
            chiffres.append(c);
        ++i;
    }
    return chiffres;
}
} // namespace

CompteInternet DecodePageCompte(QByteArrayView page)
{
    const QByteArray chiffres = ChiffresDeLaPage(page);
    QByteArray octets;
    octets.reserve(chiffres.size() / 2);
    // An odd last digit is dropped.
    for (qsizetype i = 0; i + 1 < chiffres.size(); i += 2)
        octets.append(char(ValeurHex(chiffres[i]) * 16 + ValeurHex(chiffres[i + 1])));
    if (octets.size() < 2)
        return {};
    const quint8 aleatoire = quint8(octets[0]);
    const QByteArray clair = StreamCipher(LoadKey(6), aleatoire, QByteArrayView(octets).sliced(1));
    // A deciphered first byte that differs from the random byte rejects the whole page.
    if (quint8(clair[0]) != aleatoire)
        return {};
    const QStringList champs = CurrentCodePage().decode(QByteArrayView(clair).sliced(1)).split(QLatin1Char(','));
    // No host, no account: nothing of the page is kept.
    if (champs.size() < 5 || champs[0].isEmpty())
        return {};
    // Pieces after the fifth are ignored.
    return { champs[0], champs[1], champs[2], champs[3], champs[4] };
}

CompteInternet LitCompte(
    const ParametresInternet &parametres, bool modeDebug, const PompeTransfert &pompe, ErreurTransfert *erreur)
{
    QByteArray page;
    ErreurTransfert e;
    if (!LitPageWeb(AdressePageCompte(parametres, modeDebug), LimitePageCompteMs, &page, &e, pompe)) {
        // *erreur is written only on a failed request; a page that fails to decode leaves it
        // untouched.
        if (erreur)
            *erreur = e;
        return {};
    }
    return DecodePageCompte(page);
}
