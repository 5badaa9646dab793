#pragma once

#include <QWidget>

// P0001: the main window. It owns the installation tree and the selection
// context, and opens every other window.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
