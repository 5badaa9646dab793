// Settings file, profile reader, code page and data folder.
#include "startup/CodePage.h"
#include "startup/DataFolder.h"
#include "startup/Parametres.h"
#include "startup/ProfileFile.h"
#include "startup/UserSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
// Builds a [System] section with CRLF line ends, e.g. ini("Langue=ENG") gives
// "[System]\r\nLangue=ENG\r\n".
QByteArray ini(const QByteArray &systemLines)
{
    return "[System]\r\n" + systemLines + "\r\n";
}
} // namespace

// One row of the settings table: the raw [System] lines and the values ChargeParametres should
// leave in Parametres().
struct SettingsCase {
    const char *name;
    QByteArray lines;
    bool modeDebug;
    int modeLiaison;
    float facteur;
    const char *languageFile; // file name expected at the end of the path, "" for none
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> { };

// Each case loads a fresh Dorvane.ini in its own test folder; the language file is checked only by
// its ending because the folder part depends on the test environment.
TEST_P(SettingsTable, ReadsSystemSection)
{
    TestEnvironment env;
    const SettingsCase &c = GetParam();
    env.write("Dorvane.ini", ini(c.lines));
    ChargeParametres(env.file("Dorvane.ini"));
    const ParametresSysteme &p = Parametres();
    EXPECT_EQ(p.modeDebug, c.modeDebug);
    EXPECT_EQ(p.modeLiaison, c.modeLiaison);
    EXPECT_FLOAT_EQ(p.facteurTimeOut, c.facteur);
    if (*c.languageFile)
        EXPECT_TRUE(p.fichierLangue.endsWith(QString("/Lang/") + c.languageFile)) << qPrintable(p.fichierLangue);
    else
        EXPECT_TRUE(p.fichierLangue.isEmpty()) << qPrintable(p.fichierLangue);
}

// The rows fix the timeout factor rules: values below 0.05, zero or not a number give 1.0, values
// above 100 such as 100000 or 1e30 are clamped to 100, a decimal comma is accepted and only the
// leading number of "3x" is read. With no Langue the language file is French.lng, while an unknown
// code gives none. ModeDebug and UseApiWindows count only "oui" in any case, and UseApiWindows
// sets modeLiaison to 1.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsTable,
    ::testing::Values(SettingsCase { "Empty", "", false, 0, 1.0f, "French.lng" },
        SettingsCase { "FactorBelowMinimum", "UseTimeOutFacteur=0.04", false, 0, 1.0f, "French.lng" },
        SettingsCase { "FactorAtMinimum", "UseTimeOutFacteur=0.05", false, 0, 0.05f, "French.lng" },
        SettingsCase { "FactorNotANumber", "UseTimeOutFacteur=abc", false, 0, 1.0f, "French.lng" },
        SettingsCase { "FactorZero", "UseTimeOutFacteur=0", false, 0, 1.0f, "French.lng" },
        SettingsCase { "FactorDecimalComma", "UseTimeOutFacteur=2,5", false, 0, 2.5f, "French.lng" },
        SettingsCase { "FactorLeadingNumber", "UseTimeOutFacteur=3x", false, 0, 3.0f, "French.lng" },
        SettingsCase { "FactorAtMaximum", "UseTimeOutFacteur=100", false, 0, 100.0f, "French.lng" },
        SettingsCase { "FactorAboveMaximum", "UseTimeOutFacteur=100000", false, 0, 100.0f, "French.lng" },
        SettingsCase { "FactorHuge", "UseTimeOutFacteur=1e30", false, 0, 100.0f, "French.lng" },
        SettingsCase { "LanguageLowerCase", "Langue=eng", false, 0, 1.0f, "English.lng" },
        SettingsCase { "LanguageUnknown", "Langue=DE", false, 0, 1.0f, "" },
        SettingsCase { "LanguageRussian", "Langue=RUS", false, 0, 1.0f, "Russian.lng" },
        SettingsCase { "DebugAndApiAnyCase", "modedebug=oui\r\nUSEAPIWINDOWS=Oui", true, 1, 1.0f, "French.lng" },
        SettingsCase { "OtherValuesAreNo", "ModeDebug=yes\r\nUseApiWindows=1", false, 0, 1.0f, "French.lng" }),
    [](const auto &info) { return std::string(info.param.name); });

