#pragma once

#include <QDialog>

namespace Ui
{
class Login;
}

// The first window: the employee signs in here.
class Login : public QDialog
{
    Q_OBJECT
public:
    explicit Login(QWidget *parent = nullptr);
    ~Login() override;

private slots:
    void clickLogin();
    void on_pushButton_clicked();

private:
    Ui::Login *ui;
};
