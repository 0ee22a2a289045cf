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

private:
    Ui::ProgressWindow *ui;
};
