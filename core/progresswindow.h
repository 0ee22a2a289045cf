#pragma once

#include <QDialog>

namespace Ui
{
class ProgressWindow;
}

// Progress of a batch of photos; the last report hides it.
class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);
    ~ProgressWindow() override;

    // The total first, the number done second.
    void setValue(int total, int done);
    // Shown before the total is known: a busy bar without a count, until the next setValue.
    void showWaiting();

private:
    Ui::ProgressWindow *ui;
};
