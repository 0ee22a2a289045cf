#include "core/movicedialog.h"

#include "ui_movicedialog.h"

QString MoviceDialog::tip;
int MoviceDialog::last = 1000;

MoviceDialog::MoviceDialog(QWidget *parent)
    : TimedNotice(parent)
    , ui(new Ui::MoviceDialog)
{
    ui->setupUi(this);
    // Without a parent a frameless window; with one, a strip drawn inside the parent.
    setWindowFlags(Qt::FramelessWindowHint);

    QPalette palette = ui->label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    ui->label->setPalette(palette);
    setStyleSheet(QStringLiteral("background-color:black"));
    ui->label->setText(tip);

    timer.start(last);
}

MoviceDialog::~MoviceDialog()
{
    delete ui;
}
