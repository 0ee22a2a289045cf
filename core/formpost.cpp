/*
 * Sends form posts over Qt's network stack and judges their JSON replies. post wraps the body in a
 * device that refuses to rewind once read, then arms a deadline timer and size checks. When it
 * aborts a reply, it tags the reply with a property, so the error texts can tell its own endings
 * from Qt's plain cancellation. send builds the request, posts it, then logs it with token and
 * password masked. judge runs in a window's reply slot and schedules the reply's deletion. It
 * classifies the result, shows any warning box, and flags a failed post that may still have been
 * stored.
 */
#include "core/formpost.h"

#include "core/config.h"
#include "core/logging.h"
#include "core/messagebox.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace
{
QSslConfiguration verifyingTlsConfiguration()
{
    // Peer verification is on for every caller. Without an extra CA file, Qt's default CA handling
    // stands.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (Config::extraCaFile.isEmpty())
        return tls;
    // Reading the system's list parses every certificate file: once per setting, not per request.
    static QMutex lock;
    static QString listFor;
    static QList<QSslCertificate> trusted;
    const QMutexLocker locker(&lock);
    // The cached list is rebuilt only when the configured path differs from the one it was built
    // for. An unreadable file still caches the system list, so the warning appears once per path
    // change.
    if (listFor != Config::extraCaFile) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(Config::extraCaFile);
        if (extra.isEmpty())
            qCWarning(lcNet) << "no certificate read from" << Config::extraCaFile;
        // Setting a list replaces the system's, which would otherwise be loaded on demand: the
        // extra CA comes on top of them, so every other host still verifies.
        trusted = QSslConfiguration::systemCaCertificates() + extra;
        listFor = Config::extraCaFile;
    }
    tls.setCaCertificates(trusted);
    return tls;
}

bool isSecretField(const QByteArray &name)
{
    // Matches only the exact raw names "token" and "password" of a body field.
    return name == "token" || name == "password";
}

// A post body Qt may read once: it rewinds its body to resend a request whose connection broke,
// and this body refuses to rewind once any of it has been read.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // Opened at once so Qt can read it without opening it first.
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    // True only at position 0. Before any byte is read, Qt may start over. After a partial read
    // the rewind fails, and Qt ends the reply with ContentReSendError instead of posting again.
    bool reset() override { return pos() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Copies what is left from the current position, clamped at zero. With 10 bytes at
        // position 6 and maxSize 100, 4 bytes are copied. At the end, 0 bytes are returned, which
        // signals the end of the data.
        const qint64 count = qBound(qint64(0), maxSize, qint64(m_bytes.size()) - pos());
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    // Writing is refused: -1 reports an error.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
};
} // namespace

int FormPost::transferTimeoutMs = 30000;
int FormPost::requestDeadlineMs = 60000;
// 8 << 20 is 8 MiB.
qint64 FormPost::mostReplyBytes = 8 << 20;

namespace
{
// Why a post ended a reply itself; Qt reports every such end as cancelled.
enum class Ending { None, Deadline, TooLarge };
// Property under which endReply stores the Ending. A reply never tagged reads back as 0, which is
// Ending::None.
const char *const kEnding = "xuanpianEnding";

Ending endingOf(QNetworkReply *reply)
{
    return Ending(reply->property(kEnding).toInt());
}

void endReply(QNetworkReply *reply, Ending ending)
{
    // A finished reply already has its error. The deadline timer may still fire before the reply's
    // deleteLater runs, and tagging it then would misreport a completed post.
    if (!reply->isRunning())
        return;
    reply->setProperty(kEnding, int(ending));
    reply->abort();
}

// A log line carries at most this much of a reply: its beginning is what a reader of the log
// needs, and masking and writing all of a large reply holds the GUI thread.
const int kMostLoggedChars = 4000;

QString maskedHead(const QString &text)
{
    // Short texts are masked whole and not cut.
    if (text.size() <= kMostLoggedChars)
        return FormPost::masked(text);
    QString head = text.left(kMostLoggedChars);
    // The cut may run through the token, which masking then no longer recognises.
    const QString &token = Config::token;
    // Chops a tail equal to a leading part of the token, longest first. The whole token is already
    // matched by masked. With token "abcdef12" and a head ending in "abc", lengths 7 down to 3 are
    // tried and "abc" is dropped. An empty token skips the loop.
    for (int length = qMin(token.size() - 1, head.size()); length > 0; --length) {
        if (head.endsWith(QStringView(token).left(length))) {
            head.chop(length);
            break;
        }
    }
    // For example " ... (12000 characters in all)" follows the masked head.
    return FormPost::masked(head) + QStringLiteral(" ... (%1 characters in all)").arg(text.size());
}
} // namespace

