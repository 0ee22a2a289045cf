#include "core/fileoperation.h"

#include "core/config.h"
#include "core/logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <utime.h>

namespace
{

// Present in any form: a dangling symbolic link still occupies its name.
bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool replaceAtomically(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancelWriting();
            break;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit();
}

} // namespace

QString FileOperation::existingPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || occupied(path))
        return path;
    QString trimmed = path;
    QString trailing;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
        trailing += QLatin1Char('/');
    }
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == trimmed.size() - 1)
        return path;
    const QString name = trimmed.mid(slash + 1);
    const QString parent = slash == 0 ? QStringLiteral("/") : existingPath(trimmed.left(slash));
    const QString prefix = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    if (QFileInfo(parent).isDir()) {
        // Of several spellings on a case-sensitive disk, take the first by name so the choice is stable.
        QString found;
        QDirIterator it(parent, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString candidate = it.fileName();
            if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || candidate < found))
                found = candidate;
        }
        if (!found.isEmpty())
            return prefix + found + trailing;
    }
    return prefix + name + trailing;
}

bool FileOperation::usable(const QString &path, const char *operation)
{
    if (!path.isEmpty() && QDir::isAbsolutePath(path))
        return true;
    qCWarning(lcCore) << operation << "refused a path that is not absolute:" << path;
    return false;
}

bool FileOperation::sameFile(const QString &a, const QString &b)
{
    struct stat first {
    };
    struct stat second {
    };
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool FileOperation::fileMove(const QString &src, const QString &dst, const bool &overwrite)
{
    Q_UNUSED(overwrite)
    if (!usable(src, "fileMove") || !usable(dst, "fileMove"))
        return false;
    const QString source = existingPath(src);
    if (!QFileInfo(source).isFile())
        return false;
    if (src == dst)
        return true;
    const QString target = existingPath(dst);
    if (occupied(target)) {
        if (sameFile(source, target))
            return true;
        qCWarning(lcCore) << "fileMove refused: the target already exists:" << target;
        return false;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkpath(folder))
        return false;

    QFile file(source);
    bool renamed = file.rename(target);
    if (!renamed) {
        file.close();
        QFile again(source);
        renamed = again.rename(target);
    }
    const bool arrived = QFileInfo(target).isFile();
    const bool left = !occupied(source);
    if (arrived && left) {
        const QDateTime now = QDateTime::currentDateTime();
        ChangeFileDateTime(now, now, target);
        return true;
    }
    // The target did not exist before, so a copy that appeared while the source stayed is ours.
    if (renamed && arrived && !sameFile(source, target))
        QFile::remove(target);
    if (!arrived && left)
        qCCritical(lcCore) << "fileMove lost track of" << source << "moving it to" << target;
    else
        qCWarning(lcCore) << "fileMove failed:" << source << "->" << target;
    return false;
}

int FileOperation::ChangeFileDateTime(QDateTime first, QDateTime second, QString path)
{
    if (path.isEmpty() || !first.isValid() || !second.isValid())
        return -1;
    // Seconds since the epoch straight from the date-time, so a daylight-saving date is not an hour off.
    struct utimbuf times {
    };
    times.actime = static_cast<time_t>(second.toSecsSinceEpoch());
    times.modtime = static_cast<time_t>(first.toSecsSinceEpoch());
    return ::utime(QFile::encodeName(existingPath(path)).constData(), &times) == 0 ? 0 : -1;
}

bool FileOperation::copyFile(QString src, QString dst, bool overwrite)
{
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!usable(src, "copyFile") || !usable(dst, "copyFile"))
        return false;
    if (src == dst)
        return true;
    const QString source = existingPath(src);
    if (!QFileInfo(source).isFile())
        return false;
    const QString target = existingPath(dst);
    if (occupied(target)) {
        if (sameFile(source, target))
            return true;
        // The old file stays whole until the new one is complete beside it.
        return overwrite && QFileInfo(target).isFile() && replaceAtomically(source, target);
    }
    return QFile::copy(source, target);
}

