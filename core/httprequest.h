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
// A request sent for a window names it as its owner: once the owner is gone, the answer, good
// or bad, reaches no one and shows nothing. The request is not the owner's child, so it never
// ends inside the owner's destructor, where its signals would reach a half-destroyed window.
class HttpRequest : public QObject
{
    Q_OBJECT
public:
    explicit HttpRequest(QObject *parent = nullptr);

    static HttpRequest *startNetRequest(
        QString url, QByteArray body, bool logJson = false, QObject *owner = nullptr);
    static HttpRequest *httpNetPixmap(QString url, QLabel *label);

    // While netErrorInfo is delivered: true when the post may have been stored all the same
    // (FormPost::answerMayBeLost), so the receiver asks the server again rather than undo.
    bool answerLost() const { return m_answerLost; }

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
    bool owned = false;
    bool m_answerLost = false;
    QPointer<QObject> owner;
};
