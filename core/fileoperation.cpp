#include "core/fileoperation.h"

#include "core/config.h"
#include "core/logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Present in any form: a dangling symbolic link still occupies its name.
bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The names of the folders the case-insensitive lookup looked into, so that a pass over an album
// lists each folder once rather than once per missing file (on a network share a listing is the
// slow part). A listing holds while the folder's modification time stays what it was; the
// program's own writes keep it up to date or drop it.
class FolderListings
{
public:
    // The name in `folder` equal to `name` ignoring case, the first by name; empty when none.
    QString find(const QString &folder, const QString &name)
    {
        return lookUp(folder,
            [&name](const Listing &listing) { return listing.byFoldedName.value(name.toCaseFolded()); });
    }

    // The one name in `folder` that differs from `name` in the case of its extension alone; empty
    // when there is none or more than one.
    QString findSpelling(const QString &folder, const QString &name)
    {
        return lookUp(folder, [&name](const Listing &listing) {
            const QStringList spellings = listing.byFoldedExtension.value(extensionFolded(name));
            return spellings.size() == 1 ? spellings.first() : QString();
        });
    }

    void forget(const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_listings.remove(folder);
    }

    void noteWritten(const QString &folder, const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        const auto cached = m_listings.find(folder);
        if (cached == m_listings.end())
            return;
        add(*cached, name);
        cached->modified = modifiedTime(folder);
    }

private:
    struct Listing {
        qint64 modified = 0;
        QHash<QString, QString> byFoldedName;
        // Every name under its stem and its extension folded: the spellings one photo's name may have.
        QHash<QString, QStringList> byFoldedExtension;
    };
    static constexpr int kMostFolders = 256;

    template <typename Pick> QString lookUp(const QString &folder, Pick pick)
    {
        const qint64 modified = modifiedTime(folder);
        {
            QMutexLocker lock(&m_mutex);
            const auto cached = m_listings.constFind(folder);
            if (cached != m_listings.constEnd() && modified != 0 && cached->modified == modified)
                return pick(*cached);
        }
        Listing listing;
        listing.modified = modified;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            add(listing, it.fileName());
        }
        const QString found = pick(listing);
        QMutexLocker lock(&m_mutex);
        if (m_listings.size() >= kMostFolders)
            m_listings.clear();
        m_listings.insert(folder, std::move(listing));
        return found;
    }

    static QString extensionFolded(const QString &name)
    {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? name : name.left(dot + 1) + name.mid(dot + 1).toCaseFolded();
    }

    // Of several spellings on a case-sensitive disk the first by name wins, so the choice is stable.
    static void add(Listing &listing, const QString &name)
    {
        QString &kept = listing.byFoldedName[name.toCaseFolded()];
        if (kept.isEmpty() || name < kept)
            kept = name;
        QStringList &spellings = listing.byFoldedExtension[extensionFolded(name)];
        if (!spellings.contains(name))
            spellings.append(name);
    }

    static qint64 modifiedTime(const QString &folder)
    {
        struct stat info {
        };
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return 0;
        return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }

    QMutex m_mutex;
    QHash<QString, Listing> m_listings;
};

FolderListings &listings()
{
    static FolderListings folders;
    return folders;
}

void forgetListing(const QString &folder)
{
    listings().forget(folder);
}

enum class Placed { Done, OtherFileSystem, Failed };

Placed placedAfter(int error)
{
    return error == EXDEV ? Placed::OtherFileSystem : Placed::Failed;
}

bool copyWhole(QFile &in, QFile &out)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return false;
    }
    // Written means on the disk: a full disk shows here at the latest, not after the source is gone.
    return out.flush() && ::fsync(out.handle()) == 0 && out.size() == in.size();
}

bool sameContent(QFile &a, QFile &b)
{
    if (!a.seek(0) || !b.seek(0))
        return false;
    const qint64 chunk = 64 * 1024;
    for (;;) {
        const QByteArray left = a.read(chunk);
        const QByteArray right = b.read(chunk);
        if (left != right)
            return false;
        if (left.isEmpty())
            return a.atEnd() && b.atEnd();
    }
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
    return FileOperation::commitWhole(out);
}

// Puts `from` at `to` in one step, never replacing what lies at `to`.
Placed renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Placed::Done;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return placedAfter(errno);
#elif defined(__APPLE__)
    if (::renamex_np(source.constData(), target.constData(), RENAME_EXCL) == 0)
        return Placed::Done;
    if (errno != ENOTSUP)
        return placedAfter(errno);
