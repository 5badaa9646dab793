#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The event list handed to printing: the rows shown by the viewer (the
// header row of column titles first), four columns each (key, date, event,
// type).

// Destinations of the print command, kept between openings of the dialog.
struct ChoixImpression {
    int mode = 1; // 1 printer, 2 file, 3 preview
    bool annulee = false; // the dialog was left with "Annuler"
    QString fichier; // destination of mode 2
};
ChoixImpression &ImpressionCourante();

// File bytes: each row's texts joined by TAB, lines ending in CR LF, in the
// single-byte code page of the program's files.
QByteArray TexteListe(const QList<QStringList> &lignes);

// The list file written in the system's temporary folder under a unique
// name ("Evts_<serial>_XXXXXX.txt"); empty when it could not be written.
// The caller removes it.
QString EcritListeTemporaire(const QString &serie, const QList<QStringList> &lignes);

// Moves (or copies) the list file to the destination, replacing a file
// there; false when neither worked. The list file is gone afterwards.
bool PlaceListe(const QString &temporaire, const QString &destination);

// Destination path test of the file choice: the folder part must exist, be
// a folder and be writable; a file already there must be writable. On
// refusal the message has been shown (Boite()).
bool TestChemin(const QString &chemin);

// Checks of "OK" with the file destination, in order: empty name, double
// quote, not ".txt", TestChemin, overwrite question. 0 accepted; 1 refused
// (message shown; the file box takes the focus); 2 refused by TestChemin;
// 3 overwriting declined ("Impression Interrompue !!!" shown).
int VerifieFichierImpression(const QString &texte);

// What the head of every printed page of the list says: where the events
// come from (residence, unit and its serial number, as the viewer shows
// them; the medium they were read from), which of them are shown (the
// filters in force), when the list was printed, and the page.
struct EnTeteImpression {
    QString residence;
    QString centrale;
    QString serie;
    QString source;
    QString filtre; // TexteFiltre
    QDateTime imprime;
};

// The head's lines (texts of section "Impression"), without the page.
QStringList LignesEnTete(const EnTeteImpression &entete);
// "page 2 / 5".
QString TextePage(int page, int pages);

// The filters in force: each criterion as its column's title and the
// beginning typed ("N° de clé commence par « 0012 »"), joined by " ; ";
// the "no filter" text when none is set. A criterion whose text is empty
// sets no filter.
struct CritereFiltre {
    QString colonne;
    QString debut;
};
QString TexteFiltre(const QList<CritereFiltre> &criteres);

// The printed lines cut into pages of lignesParPage lines below the head,
// the first line (the column titles) at the top of every page.
QList<QStringList> PagesListe(const QStringList &lignes, int lignesParPage);
