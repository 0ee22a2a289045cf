/*
 * Dialog for a sheet count that has no Return shortcut of its own. OK sends the text by
 * sendZhangshu once CountInput::isEntered accepts it, then closes.
 */
#include "products/settingzhangshu.h"

#include "products/countinput.h"

#include "ui_settingzhangshu.h"

SettingZhangshu::SettingZhangshu(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SettingZhangshu)
{
    ui->setupUi(this);
    CountInput::prepare(this, ui->lineEdit, QStringLiteral("张数"));
    ui->lineEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
}

SettingZhangshu::~SettingZhangshu()
{
    delete ui;
}

void SettingZhangshu::on_pushButton_clicked()
{
    if (!CountInput::isEntered(ui->lineEdit, QStringLiteral("请输入张数")))
        return;
    emit sendZhangshu(ui->lineEdit->text());
    close();
}
