#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The mechanics every form post shares: the request, the masked request log and the judgement
// of a reply in a window's own reply slot.
class FormPost
{
public:
    enum class Outcome {
        Success, // "code" is the text "1"
        TransferError, // the "网络请求错误" box was shown
        NotAnObject, // not JSON, or JSON that is not an object: nothing shown
        Failed, // the server's "message" was shown after the prefix
    };
    struct Reply {
        Outcome outcome = Outcome::NotAnObject;
        QJsonObject object;
        bool parsedJson = false; // the body was JSON, object or not
        bool ok() const { return outcome == Outcome::Success; }
    };

    // How long a request may go without a byte either way before it fails as a transfer error,
    // in milliseconds. Every request of the program is made with it; tests shorten it.
    static int transferTimeoutMs;

    static QNetworkRequest request(const QString &url, int bodyLength);
    // Posts the body so that Qt cannot send it a second time: when a connection breaks under a
    // post Qt would otherwise resend it on a new one, and the server could store it twice. The
    // reply then fails as a transfer error instead and the window reports it.
    static QNetworkReply *post(
        QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &body);
    // Peer verification on, with the extra CA of the settings; for requests that are not form posts.
    static QSslConfiguration tlsConfiguration();
    // Posts the body and logs it under "<label> Paras:" and "<label> Url:", token and password masked.
    static QNetworkReply *send(
        QNetworkAccessManager *manager, const QString &url, const QByteArray &body, const QString &label);
    enum class LogOrder { UrlFirst, BodyFirst };
    // The same for requests whose log lines carry labels of their own: `urlLabel` followed by the
    // URL and `bodyLabel` followed by the body as sent, in the order given, masked alike.
    static QNetworkReply *send(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
        const QString &urlLabel, const QString &bodyLabel, LogOrder order);
    // Judges a reply in a window's own slot and disposes of it. Failure boxes have no parent; their
    // single button is Yes, or OK where the window's boxes have that.
    static Reply judge(
        QNetworkReply *reply, const QString &failurePrefix, const QString &logLabel, bool okButton = false);

    // Reads "code"/"message" the way the server means them: anything but a JSON string reads as "".
    static QString text(const QJsonObject &object, const QString &key);
    static bool isSuccess(const QJsonObject &object);
    static QString httpStatusText(QNetworkReply *reply);
    // The transfer error of a reply as the log shows it, masked; Qt's own words say little about
    // a post that hit its time limit or was not sent again.
    static QString transferErrorText(QNetworkReply *reply);
    static void showTransferError(QNetworkReply *reply, bool okButton = false);

    static QByteArray maskedBody(const QByteArray &body);
    static QString maskedUrl(const QString &url);
    // The one masking of the log: any text that may hold an address, a body or a reply (an error
    // text of the network layer names the address) with the token and the password hidden.
    static QString masked(const QString &text);
    static QString masked(const QJsonObject &object);
    // The body as the log shows it: one field per line, "name: value".
    static QString bodyForLog(const QByteArray &body);
};
