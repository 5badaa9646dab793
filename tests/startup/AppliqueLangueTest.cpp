// Windows translated from a language file by control name.
#include "startup/ui/AppliqueLangue.h"
#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "startup/Textes.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Builds a named child of the window with its designed caption and tooltip; a group box takes the
// caption as its title, and a line edit is left with no text at all.
template <typename T> T *make(QWidget *parent, const char *name, const QString &caption = {}, const QString &tip = {})
{
    auto *w = new T(parent);
    w->setObjectName(name);
    // `if constexpr` keeps `setText` from being compiled for QGroupBox, which has no such method.
    if constexpr (std::is_same_v<T, QGroupBox>)
        w->setTitle(caption);
    else if constexpr (!std::is_same_v<T, QLineEdit>)
        w->setText(caption);
    w->setToolTip(tip);
    return w;
}
} // namespace

TEST(AppliqueLangue, CaptionsTipsAndArrayMembersByName)
{
    TestEnvironment env;
    // The section is named after the window's object name; each key is the control's object name,
    // array index included, followed by `.Caption` or `.ToolTipText`, and the title line is keyed
    // by the designed window title.
    env.write("Lang/English.lng",
        QByteArray("[P0099]\r\n"
                   "P0099 / Essai=P0099 / Trial\r\n"
                   "Chkporte(2).Caption=Door 2\r\n"
                   "Chkporte(2).ToolTipText=Opens door 2\r\n"
                   "cmdOk.Caption=Fine*/*twice\r\n"
                   "fraCadre.Caption=Frame\r\n"
                   "Txtnom.ToolTipText=Name of the flat\r\n"
                   "lblVide.Caption=Should not appear\r\n"));
    QWidget window;
    window.setObjectName("P0099");
    window.setWindowTitle("P0099 / Essai");
    auto *door1 = make<QCheckBox>(&window, "Chkporte(1)", "Porte 1", "Ouvre la porte 1");
    auto *door2 = make<QCheckBox>(&window, "Chkporte(2)", "Porte 2", "Ouvre la porte 2");
    auto *ok = make<QPushButton>(&window, "cmdOk", "Valider");
    auto *frame = make<QGroupBox>(&window, "fraCadre", "Cadre");
    auto *text = make<QLineEdit>(&window, "Txtnom", {}, "Nom de l'appartement");
    auto *empty = make<QLabel>(&window, "lblVide");

    AppliqueLangue(&window, env.file("Lang/English.lng"));

    EXPECT_EQ(window.windowTitle(), "P0099 / Trial");
    // Only index 2 of the `Chkporte` array has keys, so index 1 must keep its French text.
    EXPECT_EQ(door1->text(), "Porte 1"); // no key: the designed text stays
    EXPECT_EQ(door1->toolTip(), "Ouvre la porte 1");
    EXPECT_EQ(door2->text(), "Door 2");
    EXPECT_EQ(door2->toolTip(), "Opens door 2");
    EXPECT_EQ(ok->text(), "Fine\r\ntwice");
    EXPECT_EQ(frame->title(), "Frame");
    EXPECT_EQ(text->toolTip(), "Name of the flat");
    // `lblVide` has a key, but a label designed with an empty caption must stay empty.
    EXPECT_EQ(empty->text(), ""); // a control without a caption is skipped
    // Applying a file also records it, so `FichierLangue` reads the same path back.
    EXPECT_EQ(FichierLangue(), env.file("Lang/English.lng"));
}

TEST(AppliqueLangue, MainWindowReadsItsSection)
{
    TestEnvironment env;
    env.write("Lang/English.lng",
        QByteArray("[P0001]\r\n"
                   "P0001 / Dorvane v1.2.1=P0001 / Dorvane (English)\r\n"
                   "cmdQuite.Caption=Quit\r\n"
                   "cmdQuite.ToolTipText=Leave the program\r\n"
                   "cmdLecteur(4).Caption=Reader\r\n"
                   "cmdcreres.ToolTipText=Create a new residence\r\n"));
    // The file is set before the window is built, because the checks below expect the constructor
    // itself to apply the `P0001` section.
    DefinitFichierLangue(env.file("Lang/English.lng"));
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "P0001 / Dorvane (English)");
    auto *quit = window.findChild<QPushButton *>("cmdQuite");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->text(), "Quit");
    EXPECT_EQ(quit->toolTip(), "Leave the program");
    auto *reader = window.findChild<QPushButton *>("cmdLecteur(4)");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(), "Reader");
    EXPECT_EQ(window.findChild<QPushButton *>("cmdcreres")->toolTip(), "Create a new residence");
    // `cmdcreres` has only a tooltip key, so its designed caption is kept.
    EXPECT_EQ(window.findChild<QPushButton *>("cmdcreres")->text(), QString::fromUtf8("Créer"));
}
