#pragma once

#include "signin/shops.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPoint>

class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class Login;
}

// The first window: the employee signs in, the account is remembered, and a newer version is offered.
class Login : public QDialog
{
    Q_OBJECT
public:
    explicit Login(QWidget *parent = nullptr);
    ~Login() override;

    QString returnAccountPath();

private slots:
    void clickLogin();
    void finishedSlot(QNetworkReply *reply);
    void on_pushButton_clicked();
    void httpCheckUpdateJson(QJsonObject jsonInfo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loginPost();
    void checkUpdate();
    void writeUserInfo();
    void rememberAccount();
    void backToIdle();

    QList<Shops> shopList;
    Ui::Login *ui;
    QNetworkAccessManager *manager;
    bool dragging = false;
    QPoint lastMousePos;
    // What the sign-in on its way sent: the fields stay editable meanwhile, and only the account
    // that signed in is remembered.
    QString sentUserName;
    QString sentPassword;
};
