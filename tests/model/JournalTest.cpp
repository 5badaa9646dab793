/*
 * Tests how CJournal merges operations added on the same identifier, with a table of code
 * sequences and the codes left after each. It also checks that different identifiers never merge,
 * and the pairwise relations between CAction values. Further checks cover removing one operation,
 * clearing the journal, and the initial CRC values of 255.
 */
#include "model/CJournal.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// One case: the codes added in turn to an empty journal, and the codes expected to remain
// afterwards.
struct Fusion {
    std::vector<quint8> ajouts; // operation codes added in turn on one object
    std::vector<quint8> reste; // codes left in the journal
};

// Operations are indexed from 1 to GetNBOperations, since GetOperation(0) returns null.
std::vector<quint8> codes(const CJournal &journal)
{
    std::vector<quint8> out;
    for (qint32 i = 1; i <= journal.GetNBOperations(); ++i)
        out.push_back(journal.GetOperation(i)->GetNumOp());
    return out;
}

TEST(Journal, FusionSurUnMemeObjet)
{
    // In {1, 3, 1}, the first two cancel each other, so only the third addition is left. In {3,
    // 3}, both stay.
    const Fusion cas[] = {
        { { 1, 3 }, {} },
        { { 1, 2 }, { 2 } },
        { { 2, 3 }, { 3 } },
        { { 3, 1 }, { 1 } },
        { { 3, 3 }, { 3, 3 } },
        { { 2, 2 }, { 2 } },
        { { 5, 6 }, { 6 } },
        { { 4, 6 }, {} },
        { { 6, 4 }, { 4 } },
        { { 6, 5 }, { 5 } },
        { { 4, 5 }, { 5 } },
        { { 6, 6 }, { 6, 6 } },
        { { 1, 3, 1 }, { 1 } },
        { { 3, 2 }, { 3, 2 } },
        { { 1, 4 }, { 1, 4 } },
    };
    for (const Fusion &c : cas) {
        CJournal journal;
        for (quint8 code : c.ajouts)
            journal.Ajout(CAction(code, "0A1B2C3D"));
        EXPECT_EQ(codes(journal), c.reste) << ::testing::PrintToString(c.ajouts);
    }
}

TEST(Journal, LesObjetsDifferentsNeFusionnentPas)
{
    CJournal journal;
    journal.Ajout(CAction(OpAjoutCle, "AAAA0001"));
    journal.Ajout(CAction(OpSupprCle, "aaaa0001")); // identifiers compare exactly
    journal.Ajout(CAction(OpModifCle, "AAAA0002"));
    journal.Ajout(CAction(OpAjoutCle, "AAAA0002"));
    // Only the two AAAA0002 operations merge: 2 followed by 1 leaves a single 1, as the identifier
    // check on the third entry shows.
    EXPECT_EQ(codes(journal), (std::vector<quint8> { 1, 3, 1 }));
    EXPECT_EQ(journal.GetOperation(3)->GetIdent(), "AAAA0002");
    EXPECT_EQ(journal.GetOperation(0), nullptr);
    EXPECT_EQ(journal.GetOperation(4), nullptr);
}

TEST(Journal, RelationsEntreOperations)
{
    EXPECT_TRUE(CAction(1, "K").EstEgal(CAction(2, "K")));
    EXPECT_FALSE(CAction(3, "K").EstEgal(CAction(3, "K")));
    EXPECT_FALSE(CAction(1, "K").EstEgal(CAction(2, "L")));
    // EstInverse returns a number rather than a flag: 2 here, and 0 when the identifiers differ.
    EXPECT_EQ(CAction(6, "K").EstInverse(CAction(5, "K")), 2);
    EXPECT_EQ(CAction(1, "K").EstInverse(CAction(3, "L")), 0);
    EXPECT_TRUE(CAction(3, "K").Identique(CAction(3, "K")));
    EXPECT_FALSE(CAction(3, "K").Identique(CAction(2, "K")));
}

TEST(Journal, SupOperationEtRemiseAZero)
{
    CJournal journal;
    EXPECT_EQ(journal.GetCRCCle(), 255);
    EXPECT_EQ(journal.GetCRCFiche(), 255);
    journal.Ajout(CAction(OpSupprCle, "K"));
    journal.Ajout(CAction(OpSupprCle, "K"));
    // Only one of the two matching actions is removed; a code that is not present removes nothing.
    EXPECT_TRUE(journal.SupOperation(CAction(OpSupprCle, "K")));
    EXPECT_FALSE(journal.SupOperation(CAction(OpAjoutCle, "K")));
    EXPECT_EQ(journal.GetNBOperations(), 1);
    journal.ClearAction();
    EXPECT_EQ(journal.GetNBOperations(), 0);
    EXPECT_EQ(IdentOperationFiche(""), "0000");
    EXPECT_EQ(IdentOperationFiche("0102"), "0102");
}
} // namespace
