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
}
