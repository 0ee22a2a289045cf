/*
 * Builds and judges the studio server's photo upload requests. post fills the form fields from
 * Config, logs them masked and hands them to the transport. The transport sends a body built by
 * multipartBody from a file read whole by readWhole. An UploadRequest then records its single
 * outcome through complete, which emits errorOccurred (on failure) and then finished. succeeded
 * decides from the error, HTTP status and JSON body whether the server took the file.
 */
#include "delivery/uploadrequest.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formpost.h"
#include "delivery/deliverylogging.h"
#include "delivery/uploadtransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>

namespace
{
// A 1000-pixel upload file is a few hundred kilobytes; this is no such file.
const qint64 kMostFileBytes = qint64(64) << 20;

// Every part carries exactly these two headers, in this order.
QByteArray part(const QByteArray &boundary, const QByteArray &contentType, const QByteArray &disposition,
    const QByteArray &body)
{
    // Each part is the delimiter line, the two headers, a blank line, the body and a closing CRLF.
    return "--" + boundary + "\r\nContent-Type: " + contentType + "\r\nContent-Disposition: " + disposition
        + "\r\n\r\n" + body + "\r\n";
}

QByteArray textPart(const QByteArray &boundary, const char *name, const QString &value)
{
    return part(boundary, "text/plain", "form-data; name=\"" + QByteArray(name) + '"', value.toUtf8());
}

// The text fields after the file, in the server's order.
QList<QPair<const char *, QString>> textFields(const UploadRequest::Fields &fields)
{
    // The "application" value is fixed; every other value comes from the caller's Fields.
    return { { "orderpayforkey", fields.orderpayforkey }, { "application", QStringLiteral("vudiridi") },
        { "shopid", fields.shopid }, { "booktime", fields.booktime },
        { "imageindex", QString::number(fields.index) }, { "servicetimes", fields.servicetimes },
        { "order_photo_id", fields.orderPhotoId }, { "order_sample_infoid", fields.orderSampleInfoId },
        { "orderid", fields.orderid }, { "upload_personid", fields.uploadPersonId } };
}

QByteArray typeValue(UploadRequest::Kind kind)
{
    // Finished photos carry no type value, and multipartBody then leaves the type part out.
    return kind == UploadRequest::Kind::Mark ? "2" : kind == UploadRequest::Kind::Crop ? "3" : QByteArray();
}
} // namespace

UploadRequest::UploadRequest(UploadTransport *transport)
    : m_transport(transport)
{
}

UploadRequest::~UploadRequest()
{
    // A request dropped before it completed also stops its transfer on the transport.
    if (!m_finished && m_transport)
        m_transport->cancel(m_id);
}

