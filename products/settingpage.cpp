/*
 * Dialog for a P count, or an added P count after setAddPageInfo. valueName sets the prompt, the
 * warning and which of the two signals carries the text. Return triggers OK through the bound
 * shortcut.
 */
#include "products/settingpage.h"

#include "products/countinput.h"

#include "ui_settingpage.h"

SettingPage::SettingPage(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SettingPage)
    , valueName(QStringLiteral("P数"))
{
    ui->setupUi(this);
    CountInput::prepare(this, ui->lineEdit, valueName);
    returnShortcut = CountInput::bindReturn(this, &SettingPage::on_pushButton_clicked);
    // Digits show while being typed and are masked once editing ends.
    ui->lineEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
}

SettingPage::~SettingPage()
{
    delete returnShortcut;
    delete ui;
}

void SettingPage::setAddPageInfo()
{
    valueName = QStringLiteral("加P数");
    setWindowTitle(valueName);
}

void SettingPage::on_pushButton_clicked()
{
    if (!CountInput::isEntered(ui->lineEdit, QStringLiteral("请输入") + valueName))
        return;
    // The signal is chosen by valueName, so only setAddPageInfo sends through sendAddPage.
    if (valueName == QStringLiteral("加P数"))
        emit sendAddPage(ui->lineEdit->text());
    else
        emit sendPage(ui->lineEdit->text());
    close();
}
