#include "standin/standinserver.h"

// Routes of the photo library.
void registerPhotosRoutes(StandinServer &server)
{
    // The log of design photos moved to the rejected design album; kept in memory in the order received.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("Ordernew"), QStringLiteral("del_photo"),
        [](const StandinRequest &request, StandinData &data) {
            QJsonObject entry;
            for (const auto &field : request.fields) {
                if (field.first != QLatin1String("token"))
                    entry.insert(field.first, field.second);
            }
            QJsonArray log = data.array(QStringLiteral("design_deletions"));
            log.append(entry);
            data.set(QStringLiteral("design_deletions"), log);
            return StandinServer::success();
        });
}
