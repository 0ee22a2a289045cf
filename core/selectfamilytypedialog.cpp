/*
 * Dialog with three buttons that offer a choice of type. Each button emits sendType with its
 * number (0, 1 or 2) and then closes the dialog.
 */
#include "core/selectfamilytypedialog.h"

#include "ui_selectfamilytypedialog.h"

SelectFamilyTypeDialog::SelectFamilyTypeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectFamilyTypeDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

SelectFamilyTypeDialog::~SelectFamilyTypeDialog()
{
    delete ui;
}

// The signal goes out before close(), so a receiver gets the choice while the dialog still exists.
void SelectFamilyTypeDialog::choose(int type)
{
    emit sendType(type);
    close();
}

void SelectFamilyTypeDialog::on_pushButton_clicked()
{
    choose(0);
}

void SelectFamilyTypeDialog::on_pushButton_2_clicked()
{
    choose(1);
}

void SelectFamilyTypeDialog::on_pushButton_3_clicked()
{
    choose(2);
}
