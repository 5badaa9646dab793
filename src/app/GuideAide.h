#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The installer's guide: local HTML pages shipped with the program
// (share/doc/dorvane/guide beside bin/, in the build folder as once
// installed), one folder per language (fr, en), opened in the desktop's
// browser at the page that tells about the window in front.

// Page of the guide, with its anchor, that tells about a window (its form
// identifier: "P0001", "P0014", "Recherche"...); the guide's first page for
// a window it does not know.
QString PageGuide(const QString &formulaire);

// "en" when the texts shown are English, "fr" otherwise (the built-in
// texts are French).
QString LangueGuide();

// The guide's folder for a program in `dossierProgramme`.
QString DossierGuide(const QString &dossierProgramme);

// Form identifier of the window holding `widget`: the object name of the
// first window, from it up through its parents, that the guide knows; empty
// when none.
QString FormulaireDe(const QWidget *widget);

// F1 anywhere in the program, and the main window's "?" command, open the
// guide at the page of the window in front. A guide that is not there is
// reported (the program was installed without its documentation).
class GuideAide : public QObject {
    Q_OBJECT
public:
    // Opens an address in the desktop's browser; tests put their own.
    using Ouvreur = std::function<bool(const QUrl &)>;

    explicit GuideAide(QString dossierGuide, QObject *parent = nullptr);

    void setOuvreur(Ouvreur ouvreur) { m_ouvreur = std::move(ouvreur); }
    // file:// address of the page of `formulaire` in the current language.
    QUrl adresse(const QString &formulaire) const;
    // Opens that page; false when the guide is missing or the browser did
    // not start (the installer was told).
    bool ouvre(const QString &formulaire);

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    QString m_dossier;
    Ouvreur m_ouvreur;
};