QSslConfiguration FormPost::tlsConfiguration()
{
    return verifyingTlsConfiguration();
}

QNetworkRequest FormPost::request(const QString &url, int bodyLength)
{
    QNetworkRequest request { QUrl(url) };
    request.setSslConfiguration(verifyingTlsConfiguration());
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // send passes body.size(), which is also what OneShotBody reports as its size.
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodyLength);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

QNetworkReply *FormPost::post(
    QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &body)
{
    // The device gets the reply as parent only once the reply exists, so it lives as long as Qt
    // reads it and goes with the reply.
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = manager->post(request, device);
    device->setParent(reply);
    // A child of the reply, with the reply as the slot's context. It is deleted with the reply and
    // cannot fire into a deleted one.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { endReply(reply, Ending::Deadline); });
    deadline->start(requestDeadlineMs);
    // Nobody reads a form post's reply before it has finished, so what is available is all that came.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        // A declared length over the bound ends the reply before any body is read. A missing
        // header reads as 0 and passes.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > mostReplyBytes)
            endReply(reply, Ending::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        // Without a declared length, the buffered count is checked on each arrival. The chunk that
        // brings it to 8 MiB plus one byte aborts the reply.
        if (reply->bytesAvailable() > mostReplyBytes)
            endReply(reply, Ending::TooLarge);
    });
    return reply;
}

namespace
{
void logLines(const QString &url, const QByteArray &body, const QString &urlLabel, const QString &bodyLabel,
    FormPost::LogOrder order)
{
    const QString urlLine = urlLabel + FormPost::maskedUrl(url);
    // Masked twice: maskedBody hides secret fields by name, then masked catches the token anywhere
    // else in the text.
    const QString bodyLine = bodyLabel + FormPost::masked(QString::fromUtf8(FormPost::maskedBody(body)));
    qCDebug(lcNet).noquote() << (order == FormPost::LogOrder::UrlFirst ? urlLine : bodyLine);
    qCDebug(lcNet).noquote() << (order == FormPost::LogOrder::UrlFirst ? bodyLine : urlLine);
}
} // namespace

QNetworkReply *FormPost::send(
    QNetworkAccessManager *manager, const QString &url, const QByteArray &body, const QString &request)
{
    QNetworkReply *reply = post(manager, FormPost::request(url, body.size()), body);
    // Logged only after the post is issued, so logging never holds back the post.
    logRequest(request, url, body);
    return reply;
}

QNetworkReply *FormPost::send(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
    const QString &urlLabel, const QString &bodyLabel, LogOrder order)
{
    QNetworkReply *reply = post(manager, request(url, body.size()), body);
    logLines(url, body, urlLabel, bodyLabel, order);
    return reply;
}

void FormPost::logRequest(const QString &request, const QString &url, const QByteArray &body)
{
    // A request in the label table is logged under its own labels, or not at all when logged is
    // false. Any other request gets the two default lines, body first.
    if (const std::optional<LogLabels> labels = logLabels(request)) {
        if (labels->logged)
            logLines(url, body, labels->urlLabel, labels->bodyLabel, labels->order);
        return;
    }
    qCDebug(lcNet).noquote() << request + QStringLiteral(" Paras:") << bodyForLog(body);
    qCDebug(lcNet).noquote() << request + QStringLiteral(" Url:") << maskedUrl(url);
}

