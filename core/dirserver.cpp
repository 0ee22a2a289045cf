#include "core/dirserver.h"

#include "core/config.h"
#include "core/fileoperation.h"

#include <QDir>
#include <QFileInfo>

QString DirServer::dir_server;
QString DirServer::dir_order;
QString DirServer::dir_family;
QString DirServer::dir_backmusic;
QString DirServer::dir_temp = QDir::tempPath() + QStringLiteral("/photoselect/");
QString DirServer::dir_webpage_thumb;

void DirServer::setServerPath(QString path)
{
    dir_server = path;
}

void DirServer::setOrderPath(QString path)
{
    dir_order = path;
}

void DirServer::setHomeModelPath(QString path)
{
    dir_family = path;
}

void DirServer::setBackgroundMusicPath(QString path)
{
    dir_backmusic = path;
}

void DirServer::setWebPageThumbPath(QString path)
{
    dir_webpage_thumb = path;
}

QString DirServer::getServerPath()
{
    return dir_server;
}

QString DirServer::getOrderPath()
{
    return dir_order;
}

QString DirServer::getHomeModelPath()
{
    return dir_family;
}

QString DirServer::getBackgroundMusicPath()
{
    return dir_backmusic;
}

QString DirServer::getTempPath()
{
    return dir_temp;
}

QString DirServer::getWebPageThumbPath()
{
    return dir_webpage_thumb;
}

QString DirServer::getOriginalImagePath()
{
    return dir_order + QStringLiteral("照片/");
}

QString DirServer::getOriginalImageSmallThumbPath()
{
    return dir_order + QStringLiteral("thumbnail/");
}

QString DirServer::getOriginalImageThumbPath100()
{
    return dir_order + QStringLiteral("thumbnail100/");
}

QString DirServer::getOriginalImageMidThumbPath()
{
    return dir_order + QStringLiteral("thumbnail2250/");
}

QString DirServer::getDesignImagePath()
{
    return dir_order + QStringLiteral("设计/");
}

QString DirServer::getDesignImageSmallThumbPath()
{
    return dir_order + QStringLiteral("设计缩略图/");
}

QString DirServer::getDesignImageThumbPath100()
{
    return dir_order + QStringLiteral("设计缩略图100/");
}

QString DirServer::getDesignImageMidThumbPath()
{
    return dir_order + QStringLiteral("设计缩略图2250/");
}

QString DirServer::getDesignDeletedImagePath()
{
    return dir_order + QStringLiteral("设计汰片/");
}

QString DirServer::getFineImagePath()
{
    return dir_order + QStringLiteral("成品/");
}

QString DirServer::getFineImageSmallThumbPath()
{
    return dir_order + QStringLiteral("成品缩略图/");
}

QString DirServer::getFineImageThumbPath100()
{
    return dir_order + QStringLiteral("成品缩略图100/");
}

QString DirServer::getFineImageMidThumbPath()
{
    return dir_order + QStringLiteral("成品缩略图2250/");
}

QString DirServer::getDeletedImagePath()
{
    return dir_order + QStringLiteral("汰片/");
}

QString DirServer::getMarkerPath()
{
    return dir_order + QStringLiteral("marks/");
}

QString DirServer::getClipThumbPath()
{
    return dir_order + QStringLiteral("crops/");
}

QString DirServer::getBedRoomHomeModelPath()
{
    return dir_family + QStringLiteral("模板/卧室/");
}

QString DirServer::getLivingRoomHomeModelPath()
{
    return dir_family + QStringLiteral("模板/客厅/");
}

QString DirServer::getOtherHomeModelPath()
{
    return dir_family + QStringLiteral("模板/其他/");
}

bool DirServer::isOnShare(const QString &path)
{
    const QString root = QFileInfo(Config::mountRoot).canonicalFilePath();
    if (root.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const auto below = [&root](const QString &canonical) {
        return canonical.startsWith(root + QLatin1Char('/'))
            || (root == QLatin1String("/") && canonical.size() > 1);
    };
    const QFileInfo info(QDir::cleanPath(path));
    if (info.exists())
        return below(info.canonicalFilePath());
    // A link that leads nowhere yet would lead wherever someone points it.
    if (info.isSymLink())
        return false;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder == root || below(folder);
}

bool DirServer::isInsideOrder(const QString &folder)
{
    const QString order = QFileInfo(FileOperation::existingPath(dir_order)).canonicalFilePath();
    if (order.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(FileOperation::existingPath(folder));
    if (info.exists())
        return info.canonicalFilePath().startsWith(order + QLatin1Char('/'));
    // A link that leads nowhere yet would lead wherever someone points it.
    if (info.isSymLink())
        return false;
    return QFileInfo(info.absolutePath()).canonicalFilePath() == order;
}
