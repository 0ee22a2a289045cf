#include "core/movicedialog.h"

#include "ui_movicedialog.h"

QString MoviceDialog::tip;
int MoviceDialog::last = 1000;

MoviceDialog::MoviceDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MoviceDialog)
    , timer(this)
{
    ui->setupUi(this);
    // Without a parent a frameless window; with one, a strip drawn inside the parent.
    setWindowFlags(Qt::FramelessWindowHint);

    QPalette palette = ui->label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    ui->label->setPalette(palette);
    setStyleSheet(QStringLiteral("background-color:black"));
    ui->label->setText(tip);

    timer.setObjectName(QStringLiteral("closeTimer"));
    connect(&timer, &QTimer::timeout, this, &MoviceDialog::onTimer);
    timer.start(last);
}

MoviceDialog::~MoviceDialog()
{
    delete ui;
}

void MoviceDialog::onTimer()
{
    timer.stop();
    close();
    finishOnce();
}

void MoviceDialog::done(int result)
{
    // Closed early (Escape): the caller still waits for the signal to do what was announced.
    timer.stop();
    QDialog::done(result);
    finishOnce();
}

void MoviceDialog::finishOnce()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finishTipDailog();
}
