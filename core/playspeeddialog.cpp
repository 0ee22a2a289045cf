/*
 * Shows the slideshow interval on a slider in milliseconds and writes it back to
 * Config::play_speed when the button is pressed.
 */
#include "core/playspeeddialog.h"

#include "core/config.h"

#include "ui_playspeeddialog.h"

PlaySpeedDialog::PlaySpeedDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PlaySpeedDialog)
{
    ui->setupUi(this);
    // The range is set before the value so that the slider clamps the stored interval.
    ui->horizontalSlider->setMaximum(10000);
    ui->horizontalSlider->setMinimum(300);
    // A stored interval outside 300 to 10000 ms shows clamped, for example 200 as 300.
    ui->horizontalSlider->setValue(Config::play_speed);
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("自动播放速度"));
}

PlaySpeedDialog::~PlaySpeedDialog()
{
    delete ui;
}

void PlaySpeedDialog::on_horizontalSlider_valueChanged(int value)
{
    // 1500 ms reads "1.50s".
    ui->speedLabel->setText(QString::number(value / 1000.0, 'f', 2) + QStringLiteral("s  "));
}

void PlaySpeedDialog::on_pushButton_clicked()
{
    Config::play_speed = ui->horizontalSlider->value();
    close();
}