bool FileOperation::copyDir(QString src, QString dst, bool overwrite)
{
    if (!usable(src, "copyDir") || !usable(dst, "copyDir"))
        return false;
    const QDir source(existingPath(src));
    const QDir target(existingPath(dst));
    if (!target.exists() && !QDir().mkdir(target.absolutePath()))
        return false;
    const QFileInfoList entries = source.entryInfoList();
    for (int i = 0; i < entries.size(); ++i) {
        const QFileInfo &entry = entries.at(i);
        qCDebug(lcCore).noquote() << "复制目录"
                                  << QString::number((i + 1) * 100.0 / entries.size(), 'f', 2)
                + QLatin1Char('%');
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        const QString to = target.filePath(entry.fileName());
        // A linked folder may lead back into the tree; it is not followed.
        if (entry.isDir() && entry.isSymLink())
            continue;
        const bool ok = entry.isDir() ? copyDir(entry.filePath(), to, overwrite)
                                      : copyFile(entry.filePath(), to, overwrite);
        if (!ok)
            return false;
    }
    return true;
}

bool FileOperation::removeFile(QString path)
{
    if (!usable(path, "removeFile"))
        return false;
    QFile file(existingPath(path));
    // Adds the write bit rather than replacing the permissions, so a failed removal leaves a readable file.
    if (file.exists())
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

bool FileOperation::removeDir(QString path)
{
    if (!usable(path, "removeDir"))
        return false;
    const QString folder = existingPath(path);
    QDir dir(folder);
    if (!dir.exists() || QFileInfo(folder).isSymLink())
        return false;
    if (dir.isRoot()) {
        qCWarning(lcCore) << "removeDir refused a root folder:" << folder;
        return false;
    }
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link is removed as a link: what it points to may lie outside this folder.
        if (entry.isSymLink()) {
            QFile::remove(entry.filePath());
        } else if (entry.isDir()) {
            removeDir(entry.filePath());
        } else {
            QFile file(entry.filePath());
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
            file.remove();
        }
    }
    if (dir.exists())
        QDir().rmdir(dir.absolutePath());
    return !QFileInfo::exists(folder);
}

bool FileOperation::removeDirThenMake(QString path)
{
    removeDir(path);
    return makeDir(path);
}

bool FileOperation::makeDir(QString path)
{
    if (!usable(path, "makeDir"))
        return false;
    const QString folder = existingPath(path);
    if (QDir(folder).exists())
        return true;
    return QDir().mkdir(folder);
}

QString FileOperation::getFileName(QString path)
{
    const QString name = path.split(QLatin1Char('/')).last();
    const QStringList parts = name.split(QLatin1Char('.'));
    // Names without an extension are left as they are.
    if (parts.size() < 2)
        return name;
    return name.section(QLatin1Char('.'), 0, parts.size() - 2) + QLatin1Char('.') + parts.last().toLower();
}

bool FileOperation::isDirExist(QString path)
{
    if (!usable(path, "isDirExist"))
        return false;
    return QDir(existingPath(path)).exists();
}

bool FileOperation::isFileExist(QString path)
{
    if (!usable(path, "isFileExist"))
        return false;
    return QFileInfo(existingPath(path)).isFile();
}

int FileOperation::getImageIndex(QString name)
{
    bool ok = false;
    const int index = name.split(QLatin1Char('.')).first().right(3).toInt(&ok);
    return ok ? index : 0;
}

QString FileOperation::changeIntoMacPath(QString path)
{
    if (path.isEmpty())
        return QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool alreadyMapped
        = path.startsWith(QLatin1String("/Volumes/")) || path.startsWith(QLatin1String("/volumes/"));
    // The first part names the server (or a drive): the share is mounted in its place. A path
    // starting with a single "/" has no such part.
    if (!alreadyMapped && !(path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//")))) {
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        const int slash = path.indexOf(QLatin1Char('/'));
        path = slash < 0 ? QString() : path.mid(slash);
    }
    // The confinement to the mount root lives in one place.
    return Config::returnPicPath(path);
}

bool FileOperation::hide(QString path)
{
    return hideOnMac(path);
}

bool FileOperation::hideOnMac(QString path)
{
    Q_UNUSED(path)
    return false;
}

bool FileOperation::hideOnWin(QString path)
{
    Q_UNUSED(path)
    return false;
}
