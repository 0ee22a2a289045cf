#include "standin/standinserver.h"

#include <QJsonDocument>

namespace
{
const QString kBehaviour = QStringLiteral("upload_behaviour");

// The reply of one upload the behaviour singles out (most of them failures).
StandinReply failedUpload(const QString &failure)
{
    StandinReply reply;
    if (failure == QLatin1String("notjson")) {
        reply.body = "<html><body>502 Bad Gateway</body></html>";
        reply.contentType = "text/html; charset=utf-8";
    } else if (failure == QLatin1String("array")) {
        reply.body = "[]";
    } else if (failure == QLatin1String("redirect")) {
        // What a proxy in front of the server answers when it sends the client elsewhere.
        reply.status = 302;
        reply.body = "{}";
    } else if (failure == QLatin1String("codenumber")) {
        // The server's own way of saying yes, with the code as a number.
        reply.body = R"({"code":1})";
    } else if (failure == QLatin1String("code0")) {
        reply.body = QJsonDocument(StandinServer::failure(QStringLiteral("上传失败")))
                         .toJson(QJsonDocument::Compact);
    } else {
        // "status500" and anything unknown: a server error whose body is still a JSON object.
        reply.status = 500;
        reply.body = "{}";
    }
    return reply;
}
} // namespace

// The photo upload: one multipart post per file, no token. Replies {} like the studio server's
// upload script; how it answers is set through the behaviour route below.
void registerUploadRoutes(StandinServer &server)
{
    server.rawRoute(
        QStringLiteral("Publicapi"), QStringLiteral("upload"), QStringLiteral("plupload"),
        [](const StandinRequest &request, StandinData &data) {
            QJsonObject behaviour = data.object(kBehaviour);
            StandinReply reply;
            reply.delayMs = behaviour.value(QStringLiteral("delay")).toInt();

            QString fileName;
            for (const StandinPart &part : request.parts) {
                if (!part.fileName.isEmpty())
                    fileName = part.name;
            }
            QJsonArray failOnce = behaviour.value(QStringLiteral("failNames")).toArray();
            const int listed = failOnce.toVariantList().indexOf(fileName);
            const bool failAll = behaviour.value(QStringLiteral("failAll")).toBool();
            if (fileName.isEmpty() || failAll || listed >= 0) {
                if (listed >= 0) {
                    failOnce.removeAt(listed);
                    behaviour.insert(QStringLiteral("failNames"), failOnce);
                    data.set(kBehaviour, behaviour);
                }
                const int delay = reply.delayMs;
                reply = failedUpload(behaviour.value(QStringLiteral("failure")).toString());
                reply.delayMs = delay;
                return reply;
            }
            QJsonArray received = data.array(QStringLiteral("uploads"));
            received.append(fileName);
            data.set(QStringLiteral("uploads"), received);
            reply.body = "{}";
            return reply;
        },
        StandinServer::TokenNotChecked);

    // Sets how the upload answers from now on: "delay" in milliseconds before each reply,
    // "failure" (status500, notjson, array, code0, redirect, codenumber) for the singled-out
    // ones, "failNames" (file
    // names, comma-separated) that fail once each, "failAll" 1 to fail every upload.
    server.route(
        QStringLiteral("Publicapi"), QStringLiteral("standin"), QStringLiteral("uploadbehaviour"),
        [](const StandinRequest &request, StandinData &data) {
            QJsonArray names;
            const QStringList listed
                = request.field(QStringLiteral("failNames")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &name : listed)
                names.append(name);
            data.set(kBehaviour,
                QJsonObject { { QStringLiteral("delay"), request.field(QStringLiteral("delay")).toInt() },
                    { QStringLiteral("failure"), request.field(QStringLiteral("failure")) },
                    { QStringLiteral("failNames"), names },
                    { QStringLiteral("failAll"),
                        request.field(QStringLiteral("failAll")) == QLatin1String("1") } });
            return StandinServer::success();
        },
        StandinServer::TokenNotChecked);
}
