/*
 * Shows a batch's progress as a bar and a done/total count, and hides itself once the count
 * reaches the total.
 */
#include "core/progresswindow.h"

#include "ui_progresswindow.h"

ProgressWindow::ProgressWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProgressWindow)
{
    ui->setupUi(this);
    Qt::WindowFlags flags = windowFlags();
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    setWindowTitle(QStringLiteral("正在更新照片..."));
    // 0 of 0 counts as finished, so this call also hides the window.
    setValue(0, 0);
}

ProgressWindow::~ProgressWindow()
{
    delete ui;
}

void ProgressWindow::setValue(int total, int done)
{
    ui->progressBar->setMaximum(total);
    ui->progressBar->setValue(done);
    ui->label->setText(QString::number(done) + QLatin1Char('/') + QString::number(total));
    // 5 of 5 hides the window; 3 of 5 leaves it up.
    if (ui->progressBar->maximum() == done)
        hide();
}

void ProgressWindow::showWaiting()
{
    // Minimum and maximum both 0 make the bar show a busy indicator.
    ui->progressBar->setMaximum(0);
    ui->label->clear();
    show();
}
