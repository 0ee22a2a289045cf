#pragma once

#include "signin/shops.h"

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QWidget>

class QUrl;

namespace Ui
{
class WebLogin;
}

// Signs in through the server's web page, which writes its answer into the page title.
// Nothing opens this window; the program signs in through Login.
class WebLogin : public QWidget
{
    Q_OBJECT
public:
    explicit WebLogin(QWidget *parent = nullptr);
    ~WebLogin() override;

    // The updater is started only with a bare file name of the working folder.
    static bool isBareFileName(const QString &name);

public slots:
    void getUrl(const QUrl &url);
    void getTile(QString title);
    void webloadProgress(int progress);
    void refreshWeb();
    void on_pushButton_clicked();
    void httpCheckUpdateJson(QJsonObject jsonInfo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void checkUpdate();
    void loadSignInPage();

    QList<Shops> shopList;
    Ui::WebLogin *ui;
    bool dragging = false;
    QPoint lastMousePos;
};
