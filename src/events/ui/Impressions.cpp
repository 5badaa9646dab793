/*
 * Turns the TAB-separated list file into lines whose columns are padded with spaces, then paints
 * them page by page under a head with a page number and a rule, for a printer or a preview window.
 * LignesImprimees reads and pads the file; PeintLignes fits as many lines under the head as the
 * page allows and splits the list with PagesListe; ImprimeFichier repeats PeintLignes once per
 * copy. The copies share one painter session on PDF output and get one job each on other printers.
 * Impressions and ApercuImpression open their windows through replaceable hooks,
 * DialogueImprimante and CrochetApercu.
 */
#include "Impressions.h"

#include "startup/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

namespace {
QFont policeImpression()
{
    QFont police(QStringLiteral("Courier New"), 10);
    police.setStyleHint(QFont::TypeWriter);
    police.setFixedPitch(true);
    // QFontInfo reports the font actually matched; if that font is not fixed-pitch, the system
    // fixed font at 10 points is used instead, so that columns padded with spaces still line up on
    // paper.
    if (!QFontInfo(police).fixedPitch()) {
        police = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        police.setPointSize(10);
    }
    return police;
}
} // namespace

QStringList LignesImprimees(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file is decoded with the current code page and split on CRLF; any CR left alone in a
    // line is removed before the line is split on TABs.
    const QString texte = CurrentCodePage().decode(f.readAll());
    QList<QStringList> lignes;
    for (QString ligne : texte.split(QStringLiteral("\r\n"))) {
        ligne.remove(u'\r');
        lignes.append(ligne.split(u'\t'));
    }
    // A file ending in CRLF splits into a last empty line, which is dropped so that no blank line
    // is printed at the end.
    if (!lignes.isEmpty() && lignes.last() == QStringList { QString() })
        lignes.removeLast();
    // Only columns followed by another column are measured, because the last column of a line is
    // never padded. For example, "a\tbcd\tx" and "ef\tg" give widths 2 and 3, and the lines print
    // as " a   bcd  x" and " ef  g".
    QList<qsizetype> largeurs;
    for (const QStringList &l : lignes)
        for (qsizetype c = 0; c + 1 < l.size(); ++c) {
            if (largeurs.size() <= c)
                largeurs.append(0);
            largeurs[c] = qMax(largeurs[c], l[c].size());
        }
    QStringList sortie;
    for (const QStringList &l : lignes) {
        QString ligne = QStringLiteral(" ");
        for (qsizetype c = 0; c < l.size(); ++c)
            ligne += c + 1 < l.size() ? l[c].leftJustified(largeurs[c] + 2) : l[c];
        sortie.append(ligne);
    }
    return sortie;
}

int PeintLignes(QPainter &peintre, QPrinter &imprimante, const QStringList &lignes, const EnTeteImpression &entete)
{
    peintre.setFont(policeImpression());
    const QFontMetrics mesures(peintre.font(), peintre.device());
    // The printable area is taken in device pixels at the printer's resolution, the same units as
    // the font metrics measured on the painter's device.
    const QRect page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    const int hauteur = mesures.lineSpacing();
    QStringList tete;
    for (const QString &ligne : LignesEnTete(entete))
        tete << QLatin1Char(' ') + ligne;
    // The head, a line for its rule, then the list.
    const int hauteurTete = int(tete.size() + 1) * hauteur;
    // For example, a page 6000 px high, a line spacing of 100 px and a three-line head (400 px
    // with its rule) give 56 lines per page. The minimum of 2 keeps the list advancing on a very
    // small page.
    const int lignesParPage = std::max(2, (page.height() - hauteurTete) / hauteur);
    const QList<QStringList> pages = PagesListe(lignes, lignesParPage);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            imprimante.newPage();
        // y is a baseline, so starting at the ascent puts the top of the first line at the top of
        // the page.
        int y = mesures.ascent();
        for (const QString &ligne : std::as_const(tete)) {
            peintre.drawText(0, y, ligne);
            y += hauteur;
        }
        const QString numero = TextePage(int(p + 1), int(pages.size()));
        // The page number is right-aligned on the baseline of the first head line.
        peintre.drawText(page.width() - mesures.horizontalAdvance(numero), mesures.ascent(), numero);
        // y - ascent is the top of the slot after the head; half a line below it, the rule sits in
        // the middle of that empty slot, and the list starts in the slot that follows.
        const int regle = y - mesures.ascent() + hauteur / 2;
        peintre.drawLine(0, regle, page.width(), regle);
        y += hauteur;
        for (const QString &ligne : pages.at(p)) {
            peintre.drawText(0, y, ligne);
            y += hauteur;
        }
    }
    return int(pages.size());
}

