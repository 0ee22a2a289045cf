/*
 * Sends a form post or a picture download, each through a network manager the request owns, and
 * handles its single reply. A post's reply is dropped if its owner is gone. A transfer or parse
 * failure is reported through netErrorInfo, and any other reply is emitted as a JSON object. A
 * downloaded picture is decoded through PictureLimit and set on its label if the label still
 * exists.
 */
#include "core/httprequest.h"

#include "core/formpost.h"
#include "core/logging.h"
#include "core/picturelimit.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>

HttpRequest::HttpRequest(QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
}

HttpRequest *HttpRequest::startNetRequest(QString url, QByteArray body, bool logJson, QObject *owner)
{
    auto *request = new HttpRequest(nullptr);
    // owned records that an owner was given, so a null owner later means it was destroyed rather
    // than never set.
    request->owned = owner != nullptr;
    request->owner = owner;
    QNetworkRequest netRequest = FormPost::request(url, body.size());
    // The logging choice travels on the request itself, so netReply reads it back from
    // reply->request() without a member.
    netRequest.setAttribute(QNetworkRequest::User, logJson);
    connect(request->manager, &QNetworkAccessManager::finished, request, &HttpRequest::netReply);
    FormPost::post(request->manager, netRequest, body);
    qCDebug(lcNet).noquote() << "Url:" << FormPost::maskedUrl(url);
    qCDebug(lcNet).noquote() << "Paras:\n" + FormPost::bodyForLog(body) + QLatin1Char('\n');
    return request;
}

HttpRequest *HttpRequest::httpNetPixmap(QString url, QLabel *label)
{
    auto *request = new HttpRequest(nullptr);
    request->targetLabel = label;
    QNetworkRequest netRequest = FormPost::request(url, 0);
    // Clears any content length FormPost::request put on the request, since a GET sends no body.
    netRequest.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    connect(request->manager, &QNetworkAccessManager::finished, request, &HttpRequest::netPixmapReply);
    request->manager->get(netRequest);
    return request;
}

void HttpRequest::netReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // deleteLater acts only back in the event loop, so members and signals stay usable here, and
    // every early return still frees the request.
    deleteLater();
    if (owned && !owner) {
        qCDebug(lcNet) << "answer dropped: its window has closed";
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        FormPost::showTransferError(reply, true);
        // Set before netErrorInfo is emitted, so receivers can call answerLost() while handling
        // it.
        m_answerLost = FormPost::answerMayBeLost(reply);
        emit netErrorInfo(reply->errorString());
        qCDebug(lcNet).noquote() << "http error:" << FormPost::transferErrorText(reply);
        return;
    }
    QJsonParseError parseError;
    const std::optional<QJsonObject> object = FormPost::object(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        emit netErrorInfo(reply->errorString());
        qCDebug(lcNet) << "Error:" << parseError.errorString() << parseError.error;
        return;
    }
    // With no parse error but no object, neither signal is emitted.
    if (!object)
        return;
    if (reply->request().attribute(QNetworkRequest::User).toBool())
        qCDebug(lcNet).noquote() << "JsonObj:" << FormPost::maskedReply(QJsonDocument(*object));
    emit netSuccessInfo(*object);
}

void HttpRequest::netPixmapReply(QNetworkReply *reply)
{
    reply->deleteLater();
    deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcNet).noquote() << "picture download failed:" << FormPost::masked(reply->errorString());
        return;
    }
    const QByteArray bytes = reply->readAll();
    // QImageReader reads from a device, so the downloaded bytes are wrapped in an in-memory
    // buffer.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QPixmap picture
        = QPixmap::fromImage(PictureLimit::read(reader, FormPost::maskedUrl(reply->url().toString())));
    // The label may have closed while the picture was on its way.
    if (targetLabel)
        targetLabel->setPixmap(picture);
}
