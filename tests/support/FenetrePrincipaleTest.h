#pragma once

// The base of the tests that drive the main window: a fresh data folder and
// settings store, a scripted prompter, and the main window started on the
// folder's database, with the lookups and clicks every such test makes.

#include "app/Fenetres.h"
#include "editing/ContexteSelection.h"
#include "editing/ui/MainWindow.h"
#include "support/Attente.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class FenetrePrincipaleTest : public ::testing::Test {
protected:
    // A dialog left open is closed first, then the window.
    void TearDown() override
    {
        if (!w)
            return;
        if (QWidget *d = w->dialogueOuvert()) {
            d->close();
            if (!QTest::qWaitFor([this] { return !w->dialogueOuvert(); }, 5000))
                ADD_FAILURE() << "a dialog stayed open";
        }
        if (w->isVisible())
            w->close();
    }

    // The main window on the data folder's database, every window
    // registered unless told otherwise, once its first activation has
    // taken the tree.
    void demarre(bool fenetres = true)
    {
        w = std::make_unique<MainWindow>();
        if (fenetres)
            EnregistreFenetres(*w);
        w->show();
        ATTEND_QUE(!w->contexte().premiereActivation, 5000);
    }

    ContexteSelection &ctx() { return w->contexte(); }
    QWidget *dialogue() const { return w->dialogueOuvert(); }

    // A child by name; the test fails when it is missing.
    template <typename T = QWidget> T *dans(QWidget *parent, const QString &nom)
    {
        T *t = parent ? parent->findChild<T *>(nom) : nullptr;
        EXPECT_NE(t, nullptr) << qPrintable(nom);
        return t;
    }
    template <typename T = QWidget> T *ici(const QString &nom) { return dans<T>(w.get(), nom); }

    // A button that must be shown and enabled, clicked.
    void clique(QWidget *parent, const QString &nom)
    {
        auto *b = dans<QPushButton>(parent, nom);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled() && b->isVisible()) << qPrintable(nom);
        b->click();
    }

    // A command of the main window that opens a dialog: the dialog.
    QWidget *ouvre(const QString &commande)
    {
        clique(w.get(), commande);
        EXPECT_TRUE(dialogue()) << qPrintable(commande);
        return dialogue();
    }

    // An entry of one of the main window's lists chosen as a click does.
    void choisit(const QString &liste, const QString &texte)
    {
        auto *c = ici<QComboBox>(liste);
        ASSERT_TRUE(c);
        const int index = c->findText(texte);
        ASSERT_GE(index, 0) << qPrintable(texte);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }

    TestEnvironment env;
    ScriptedPrompter boite;
    std::unique_ptr<MainWindow> w;
};
