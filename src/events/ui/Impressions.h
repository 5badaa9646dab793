#pragma once

#include "events/ListeImpression.h"

#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Printer output of the event list file: the printer dialog, then one job
// per copy in "Courier New" 10 (or the closest fixed-pitch font), each line
// printed as a blank followed by the line, the TAB-separated columns lined
// up. Every page begins with the head (EnTeteImpression: where the events
// come from, the filters, the date of printing, "page 2 / 5") and the
// column titles. Output to a PDF file (offered by the print dialog) gets
// the copies one after the other in one document.

// The lines of the list file as printed: a blank, then the columns padded
// to line up (TABs expanded).
QStringList LignesImprimees(const QString &fichier);

// Paints the lines on the printer's pages (one copy), each page under its
// head; returns the number of pages.
int PeintLignes(QPainter &peintre, QPrinter &imprimante, const QStringList &lignes, const EnTeteImpression &entete);

// Prints copies of the file on a printer already set up; false when the
// printer could not start a job.
bool ImprimeFichier(QPrinter &imprimante, const QString &fichier, int copies, const EnTeteImpression &entete);

// The print dialog: true when the installer chose a printer (the number of
// copies is in the printer). Tests replace it.
using ChoixImprimante = std::function<bool(QPrinter &, QWidget *parent)>;
ChoixImprimante &DialogueImprimante();

// Impressions: the dialog, then the copies. A cancelled dialog prints
// nothing and shows nothing.
void Impressions(const QString &fichier, QWidget *parent, const EnTeteImpression &entete);

// The list shown in the program's print preview window (what the printer
// would print); returns when the installer closes it. Tests replace the
// window by a hook that receives it once shown.
using ApercuOuvert = std::function<void(QWidget *apercu)>;
ApercuOuvert &CrochetApercu();
void ApercuImpression(const QString &fichier, QWidget *parent, const EnTeteImpression &entete);
