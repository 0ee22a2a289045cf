/*
 * Keeps the process-wide folder roots in static strings and builds each order sub-folder from the
 * order folder the calling thread sees. orderFolder prefers the folder pinned by a live
 * OrderFolderPin on the current thread and falls back to the shared dir_order set by setOrderPath.
 * isOnShare, isInsideOrder and realFolderInOrder follow links through canonical paths before
 * judging where a path lies, and they refuse a link that leads nowhere.
 */
#include "core/dirserver.h"

#include "core/config.h"
#include "core/fileoperation.h"

#include <QDir>
#include <QFileInfo>

QString DirServer::dir_server;
QString DirServer::dir_order;
QString DirServer::dir_family;
QString DirServer::dir_backmusic;
// This is the only root given a value at start: the system temp folder plus "photoselect/", ending
// in "/" as the sub-folder getters expect.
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

namespace
{
// The order folder a job pinned for the thread it runs on; null on threads without one.
thread_local const QString *t_pinnedOrder = nullptr;
} // namespace

DirServer::OrderFolderPin::OrderFolderPin(const QString &folder)
    : m_folder(folder)
    , m_previous(t_pinnedOrder)
{
    // The pointer targets the pin's own copy, so it stays valid until the destructor runs,
    // whatever happens to the caller's string.
    t_pinnedOrder = &m_folder;
}

DirServer::OrderFolderPin::~OrderFolderPin()
{
    // Restoring the saved pointer instead of null lets pins nest on one thread; they must end in
    // reverse order of creation.
    t_pinnedOrder = m_previous;
}

QString DirServer::orderFolder()
{
    return t_pinnedOrder ? *t_pinnedOrder : dir_order;
}

QString DirServer::getOrderPath()
{
    return orderFolder();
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
    return orderFolder() + QStringLiteral("照片/");
}

QString DirServer::getOriginalImageSmallThumbPath()
{
    return orderFolder() + QStringLiteral("thumbnail/");
}

QString DirServer::getOriginalImageThumbPath100()
{
    return orderFolder() + QStringLiteral("thumbnail100/");
}

QString DirServer::getOriginalImageMidThumbPath()
{
    return orderFolder() + QStringLiteral("thumbnail2250/");
}

QString DirServer::getDesignImagePath()
{
    return orderFolder() + QStringLiteral("设计/");
}

QString DirServer::getDesignImageSmallThumbPath()
{
    return orderFolder() + QStringLiteral("设计缩略图/");
}

QString DirServer::getDesignImageThumbPath100()
{
    return orderFolder() + QStringLiteral("设计缩略图100/");
}

QString DirServer::getDesignImageMidThumbPath()
{
    return orderFolder() + QStringLiteral("设计缩略图2250/");
}

QString DirServer::getDesignDeletedImagePath()
{
    return orderFolder() + QStringLiteral("设计汰片/");
}

QString DirServer::getFineImagePath()
{
    return orderFolder() + QStringLiteral("成品/");
}

QString DirServer::getFineImageSmallThumbPath()
{
    return orderFolder() + QStringLiteral("成品缩略图/");
}

QString DirServer::getFineImageThumbPath100()
{
    return orderFolder() + QStringLiteral("成品缩略图100/");
}

QString DirServer::getFineImageMidThumbPath()
{
    return orderFolder() + QStringLiteral("成品缩略图2250/");
}

QString DirServer::getDeletedImagePath()
{
    return orderFolder() + QStringLiteral("汰片/");
}

QString DirServer::getMarkerPath()
{
    return orderFolder() + QStringLiteral("marks/");
}

QString DirServer::getClipThumbPath()
{
    return orderFolder() + QStringLiteral("crops/");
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
    // A mount root that does not exist has an empty canonical path, so no path counts as on the
    // share.
    const QString root = QFileInfo(Config::mountRoot).canonicalFilePath();
    if (root.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const auto below = [&root](const QString &canonical) {
        // Requiring the separator keeps a sibling such as "/Volumes2" from matching the root
        // "/Volumes". When the root is "/", every path except "/" itself lies below it.
        return canonical.startsWith(root + QLatin1Char('/'))
            || (root == QLatin1String("/") && canonical.size() > 1);
    };
    const QFileInfo info(QDir::cleanPath(path));
    if (info.exists())
        return below(info.canonicalFilePath());
    // A link that leads nowhere yet would lead wherever someone points it.
    if (info.isSymLink())
        return false;
    // A path not made yet is judged by its parent folder, which may be the root itself.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder == root || below(folder);
}

bool DirServer::isInsideOrder(const QString &folder)
{
    // If the order folder does not exist, its canonical path is empty and every folder is refused.
    const QString order = QFileInfo(FileOperation::existingPath(orderFolder())).canonicalFilePath();
    if (order.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(FileOperation::existingPath(folder));
    if (info.exists())
        return info.canonicalFilePath().startsWith(order + QLatin1Char('/'));
    // A link that leads nowhere yet would lead wherever someone points it.
    if (info.isSymLink())
        return false;
    // A missing folder counts only when its parent is exactly the order folder.
    return QFileInfo(info.absolutePath()).canonicalFilePath() == order;
}

namespace
{
QString withoutSeparator(QString folder)
{
    // Strips trailing '/' and '\\' but keeps a lone character, so "/" stays the root; e.g. "a/b//"
    // becomes "a/b".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

// Asked without the trailing separator, which would resolve a link.
QString DirServer::realFolderInOrder(
    const QString &order, const QString &folder, bool makeMissing, QString *problem)
{
    QString ignored;
    // Callers that pass no pointer have the reason written into a local, so the code below can
    // always assign it.
    QString &reason = problem ? *problem : ignored;
    const QString path = withoutSeparator(FileOperation::existingPath(folder));
    const QString orderFolder
        = QFileInfo(withoutSeparator(FileOperation::existingPath(order))).canonicalFilePath();
    const QFileInfo info(path);
    if (orderFolder.isEmpty() || !QDir::isAbsolutePath(path)) {
        reason = QStringLiteral("订单文件夹无效");
        return QString();
    }
    // This is checked before existence, so a dangling link is refused rather than handed to mkdir.
    if (info.isSymLink()) {
        reason = QStringLiteral("文件夹「%1」是链接，不在其中写入").arg(info.fileName());
        return QString();
    }
    // QDir::mkdir makes only the last level, so a folder whose parent is missing fails here.
    if (!info.exists() && !(makeMissing && QDir().mkdir(path))) {
        reason = QStringLiteral("文件夹「%1」无法创建").arg(info.fileName());
        return QString();
    }
    // A fresh QFileInfo is needed because info holds the state from before mkdir.
    const QFileInfo made(path);
    // The canonical folder's parent must equal the order folder, so only direct children pass.
    // E.g. with order /mnt/o, /mnt/o/crops passes and /mnt/o/a/crops fails.
    if (!made.isDir() || made.isSymLink() || QFileInfo(made.canonicalFilePath()).path() != orderFolder) {
        reason = QStringLiteral("文件夹「%1」不在订单文件夹内").arg(info.fileName());
        return QString();
    }
    // The trailing '/' lets callers append a file name directly.
    return made.canonicalFilePath() + QLatin1Char('/');
}

bool DirServer::isCopyInOrder(const QString &order, const QString &file)
{
    // Only checks and never creates, since makeMissing is false; the reason is dropped.
    return !realFolderInOrder(order, QFileInfo(file).path(), false).isEmpty();
}
