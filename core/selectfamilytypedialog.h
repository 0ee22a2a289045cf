#pragma once

#include <QDialog>

namespace Ui
{
class SelectFamilyTypeDialog;
}

// Asks which room templates to preview: 0 bedroom, 1 living room, 2 other.
class SelectFamilyTypeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectFamilyTypeDialog(QWidget *parent = nullptr);
    ~SelectFamilyTypeDialog() override;

signals:
    void sendType(int t);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

private:
    void choose(int type);
    Ui::SelectFamilyTypeDialog *ui;
};
