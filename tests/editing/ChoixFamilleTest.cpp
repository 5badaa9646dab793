#include "editing/ChoixFamille.h"

#include <gtest/gtest.h>

namespace {
using Case = ChoixFamille::Case;

struct Pas {
    Case boite;
    bool cochee;
    int code; // code afterwards
    bool portes4;
    bool comptesActifs;
};

TEST(ChoixFamille, CocherLesCases)
{
    // One walk through the boxes as an installer ticks them.
    const Pas pas[] = {
        { Case::Virdel, true, 0, true, false },
        { Case::Virdel, false, 1, false, false }, // unticking the 4-door box ticks "Mini centrales"
        { Case::Boite, true, 4, false, true },
        { Case::Platine, true, 2, false, false }, // Platine unticks Boîte à lettre
        { Case::PlatineRTC, true, 3, false, false },
        { Case::PlatineRTC, false, 1, false, false },
        { Case::Boite, true, 4, false, true },
        { Case::Mini, false, 0, true, false }, // back to the 4-door unit, extras cleared
        { Case::Mini, true, 1, false, false },
    };
    ChoixFamille choix;
    EXPECT_EQ(choix.code(), -1);
    for (const Pas &p : pas) {
        choix.coche(p.boite, p.cochee);
        EXPECT_EQ(choix.code(), p.code);
        EXPECT_EQ(choix.quatrePortes(), p.portes4);
        EXPECT_EQ(choix.comptesActifs(), p.comptesActifs);
        EXPECT_EQ(choix.extrasVisibles(), p.code != 0);
    }
    EXPECT_FALSE(choix.platine || choix.platineRTC || choix.boite);
}

TEST(ChoixFamille, ChargerUnCodeDonneLaMemeDispositionQueCocher)
{
    for (int code = 0; code <= 4; ++code)
        EXPECT_EQ(ChoixFamille::pourCode(code).code(), code);
    ChoixFamille main;
    main.coche(Case::Mini, true);
    main.coche(Case::Boite, true);
    EXPECT_EQ(main, ChoixFamille::pourCode(4));
    EXPECT_EQ(ChoixFamille::pourCode(7).code(), -1);
}
} // namespace
