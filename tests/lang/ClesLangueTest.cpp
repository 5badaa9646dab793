// The key collector: keys found in C++ sources, language files read as the
// program reads them and written in their code page, the translator's check.
#include "lang/ClesLangue.h"
#include "startup/CodePage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
// Runs ScanneSource on one source and flattens the result for comparison. Each key becomes
// "section|key|text". Each unresolved call follows as "?" plus the part of its message after the
// first ": ".
QStringList cles(const QString &source, const QString &fichier = "x.cpp")
{
    ScanSources r;
    ScanneSource(source, fichier, r);
    QStringList l;
    for (const CleLangue &c : r.cles)
        l << c.section + "|" + c.cle + "|" + c.texte;
    for (const QString &n : r.nonResolues)
        l << "?" + n.section(": ", 1);
    return l;
}
} // namespace

TEST(ClesLangue, SourcesTable)
{
    struct Cas {
        const char *nom;
        const char *source;
        QStringList attendu;
    };
    // Cases to note. A computed key gives nothing. A literal key with a section that cannot be
    // found gives only an unresolved entry. A file constant or a helper's parameters are traced
    // back to the literals at the call site. The known carriers refus and col map to MsgBox and
    // Dynamique, but member calls with those names are skipped.
    const Cas cas[] = {
        { "Litteraux", R"_(x = LitTexte("MsgBox", "Cle", QStringLiteral("Texte é"));)_", { "MsgBox|Cle|Texte é" } },
        { "MessageSurPlusieursLignes",
            "LitMessage(\"MsgBox\", \"Port\",\n  QStringLiteral(\"Le port X1*/*\"\n \"suite\"), {port});",
            { "MsgBox|Port|Le port X1*/*suite" } },
        { "EchappementsEtVirgules", R"_(LitTexte("Dynamique", "A", "a, \"b\" (c)");)_",
            { "Dynamique|A|a, \"b\" (c)" } },
        { "ConstanteDuFichier",
            "const QString Section = QStringLiteral(\"P0001\");\nf() { LitTexte(Section, \"Titre\", "
            "QStringLiteral(\"T\")); }",
            { "P0001|Titre|T" } },
        { "CleCalculeeIgnoree", R"_(LitTexte(section, name + ".Caption", current);)_", {} },
        { "Commentaires", "// LitTexte(\"MsgBox\", \"Non\", \"x\");\n/* LitTexte(\"MsgBox\", \"Non2\", \"y\"); */",
            {} },
        { "AideDuFichier",
            "QString texteMsg(const char *cle, const char *defaut, const QVariantList &v = {})\n"
            "{ return LitMessage(QStringLiteral(\"MsgBox\"), QLatin1String(cle), QString::fromUtf8(defaut), v); }\n"
            "void g() { texteMsg(\"BaseLigne\", \"ligne X1\", {1}); }",
            { "MsgBox|BaseLigne|ligne X1" } },
        { "AideAPlusieursPaires",
            "QString lim(int r, const char *k0, const char *d0, const char *k1, const char *d1) {\n"
            " if (r) return LitTexte(\"MsgBox\", QLatin1String(k0), QString::fromUtf8(d0));\n"
            " return LitTexte(\"MsgBox\", QLatin1String(k1), QString::fromUtf8(d1)); }\n"
            "void g() { lim(1, \"Max\", \"plus\", \"MaxUn\", \"un\"); }",
            { "MsgBox|Max|plus", "MsgBox|MaxUn|un" } },
        { "TablesParalleles",
            "const QString Section = QStringLiteral(\"Dynamique\");\n"
            "static const char *const cles[] = { \"Lundi\", \"Mardi\" };\n"
            "static const char *const defauts[] = { \"L\", \"M\" };\n"
            "QString j(int i) { return LitTexte(Section, QLatin1String(cles[i]), QLatin1String(defauts[i])); }",
            { "Dynamique|Lundi|L", "Dynamique|Mardi|M" } },
        { "PorteursConnus", R"_(return refus("NomVide", QStringLiteral("Veuillez"), "Txt"); col("Nom", tNom, 10);)_",
            { "MsgBox|NomVide|Veuillez", "Dynamique|Nom|" } },
        { "ModeDuTitreDansLaSectionDuDialogue",
            "D::D() : DialogueEdition(p, QStringLiteral(\"P0002\")) { termine(\"Cree\", QStringLiteral(\"/ "
            "Création\")); }",
            { "P0002|Cree|/ Création" } },
        { "SectionIntrouvable", R"_(LitTexte(quelle, "Cle", "x");)_", { "?LitTexte(… \"Cle\" …)" } },
        { "AppelDeMembreIgnore", R"_(refus.texte(); x->col("A", "b", 1);)_", {} },
    };
    for (const Cas &c : cas)
        EXPECT_EQ(cles(QString::fromUtf8(c.source)), c.attendu) << c.nom;
}

