#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

class QNetworkAccessManager;

// The one photo upload format of the system: one file per multipart post with the open order's
// fields, no token. Both uploaders send and judge through here.
class UploadRequest
{
public:
    // What the server is told about a file ("type" 2 for a mark, 3 for a crop, none for a photo).
    enum class Kind { FinishedPhoto, Mark, Crop };

    // Judged by the folder the file lies in, the order's "marks/" or "crops/". A bare substring
    // test on the whole path would type every photo of an order under, say, ".../Landmarks/" a mark.
    static Kind kindOf(const QString &path);

    // Opens the file and posts it as entry `index` of the upload list. Null when the file cannot
    // be opened: nothing is sent then. The reply owns the body, the body owns the open file.
    static QNetworkReply *post(QNetworkAccessManager *manager, const QString &path, int index);

    // Lets go of a reply in flight: the transfer stops and nothing it still reports reaches `receiver`.
    static void abandon(QNetworkReply *reply, QObject *receiver);

    // The upload went through: no network or HTTP error, and the body is a JSON object whose
    // "code", where it has one, is "1". An empty object counts.
    static bool succeeded(QNetworkReply::NetworkError error, const QByteArray &body);

    // A value fit for a quoted Content-Disposition parameter: quotes and line breaks percent-encoded,
    // as browsers send them, so a file name cannot add a header or a parameter of its own.
    static QByteArray quotedParameter(const QString &value);
};