bool ImprimeFichier(QPrinter &imprimante, const QString &fichier, int copies, const EnTeteImpression &entete)
{
    const QStringList lignes = LignesImprimees(fichier);
    copies = qMax(1, copies);
    // Copies are made by painting the list again, so the printer itself is set to one copy;
    // otherwise each job would be multiplied a second time.
    imprimante.setCopyCount(1);
    imprimante.setDocName(QStringLiteral("Evts"));
    // PDF output is one file: the copies follow each other in a single painter session, separated
    // by new pages, and the result is that of end().
    if (imprimante.outputFormat() == QPrinter::PdfFormat) {
        QPainter peintre;
        if (!peintre.begin(&imprimante))
            return false;
        for (int c = 0; c < copies; ++c) {
            if (c > 0)
                imprimante.newPage();
            PeintLignes(peintre, imprimante, lignes, entete);
        }
        return peintre.end();
    }
    // Each begin/end pair is a job of its own. A begin that fails returns false even when earlier
    // copies were already sent.
    for (int c = 0; c < copies; ++c) {
        QPainter peintre;
        if (!peintre.begin(&imprimante))
            return false;
        PeintLignes(peintre, imprimante, lignes, entete);
        peintre.end(); // each copy is a job of its own
    }
    return true;
}

ChoixImprimante &DialogueImprimante()
{
    // A single static function object: assigning to the returned reference replaces the dialog for
    // every later call.
    static ChoixImprimante choix = [](QPrinter &imprimante, QWidget *parent) {
        QPrintDialog dialogue(&imprimante, parent);
        // Collation is offered nowhere, because each copy is already a whole job painted in order.
        dialogue.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        return dialogue.exec() == QDialog::Accepted;
    };
    return choix;
}

void Impressions(const QString &fichier, QWidget *parent, const EnTeteImpression &entete)
{
    QPrinter imprimante(QPrinter::HighResolution);
    // The dialog starts at one copy; the number chosen in it is read back from the printer and
    // produced by repetition.
    imprimante.setCopyCount(1);
    if (!DialogueImprimante()(imprimante, parent))
        return;
    const int copies = imprimante.copyCount();
    ImprimeFichier(imprimante, fichier, copies, entete);
}

ApercuOuvert &CrochetApercu()
{
    static ApercuOuvert crochet;
    return crochet;
}

void ApercuImpression(const QString &fichier, QWidget *parent, const EnTeteImpression &entete)
{
    // The lines are read once. The lambda captures them and entete by reference, which holds
    // because exec() blocks until the window closes within this function.
    const QStringList lignes = LignesImprimees(fichier);
    QPrinter imprimante(QPrinter::HighResolution);
    QPrintPreviewDialog apercu(&imprimante, parent);
    apercu.setObjectName(QStringLiteral("ApercuImpression"));
    apercu.setWindowTitle(QFileInfo(fichier).fileName());
    QObject::connect(&apercu, &QPrintPreviewDialog::paintRequested, &apercu, [&lignes, &entete](QPrinter *p) {
        QPainter peintre(p);
        PeintLignes(peintre, *p, lignes, entete);
    });
    apercu.resize(800, 600);
    // The zero-delay timer fires only once exec() runs its event loop, so the hook receives the
    // window after it is shown and can inspect or close it.
    if (CrochetApercu())
        QTimer::singleShot(0, &apercu, [&apercu] { CrochetApercu()(&apercu); });
    apercu.exec();
}
