/*
 * Turns a server reply into a PhotoInformation: one list of video paths from the "shipai" array,
 * another from "jingxiu", and one finished-photo Image per "orderpicdescr" record. The helpers
 * read every field as a string and convert numbers in base 10, giving 0 when that fails. A crop
 * with any value outside the 0 to 1000 frame becomes an empty rectangle. A missing array or a
 * non-object entry produces an empty list or a default record, never an error.
 */
#include "selection/photoinformation.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRect>

namespace
{

// Every server value is read as a string; a number, a boolean or null reads as empty.
QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// "12" gives 12. "abc", an empty string or a JSON number 12 (which text reads as empty) all give
// 0, so a failed parse looks the same as a real zero.
int number(const QJsonObject &object, const QString &key)
{
    bool ok = false;
    const int value = text(object, key).toInt(&ok, 10);
    return ok ? value : 0;
}

// The crop lies in the photo's 1000-pixel frame; a number beyond it is a malformed record, and
// taking it would also overflow the rectangle's edges.
QRect cropRect(const QJsonObject &record)
{
    const int values[] = { number(record, QStringLiteral("picx")), number(record, QStringLiteral("picy")),
        number(record, QStringLiteral("picwidth")), number(record, QStringLiteral("picheight")) };
    const int frame = 1000;
    // Each number is checked on its own, not their sums: picx 900 with picwidth 500 passes, and
    // the edges stay within int range because each part is at most 1000.
    for (const int value : values) {
        if (value < 0 || value > frame)
            return QRect();
    }
    // Missing fields read as 0 and give QRect(0,0,0,0), which is empty just like the rejected
    // case.
    return QRect(values[0], values[1], values[2], values[3]);
}

QStringList videoPaths(const QJsonObject &reply, const QString &key)
{
    QStringList paths;
    // A missing key or a non-array value gives an empty array, and so an empty list.
    const QJsonArray videos = reply.value(key).toArray();
    // An entry without a string "videopath" still adds an empty path, so the list always has one
    // entry per array element.
    for (const QJsonValue &video : videos)
        paths.append(text(video.toObject(), QStringLiteral("videopath")));
    return paths;
}

} // namespace

PhotoInformation PhotoInformation::fromReply(const QJsonObject &reply)
{
    PhotoInformation information;
    information.testVideoPaths = videoPaths(reply, QStringLiteral("shipai"));
    information.retouchVideoPaths = videoPaths(reply, QStringLiteral("jingxiu"));

    const QJsonArray records = reply.value(QStringLiteral("orderpicdescr")).toArray();
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        QString name = text(record, QStringLiteral("picname"));
        // Every value except the exact string "0" counts as an ellipse; a missing or numeric
        // pictype reads as empty and so also counts as one.
        const bool ellipse = text(record, QStringLiteral("pictype")) != QLatin1String("0");
        const QRect crop = cropRect(record);
        Image photo;
        photo.Setpath(name);
        photo.SetPhotoType(PHOTO_FINE);
        // The summary depends only on the size of the "mark" array; a missing array has size 0 and
        // gives an empty summary.
        photo.SetStrneed(markSummary(record.value(QStringLiteral("mark")).toArray().size()));
        photo.setClipRect(crop, ellipse);
        information.records.append(photo);
    }
    return information;
}

QString PhotoInformation::markSummary(int markCount)
{
    return markCount > 0 ? QStringLiteral("已有%1个标注").arg(markCount) : QString();
}
