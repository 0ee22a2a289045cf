#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class UploadTransport;

// The one photo upload format of the system: one file per multipart post with the open order's
// fields, no token. Both uploaders send and judge through here. An object of this class is one
// upload under way, reporting on the GUI thread the way a network reply does.
class UploadRequest : public QObject
{
    Q_OBJECT
public:
    // What the server is told about a file ("type" 2 for a mark, 3 for a crop, none for a photo).
    enum class Kind { FinishedPhoto, Mark, Crop };

    // The order's fields of one post, read from Config when the post is made.
    struct Fields {
        Kind kind = Kind::FinishedPhoto;
        QString path;
        int index = 0;
        QString orderpayforkey;
        QString shopid;
        QString booktime;
        QString servicetimes;
        QString orderPhotoId;
        QString orderSampleInfoId;
        QString orderid;
        QString uploadPersonId;
    };

    // Judged by the folder the file lies in, the order's "marks/" or "crops/". A bare substring
    // test on the whole path would type every photo of an order under, say, ".../Landmarks/" a mark.
    static Kind kindOf(const QString &path);

    // Posts the file as entry `index` of the upload list through `transport`, after the order's
    // fields. The file is read whole first and those bytes are sent; a file that cannot be read
    // whole fails the request without anything being sent.
    static UploadRequest *post(UploadTransport *transport, const QString &path, int index);

    // Lets go of a request in flight: the transfer stops and nothing it still reports reaches `receiver`.
    static void abandon(UploadRequest *request, QObject *receiver);

    // The upload went through: no transfer error, a 2xx status, and a body that is a JSON object
    // whose "code", where it has one, is 1 or "1". An empty object counts.
    static bool succeeded(QNetworkReply::NetworkError error, int httpStatus, const QByteArray &body);

    // A value fit for a quoted Content-Disposition parameter: quotes and line breaks percent-encoded,
    // as browsers send them, so a file name cannot add a header or a parameter of its own.
    static QByteArray quotedParameter(const QString &value);

    // The multipart body of one upload around the file's bytes, parts in the server's order.
    static QByteArray multipartBody(const Fields &fields, const QByteArray &file, const QByteArray &boundary);
    static QByteArray newBoundary();

    // The file whole, or empty with the reason: a file that changes while it is read is refused,
    // so the bytes sent are the bytes of one moment.
    static QByteArray readWhole(const QString &path, QString *problem);

    ~UploadRequest() override;

    bool isFinished() const { return m_finished; }
    QNetworkReply::NetworkError error() const { return m_error; }
    // Why the request failed, in words for the user; empty after a success.
    QString errorString() const { return m_errorString; }
    int httpStatus() const { return m_httpStatus; }
    QByteArray readAll() const { return m_body; }
    // Stops the transfer at once; reports OperationCanceledError and finishes.
    void abort();

signals:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void errorOccurred(QNetworkReply::NetworkError code);
    void finished();

private:
    friend class UploadTransport;
    explicit UploadRequest(UploadTransport *transport);
    void complete(QNetworkReply::NetworkError error, const QString &errorString, int httpStatus,
        const QByteArray &body);

    QPointer<UploadTransport> m_transport;
    quint64 m_id = 0;
    bool m_finished = false;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    int m_httpStatus = 0;
    QByteArray m_body;
};