#endif
    // A file system without an exclusive rename: a hard link refuses an existing name as well.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return Placed::Done;
        const int error = errno;
        ::unlink(target.constData());
        return placedAfter(error);
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return placedAfter(errno);
    // Neither is offered (some network shares): the name is checked just before the rename.
    struct stat existing {
    };
    if (::lstat(target.constData(), &existing) == 0)
        return Placed::Failed;
    return ::rename(source.constData(), target.constData()) == 0 ? Placed::Done : placedAfter(errno);
}

// Copies `source` whole into a temporary file beside `target`, checks it against the source and
// only then puts it at `target` and removes the source. Any failure removes the temporary file
// (or the placed copy) and leaves the source as it was.
bool moveByCopy(const QString &source, const QString &target)
{
    if (QFileInfo(source).isSymLink()) {
        qCWarning(lcCore) << "a link is not copied to another file system:" << source;
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo targetInfo(target);
    QTemporaryFile copy(targetInfo.absolutePath() + QLatin1Char('/') + targetInfo.fileName()
        + QStringLiteral(".XXXXXX.part"));
    if (!copy.open())
        return false;
    if (!copyWhole(in, copy) || !sameContent(in, copy)) {
        qCWarning(lcCore) << "copy to the other file system failed, photo kept:" << source;
        return false;
    }
    copy.setPermissions(in.permissions());
    copy.close();
    if (renameWithoutReplacing(copy.fileName(), target) != Placed::Done)
        return false;
    copy.setAutoRemove(false);
    syncFolder(targetInfo.absolutePath());
    in.close();
    if (!QFile::remove(source)) {
        // Two copies would leave the caller unsure which is the photo; ours goes again.
        QFile::remove(target);
        return false;
    }
    return true;
}

// A name as the user can read it. Names are used as the bytes the disk gave; a station in China
// may have written GBK, which is shown as such rather than as replacement marks.
QString readableName(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString name = QTextCodec::codecForLocale()->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return name;
    QTextCodec *chinese = QTextCodec::codecForName("GB18030");
    return chinese ? chinese->toUnicode(bytes) : name;
}

QMutex entryHookMutex;
std::function<void(const QString &)> entryHook;

void runEntryHook(const QString &path)
{
    std::function<void(const QString &)> hook;
    {
        QMutexLocker lock(&entryHookMutex);
        hook = entryHook;
    }
    if (hook)
        hook(path);
}

QList<QByteArray> entryNames(int folder)
{
    QList<QByteArray> names;
    // The stream takes its handle over; a copy keeps the folder's own.
    const int copy = ::dup(folder);
    DIR *stream = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!stream) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    ::rewinddir(stream);
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(stream);
    return names;
}

// Empties the open folder `folder`, shown to the user as `shown`. Every entry is looked at and
// acted on through the folder's handle, never by a path, and a sub-folder is entered only when it
// opens as a folder without following a link: a folder that became a link meanwhile leads nowhere.
// With `everything` folders and links go too (links as links); otherwise only regular files go
// and those that stay are added to `left`.
void clearFolder(int folder, const QString &shown, bool everything, QStringList *left)
{
    const QList<QByteArray> names = entryNames(folder);
    for (const QByteArray &name : names) {
        const QString path = shown + QLatin1Char('/') + readableName(name);
        struct stat info {
        };
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        runEntryHook(path);
        if (S_ISDIR(info.st_mode)) {
            const int inner
                = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) {
                qCWarning(lcCore) << "not entered, it is no longer a folder:" << path;
                if (everything)
                    ::unlinkat(folder, name.constData(), 0);
                continue;
            }
            clearFolder(inner, path, everything, left);
            ::close(inner);
            if (everything)
                ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
            continue;
        }
        if (!everything && !S_ISREG(info.st_mode))
            continue;
        // Adds the write bit, on the entry itself and never through a link.
        if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR))
            ::fchmodat(folder, name.constData(), (info.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW);
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT && left)
            left->append(path);
    }
}

// The folder itself, opened without following a link; -1 when it is a link or no folder.
int openFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
        const QString found = listings().find(parent, name);
        if (!found.isEmpty())
            return prefix + found + trailing;
    }
    return prefix + name + trailing;
}

QString FileOperation::photoPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || occupied(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return path;
    const QString parent = existingPath(info.path());
    const QString prefix = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    if (occupied(prefix + name))
        return prefix + name;
    if (QFileInfo(parent).isDir()) {
        const QString spelled = listings().findSpelling(parent, name);
        if (!spelled.isEmpty())
            return prefix + spelled;
    }
    return path;
}