// Parametres() is one shared object, so values are set first to show what a missing file resets:
// facteurTimeOut, modeLiaison and fichierLangue go back to their defaults while modeDebug keeps
// its earlier value.
TEST(Settings, MissingFileKeepsDefaultsAndNoLanguage)
{
    TestEnvironment env;
    Parametres().modeDebug = true;
    Parametres().facteurTimeOut = 3;
    ChargeParametres(env.file("Dorvane.ini"));
    EXPECT_TRUE(Parametres().modeDebug); // not read: stays as it was
    EXPECT_FLOAT_EQ(Parametres().facteurTimeOut, 1.0f);
    EXPECT_EQ(Parametres().modeLiaison, 0);
    EXPECT_TRUE(Parametres().fichierLangue.isEmpty());
}

// The returned path keeps the name as it is on disk, english.LNG, not the spelling built from the
// language code.
TEST(Settings, LanguageFileFoundWithoutRegardToCase)
{
    TestEnvironment env;
    env.write("Lang/english.LNG", "[MsgBox]\r\n");
    env.write("Dorvane.ini", ini("Langue=ENG"));
    ChargeParametres(env.file("Dorvane.ini"));
    EXPECT_EQ(Parametres().fichierLangue, env.file("Lang/english.LNG"));
}

// With no Lang folder in the data folder, the shipped language folder is searched; it is cleared
// at the end because the setting outlives the test.
TEST(Settings, ShippedLanguageFileUsedWhenDataFolderHasNone)
{
    TestEnvironment env;
    QTemporaryDir shipped;
    QDir(shipped.path()).mkpath("x");
    QFile f(shipped.filePath("English.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    DataFolder::setShippedLanguageFolder(shipped.path());
    env.write("Dorvane.ini", ini("Langue=ENG"));
    ChargeParametres(env.file("Dorvane.ini"));
    EXPECT_EQ(Parametres().fichierLangue, shipped.filePath("English.lng"));
    DataFolder::setShippedLanguageFolder({});
}

// Names match without case and the first occurrence wins, so KEY=second and the second [sect] are
// ignored; blanks around names and values are trimmed, surrounding double quotes removed, and a
// line without '=' is skipped.
TEST(ProfileFile, NamesMatchWithoutCaseAndFirstOccurrenceWins)
{
    const ProfileFile p = ProfileFile::parse("; comment\r\n[Sect]\r\n Key = value one \r\nKEY=second\r\n"
                                             "[sect]\r\nother=x\r\n[Q]\r\nquoted=\"a b\"\r\nnoequals\r\n");
    EXPECT_EQ(p.value("SECT", "key"), "value one");
    EXPECT_FALSE(p.contains("sect", "other")); // a repeated section is ignored
    EXPECT_EQ(p.value("q", "quoted"), "a b");
    EXPECT_EQ(p.value("q", "missing", "dflt"), "dflt");
    EXPECT_EQ(p.value("nosection", "key", "dflt"), "dflt");
}

// A 300-character value comes back with 254 characters; lines ending in a bare \n are read as
// well.
TEST(ProfileFile, ValuesAreCutAt254Characters)
{
    const QByteArray longValue(300, 'a');
    const ProfileFile p = ProfileFile::parse("[s]\nk=" + longValue + "\n");
    EXPECT_EQ(p.value("s", "k").size(), 254);
}

// The same path is read twice with the file rewritten in between; the second read must give 22,
// not the earlier 1.
TEST(ProfileFile, CacheSeesAChangedFile)
{
    TestEnvironment env;
    env.write("a.ini", "[s]\nk=1\n");
    EXPECT_EQ(LitProfil(env.file("a.ini"), "s", "k", ""), "1");
    env.write("a.ini", "[s]\nk=22\n");
    EXPECT_EQ(LitProfil(env.file("a.ini"), "s", "k", ""), "22");
}

// In code page 1252 the bytes 0x80 and 0x9C decode to € and œ, so encoding gives back the same
// nine bytes; Ж has no mapping and encodes as '?'.
TEST(CodePage, Windows1252RoundTripAndUnmappable)
{
    const CodePage cp(1252);
    const QByteArray bytes("\xE9\xE0\xE7\x80\x9C ABC", 9);
    const QString text = cp.decode(bytes);
    EXPECT_EQ(text, QString::fromUtf8("éàç€œ ABC"));
    EXPECT_EQ(cp.encode(text), bytes);
    EXPECT_EQ(cp.encode(QString::fromUtf8("Ж")), QByteArray("?"));
}

TEST(CodePage, Windows1251ForRussianFiles)
{
    const CodePage cp(1251);
    EXPECT_EQ(cp.decode(QByteArray("\xC0\xE1", 2)), QString::fromUtf8("Аб"));
    EXPECT_EQ(cp.encode(QString::fromUtf8("Аб")), QByteArray("\xC0\xE1", 2));
}

// Found by fuzz_settings: 4e30 was converted to an int (undefined).
TEST(CodePage, ValeursHorsDesCodesDonnent1252)
{
    // Values beyond the range of an int, zero, negative values, 70000 and text all leave the code
    // page at 1252.
    for (const char *valeur : { "4e30", "04e30", "-1e30", "70000", "0", "-5", "abc" }) {
        TestEnvironment env;
        env.write("Dorvane.ini", ini(QByteArray("CodePage=") + valeur));
        ChargeParametres(env.file("Dorvane.ini"));
        EXPECT_EQ(Parametres().codePage, 1252) << valeur;
    }
}

TEST(CodePage, SettingChoosesCodePageOfLanguageFiles)
{
    TestEnvironment env;
    env.write("Dorvane.ini", ini("CodePage=1251\r\nLangue=RUS"));
    env.write("Lang/Russian.lng", QByteArray("[MsgBox]\r\nExecution=\xC4\xEE\r\n"));
    ChargeParametres(env.file("Dorvane.ini"));
    EXPECT_EQ(CurrentCodePage().number(), 1251);
    EXPECT_EQ(LitProfil(Parametres().fichierLangue, "MsgBox", "Execution", ""), QString::fromUtf8("До"));
}

// resolve takes an explicit folder first, then DORVANE_HOME, then the executable's folder when it
// is writable, and otherwise a user folder ending in /Dorvane; the variable is unset so that it
// does not affect later calls.
TEST(DataFolder, ResolutionOrder)
{
    QTemporaryDir exe;
    qunsetenv("DORVANE_HOME");
    EXPECT_EQ(DataFolder::resolve("/tmp/explicit", exe.path()), "/tmp/explicit");
    qputenv("DORVANE_HOME", "/tmp/fromenv");
    EXPECT_EQ(DataFolder::resolve({}, exe.path()), "/tmp/fromenv");
    qunsetenv("DORVANE_HOME");
    EXPECT_EQ(DataFolder::resolve({}, exe.path()), QDir(exe.path()).absolutePath()); // writable: portable
    EXPECT_TRUE(DataFolder::resolve({}, "/nonexistent-dorvane").endsWith("/Dorvane")); // not usable: user folder
    // An installed program: the user's folder, even for root who may write
    // into /usr/bin.
    const QString utilisateur = DataFolder::resolve({}, "/nonexistent-dorvane");
    // System binary folders give the user folder even where the process could write to them.
    for (const char *installe : { "/usr/bin", "/usr/local/bin", "/bin" })
        EXPECT_EQ(DataFolder::resolve({}, QString::fromLatin1(installe)), utilisateur) << installe;
}

// A Lang folder beside the executable is preferred; without one, share/dorvane/Lang next to the
// bin folder's parent is used.
TEST(DataFolder, ShippedLanguagesBesideOrInstalled)
{
    QTemporaryDir racine;
    const QString bin = racine.filePath("usr/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(racine.filePath("usr/share/dorvane/Lang")));
    EXPECT_EQ(DataFolder::shippedLanguageFolderOf(bin), racine.filePath("usr/share/dorvane/Lang"));
    ASSERT_TRUE(QDir().mkpath(racine.filePath("usr/bin/Lang"))); // a build tree or portable copy
    EXPECT_EQ(DataFolder::shippedLanguageFolderOf(bin), racine.filePath("usr/bin/Lang"));
}

// Setting VERSION replaces the value stored under version because names match without case; an
// absent name returns the given default.
TEST(UserSettings, NamesMatchWithoutCase)
{
    TestEnvironment env;
    UserSettings::set("version", "v1.0.8");
    EXPECT_EQ(UserSettings::get("Version", "v1.2.1"), "v1.0.8");
    UserSettings::set("VERSION", "v1.2.1");
    EXPECT_EQ(UserSettings::get("version", ""), "v1.2.1");
    EXPECT_EQ(UserSettings::get("Modem", "none"), "none");
}
