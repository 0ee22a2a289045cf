/*
 * Keeps one remark per video in the "remarks" array of the "media" document, where a video is
 * named by the five RemarkKey fields. Both routes first run refusal, which requires a non-empty
 * videoname and a type of "1" or "2". The query answers with the matching remark's content, and
 * the post replaces the matching remark or appends a new one.
 */
#include "standin/standinserver.h"

// The order's videos and the remark the studio keeps on each of them.
namespace
{
const QString Document = QStringLiteral("media");
const QString Remarks = QStringLiteral("remarks");
// What names one remark, besides the text itself.
const QStringList RemarkKey = { QStringLiteral("order_photo_id"), QStringLiteral("shopid"),
    QStringLiteral("superid"), QStringLiteral("type"), QStringLiteral("videoname") };

// A remark matches only when each of the five key fields equals the request's field as a string.
// Content is not compared, so a new post for the same video overwrites the old text.
bool sameVideo(const QJsonObject &remark, const StandinRequest &request)
{
    for (const QString &key : RemarkKey) {
        if (remark.value(key).toString() != request.field(key))
            return false;
    }
    return true;
}

// The server's refusal of a request that does not name a video of one of the two lists, or none.
QJsonObject refusal(const StandinRequest &request)
{
    // An empty name is reported before a bad type; for example, an empty name with type "3" gets
    // only the name message.
    if (request.field(QStringLiteral("videoname")).isEmpty())
        return StandinServer::failure(QStringLiteral("视频名称不能为空"));
    const QString type = request.field(QStringLiteral("type"));
    if (type != QLatin1String("1") && type != QLatin1String("2"))
        return StandinServer::failure(QStringLiteral("视频类型错误"));
    // Callers treat an empty object as acceptance and any other object as the reply to send.
    return QJsonObject();
}
} // namespace

void registerMediaRoutes(StandinServer &server)
{
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("queryvideoremark"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject refused = refusal(request);
            if (!refused.isEmpty())
                return refused;
            // A missing document or key reads as an empty array, so the first query for any video
            // finds nothing.
            const QJsonArray remarks = data.object(Document).value(Remarks).toArray();
            for (const QJsonValue &entry : remarks) {
                if (sameVideo(entry.toObject(), request)) {
                    // Only the content goes back; the key fields are not echoed.
                    const QJsonObject remark { { QStringLiteral("content"),
                        entry.toObject().value(QStringLiteral("content")) } };
                    return StandinServer::success({ { QStringLiteral("remark"), remark } });
                }
            }
            // A video without a remark is still a success, answered with an empty remark object.
            return StandinServer::success({ { QStringLiteral("remark"), QJsonObject() } });
        });

    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("postvideoremark"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject refused = refusal(request);
            if (!refused.isEmpty())
                return refused;
            // Content is checked after refusal, so a bad name or type is reported first.
            const QString content = request.field(QStringLiteral("content"));
            if (content.isEmpty())
                return StandinServer::failure(QStringLiteral("备注内容不能为空"));
            QJsonObject document = data.object(Document);
            QJsonArray remarks = document.value(Remarks).toArray();
            QJsonObject remark;
            // The record is built from the same keys that sameVideo compares, so a later query
            // with these fields finds it.
            for (const QString &key : RemarkKey)
                remark.insert(key, request.field(key));
            remark.insert(QStringLiteral("content"), content);
            bool replaced = false;
            // The loop stops at the first match, and a new remark is appended only when nothing
            // matched, so this route never adds a second remark for the same video.
            for (int i = 0; i < remarks.size() && !replaced; ++i) {
                if (sameVideo(remarks.at(i).toObject(), request)) {
                    remarks.replace(i, remark);
                    replaced = true;
                }
            }
            if (!replaced)
                remarks.append(remark);
            // QJsonObject::value returns copies, so the changed array is put back into the
            // document and the document back into data.
            document.insert(Remarks, remarks);
            data.set(Document, document);
            return StandinServer::success();
        });
}
