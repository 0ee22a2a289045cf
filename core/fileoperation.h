#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QSaveFile;

// File functions of the photo library, the image jobs and the sheet windows. They report
// success as their result and never show a message. Every path must be absolute: an empty or
// relative path (an order root that was never set) is refused instead of resolving against
// the working folder.
class FileOperation
{
public:
    FileOperation() = default;

    // The path as it lies on disk. The system derives names with a lower-case extension while
    // the share may hold "IMG_1.JPG"; when the exact path is missing, each missing part is
    // looked up case-insensitively in its folder. A part found nowhere stays as given.
    static QString existingPath(const QString &path);
    // The file a move or deletion acts on. Only a guess that names this very photo is taken: the
    // exact path, else the one file of its folder whose name differs in the case of the
    // extension alone (the library lists names with the extension lower-cased). Another stem, or
    // two such files, is another photo: the path is returned as given, and so is missing.
    static QString photoPath(const QString &path);
    // Tells the lookup that the program itself has just written the file at `path`, so the
    // folder's remembered listing stays valid instead of being read again.
    static void noteWritten(const QString &path);

    // Moves a file. True only when the file arrived at dst and left src; an existing file at
    // dst is never removed to make room, whatever overwrite says (a caller replacing a derived
    // file removes it first). The moved file is stamped with the time of the move.
    static bool fileMove(const QString &src, const QString &dst, const bool &overwrite = false);
    static int ChangeFileDateTime(QDateTime first, QDateTime second, QString path);
    static bool copyFile(QString src, QString dst, bool overwrite);
    // Puts a QSaveFile's file in place only when every byte reached it: its commit alone takes a
    // failed write of the last buffered bytes (a full disk) for success.
    static bool commitWhole(QSaveFile &file);
    static bool copyDir(QString src, QString dst, bool overwrite);
    static bool removeFile(QString path);
    // Removes a folder with everything in it. A link is never followed, whatever separators end
    // the path: a folder that is a link is refused, links inside it are removed as links.
    static bool removeDir(QString path);
    // Removes every regular file below `folder`, at any depth, hidden ones too; keeps the folders
    // and leaves links alone. Each folder is opened without following a link, so nothing outside
    // can be reached even when a folder is swapped for a link meanwhile, and names are used as
    // the bytes the disk gave. `left` receives the files still there, for the user to read. False,
    // with nothing removed, when `folder` is a link or cannot be opened; a missing folder has
    // nothing to remove.
    static bool removeFilesBelow(const QString &folder, QStringList *left);
    // For tests: called with an entry's path between looking at it and acting on it, the moment
    // another station may swap it for a link. Empty to stop.
    static void setEntryHook(std::function<void(const QString &)> hook);
    static bool removeDirThenMake(QString path);
    static bool makeDir(QString path);
    static QString getFileName(QString path);
    static bool isDirExist(QString path);
    static bool isFileExist(QString path);
    static int getImageIndex(QString name);
    static QString changeIntoMacPath(QString path);
    static bool hide(QString path);
    static bool hideOnMac(QString path);
    static bool hideOnWin(QString path);

private:
    static bool usable(const QString &path, const char *operation);
    static bool sameFile(const QString &a, const QString &b);
};
