#include "standin/standinserver.h"

// Routes of the photo library.
void registerPhotosRoutes(StandinServer &server)
{
    // The log of design photos moved to the rejected design album; kept in memory in the order received.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("Ordernew"), QStringLiteral("del_photo"),
        [](const StandinRequest &request, StandinData &data) {
            data.appendFields(QStringLiteral("design_deletions"), request);
            return StandinServer::success();
        });
}
