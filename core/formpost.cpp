#include "core/formpost.h"

#include "core/config.h"
#include "core/logging.h"
#include "core/messagebox.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstring>

namespace
{
QSslConfiguration verifyingTlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (Config::extraCaFile.isEmpty())
        return tls;
    // Reading the system's list parses every certificate file: once per setting, not per request.
    static QMutex lock;
    static QString listFor;
    static QList<QSslCertificate> trusted;
    const QMutexLocker locker(&lock);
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
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return pos() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qBound(qint64(0), maxSize, qint64(m_bytes.size()) - pos());
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
};
} // namespace

int FormPost::transferTimeoutMs = 30000;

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
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodyLength);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

QNetworkReply *FormPost::post(
    QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &body)
{
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = manager->post(request, device);
    device->setParent(reply);
    return reply;
}

namespace
{
void logLines(const QString &url, const QByteArray &body, const QString &urlLabel, const QString &bodyLabel,
    FormPost::LogOrder order)
{
    const QString urlLine = urlLabel + FormPost::maskedUrl(url);
    const QString bodyLine = bodyLabel + FormPost::masked(QString::fromUtf8(FormPost::maskedBody(body)));
    qCDebug(lcNet).noquote() << (order == FormPost::LogOrder::UrlFirst ? urlLine : bodyLine);
    qCDebug(lcNet).noquote() << (order == FormPost::LogOrder::UrlFirst ? bodyLine : urlLine);
}
} // namespace

QNetworkReply *FormPost::send(
    QNetworkAccessManager *manager, const QString &url, const QByteArray &body, const QString &request)
{
    QNetworkReply *reply = post(manager, FormPost::request(url, body.size()), body);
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
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcNet).noquote() << logLabel << "http error:" << transferErrorText(reply);
        showTransferError(reply, okButton);
        result.outcome = Outcome::TransferError;
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    result.parsedJson = parseError.error == QJsonParseError::NoError;
    if (!result.parsedJson || !document.isObject()) {
        qCDebug(lcNet).noquote() << logLabel << "reply is not a JSON object:" << parseError.errorString();
        return result;
    }
    if (!logLabel.isEmpty())
        qCDebug(lcNet).noquote() << logLabel
                                 << masked(QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    result.object = document.object();
    if (!isSuccess(result.object)) {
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

bool FormPost::isSuccess(const QJsonObject &object)
{
    return text(object, QStringLiteral("code")) == QLatin1String("1");
}

QString FormPost::httpStatusText(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? QString::number(status.toInt()) : QString();
}

QString FormPost::transferErrorText(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        // Nothing cancels a form post but its time limit.
        return QStringLiteral("no answer within the time limit");
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("the connection broke after the request went out; it is not sent again");
    default:
        return masked(reply->errorString());
    }
}

void FormPost::showTransferError(QNetworkReply *reply, bool okButton)
{
    const QString text = QStringLiteral("网络请求错误\n") + httpStatusText(reply);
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
    QString result = text;
    result.replace(secret, QStringLiteral("\\1******"));
    // The token itself wherever it stands (a reply that echoes it, a path that holds it).
    if (Config::token.size() >= 8)
        result.replace(Config::token, QStringLiteral("******"));
    return result;
}

QString FormPost::masked(const QJsonObject &object)
{
    return masked(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QString FormPost::bodyForLog(const QByteArray &body)
{
    QString text = masked(QString::fromUtf8(maskedBody(body)));
    text.replace(QLatin1Char('='), QLatin1String(": "));
    text.replace(QLatin1Char('&'), QLatin1String("\n "));
    return text;
}