FormPost::Reply FormPost::judge(
    QNetworkReply *reply, const QString &failurePrefix, const QString &logLabel, bool okButton)
{
    Reply result;
    // Scheduled first so every return path disposes of the reply. It stays readable until control
    // returns to the event loop.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcNet).noquote() << logLabel << "http error:" << transferErrorText(reply);
        showTransferError(reply, okButton);
        result.outcome = Outcome::TransferError;
        // The object stays empty on a transfer error, and listAt then yields nothing.
        result.answerLost = answerMayBeLost(reply);
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    // True for any valid JSON, even an array. A caller can then tell JSON that is not an object
    // from a body that is not JSON. In both cases the outcome stays NotAnObject and no box is
    // shown.
    result.parsedJson = parseError.error == QJsonParseError::NoError;
    if (!result.parsedJson || !document.isObject()) {
        qCDebug(lcNet).noquote() << logLabel << "reply is not a JSON object:" << parseError.errorString();
        return result;
    }
    // An empty label keeps the reply's content out of the log.
    if (!logLabel.isEmpty())
        qCDebug(lcNet).noquote() << logLabel << maskedReply(document);
    result.object = document.object();
    // Success needs "code" to be the string "1". A numeric 1 reads as "" through text and counts
    // as a failure.
    if (!isSuccess(result.object)) {
        // The chosen button is both the box's only button and its default.
        const QMessageBox::StandardButton button = okButton ? QMessageBox::Ok : QMessageBox::Yes;
        MessageBox::information(nullptr, QStringLiteral("警告"),
            failurePrefix + text(result.object, QStringLiteral("message")), button, button);
        result.outcome = Outcome::Failed;
        return result;
    }
    result.outcome = Outcome::Success;
    return result;
}

std::optional<QJsonObject> FormPost::object(const QByteArray &body, QJsonParseError *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (error)
        *error = parseError;
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString FormPost::text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString FormPost::textOrNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return value.isString() ? value.toString() : QString();
    const double number = value.toDouble();
    // Whole numbers as integers: ids and phone numbers pass 2^31 and must not read as exponents.
    if (std::trunc(number) == number && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

bool FormPost::holdsTextOrNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() || value.isDouble();
}

std::optional<QJsonArray> FormPost::arrayAt(const QJsonObject &object, const QStringList &path)
{
    QJsonValue value = object;
    // Each step needs an object. An empty path tests the object itself, which is never an array,
    // so it yields nothing. Path {"data","list"} on {"data":{"list":[1]}} yields [1].
    for (const QString &key : path) {
        if (!value.isObject())
            return std::nullopt;
        value = value.toObject().value(key);
    }
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

bool FormPost::isSuccess(const QJsonObject &object)
{
    return text(object, QStringLiteral("code")) == QLatin1String("1");
}

QString FormPost::httpStatusText(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Empty when no HTTP status arrived, for example when no connection was made.
    return status.isValid() ? QString::number(status.toInt()) : QString();
}

QString FormPost::transferErrorText(QNetworkReply *reply)
{
    // Endings set by post come first, because Qt reports each of them as OperationCanceledError.
    switch (endingOf(reply)) {
    case Ending::Deadline:
        return QStringLiteral("the reply was not whole %1 ms after sending").arg(requestDeadlineMs);
    case Ending::TooLarge:
        return QStringLiteral("the reply grew past %1 bytes and was dropped").arg(mostReplyBytes);
    case Ending::None:
        break;
    }
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        // Nothing cancels a form post but its time limit.
        return QStringLiteral("no answer within the time limit");
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("the connection broke after the request went out; it is not sent again");
    default:
        // Qt's own text can name the address with its query, hence the masking.
        return masked(reply->errorString());
    }
}

QString FormPost::transferErrorCause(QNetworkReply *reply)
{
    switch (endingOf(reply)) {
    case Ending::Deadline:
        // In seconds, as a decimal: 60000 ms shows as "60".
        return QStringLiteral("服务器 %1 秒内未完成应答").arg(requestDeadlineMs / 1000.0);
    case Ending::TooLarge:
        // 8 << 20 divided by 1 << 20 shows as "8".
        return QStringLiteral("服务器应答过大（超过 %1 MB），已放弃").arg(mostReplyBytes / double(1 << 20));
    case Ending::None:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status from the server is shown as its bare number, such as "502", ahead of any
    // network error kind.
    if (status.isValid() && status.toInt() >= 400)
        return QString::number(status.toInt());
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Both Qt's idle timeout and an untagged cancellation are reported as the idle limit.
        return QStringLiteral("服务器 %1 秒无应答").arg(transferTimeoutMs / 1000.0);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("与服务器的连接中断");
    default:
        break;
    }
    const QString text = connectionFailureText(reply->error());
    // Connection failures get their shared wording, and anything else gets the generic text.
    return text.isEmpty() ? QStringLiteral("网络错误") : text;
}

QString FormPost::connectionFailureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("无法连接服务器");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败，服务器证书未通过验证");
    default:
        return QString();
    }
}

