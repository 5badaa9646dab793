/*
 * Splits a QIODevice's bytes into lines ended by CR, LF or CR LF, reading 64 KiB pieces into one
 * buffer whose given-out front is dropped at each refill. suivante drives the work. finDeLigne
 * finds the earliest end in the part not yet scanned, and passeFin steps past it, remembering a CR
 * so that a LF at the start of the next call is swallowed. remplit appends a piece or marks the
 * source ended, and sauteReste discards an overlong line piece by piece. ligne() views the buffer,
 * so the next refill invalidates it.
 */
#include "LecteurLignes.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {
// Since pending bytes never exceed m_max before a refill, the buffer stays under m_max plus one
// piece.
constexpr qint64 Morceau = 64 * 1024;
} // namespace

LecteurLignes::LecteurLignes(QIODevice &source, qsizetype longueurMax)
    : m_source(source)
    , m_max(longueurMax)
{
}

bool LecteurLignes::remplit()
{
    if (m_finSource)
        return false;
    // What was given out goes; a piece of the source is appended.
    m_tampon.remove(0, m_debut);
    m_debut = 0;
    const qsizetype avant = m_tampon.size();
    m_tampon.resize(avant + Morceau);
    const qint64 n = m_source.read(m_tampon.data() + avant, Morceau);
    // A negative read (error) counts as zero bytes kept.
    m_tampon.resize(avant + std::max<qint64>(n, 0));
    if (n <= 0) {
        m_finSource = true;
        m_erreur = n < 0;
        return false;
    }
    m_consommes += n;
    return true;
}

qsizetype LecteurLignes::finDeLigne(qsizetype depuis) const
{
    const char *debut = m_tampon.constData() + depuis;
    const size_t n = size_t(m_tampon.size() - depuis);
    const auto *lf = static_cast<const char *>(std::memchr(debut, '\n', n));
    // CR is searched only before the first LF, so the earliest end wins: in "ab\ncd\r" the LF at 2
    // is found.
    const auto *cr = static_cast<const char *>(std::memchr(debut, '\r', lf ? size_t(lf - debut) : n));
    const char *fin = cr ? cr : lf;
    return fin ? depuis + (fin - debut) : -1;
}

void LecteurLignes::passeFin(qsizetype fin)
{
    m_apresCR = m_tampon[fin] == '\r';
    m_debut = fin + 1;
}

void LecteurLignes::sauteReste()
{
    for (;;) {
        // All buffered bytes belong to the overlong line; remplit then drops them.
        m_debut = m_tampon.size(); // dropped unread
        if (!remplit())
            return;
        const qsizetype fin = finDeLigne(m_debut);
        if (fin >= 0) {
            passeFin(fin);
            return;
        }
    }
}

LecteurLignes::Lu LecteurLignes::suivante()
{
    m_ligne = {};
    if (m_apresCR) {
        m_apresCR = false;
        // The CR was the buffer's last byte, so one more piece is needed to see whether a LF
        // follows.
        if (m_debut == m_tampon.size())
            remplit();
        if (m_debut < m_tampon.size() && m_tampon[m_debut] == '\n')
            ++m_debut;
    }
    qsizetype depuis = m_debut;
    for (;;) {
        const qsizetype fin = finDeLigne(depuis);
        if (fin >= 0) {
            // Measured from m_debut, not depuis, because bytes scanned on earlier rounds belong to
            // this line.
            const qsizetype longueur = fin - m_debut;
            if (longueur > m_max) {
                passeFin(fin);
                return Lu::TropLongue;
            }
            m_ligne = QByteArrayView(m_tampon).sliced(m_debut, longueur);
            passeFin(fin);
            return Lu::Ligne;
        }
        const qsizetype enAttente = m_tampon.size() - m_debut;
        if (enAttente > m_max) {
            sauteReste();
            return Lu::TropLongue;
        }
        if (!remplit()) {
            if (enAttente == 0)
                return Lu::Fin;
            m_ligne = QByteArrayView(m_tampon).sliced(m_debut, enAttente);
            m_debut = m_tampon.size();
            return Lu::Ligne;
        }
        // After remplit, m_debut is 0 and the pending bytes lie at the front, so each byte is
        // searched only once.
        depuis = m_debut + enAttente; // already scanned
    }
}
