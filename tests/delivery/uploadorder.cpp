#include "uploadorder.h"

#include "core/config.h"
#include "core/dirserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

UploadOrder::UploadOrder(const QString &root)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
{
    QDir().mkpath(m_root);
    DirServer::setOrderPath(m_root);
    // These Config fields are global, so each new UploadOrder overwrites the values set by any
    // earlier one.
    Config::orderpayforkey = QStringLiteral("DD20240518001");
    Config::shop_id = QStringLiteral("12");
    Config::book_time = QStringLiteral("2024-05-18 10:30");
    Config::orderServNum = QStringLiteral("2");
    Config::order_id = QStringLiteral("9001");
    Config::order_sample_infoid = QStringLiteral("7788");
    Config::orderOneId = QStringLiteral("XP100001");
    Config::manager_id = QStringLiteral("31");
}

void UploadOrder::writePicture(const QString &path, const QColor &colour, const QSize &size)
{
    // The parent folder is created first, since saving the image does not create folders.
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path, "JPG", 90);
}

void UploadOrder::addFinished(const QString &name, const QColor &colour, const QSize &size)
{
    writePicture(path(QStringLiteral("成品/") + name), colour, size);
    // KeepAspectRatio both shrinks and enlarges to fit the box. For example, 3000x2000 and 600x400
    // both become 1000x666.
    writePicture(
        path(QStringLiteral("成品缩略图/") + name), colour, size.scaled(1000, 1000, Qt::KeepAspectRatio));
    writePicture(
        path(QStringLiteral("成品缩略图100/") + name), colour, size.scaled(200, 200, Qt::KeepAspectRatio));
}

void UploadOrder::addRejected(const QString &name, const QColor &colour, const QSize &size)
{
    writePicture(path(QStringLiteral("汰片/") + name), colour, size);
}

void UploadOrder::addMark(const QString &name, const QColor &colour)
{
    writePicture(path(QStringLiteral("marks/") + name), colour, QSize(600, 400));
}

void UploadOrder::addCrop(const QString &name, const QColor &colour)
{
    writePicture(path(QStringLiteral("crops/") + name), colour, QSize(500, 500));
}

// Writes three finished photos, two marks and one crop.
void UploadOrder::addThreeTwoOne()
{
    addFinished(QStringLiteral("001.jpg"), Qt::red);
    addFinished(QStringLiteral("002.jpg"), Qt::green);
    addFinished(QStringLiteral("003.jpg"), Qt::blue);
    addMark(QStringLiteral("m1.jpg"), Qt::yellow);
    addMark(QStringLiteral("m2.jpg"), Qt::cyan);
    addCrop(QStringLiteral("c1.jpg"), Qt::magenta);
}

// Returns an empty array if the file cannot be opened; otherwise returns the hex digest of the
// whole file.
QByteArray UploadOrder::md5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

QList<QJsonObject> uploadRecords(const StandinProcess &server)
{
    return server.recordsFor(QStringLiteral("upload"), QStringLiteral("plupload"));
}

// Returns the first part that has a filename key, or an empty object if no part has one.
QJsonObject filePart(const QJsonObject &record)
{
    const QJsonArray parts = record.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : parts) {
        if (part.toObject().contains(QStringLiteral("filename")))
            return part.toObject();
    }
    return QJsonObject();
}

// Returns the value of the first part with this name, or an empty string if none matches.
QString textPart(const QJsonObject &record, const QString &name)
{
    const QJsonArray parts = record.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : parts) {
        if (part.toObject().value(QStringLiteral("name")).toString() == name)
            return part.toObject().value(QStringLiteral("value")).toString();
    }
    return QString();
}

// Posts the form to the behaviour endpoint and waits up to 10 s; reset sends an empty form.
bool setUploadBehaviour(const StandinProcess &server, const QByteArray &form)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(server.baseUrl() + QStringLiteral("/index.php?g=Publicapi&m=standin&a=uploadbehaviour")));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, form);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // isFinished is checked first, because a finished signal sent before the spy existed would not
    // be caught.
    const bool done = reply->isFinished() || finished.wait(10000);
    reply->deleteLater();
    // The reply is still read here; deleteLater only deletes it once control returns to the event
    // loop.
    return done && reply->error() == QNetworkReply::NoError;
}

bool UploadFixture::start()
{
    // Returns false if the server did not start, and leaves the config untouched.
    if (!m_server.isRunning())
        return false;
    m_server.useForConfig();
    return true;
}

bool UploadFixture::reset()
{
    m_server.clearRecords();
    return setUploadBehaviour(m_server, QByteArray());
}

QString UploadFixture::freshOrderFolder()
{
    // The counter is incremented first, so successive calls give order1/, order2/ and so on, and
    // no two orders share a folder.
    return m_sandbox.filePath(QStringLiteral("share/order%1/").arg(++m_orders));
}
