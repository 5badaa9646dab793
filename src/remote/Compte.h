#pragma once

#include "Transferts.h"

#include <QByteArrayView>
#include <QString>

// The five fields of the account page: the update server's host, the
// upload account (user, password) and the status account (user, password).
struct CompteInternet {
    QString hote;
    QString utilisateurEnvoi;
    QString motDePasseEnvoi;
    QString utilisateurEtat;
    QString motDePasseEtat;

    bool vide() const { return hote.isEmpty(); }
    CompteFtp envoi() const { return { hote, utilisateurEnvoi, motDePasseEnvoi }; }
    CompteFtp etat() const { return { hote, utilisateurEtat, motDePasseEtat }; }
};

// Limit of the account page's request.
inline constexpr int LimitePageCompteMs = 8000;

// The page's text: markup (<...>) and character references (&...;) are
// left out, then every character that is not a digit or a capital A-F;
// the rest is read as base-16 pairs. The first byte is the random byte; the
// others are deciphered with key set 6 and that byte. The first deciphered
// byte must equal the random byte; the bytes after it are text (code page
// of the settings) cut at each ",", and the first five pieces are the
// fields. Any failure (no pair, the check, fewer than five pieces, an
// empty host) gives every field empty.
CompteInternet DecodePageCompte(QByteArrayView page);

// Fetches the account page (AdressePageCompte: CompteTest in debug mode)
// within 8 s and decodes it; empty fields on any failure (the request's
// error in *erreur when given).
CompteInternet LitCompte(const ParametresInternet &parametres, bool modeDebug, const PompeTransfert &pompe = {},
    ErreurTransfert *erreur = nullptr);
