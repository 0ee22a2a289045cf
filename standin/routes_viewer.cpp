#include "standin/standinserver.h"

// The viewer's route of its own: the shop's crop sizes. The marks of a photo are kept with its
// photo information (the selection routes).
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
}
