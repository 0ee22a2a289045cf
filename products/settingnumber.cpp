/*
 * Dialog for a goods line's quantity. CountInput prepares the field and binds Return to the OK
 * handler. OK sends the text only when CountInput::isEntered accepts it, then closes.
 */
#include "products/settingnumber.h"

#include "products/countinput.h"

#include "ui_settingnumber.h"

SettingNumber::SettingNumber(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SettingNumber)
{
    ui->setupUi(this);
    CountInput::prepare(this, ui->lineEdit, QStringLiteral("数量"));
    returnShortcut = CountInput::bindReturn(this, &SettingNumber::on_pushButton_clicked);
}

SettingNumber::~SettingNumber()
{
    delete returnShortcut;
    delete ui;
}

void SettingNumber::on_pushButton_clicked()
{
    if (!CountInput::isEntered(ui->lineEdit, QStringLiteral("请输入数量")))
        return;
    emit sendNumber(ui->lineEdit->text());
    close();
}
