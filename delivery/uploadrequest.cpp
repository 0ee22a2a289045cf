#include "delivery/uploadrequest.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formpost.h"
#include "delivery/deliverylogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

namespace
{
// Every part carries exactly these two headers, in this order.
QHttpPart part(const QByteArray &contentType, const QByteArray &disposition)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    return part;
}

void addText(QHttpMultiPart *body, const char *name, const QString &value, QByteArray &log)
{
    QHttpPart text = part(QByteArrayLiteral("text/plain"),
        QByteArrayLiteral("form-data; name=\"") + QByteArray(name) + QByteArrayLiteral("\""));
    text.setBody(value.toUtf8());
    body->append(text);
    log += (log.isEmpty() ? "" : "&") + QByteArray(name) + '=' + value.toUtf8();
}
} // namespace

UploadRequest::Kind UploadRequest::kindOf(const QString &path)
{
    const QString folder = QFileInfo(path).dir().dirName();
    if (folder.compare(QLatin1String("marks"), Qt::CaseInsensitive) == 0)
        return Kind::Mark;
    if (folder.compare(QLatin1String("crops"), Qt::CaseInsensitive) == 0)
        return Kind::Crop;
    return Kind::FinishedPhoto;
}

QByteArray UploadRequest::quotedParameter(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

QNetworkReply *UploadRequest::post(QNetworkAccessManager *manager, const QString &path, int index)
{
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QByteArray log;
    const Kind kind = kindOf(path);
    if (kind == Kind::Mark)
        addText(body, "type", QStringLiteral("2"), log);
    if (kind == Kind::Crop)
        addText(body, "type", QStringLiteral("3"), log);

    // The server files the picture under the bare name and is told where it came from.
    QHttpPart file = part(QByteArrayLiteral("image/jpg"),
        QByteArrayLiteral("form-data; name=\"") + quotedParameter(FileOperation::getFileName(path))
            + QByteArrayLiteral("\"; filename=\"") + quotedParameter(path) + QByteArrayLiteral("\""));
    auto *device = new QFile(FileOperation::existingPath(path), body);
    if (!device->open(QIODevice::ReadOnly)) {
        qCDebug(lcDelivery).noquote() << "文件无法打开，未上传:" << path;
        delete body;
        return nullptr;
    }
    file.setBodyDevice(device);
    body->append(file);

    addText(body, "orderpayforkey", Config::orderpayforkey, log);
    addText(body, "application", QStringLiteral("vudiridi"), log);
    addText(body, "shopid", Config::shop_id, log);
    addText(body, "booktime", Config::book_time, log);
    addText(body, "imageindex", QString::number(index), log);
    addText(body, "servicetimes", Config::orderServNum, log);
    addText(body, "order_photo_id", Config::order_id, log);
    addText(body, "order_sample_infoid", Config::order_sample_infoid, log);
    addText(body, "orderid", Config::orderOneId, log);
    addText(body, "upload_personid", Config::manager_id, log);

    QNetworkRequest request(QUrl(Config::url_uploadimgurl, QUrl::TolerantMode));
    request.setSslConfiguration(FormPost::tlsConfiguration());
    QNetworkReply *reply = manager->post(request, body);
    body->setParent(reply);
    qCDebug(lcDelivery).noquote() << "upload url:" << FormPost::maskedUrl(Config::url_uploadimgurl);
    qCDebug(lcDelivery).noquote() << "upload paras:" << path << FormPost::masked(QString::fromUtf8(FormPost::maskedBody(log)));
    return reply;
}

void UploadRequest::abandon(QNetworkReply *reply, QObject *receiver)
{
    if (!reply)
        return;
    reply->disconnect(receiver);
    reply->abort();
    reply->deleteLater();
}

bool UploadRequest::succeeded(QNetworkReply::NetworkError error, const QByteArray &body)
{
    if (error != QNetworkReply::NoError)
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    qCDebug(lcDelivery).noquote() << "upload obj==" << FormPost::masked(object);
    // The upload script answers {} when it took the file; a refusal comes in the usual form.
    return !object.contains(QStringLiteral("code")) || FormPost::isSuccess(object);
}
