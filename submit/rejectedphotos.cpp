/*
 * Lists and deletes the rejected photos of the opened order and turns any refusal or leftover
 * files into a warning text. folder() gives the rejected folder only when the order path is
 * absolute. removeFiles deletes only below exactly that folder and never through a link, and it
 * reports a refusal through optional out parameters. leftWarning prefers that refusal over the
 * list of files left.
 */
#include "submit/rejectedphotos.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "submit/submitlogging.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// Files left are named up to this many; the rest are counted.
const int kNamedFiles = 20;

// Logs the refusal, then fills each out parameter the caller supplied; null pointers are skipped.
void refuse(const QString &logLine, const QString &refusal, bool *refused, QString *why)
{
    qCWarning(lcSubmit).noquote() << logLine;
    if (refused)
        *refused = true;
    if (why)
        *why = refusal;
}
} // namespace

QString RejectedPhotos::folder()
{
    const QString order = DirServer::getOrderPath();
    // An empty or relative order path gives an empty folder, which photoNames reads as no photos
    // and removeFiles as a refusal.
    if (order.isEmpty() || !QDir::isAbsolutePath(order))
        return QString();
    return DirServer::getDeletedImagePath();
}

// Looks at files only, without links, sorted by name ignoring case. Names are lowercased before
// the extension test, so "B.JPG" counts while ".jpeg" does not. Example: "B.JPG", "a.jpg" and
// "c.png" give "a.jpg,b.jpg" and a count of 2.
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

QStringList RejectedPhotos::removeFiles(const QString &folder, bool *refused, QString *refusal)
{
    if (refused)
        *refused = false;
    QStringList left;
    const QString own = RejectedPhotos::folder();
    // Whatever asks, only the opened order's own rejected photos are ever deleted.
    if (own.isEmpty()) {
        refuse(QStringLiteral("no order folder, or not an absolute one: no rejected photo removed"),
            QStringLiteral("订单文件夹未设置或不是完整路径"), refused, refusal);
        return left;
    }
    // Without its trailing "/", so that a linked folder is seen as the link it is.
    const QString asked = QDir::cleanPath(folder);
    // The comparison is textual on cleaned paths, so "x/" matches "x", but a different spelling of
    // the same folder is refused.
    if (asked != QDir::cleanPath(own)) {
        refuse(QStringLiteral("refused to remove files below %1: the order's rejected folder is %2")
                   .arg(folder, own),
            QStringLiteral("%1 不是本订单的汰片文件夹").arg(folder), refused, refusal);
        return left;
    }
    const QFileInfo info(asked);
    if (info.isSymLink()) {
        refuse(QStringLiteral("refused to remove files below %1: it is a link to %2")
                   .arg(asked, info.symLinkTarget()),
            QStringLiteral("汰片文件夹 %1 是指向 %2 的链接").arg(asked, info.symLinkTarget()), refused,
            refusal);
        return left;
    }
    qCDebug(lcSubmit).noquote() << "remove files below:" << asked;
    // A failed removal is reported as a refusal; left may still name the files that stayed.
    if (!FileOperation::removeFilesBelow(asked, &left)) {
        refuse(QStringLiteral("refused to remove files below %1: it cannot be opened as a folder").arg(asked),
            QStringLiteral("汰片文件夹 %1 无法打开").arg(asked), refused, refusal);
    }
    return left;
}

// The refusal text takes precedence over the list. At most kNamedFiles names are listed, relative
// to the folder, and a larger count is added at the end. Example: 25 files left give 20 names
// followed by "共 25 个文件".
QString RejectedPhotos::leftWarning(const QString &folder, const QStringList &left, const QString &refusal)
{
    if (!refusal.isEmpty())
        return QStringLiteral("汰片未能删除，请检查后手工删除：\n") + refusal;
    if (left.isEmpty())
        return QString();
    QStringList names;
    for (const QString &path : left.mid(0, kNamedFiles))
        names.append(QDir(folder).relativeFilePath(path));
    QString message
        = QStringLiteral("以下汰片未能删除，请检查后手工删除：\n") + names.join(QLatin1Char('\n'));
    if (left.size() > kNamedFiles)
        message += QStringLiteral("\n……共 %1 个文件").arg(left.size());
    return message;
}
