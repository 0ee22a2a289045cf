/*
 * Declares the slideshow interval dialog: its generated form and the slots Qt connects by name to
 * its slider and button.
 */
#pragma once

#include <QDialog>

namespace Ui
{
class PlaySpeedDialog;
}

// The slideshow interval; only "确定" stores it.
class PlaySpeedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PlaySpeedDialog(QWidget *parent = nullptr);
    ~PlaySpeedDialog() override;

private slots:
    void on_pushButton_clicked();
    void on_horizontalSlider_valueChanged(int value);

private:
    Ui::PlaySpeedDialog *ui;
};
