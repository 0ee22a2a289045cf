#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// One-shot form post whose JSON object reply arrives as a signal. The object frees itself
// once its reply has been handled; callers connect right after the call and never keep it.
class HttpRequest : public QObject
{
    Q_OBJECT
public:
    explicit HttpRequest(QObject *parent = nullptr);

    static HttpRequest *startNetRequest(QString url, QByteArray body, bool logJson = false);
    static HttpRequest *httpNetPixmap(QString url, QLabel *label);

signals:
    void netSuccessInfo(QJsonObject jsonInfo);
    void netLoadPixmapInfo(QPixmap image);
    void netErrorInfo(QString errStr);

private slots:
    void netReply(QNetworkReply *reply);
    void netPixmapReply(QNetworkReply *reply);

private:
    QNetworkAccessManager *manager;
    QPointer<QLabel> targetLabel;
};
