// Scenario lines of the simulator's voice modem and telephone-line units.
#include "Scenario.h"

#include "programmer/DeviceSecrets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// Every line goes through one shared SimState in table order, so later cases depend on earlier
// ones: the dump lines find unit 0555 only because its earlier pstn line with card.bin was
// accepted.
TEST(ModemScenario, AcceptsAndRefusesLines)
{
    TestEnvironment env;
    env.write("short.bin", QByteArray(100, '\0'));
    // A 64152-byte file is accepted as a card, and the 100-byte one is refused in the table below.
    env.write("card.bin", QByteArray(64152, char(0xFF)));
    SimState state(Secrets());
    EXPECT_FALSE(state.modemMode);
    const struct {
        QString line;
        bool ok;
    } cases[] = {
        { "modem on", true },
        { "modem maybe", false },
        { "pstn 0123456789 1234", true },
        { "pstn 01-23 45 1234", false }, // the number is one word
        { "pstn ---- 1234", false }, // no digit
        { "pstn 0555 1234 card " + env.file("card.bin"), true },
        { "pstn 0555 1234 card " + env.file("short.bin"), false },
        { "pstn 0555 1234 card " + env.file("missing.bin"), false },
        { "pstn 0555 1234 disk x", false },
        { "busy", true },
        { "busy 3", true },
        { "busy x", false },
        { "noanswer 2", true },
        { "hangup after 2 frames", true },
        { "hangup after two frames", false },
        { "hangup 2", false },
        { "dtmf lose 4", true },
        { "dtmf keep 4", false },
        { "dump " + env.file("out.txt") + " tel 0555", true },
        { "dump " + env.file("out.txt"), false }, // two units: name one
        { "dump " + env.file("out.txt") + " tel 0999", false },
    };
    // Only the ok flag is checked here; the message is looked at once, for status.
    for (const auto &c : cases)
        EXPECT_EQ(ApplyScenarioLine(c.line, state).ok, c.ok) << qPrintable(c.line);
    // "modem on" was accepted and "modem maybe" was refused, so the mode is still on at the end.
    EXPECT_TRUE(state.modemMode);
    EXPECT_EQ(env.read("out.txt"), "id: 65535\n"); // a card of free slots: no keys, no records
    // The status reply ends with the modem mode.
    EXPECT_TRUE(ApplyScenarioLine("status", state).message.endsWith(" modem on"));
    EXPECT_TRUE(ApplyScenarioLine("modem off", state).ok);
    EXPECT_FALSE(state.modemMode);
}
