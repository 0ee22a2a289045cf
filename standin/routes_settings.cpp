#include "standin/standinserver.h"

namespace
{
const QString Document = QStringLiteral("systemset");
const QString PicPathKey = QStringLiteral("picpath");
// What the studio server holds before anyone stores a path.
const QString DefaultPicPath = QStringLiteral("\\\\studio-nas\\photos");
} // namespace

// The studio's picture storage path on the server; a posted path is kept for later reads.
void registerSettingsRoutes(StandinServer &server)
{
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("systemset"), QStringLiteral("getpicpath"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonValue stored = data.object(Document).value(PicPathKey);
            // The selection window reads the shop's template and music folders from the same reply.
            QJsonObject reply = standinShopFolders(data, request.field(QStringLiteral("shopid")));
            reply.insert(PicPathKey, stored.isString() ? stored.toString() : DefaultPicPath);
            return StandinServer::success(reply);
        });
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("systemset"), QStringLiteral("postpicpath"),
        [](const StandinRequest &request, StandinData &data) {
            const QString path = request.field(PicPathKey);
            if (path.isEmpty())
                return StandinServer::failure(QStringLiteral("服务器路径不能为空"));
            QJsonObject settings = data.object(Document);
            settings.insert(PicPathKey, path);
            data.set(Document, settings);
            return StandinServer::success();
        });
}