TEST(ClesLangue, FichierReluEtRange)
{
    // Code page 1252 makes the byte \xE9 read as é and makes é written back as \xE9.
    SetCurrentCodePage(1252);
    // The content has a lowercase [msgbox], a trailing space after "un été", a quoted value, and a
    // second [MsgBox] block whose b would clash with B.
    const QByteArray contenu
        = "; commentaire\r\n[msgbox]\r\nB=deux\r\nA=un \xE9t\xE9 \r\n\r\n[P0002]\r\nCree=\"/ Cr\xE9"
          "ation\"\r\n[MsgBox]\r\nb=doublon\r\nC=X1*/*X2\r\n";
    const FichierLangueLu fichier = LitFichierLangue(contenu);
    const QList<SectionLangue> &lues = fichier.sections;
    // Section names compare without case, so the second [MsgBox] block is a repeat. It adds no
    // section and is listed under the name it is written with.
    ASSERT_EQ(lues.size(), 2);
    EXPECT_EQ(lues.at(0).nom, "msgbox");
    ASSERT_EQ(lues.at(0).cles.size(), 2); // the first "B" wins; the second [MsgBox] block is not read
    EXPECT_EQ(lues.at(0).cles.at(0).texte, "deux");
    // The trailing space after "un été" is trimmed from the value.
    EXPECT_EQ(lues.at(0).cles.at(1).texte, QStringLiteral("un été"));
    // The surrounding double quotes are removed from the value.
    EXPECT_EQ(lues.at(1).cles.at(0).texte, QStringLiteral("/ Création"));
    EXPECT_EQ(fichier.sectionsRepetees, QStringList { "MsgBox" });

    // Ranged: windows by number, then MsgBox …; keys by name; canonical section names.
    QList<CleLangue> toutes = ToutesLesCles(lues);
    toutes.append(CleLangue { "P0001", "Z", "z", {} });
    toutes.append(CleLangue { "IP001", "Y", "y", {} });
    toutes.append(CleLangue { "Dynamique", "D", "ligne 1\r\nligne 2", {} });
    toutes.append(CleLangue { "MsgBox", "C", "X1*/*X2", {} });
    const QList<SectionLangue> rangees = RangeCles(toutes);
    QStringList noms;
    for (const SectionLangue &s : rangees)
        noms << s.nom;
    // Sections are ordered as follows: IP001 before P0001 before P0002, then MsgBox, then
    // Dynamique. The "msgbox" read from the file comes out as the canonical "MsgBox".
    EXPECT_EQ(noms, QStringList({ "IP001", "P0001", "P0002", "MsgBox", "Dynamique" }));
    // Inside MsgBox, keys are sorted by name, so A comes before B and C.
    EXPECT_EQ(rangees.at(3).cles.at(0).cle, "A");

    // Written in the code page with CR LF, line breaks as "*/*"; read back the same.
    const QByteArray ecrit = EcritFichierLangue(rangees, { "en-tête" });
    // The header comment is encoded in the code page: ê becomes \xEA.
    EXPECT_TRUE(ecrit.startsWith("; en-t\xEAte\r\n"));
    // The value is written without the trailing space it had in the input.
    EXPECT_TRUE(ecrit.contains("A=un \xE9t\xE9\r\n"));
    EXPECT_TRUE(ecrit.contains("D=ligne 1*/*ligne 2\r\n"));
    // Reading the output back and writing it again must give the same bytes.
    EXPECT_EQ(EcritFichierLangue(LitFichierLangue(ecrit).sections, { "en-tête" }), ecrit);
    // the same keys in another order give the same file
    std::reverse(toutes.begin(), toutes.end());
    // Drops B in whatever case, then appends it again at the end. Together with the reversal, this
    // shows that the input order does not change the output.
    toutes.removeIf([](const CleLangue &c) { return c.cle.compare("b", Qt::CaseInsensitive) == 0; });
    toutes.append(CleLangue { "MsgBox", "B", "deux", {} });
    EXPECT_EQ(EcritFichierLangue(RangeCles(toutes), { "en-tête" }), ecrit);
}

