#include "standin/standinserver.h"

// Routes of the product panel's own windows: the order's consumption statement.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
// {"<order_photo_id>": "<statement>"}; posts replace an order's text in memory.
const QString statements = QStringLiteral("consumption");
} // namespace

void registerProductsRoutes(StandinServer &server)
{
    server.route(api, QStringLiteral("order"), QStringLiteral("getconsumption_statement"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.field(QStringLiteral("order_photo_id"));
            if (order.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单参数"));
            return StandinServer::success({ { QStringLiteral("consumption_statement"),
                data.object(statements).value(order).toString() } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("update_consumption_statement"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.field(QStringLiteral("order_photo_id"));
            if (order.isEmpty() || !request.hasField(QStringLiteral("consumption_statement")))
                return StandinServer::failure(QStringLiteral("缺少订单或消费说明参数"));
            QJsonObject stored = data.object(statements);
            stored.insert(order, request.field(QStringLiteral("consumption_statement")));
            data.set(statements, stored);
            return StandinServer::success();
        });
}