void FileOperation::noteWritten(const QString &path)
{
    const QFileInfo info(path);
    listings().noteWritten(info.absolutePath(), info.fileName());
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
    const QString source = photoPath(src);
    if (!QFileInfo(source).isFile())
        return false;
    if (src == dst)
        return true;
    const QString target = existingPath(dst);
    if (occupied(target)) {
        // Only the photo's own entry spelled in another case is "itself"; a link elsewhere
        // (hard or symbolic) leaves the photo where it is, so that is no move.
        if (sameFile(source, target)
            && QFileInfo(source).absoluteFilePath().compare(
                   QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive)
                == 0)
            return true;
        qCWarning(lcCore) << "fileMove refused: the target already exists:" << target;
        return false;
    }
    // At most the target's own folder is made, and only inside a folder that exists: a share
    // that vanished must not leave a tree of empty folders on the local disk.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir() || !QDir().mkdir(folder)) {
            qCWarning(lcCore) << "fileMove refused: no folder to move into:" << folder;
            return false;
        }
        forgetListing(QFileInfo(folder).absolutePath());
    }

    const Placed placed = renameWithoutReplacing(source, target);
    bool moved = placed == Placed::Done;
    if (placed == Placed::OtherFileSystem)
        moved = moveByCopy(source, target);
    forgetListing(QFileInfo(source).absolutePath());
    forgetListing(folder);
    if (!moved) {
        qCWarning(lcCore) << "fileMove failed:" << source << "->" << target;
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    ChangeFileDateTime(now, now, target);
    return true;
}

int FileOperation::ChangeFileDateTime(QDateTime first, QDateTime second, QString path)
{
    if (path.isEmpty() || !first.isValid() || !second.isValid())
        return -1;
    QFile file(existingPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.setFileTime(first, QFileDevice::FileModificationTime)
            && file.setFileTime(second, QFileDevice::FileAccessTime)
        ? 0
        : -1;
}

bool FileOperation::commitWhole(QSaveFile &file)
{
    if (!file.flush())
        file.cancelWriting();
    return file.commit();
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
    forgetListing(QFileInfo(target).absolutePath());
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
    const QFileInfoList entries = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (int i = 0; i < entries.size(); ++i) {
        const QFileInfo &entry = entries.at(i);
        qCDebug(lcCore).noquote() << "复制目录"
                                  << QString::number((i + 1) * 100.0 / entries.size(), 'f', 2)
                + QLatin1Char('%');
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
    const QString target = photoPath(path);
    const QByteArray name = QFile::encodeName(target);
    forgetListing(QFileInfo(target).absolutePath());
    // Adds the write bit rather than replacing the permissions, so a failed removal leaves a
    // readable file. A link is never followed: what it points to may lie outside the order, and
    // the link itself is removed as a link.
    struct stat info {
    };
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::fchmodat(AT_FDCWD, name.constData(), (info.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW);
    return ::unlink(name.constData()) == 0;
}

bool FileOperation::removeDir(QString path)
{
    if (!usable(path, "removeDir"))
        return false;
    // Without its trailing separators: "link/" names what the link leads to, "link" the link.
    const QString folder = existingPath(QDir::cleanPath(path));
    if (QDir(folder).isRoot()) {
        qCWarning(lcCore) << "removeDir refused a root folder:" << folder;
        return false;
    }
    const int handle = openFolder(folder);
    if (handle < 0) {
        if (QFileInfo(folder).isSymLink())
            qCWarning(lcCore) << "removeDir refused a link:" << folder;
        return false;
    }
    forgetListing(folder);
    forgetListing(QFileInfo(folder).absolutePath());
    clearFolder(handle, folder, true, nullptr);
    ::close(handle);
    // A link put in the folder's place meanwhile is no folder to rmdir.
    const QByteArray name = QFile::encodeName(folder);
    ::rmdir(name.constData());
    struct stat info {
    };
    return ::lstat(name.constData(), &info) != 0;
}

bool FileOperation::removeFilesBelow(const QString &folder, QStringList *left)
{
    if (!usable(folder, "removeFilesBelow"))
        return false;
    const QString clean = QDir::cleanPath(folder);
    const int handle = openFolder(clean);
    if (handle < 0) {
        const int error = errno;
        struct stat info {
        };
        return error == ENOENT && ::lstat(QFile::encodeName(clean).constData(), &info) != 0;
    }
    forgetListing(clean);
    QStringList stayed;
    clearFolder(handle, clean, false, &stayed);
    ::close(handle);
    if (left)
        *left += stayed;
    return true;
}

void FileOperation::setEntryHook(std::function<void(const QString &)> hook)
{
    QMutexLocker lock(&entryHookMutex);
    entryHook = std::move(hook);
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
    forgetListing(QFileInfo(folder).absolutePath());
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
