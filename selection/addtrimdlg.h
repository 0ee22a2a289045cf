#pragma once

#include <QDialog>

namespace Ui
{
class AddTrimDlg;
}

// Asks for one more crop size for the chooser; lives for one modal run.
class AddTrimDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AddTrimDlg(QWidget *parent = nullptr);
    ~AddTrimDlg() override;

signals:
    void SendrcPara(int width, int height, bool type);

private slots:
    void on_AddrcButton_clicked();
    void on_CancelButton_clicked();

private:
    Ui::AddTrimDlg *ui;
};
