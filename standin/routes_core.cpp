#include "standin/standinserver.h"

// Routes that only exist so the shared request mechanics can be exercised end to end.
void registerCoreRoutes(StandinServer &server)
{
    // Echoes the decoded form fields back, in order.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("standin"), QStringLiteral("echo"),
        [](const StandinRequest &request, StandinData &) {
            QJsonArray fields;
            for (const auto &field : request.fields)
                fields.append(QJsonArray { field.first, field.second });
            return StandinServer::success({ { QStringLiteral("fields"), fields } });
        });

    // Holds the answers of one action ("module", "action") for "delay" milliseconds from now on,
    // 0 answering at once again: a slow or silent server for the client's time limits.
    server.route(
        QStringLiteral("Publicapi"), QStringLiteral("standin"), QStringLiteral("holdanswers"),
        [](const StandinRequest &request, StandinData &data) {
            QJsonObject held = data.object(StandinServer::heldAnswers);
            const QString key = request.field(QStringLiteral("module")) + QLatin1Char('/')
                + request.field(QStringLiteral("action"));
            const int delay = request.field(QStringLiteral("delay")).toInt();
            if (delay > 0)
                held.insert(key, delay);
            else
                held.remove(key);
            data.set(StandinServer::heldAnswers, held);
            return StandinServer::success();
        },
        StandinServer::TokenNotChecked);
}
