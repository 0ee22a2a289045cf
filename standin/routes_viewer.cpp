#include "standin/standinserver.h"

#include <QJsonDocument>

// Routes of the viewer: the shop's crop sizes and the retouch marks of single photos.
void registerViewerRoutes(StandinServer &server)
{
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("systemset"), QStringLiteral("getcutsize"),
        [](const StandinRequest &request, StandinData &data) {
            if (request.field(QStringLiteral("shopid")).isEmpty()
                || request.field(QStringLiteral("superid")).isEmpty())
                return StandinServer::failure(QStringLiteral("缺少门店参数"));
            return StandinServer::success(
                { { QStringLiteral("cutsizes"), data.array(QStringLiteral("cutsizes")) } });
        });

    // Marks are kept per order and photo name: {"<order_photo_id>": {"<picname>": [mark, ...]}}.
    // Both routes carry the token in the address and nothing of it in the body.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("getorderpicmark"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.field(QStringLiteral("order_photo_id"));
            const QString picture = request.field(QStringLiteral("picname"));
            if (order.isEmpty() || picture.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单或照片参数"));
            const QJsonArray marks
                = data.object(QStringLiteral("marks")).value(order).toObject().value(picture).toArray();
            return StandinServer::success({ { QStringLiteral("mark"), marks } });
        });

    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("updateorderpicmark"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.field(QStringLiteral("order_photo_id"));
            const QString picture = request.field(QStringLiteral("picname"));
            if (order.isEmpty() || picture.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单或照片参数"));
            const QJsonDocument sent
                = QJsonDocument::fromJson(request.field(QStringLiteral("mark")).toUtf8());
            if (!sent.isArray())
                return StandinServer::failure(QStringLiteral("标注格式错误"));
            for (const QJsonValue &mark : sent.array()) {
                if (!mark.isString())
                    return StandinServer::failure(QStringLiteral("标注格式错误"));
            }
            QJsonObject marks = data.object(QStringLiteral("marks"));
            QJsonObject orderMarks = marks.value(order).toObject();
            orderMarks.insert(picture, sent.array());
            marks.insert(order, orderMarks);
            data.set(QStringLiteral("marks"), marks);
            return StandinServer::success();
        });
}
