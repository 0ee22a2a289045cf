#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonDocument;
struct QJsonParseError;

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
        // A transfer error after which the post may still have been stored (answerMayBeLost).
        bool answerLost = false;
        bool ok() const { return outcome == Outcome::Success; }
        // The list an accepted reply holds under `path` (arrayAt); nothing for any other reply.
        std::optional<QJsonArray> listAt(const QStringList &path) const
        {
            return ok() ? FormPost::arrayAt(object, path) : std::nullopt;
        }
    };

    // How long a request may go without a byte either way before it fails as a transfer error,
    // in milliseconds. Every request of the program is made with it; tests shorten it.
    static int transferTimeoutMs;
    // How long a post may take from sending to the last byte of its reply, in milliseconds. A
    // server that drips its reply never trips the transfer timeout; the window must not wait on it.
    static int requestDeadlineMs;
    // The most bytes a post's reply may carry: a reply is a small JSON object, and a larger one
    // would hold the GUI thread while it is read.
    static qint64 mostReplyBytes;

    static QNetworkRequest request(const QString &url, int bodyLength);
    // Posts the body so that Qt cannot send it a second time: when a connection breaks under a
    // post Qt would otherwise resend it on a new one, and the server could store it twice. The
    // reply then fails as a transfer error instead and the window reports it. A reply that is not
    // whole by the deadline, or grows past the bound, fails as a transfer error as well.
    static QNetworkReply *post(
        QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &body);
    // Peer verification on, with the extra CA of the settings; for requests that are not form posts.
    static QSslConfiguration tlsConfiguration();
    // Posts the body and logs it as the request named `request` is logged (logRequest).
    static QNetworkReply *send(
        QNetworkAccessManager *manager, const QString &url, const QByteArray &body, const QString &request);
    enum class LogOrder { UrlFirst, BodyFirst };
    // The same for requests whose log lines carry labels of their own: `urlLabel` followed by the
    // URL and `bodyLabel` followed by the body as sent, in the order given, masked alike.
    static QNetworkReply *send(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
        const QString &urlLabel, const QString &bodyLabel, LogOrder order);
    struct LogLabels {
        QString urlLabel;
        QString bodyLabel;
        LogOrder order = LogOrder::UrlFirst;
        bool logged = true; // false: the request is not logged at all, nor its reply
    };
    // The labels a request is logged under, by its name, from the one table of them; nothing for
    // a request without labels of its own.
    static std::optional<LogLabels> logLabels(const QString &request);
    // Logs a request, token and password masked: under its own labels where it has them, else
    // "<request> Paras:" with the body one field per line and "<request> Url:" with the URL.
    static void logRequest(const QString &request, const QString &url, const QByteArray &body);
    // Judges a reply in a window's own slot and disposes of it. Failure boxes have no parent; their
    // single button is Yes, or OK where the window's boxes have that. Without a `logLabel` the
    // reply's content is not logged: the reply of a request that is not logged stays out as well.
    static Reply judge(
        QNetworkReply *reply, const QString &failurePrefix, const QString &logLabel, bool okButton = false);

    // Reads a reply's body quietly: its object when the body is a JSON object, nothing when it is
    // not JSON (then `error` says why) or JSON of another kind.
    static std::optional<QJsonObject> object(const QByteArray &body, QJsonParseError *error = nullptr);
    // Reads "code"/"message" the way the server means them: anything but a JSON string reads as "".
    static QString text(const QJsonObject &object, const QString &key);
    // Reads a value the server sends either as text or as a number (ids, counts, flags): a number
    // reads as its decimal text, any other kind as "".
    static QString textOrNumber(const QJsonObject &object, const QString &key);
    // Whether the server wrote the value at all, as text or as a number: one that is absent or of
    // another kind says nothing of what it holds.
    static bool holdsTextOrNumber(const QJsonObject &object, const QString &key);
    // The array a reply holds under `path` (the keys of the objects it lies in, then its own), or
    // nothing when a step is missing or of another kind. A lookup made after a lost answer decides
    // on such a list only when the server sent it: a reply without it cannot tell what is stored.
    static std::optional<QJsonArray> arrayAt(const QJsonObject &object, const QStringList &path);
    static bool isSuccess(const QJsonObject &object);
    static QString httpStatusText(QNetworkReply *reply);
    // The transfer error of a reply as the log shows it, masked; Qt's own words say little about
    // a post that hit its time limit or was not sent again.
    static QString transferErrorText(QNetworkReply *reply);
    // The second line of the transfer-error box: the HTTP status when the server answered with an
    // error status, else what went wrong in the user's words.
    static QString transferErrorCause(QNetworkReply *reply);
    // The words for a connection that could not be made (no such host, nobody listening, a
    // certificate not trusted), shared by every request that reaches the server; empty for others.
    static QString connectionFailureText(QNetworkReply::NetworkError error);
    static void showTransferError(QNetworkReply *reply, bool okButton = false);
    // True when a post that failed in transfer may have been stored all the same: it went out and
    // its answer did not come back whole (no answer in time, past the deadline, the connection
    // dropped, a gateway gave up waiting, a reply too large to read). A slow server stores first and
    // answers late, so such an ending is unknown, not a refusal: the window asks the server what it
    // now holds before the same change may be sent again. False for a post that never reached the
    // server and for an answer the server gave.
    static bool answerMayBeLost(QNetworkReply *reply);

    static QByteArray maskedBody(const QByteArray &body);
    static QString maskedUrl(const QString &url);
    // The one masking of the log: any text that may hold an address, a body or a reply (an error
    // text of the network layer names the address) with the token and the password hidden.
    static QString masked(const QString &text);
    // A reply as one log line: compact, masked and cut after its first few thousand characters.
    static QString masked(const QJsonObject &object);
    // The same for a reply logged as indented JSON.
    static QString maskedReply(const QJsonDocument &document);
    // The body as the log shows it: one field per line, "name: value".
    static QString bodyForLog(const QByteArray &body);
};

// Posts from a window through a network manager made for this one request, which becomes the
// window's current manager. The manager is a child of the window, so a reply still on its way when
// the window goes reaches nobody; otherwise it goes once its reply has been handled, and replies
// are applied in the order they arrive.
template <class Window>
QNetworkAccessManager *postFromWindow(Window *window, const QString &url, const QByteArray &body,
    const QString &request, void (Window::*slot)(QNetworkReply *))
{
    auto *manager = new QNetworkAccessManager(window);
    QObject::connect(manager, &QNetworkAccessManager::finished, window, slot);
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    FormPost::send(manager, url, body, request);
    return manager;
}
