#pragma once

#include <QDialog>
#include <QString>

namespace Ui
{
class SettingZhangshu;
}

// Takes the sheet count of a goods line; sends it by its signal and closes (hidden, not deleted).
// Return presses OK because OK is the dialog's default button.
class SettingZhangshu : public QDialog
{
    Q_OBJECT
public:
    explicit SettingZhangshu(QWidget *parent = nullptr);
    ~SettingZhangshu() override;

signals:
    void sendZhangshu(QString zhangshu);

public slots:
    void on_pushButton_clicked();

private:
    Ui::SettingZhangshu *ui;
};
