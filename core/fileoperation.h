#pragma once

#include <QDateTime>
#include <QString>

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
    // Tells the lookup that the program itself has just written the file at `path`, so the
    // folder's remembered listing stays valid instead of being read again.
    static void noteWritten(const QString &path);

    // Moves a file. True only when the file arrived at dst and left src; an existing file at
    // dst is never removed to make room, whatever overwrite says (a caller replacing a derived
    // file removes it first). The moved file is stamped with the time of the move.
    static bool fileMove(const QString &src, const QString &dst, const bool &overwrite = false);
    static int ChangeFileDateTime(QDateTime first, QDateTime second, QString path);
    static bool copyFile(QString src, QString dst, bool overwrite);
    static bool copyDir(QString src, QString dst, bool overwrite);
    static bool removeFile(QString path);
    static bool removeDir(QString path);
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
