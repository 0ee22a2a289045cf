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
        [](const StandinRequest &, StandinData &data) {
            const QJsonValue stored = data.object(Document).value(PicPathKey);
            return StandinServer::success(
                { { PicPathKey, stored.isString() ? stored.toString() : DefaultPicPath } });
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
