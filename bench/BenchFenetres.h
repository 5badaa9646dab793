#pragma once

// What the window benchmarks share: a prompter that never waits for an
// answer, and a series of measures with its median and range.
#include "startup/Prompter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// A message box would stop the measure: every message shown is reported
// on standard error and counted, and answered yes.
class PrompterMuet final : public Prompter {
public:
    int messages = 0;
    Reponse message(const QString &texte, Icone, Boutons, const QString &) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(texte));
        ++messages;
        return Reponse::Oui;
    }
    QString fichierAOuvrir(const QString &, const QString &, const QString &) override { return {}; }
    QString fichierAEnregistrer(const QString &, const QString &, const QString &) override { return {}; }
    QString dossier(const QString &, const QString &) override { return {}; }
};

// Measures of one kind (milliseconds, ratios ...).
struct Mesures {
    std::vector<double> valeurs;
    double mediane() const
    {
        std::vector<double> v = valeurs;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double min() const { return valeurs.empty() ? 0 : *std::min_element(valeurs.begin(), valeurs.end()); }
    double max() const { return valeurs.empty() ? 0 : *std::max_element(valeurs.begin(), valeurs.end()); }
};
