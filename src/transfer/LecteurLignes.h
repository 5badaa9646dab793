#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

// The lines of a text read piece by piece: a line ends at CR, at LF or at
// CR LF (the three may be mixed in one file), and the last line needs no
// end. A line longer than the bound is reported as such and skipped
// without being held, so memory stays bounded whatever the input.
class LecteurLignes {
public:
    LecteurLignes(QIODevice &source, qsizetype longueurMax);

    enum class Lu { Ligne, TropLongue, Fin };
    // The next line; ligne() holds it (without its end) until the next call.
    Lu suivante();
    QByteArrayView ligne() const { return m_ligne; }
    // Bytes taken from the source so far.
    qint64 consommes() const { return m_consommes; }
    // False when the source reported an error.
    bool sansErreur() const { return !m_erreur; }

private:
    bool remplit();
    qsizetype finDeLigne(qsizetype depuis) const;
    void passeFin(qsizetype fin);
    void sauteReste();

    QIODevice &m_source;
    qsizetype m_max;
    QByteArray m_tampon;
    qsizetype m_debut = 0; // first byte not yet given out
    QByteArrayView m_ligne;
    qint64 m_consommes = 0;
    bool m_finSource = false;
    bool m_erreur = false;
    bool m_apresCR = false; // the last line ended with CR: a LF next belongs to it
};