UploadRequest::Kind UploadRequest::kindOf(const QString &path)
{
    // Only the immediate parent folder's name counts, compared without case: ".../Marks/a.jpg" is
    // a Mark, and anything else is a FinishedPhoto.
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
    // Percent-encoding the quote, CR and LF keeps a name from ending the quoted parameter or the
    // header line; for example, a"b is sent as a%22b.
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

QByteArray UploadRequest::newBoundary()
{
    quint32 random[6];
    QRandomGenerator::global()->fillRange(random);
    // Six 32-bit values give 24 random bytes, which become 32 base64 characters, so the file's
    // bytes are unlikely to contain the delimiter.
    return "boundary_.oOo._" + QByteArray(reinterpret_cast<const char *>(random), sizeof random).toBase64();
}

QByteArray UploadRequest::multipartBody(
    const Fields &fields, const QByteArray &file, const QByteArray &boundary)
{
    QByteArray body;
    // The extra 2048 bytes cover the headers and text fields, so appending rarely has to grow the
    // array.
    body.reserve(file.size() + 2048);
    const QByteArray type = typeValue(fields.kind);
    if (!type.isEmpty())
        body += part(boundary, "text/plain", "form-data; name=\"type\"", type);
    // The server files the picture under the bare name and is told where it came from.
    body += part(boundary, "image/jpg",
        "form-data; name=\"" + quotedParameter(FileOperation::getFileName(fields.path)) + "\"; filename=\""
            + quotedParameter(fields.path) + '"',
        file);
    const QList<QPair<const char *, QString>> texts = textFields(fields);
    for (const auto &text : texts)
        body += textPart(boundary, text.first, text.second);
    // The final delimiter has two trailing dashes, which end the form.
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray UploadRequest::readWhole(const QString &path, QString *problem)
{
    // problem is dereferenced unguarded, so callers must pass a valid pointer. A failure returns
    // an empty array together with a reason.
    const auto fail = [problem](const QString &why) {
        *problem = why;
        return QByteArray();
    };
    QFile file(FileOperation::existingPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("文件无法打开"));
    const qint64 size = file.size();
    // 64 << 20 is 67,108,864 bytes; the check runs before readAll, so an oversized file is never
    // loaded.
    if (size > kMostFileBytes)
        return fail(QStringLiteral("文件过大"));
    const QByteArray bytes = file.readAll();
    // Another station may be writing the file: what was read must be all there is, before and after.
    if (bytes.size() != size || file.size() != size || QFileInfo(file.fileName()).size() != size)
        return fail(QStringLiteral("文件在读取时被改动，请重新上传"));
    // An empty file also returns an empty array, but with problem cleared, so callers must check
    // problem and not the array to tell failure.
    problem->clear();
    return bytes;
}

UploadRequest *UploadRequest::post(UploadTransport *transport, const QString &path, int index)
{
    Fields fields;
    fields.kind = kindOf(path);
    fields.path = path;
    fields.index = index;
    fields.orderpayforkey = Config::orderpayforkey;
    fields.shopid = Config::shop_id;
    fields.booktime = Config::book_time;
    fields.servicetimes = Config::orderServNum;
    fields.orderPhotoId = Config::order_id;
    fields.orderSampleInfoId = Config::order_sample_infoid;
    fields.orderid = Config::orderOneId;
    fields.uploadPersonId = Config::manager_id;

    QByteArray log;
    const QByteArray type = typeValue(fields.kind);
    if (!type.isEmpty())
        log += "type=" + type;
    const QList<QPair<const char *, QString>> texts = textFields(fields);
    for (const auto &text : texts)
        log += (log.isEmpty() ? "" : "&") + QByteArray(text.first) + '=' + text.second.toUtf8();
    qCDebug(lcDelivery).noquote() << "upload url:" << FormPost::maskedUrl(Config::url_uploadimgurl);
    qCDebug(lcDelivery).noquote() << "upload paras:" << path
                                  << FormPost::masked(QString::fromUtf8(FormPost::maskedBody(log)));
    return transport->start(fields);
}

void UploadRequest::abandon(UploadRequest *request, QObject *receiver)
{
    if (!request)
        return;
    // The receiver is disconnected first, so the cancel signals emitted by abort do not reach it.
    request->disconnect(receiver);
    request->abort();
    request->deleteLater();
}

void UploadRequest::abort()
{
    if (m_finished)
        return;
    if (m_transport)
        m_transport->cancel(m_id);
    // Cancelling finishes the request at once with OperationCanceledError, HTTP status 0 and an
    // empty body.
    complete(QNetworkReply::OperationCanceledError, QStringLiteral("已取消"), 0, QByteArray());
}

void UploadRequest::complete(
    QNetworkReply::NetworkError error, const QString &errorString, int httpStatus, const QByteArray &body)
{
    // Only the first completion counts; a later transport answer after abort is dropped here.
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    m_errorString = errorString;
    m_httpStatus = httpStatus;
    m_body = body;
    if (error != QNetworkReply::NoError)
        emit errorOccurred(error);
    emit finished();
}

bool UploadRequest::succeeded(QNetworkReply::NetworkError error, int httpStatus, const QByteArray &body)
{
    // A redirect or any other answer outside 2xx did not take the file, whatever its body says.
    if (error != QNetworkReply::NoError || httpStatus < 200 || httpStatus > 299)
        return false;
    // A body that FormPost cannot read as an object is a failure even with a 2xx status.
    const std::optional<QJsonObject> reply = FormPost::object(body);
    if (!reply)
        return false;
    const QJsonObject &object = *reply;
    qCDebug(lcDelivery).noquote() << "upload obj==" << FormPost::masked(object);
    // The upload script answers {} when it took the file; a refusal comes with another "code",
    // which the server writes as a number or as text.
    const QJsonValue code = object.value(QStringLiteral("code"));
    // For example, {} or {"code":"1"} or {"code":1} succeed, while {"code":0} fails; toString
    // gives an empty string for a number, so numeric codes rest on the isDouble branch.
    return code.isUndefined() || (code.isDouble() && code.toDouble() == 1)
        || code.toString() == QLatin1String("1");
}