// The check reads the file as the program does: a section met again is
// reported and its keys, unread, count as missing.
TEST(ClesLangue, VerificationDUnFichier)
{
    TestEnvironment env;
    SetCurrentCodePage(1252);
    // Three known keys with their default texts. A file is checked against these.
    const QList<CleLangue> connues { { "P0001", "cmdcreres.Caption", QStringLiteral("Créer"), {} },
        { "MsgBox", "MaxCle", QStringLiteral("Plus de clés"), {} }, { "MsgBox", "BoutonOui", "Oui", {} } };
    struct Cas {
        const char *nom;
        QByteArray contenu;
        int statut;
        QStringList lignes;
    };
    // SansCasse passes because section and key names match without case. In SectionCoupee the
    // second [MsgBox] block is unread, so BoutonOui counts as missing. InconnueEtTropLongue
    // reports a key the program does not know and a 300-character value. A missing key is reported
    // with its default text after " = ".
    const Cas cas[] = {
        { "Complet", "[P0001]\r\ncmdcreres.Caption=Create\r\n[MsgBox]\r\nMaxCle=More keys\r\nBoutonOui=Yes\r\n", 0,
            { "Complet.lng: 0 repeated, 0 missing, 0 unknown, 0 too long, of 3 keys" } },
        { "SansCasse", "[p0001]\r\nCMDCRERES.caption=Create\r\n[msgbox]\r\nmaxcle=More\r\nboutonoui=Yes\r\n", 0, {} },
        { "SectionCoupee",
            "[MsgBox]\r\nMaxCle=More keys\r\n[P0001]\r\ncmdcreres.Caption=Create\r\n[MsgBox]\r\nBoutonOui=Yes\r\n", 1,
            { "repeated [MsgBox]: the program reads only its first block", "missing [MsgBox] BoutonOui = Oui",
                "SectionCoupee.lng: 1 repeated, 1 missing, 0 unknown, 0 too long, of 3 keys" } },
        { "InconnueEtTropLongue",
            "[P0001]\r\ncmdcreres.Caption=Create\r\n[MsgBox]\r\nMaxCle=More\r\nAncienne=Old\r\nBoutonOui="
                + QByteArray(300, 'y') + "\r\n",
            1, { "unknown [MsgBox] Ancienne", "too long [MsgBox] BoutonOui (300 characters)" } },
        { "SectionManquante", "[MsgBox]\r\nMaxCle=More keys\r\nBoutonOui=Yes\r\n", 1,
            { QStringLiteral("missing [P0001] cmdcreres.Caption = Créer") } },
    };
    for (const Cas &c : cas) {
        const QString nom = QString::fromLatin1(c.nom) + ".lng";
        env.write(nom, c.contenu);
        QString sortie, erreurs;
        QTextStream out(&sortie), err(&erreurs);
        EXPECT_EQ(VerifieFichierLangue(connues, env.file(nom), out, err), c.statut) << c.nom;
        out.flush();
        // Only the listed lines are checked. Each must appear as a whole line of the output.
        for (const QString &ligne : c.lignes)
            EXPECT_TRUE(sortie.split('\n').contains(ligne)) << c.nom << "\n" << qPrintable(sortie);
    }
    QString sortie, erreurs;
    QTextStream out(&sortie), err(&erreurs);
    // A file that does not exist gives status 2.
    EXPECT_EQ(VerifieFichierLangue(connues, env.file("absent.lng"), out, err), 2);
}
