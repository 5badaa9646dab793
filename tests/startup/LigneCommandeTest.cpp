/*
 * Checks LitLigneCommande and OptionsPresentes against one demo syntax with the valued options db
 * and port and the switch terminal. A table of cases feeds one parameterised test, which compares
 * the returned status, the options and arguments read, and what went to the output and error
 * streams. Status -1 means the command goes on, 0 that help printed the usage, and 2 that the line
 * was refused.
 */
#include "app/cli/LigneCommande.h"

#include <gtest/gtest.h>

namespace {
const char usage[] = "Usage: dorvane-cli demo\n";
// With the trailing 1, the single argument "X1" is accepted while a second argument "b" is refused
// as unexpected.
const SyntaxeCommande syntaxe { "demo", usage, { "db", "port" }, { "terminal" }, 1 };

struct Cas {
    const char *nom;
    QStringList args;
    int statut; // -1: the command goes on
    QString options; // "name=value;..." in name order
    QString arguments; // joined with ","
    QString erreur; // start of the error stream
};

// Writes each option as "name=value" joined by ';'; a switch shows with an empty value, as
// "terminal=" in the all case.
QString options(const LigneCommande &l)
{
    QStringList texte;
    for (auto it = l.options.cbegin(); it != l.options.cend(); ++it)
        texte << it.key() + '=' + it.value();
    return texte.join(';');
}

class LigneCommandeTest : public testing::TestWithParam<Cas> { };

TEST_P(LigneCommandeTest, ReadsOptionsSwitchesAndArguments)
{
    const Cas &c = GetParam();
    QString sortie, erreurs;
    QTextStream out(&sortie), err(&erreurs);
    LigneCommande ligne;
    EXPECT_EQ(LitLigneCommande(syntaxe, c.args, ligne, out, err), c.statut);
    out.flush();
    err.flush();
    // Options and arguments are compared only when parsing went on; after help or an error their
    // content is not fixed.
    if (c.statut < 0) {
        EXPECT_EQ(options(ligne), c.options);
        EXPECT_EQ(ligne.arguments.join(','), c.arguments);
    }
    // Only the start of the error stream is compared, so anything written after the first message
    // is not fixed by the table.
    EXPECT_EQ(sortie, c.statut == 0 ? QString(usage) : QString());
    EXPECT_EQ(erreurs.left(c.erreur.size()), c.erreur);
    // Emptiness is checked on its own because left(0) of an expected empty error would match any
    // error text.
    EXPECT_EQ(erreurs.isEmpty(), c.erreur.isEmpty());
}

// valueLooksLikeOption shows that the word after --db is taken as its value even when it starts
// with --; valueMissing shows that a valued option at the end of the line is refused; help returns
// 0 even after valid options.
INSTANTIATE_TEST_SUITE_P(Table, LigneCommandeTest,
    testing::Values(Cas { "all", { "X1", "--db", "a b", "--terminal", "--port", "COM3" }, -1,
                        "db=a b;port=COM3;terminal=", "X1", "" },
        Cas { "empty", {}, -1, "", "", "" },
        Cas { "valueLooksLikeOption", { "--db", "--port" }, -1, "db=--port", "", "" },
        Cas { "help", { "--db", "x", "-h" }, 0, "", "", "" },
        Cas { "unknown", { "--dbx", "x" }, 2, "", "", "dorvane-cli demo: unexpected argument '--dbx'" },
        Cas { "valueMissing", { "--port" }, 2, "", "", "dorvane-cli demo: unexpected argument '--port'" },
        Cas { "tooManyArguments", { "a", "b" }, 2, "", "", "dorvane-cli demo: unexpected argument 'b'" }),
    [](const testing::TestParamInfo<Cas> &i) { return std::string(i.param.nom); });

// Only the first absent name, --port, is reported, though terminal is absent too, followed by a
// blank line and the usage.
TEST(OptionsPresentesTest, NamesTheFirstMissingOption)
{
    LigneCommande ligne;
    ligne.options.insert("db", "f");
    QString erreurs;
    QTextStream err(&erreurs);
    EXPECT_TRUE(OptionsPresentes(syntaxe, ligne, { "db" }, err));
    EXPECT_FALSE(OptionsPresentes(syntaxe, ligne, { "db", "port", "terminal" }, err));
    err.flush();
    EXPECT_EQ(erreurs, QString("dorvane-cli demo: --port is missing\n\n") + usage);
}
} // namespace
