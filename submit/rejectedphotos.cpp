#include "submit/rejectedphotos.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "submit/submitlogging.h"

#include <QDir>
#include <QFileInfo>

namespace
{
void removeBelow(const QString &folder, QStringList *left)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir()) {
            removeBelow(path, left);
            continue;
        }
        qCDebug(lcSubmit).noquote() << "remove file  :" << path;
        if (!FileOperation::removeFile(path) && QFileInfo::exists(path))
            left->append(path);
    }
}
} // namespace

QString RejectedPhotos::folder()
{
    const QString order = DirServer::getOrderPath();
    if (order.isEmpty() || !QDir::isAbsolutePath(order))
        return QString();
    return DirServer::getDeletedImagePath();
}

RejectedPhotos::Names RejectedPhotos::photoNames(const QString &folder)
{
    Names names;
    if (folder.isEmpty())
        return names;
    QStringList found;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName().toLower();
        if (name.endsWith(QLatin1String(".jpg")))
            found.append(name);
    }
    names.joined = found.join(QLatin1Char(','));
    names.count = found.size();
    return names;
}

QStringList RejectedPhotos::removeFiles(const QString &folder, bool *refused)
{
    QStringList left;
    const QString own = RejectedPhotos::folder();
    // Without its trailing "/", so that a linked folder is seen as the link it is.
    const QFileInfo info(QDir::cleanPath(folder));
    // Whatever asks, only the opened order's own rejected photos are ever deleted.
    const bool allowed = !own.isEmpty() && info.filePath() == QDir::cleanPath(own) && !info.isSymLink();
    if (refused)
        *refused = !allowed;
    if (!allowed) {
        qCWarning(lcSubmit) << "refused to remove files below" << folder << "which is not the order's" << own;
        return left;
    }
    if (info.isDir())
        removeBelow(info.absoluteFilePath(), &left);
    return left;
}