bool FormPost::answerMayBeLost(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return false;
    // Endings set by post happen only after sending, with the answer not yet whole.
    if (endingOf(reply) != Ending::None)
        return true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means the server answered. Only 504, a gateway that gave up waiting, leaves the
    // outcome open, so 500 gives false.
    if (status.isValid())
        return status.toInt() == 504;
    // Without a status, only a timeout, a cancellation or a dropped connection may follow a sent
    // request. Host not found, refused connections and TLS failures give false.
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return true;
    default:
        return false;
    }
}

void FormPost::showTransferError(QNetworkReply *reply, bool okButton)
{
    const QString text = QStringLiteral("网络请求错误\n") + transferErrorCause(reply);
    if (okButton)
        MessageBox::information(nullptr, QStringLiteral("警告"), text, QMessageBox::Ok, QMessageBox::Ok);
    else
        MessageBox::information(nullptr, QStringLiteral("警告"), text);
}

QByteArray FormPost::maskedBody(const QByteArray &body)
{
    QList<QByteArray> fields = body.split('&');
    for (QByteArray &field : fields) {
        const int eq = field.indexOf('=');
        // eq > 0 leaves a field with an empty name alone. "token=ab%2Bc&uid=7" becomes
        // "token=******&uid=7".
        if (eq > 0 && isSecretField(field.left(eq)))
            field = field.left(eq + 1) + "******";
    }
    return fields.join('&');
}

QString FormPost::maskedUrl(const QString &url)
{
    return masked(url);
}

QString FormPost::masked(const QString &text)
{
    // In an address or a form body the value runs to the next field; in an error text or a reply
    // it also ends at a blank or a quote.
    static const QRegularExpression secret(QStringLiteral("((?:^|[?&\\s\"])(?:token|password)=)[^&#\\s\"]*"));
    // Group 1 keeps the separator and "name=", and the value is replaced up to the next "&", "#",
    // blank or quote. "?uid=1&token=xyz#a" becomes "?uid=1&token=******#a".
    QString result = text;
    result.replace(secret, QStringLiteral("\\1******"));
    // The token itself wherever it stands (a reply that echoes it, a path that holds it).
    if (Config::token.size() >= 8)
        result.replace(Config::token, QStringLiteral("******"));
    return result;
}

QString FormPost::masked(const QJsonObject &object)
{
    // Compact so a reply fits one log line. maskedHead cuts it and keeps a cut token hidden.
    return maskedHead(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QString FormPost::maskedReply(const QJsonDocument &document)
{
    return maskedHead(QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
}

QString FormPost::bodyForLog(const QByteArray &body)
{
    QString text = masked(QString::fromUtf8(maskedBody(body)));
    // Values are percent-encoded, so "=" and "&" here are only separators. "token=abc&uid=7" logs
    // as "token: ******" and " uid: 7" on two lines.
    text.replace(QLatin1Char('='), QLatin1String(": "));
    text.replace(QLatin1Char('&'), QLatin1String("\n "));
    return text;
}
