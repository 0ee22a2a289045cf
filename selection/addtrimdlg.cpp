/*
 * Reads the width and height typed into the dialog and refuses them unless both are whole numbers
 * above zero. It then emits them through SendrcPara, with the combo box's choice, and closes as
 * accepted; Cancel closes it as rejected.
 */
#include "selection/addtrimdlg.h"

#include "core/messagebox.h"

#include "ui_addtrimdlg.h"

AddTrimDlg::AddTrimDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddTrimDlg)
{
    ui->setupUi(this);
}

AddTrimDlg::~AddTrimDlg()
{
    delete ui;
}

void AddTrimDlg::on_AddrcButton_clicked()
{
    if (ui->heightEdit->text().isEmpty() || ui->widthEdit->text().isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("缺少参数"));
        return;
    }
    bool widthOk = false;
    bool heightOk = false;
    const int width = ui->widthEdit->text().toInt(&widthOk, 10);
    const int height = ui->heightEdit->text().toInt(&heightOk, 10);
    // A frame needs a ratio: zero, negative or unreadable sides are refused here, not later.
    if (!widthOk || !heightOk || width < 1 || height < 1) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("宽和高须为大于0的整数"));
        return;
    }
    // The third value is true for every combo entry except the first.
    emit SendrcPara(width, height, ui->comboBox->currentIndex() != 0);
    accept();
}

void AddTrimDlg::on_CancelButton_clicked()
{
    reject();
}
