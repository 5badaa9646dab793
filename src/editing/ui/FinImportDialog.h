#pragma once

#include <QPointer>
#include <QWidget>

class MainWindow;

// P0012: the end-of-import box the import wizard opens when it has
// finished. OK closes the box and the wizard, and gives the main window
// back (enabled, shown, activated). It has no close box.
class FinImportDialog : public QWidget {
    Q_OBJECT
public:
    // assistant: the wizard window that closes with the box (its own
    // closing gives the main window back); without one the box does it.
    FinImportDialog(MainWindow &principale, int nbCrees, QWidget *assistant = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ok();

    MainWindow &m_principale;
    QPointer<QWidget> m_assistant;
    bool m_fini = false;
};
