/*
 * Exercises FileOperation and Config::returnPicPath against real files, with a new sandbox for
 * each test function. The tests require that moves and copies find their source regardless of name
 * case and refuse to replace anything already at the target. They may make at most the target's
 * own folder, must leave no partial or hidden file after a failure, and must never follow links
 * when removing. Path helpers are checked for case-insensitive lookup, a lookup cache that lists a
 * folder once per pass, refusal of relative paths, and mapping of server paths onto
 * Config::mountRoot.
 */
#include "core/config.h"
#include "core/fileoperation.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>

#include <unistd.h>
#include <utime.h>

namespace
{

// A fixed past time stamp; a file aged to it shows whether an operation kept or refreshed its
// times.
const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6));

// Sets both the access time and the modification time of the file to longAgo through utime.
void ageFile(const QString &path)
{
    struct utimbuf times {
    };
    // utime takes whole seconds since the epoch, and longAgo has no milliseconds to lose.
    times.actime = times.modtime = static_cast<time_t>(longAgo.toSecsSinceEpoch());
    ::utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

class TestFileOperation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void moveIntoMissingFolderChain();
    void moveOntoExistingTargetIsRefused_data();
    void moveOntoExistingTargetIsRefused();
    void moveOntoItself();
    void moveOfMissingSource();
    void moveBlockedByFolders_data();
    void moveBlockedByFolders();
    void moveFindsSourceIgnoringCase();
    void moveOntoALinkOfThePhotoIsRefused_data();
    void moveOntoALinkOfThePhotoIsRefused();
    void moveAcrossFileSystems();
    void failedWriteAcrossFileSystemsKeepsThePhoto_data();
    void failedWriteAcrossFileSystemsKeepsThePhoto();

    void existingPath_data();
    void existingPath();
    void relativePathsAreRefused();
    void lookupListsAFolderOncePerPass();

    void copyFile();
    void overwritingCopyOnAFullDiskKeepsTheOldFile_data();
    void overwritingCopyOnAFullDiskKeepsTheOldFile();
    void copyDir();
    void removeFileKeepsPermissionsOnFailure();
    void removeFileRemovesALinkAsALink();
    void removeDir();
    void removeDirLeavesLinkedFoldersAlone();
    void removeDirNeverFollowsALink_data();
    void removeDirNeverFollowsALink();
    void removalsActOnTheExactPhoto_data();
    void removalsActOnTheExactPhoto();
    void makeDir();
    void existence_data();
    void existence();
    void changeFileDateTime();

    void getFileName_data();
    void getFileName();
    void getImageIndex_data();
    void getImageIndex();
    void sharePaths_data();
    void sharePaths();
    void hideDoesNothing();

private:
    // Maps a sandbox-relative path to its absolute form inside the sandbox made by init().
    QString at(const QString &relative) const { return m_sandbox->filePath(relative); }
    TestSandbox *m_sandbox = nullptr;
};

void TestFileOperation::init()
{
    // init runs before every test function, so each test starts with a new sandbox; mountRoot is
    // reset because sharePaths changes it.
    m_sandbox = new TestSandbox;
    QVERIFY(m_sandbox->isValid());
    Config::mountRoot = QStringLiteral("/Volumes");
}

void TestFileOperation::cleanup()
{
    // Paired with init: the sandbox made there is deleted after every test function.
    delete m_sandbox;
    m_sandbox = nullptr;
}

void TestFileOperation::moveIntoMissingFolderChain()
{
    const QString src = at(QStringLiteral("order/成品/IMG_0001.jpg"));
    QVERIFY(writeTestFile(src, "photo bytes"));
    ageFile(src);

    // The target's own folder is made; nothing above it, as a share that vanished would leave
    // the whole chain on the local disk.
    QVERIFY(!FileOperation::fileMove(src, at(QStringLiteral("order/汰片/deeper/IMG_0001.jpg")), true));
    // The failed move made none of the missing folders.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("order/汰片"))));
    QVERIFY(!FileOperation::fileMove(src, at(QStringLiteral("gone/order/汰片/IMG_0001.jpg")), true));
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("gone"))));
    // Both refusals leave the source in place with its bytes.
    QCOMPARE(readTestFile(src), QByteArray("photo bytes"));

    const QString dst = at(QStringLiteral("order/汰片/IMG_0001.jpg"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Now only 汰片 is missing and its parent, order, exists, so the move makes that one folder and
    // succeeds.
    QVERIFY(FileOperation::fileMove(src, dst, true));
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readTestFile(dst), QByteArray("photo bytes"));
    const QFileInfo moved(dst);
    // The times are refreshed rather than kept from longAgo. before is one second earlier with its
    // milliseconds dropped, so a file system that stores whole seconds still passes.
    QVERIFY(moved.lastModified() >= before.addMSecs(-before.time().msec()));
    QVERIFY(moved.lastModified() <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY(moved.lastRead() >= before.addMSecs(-before.time().msec()));
}

void TestFileOperation::moveOntoExistingTargetIsRefused_data()
{
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("same name, overwrite") << QStringLiteral("a.jpg") << true;
    QTest::newRow("same name, no overwrite") << QStringLiteral("a.jpg") << false;
    QTest::newRow("other case on disk") << QStringLiteral("A.JPG") << true;
}

void TestFileOperation::moveOntoExistingTargetIsRefused()
{
    QFETCH(QString, targetName);
    QFETCH(bool, overwrite);
    const QString src = at(QStringLiteral("from/a.jpg"));
    const QString onDisk = at(QStringLiteral("to/") + targetName);
    QVERIFY(writeTestFile(src, "the customer's photo"));
    QVERIFY(writeTestFile(onDisk, "another photo of the same name"));

    // Every row is refused: the overwrite flag does not let a move replace a file, and a target
    // that exists only under another case (A.JPG for a.jpg) counts as existing.
    QVERIFY(!FileOperation::fileMove(src, at(QStringLiteral("to/a.jpg")), overwrite));
    QCOMPARE(readTestFile(src), QByteArray("the customer's photo"));
    QCOMPARE(readTestFile(onDisk), QByteArray("another photo of the same name"));
    // One file in the folder means the move neither replaced the old photo nor added a second one.
    QCOMPARE(QDir(at(QStringLiteral("to"))).entryList(QDir::Files).size(), 1);
}

void TestFileOperation::moveOntoItself()
{
    const QString path = at(QStringLiteral("a/IMG_1.jpg"));
    QVERIFY(writeTestFile(path, "x"));
    ageFile(path);
    // Moving a file onto its own path succeeds without doing anything: the contents and the aged
    // modification time stay.
    QVERIFY(FileOperation::fileMove(path, path, true));
    QCOMPARE(readTestFile(path), QByteArray("x"));
    QCOMPARE(QFileInfo(path).lastModified(), longAgo);

    // The same file under another spelling of its name, as a case-insensitive share shows it.
    const QString spelled = at(QStringLiteral("a/IMG_1.JPG"));
    // On a case-insensitive file system the link cannot be made, because IMG_1.JPG already names
    // the file, so existence is enough.
    QVERIFY(QFile::link(path, spelled) || QFile::exists(spelled));
    // The move must see that both names reach one file, and succeed without deleting it.
    QVERIFY(FileOperation::fileMove(spelled, path, true));
    QCOMPARE(readTestFile(path), QByteArray("x"));
}

void TestFileOperation::moveOfMissingSource()
{
    const QString path = at(QStringLiteral("nothing.jpg"));
    // A missing source fails even when moved onto itself, and the failure makes no target folder.
    // An empty target also fails.
    QVERIFY(!FileOperation::fileMove(path, path, true));
    QVERIFY(!FileOperation::fileMove(path, at(QStringLiteral("b/nothing.jpg")), true));
    QVERIFY(!QDir(at(QStringLiteral("b"))).exists());
    QVERIFY(!FileOperation::fileMove(at(QStringLiteral("x.jpg")), QString(), true));
}

void TestFileOperation::moveBlockedByFolders_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("obstacleFolder");
    QTest::addColumn<QString>("obstacleFile");
    // Two obstacles: a non-empty folder with the target's own name, and a plain file where the
    // target's parent folder should be.
    QTest::newRow("a folder of the target's name")
        << QStringLiteral("to/a.jpg") << QStringLiteral("to/a.jpg") << QString();
    QTest::newRow("a file where the folder should be")
        << QStringLiteral("to/sub/a.jpg") << QString() << QStringLiteral("to/sub");
}

void TestFileOperation::moveBlockedByFolders()
{
    QFETCH(QString, target);
    QFETCH(QString, obstacleFolder);
    QFETCH(QString, obstacleFile);
    const QString src = at(QStringLiteral("from/a.jpg"));
    QVERIFY(writeTestFile(src, "keep me"));
    if (!obstacleFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(at(obstacleFolder)));
        QVERIFY(writeTestFile(at(obstacleFolder + QStringLiteral("/inside.txt")), "inside"));
    }
    if (!obstacleFile.isEmpty())
        QVERIFY(writeTestFile(at(obstacleFile), "in the way"));

    // Neither obstacle may be removed or replaced, and the source keeps its bytes.
    QVERIFY(!FileOperation::fileMove(src, at(target), true));
    QCOMPARE(readTestFile(src), QByteArray("keep me"));
    if (!obstacleFolder.isEmpty())
        QCOMPARE(readTestFile(at(obstacleFolder + QStringLiteral("/inside.txt"))), QByteArray("inside"));
    if (!obstacleFile.isEmpty())
        QCOMPARE(readTestFile(at(obstacleFile)), QByteArray("in the way"));
}

void TestFileOperation::moveFindsSourceIgnoringCase()
{
    QVERIFY(writeTestFile(at(QStringLiteral("照片/IMG_1.JPG")), "raw"));
    // The source is asked as IMG_1.jpg while the disk holds IMG_1.JPG; the move must find it and
    // leave the source folder empty.
    QVERIFY(FileOperation::fileMove(
        at(QStringLiteral("照片/IMG_1.jpg")), at(QStringLiteral("成品/IMG_1.jpg")), true));
    QVERIFY(QDir(at(QStringLiteral("照片"))).isEmpty());
    QCOMPARE(readTestFile(at(QStringLiteral("成品/IMG_1.jpg"))), QByteArray("raw"));
}

void TestFileOperation::moveOntoALinkOfThePhotoIsRefused_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("hard link") << false;
    QTest::newRow("symbolic link") << true;
}

void TestFileOperation::moveOntoALinkOfThePhotoIsRefused()
{
    QFETCH(bool, symbolic);
    const QString src = at(QStringLiteral("order/成品/a.jpg"));
    const QString dst = at(QStringLiteral("order/汰片/a.jpg"));
    QVERIFY(writeTestFile(src, "the photo"));
    QVERIFY(QDir().mkpath(at(QStringLiteral("order/汰片"))));
    // The target is made as a second name for the source: either a symbolic link pointing at it,
    // or a hard link made with link(2), which returns 0 on success.
    if (symbolic)
        QVERIFY(QFile::link(src, dst));
    else
        QCOMPARE(::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()), 0);

    // The photo never left its album: a success would drop it from the library's list.
    QVERIFY(!FileOperation::fileMove(src, dst, true));
    // After the refusal the photo is intact, and the target is still the link it was.
    QCOMPARE(readTestFile(src), QByteArray("the photo"));
    QCOMPARE(QFileInfo(dst).isSymLink(), symbolic);
}

void TestFileOperation::moveAcrossFileSystems()
{
    // OtherFileSystemDir supplies a folder on another file system, where rename(2) cannot move the
    // file, so the move has to copy and then delete. Without such a folder the test is skipped.
    const OtherFileSystemDir other(m_sandbox->path());
    if (!other.isValid())
        QSKIP("no second file system to move across");
    const QString src = at(QStringLiteral("order/成品/a.jpg"));
    // The photo is over 300 KiB with a marker at the end, so a copy that stops early or drops its
    // tail fails the comparison.
    const QByteArray photo = QByteArray(300 * 1024, 'p') + "end";
    QVERIFY(writeTestFile(src, photo));
    ageFile(src);
    QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("汰片"))));
    QVERIFY(writeTestFile(other.filePath(QStringLiteral("汰片/b.jpg")), "taken"));

    // An existing target is refused here as well, and it keeps its bytes.
    QVERIFY(!FileOperation::fileMove(src, other.filePath(QStringLiteral("汰片/b.jpg")), true));
    QCOMPARE(readTestFile(other.filePath(QStringLiteral("汰片/b.jpg"))), QByteArray("taken"));
    QVERIFY(FileOperation::fileMove(src, other.filePath(QStringLiteral("汰片/a.jpg")), true));
    QVERIFY(!QFileInfo::exists(src));
    QCOMPARE(readTestFile(other.filePath(QStringLiteral("汰片/a.jpg"))), photo);
    // The copied file carries fresh times, not the longAgo set by ageFile.
    QVERIFY(QFileInfo(other.filePath(QStringLiteral("汰片/a.jpg"))).lastModified() > longAgo.addYears(10));
    // Exactly two entries, hidden ones included, so no temporary file from the copy stays behind.
    QCOMPARE(QDir(other.filePath(QStringLiteral("汰片"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestFileOperation::failedWriteAcrossFileSystemsKeepsThePhoto_data()
{
    QTest::addColumn<qint64>("room");
    // The file-size limit stops writes at 100 KiB, or at 1000 bytes short of the 300 KiB photo, so
    // that only the last piece fails.
    QTest::newRow("disk full early") << qint64(100 * 1024);
    QTest::newRow("disk full at the last write") << qint64(300 * 1024 - 1000);
}

void TestFileOperation::failedWriteAcrossFileSystemsKeepsThePhoto()
{
    QFETCH(qint64, room);
    const OtherFileSystemDir other(m_sandbox->path());
    if (!other.isValid())
        QSKIP("no second file system to move across");
    const QString src = at(QStringLiteral("order/成品/a.jpg"));
    QByteArray photo(300 * 1024, Qt::Uninitialized);
    // The bytes follow i * 7 modulo 256, so shifted or repeated blocks cannot match the original.
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7);
    QVERIFY(writeTestFile(src, photo));
    const QString folder = other.filePath(QStringLiteral("汰片"));
    QVERIFY(QDir().mkpath(folder));

    // The disk fills up part way through the copy.
    const int moved = runWithFileSizeLimit(
        room, [&] { return FileOperation::fileMove(src, folder + QStringLiteral("/a.jpg"), true) ? 1 : 0; });
    // The move reports failure, the source keeps every byte, and the target folder holds nothing,
    // hidden and system entries included.
    QCOMPARE(moved, 0);
    QCOMPARE(readTestFile(src), photo);
    QVERIFY(QDir(folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestFileOperation::existingPath_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");
    // The rows fix the lookup. Each existing component is replaced by its on-disk spelling, found
    // ignoring case, and missing components keep the asked spelling. For example,
    // order/new/sub/a.jpg becomes Order/new/sub/a.jpg, because only Order exists.
    QTest::newRow("exact") << QStringLiteral("Order/Photo/IMG_1.JPG")
                           << QStringLiteral("Order/Photo/IMG_1.JPG");
    QTest::newRow("extension case") << QStringLiteral("Order/Photo/IMG_1.jpg")
                                    << QStringLiteral("Order/Photo/IMG_1.JPG");
    QTest::newRow("folder case") << QStringLiteral("order/PHOTO/img_1.jpg")
                                 << QStringLiteral("Order/Photo/IMG_1.JPG");
    QTest::newRow("missing file keeps its name")
        << QStringLiteral("order/photo/IMG_2.jpg") << QStringLiteral("Order/Photo/IMG_2.jpg");
    QTest::newRow("missing folder chain")
        << QStringLiteral("order/new/sub/a.jpg") << QStringLiteral("Order/new/sub/a.jpg");
    // A trailing separator survives the lookup.
    QTest::newRow("folder with separator")
        << QStringLiteral("order/photo/") << QStringLiteral("Order/Photo/");
}

void TestFileOperation::existingPath()
{
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    QVERIFY(writeTestFile(at(QStringLiteral("Order/Photo/IMG_1.JPG")), "x"));
    QCOMPARE(FileOperation::existingPath(at(asked)), at(expected));
    // isFileExist must also find the file through an all-lower-case name.
    QVERIFY(FileOperation::isFileExist(at(QStringLiteral("order/photo/img_1.jpg"))));
}

void TestFileOperation::lookupListsAFolderOncePerPass()
{
    const QString folder = at(QStringLiteral("order/thumbnail100"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeTestFile(folder + QStringLiteral("/OLD.JPG"), "old"));
    FolderListingCounter counter;
    // FolderListingCounter records how often the folder is listed; the whole pass below may list
    // it at most once.
    QVERIFY(counter.watch(folder));

    // A first thumbnail pass: each photo's thumbnail is missing, looked up, then written.
    for (int i = 0; i < 40; ++i) {
        const QString thumb = folder + QStringLiteral("/IMG_%1.jpg").arg(i);
        // Each missing thumbnail comes back under the asked name. noteWritten then tells
        // FileOperation about the new file, which keeps the listing count at one across all forty
        // lookups.
        QCOMPARE(FileOperation::existingPath(thumb), thumb);
        QVERIFY(writeTestFile(thumb, "thumb"));
        FileOperation::noteWritten(thumb);
    }
    // OLD.JPG, which was there before the pass, is still found under its own spelling.
    QCOMPARE(FileOperation::existingPath(folder + QStringLiteral("/old.jpg")),
        folder + QStringLiteral("/OLD.JPG"));
    QVERIFY(counter.listings(folder) <= 1);

    // What another program puts into the folder is still found under its own spelling.
    QVERIFY(writeTestFile(folder + QStringLiteral("/NEW.JPG"), "new"));
    // A file written without noteWritten is still found under its on-disk spelling. Once it is
    // removed, the asked spelling comes back, so the lookup does not answer from a stale entry.
    QCOMPARE(FileOperation::existingPath(folder + QStringLiteral("/new.jpg")),
        folder + QStringLiteral("/NEW.JPG"));
    QVERIFY(QFile::remove(folder + QStringLiteral("/NEW.JPG")));
    QCOMPARE(FileOperation::existingPath(folder + QStringLiteral("/new.jpg")),
        folder + QStringLiteral("/new.jpg"));
}

void TestFileOperation::relativePathsAreRefused()
{
    // An order root that was never set leaves bare folder names; they must not reach the working folder.
    const QString cwd = QDir::currentPath();
    // The working folder is the sandbox, so a relative name would reach the real 照片/a.jpg; every
    // call below must still refuse.
    QVERIFY(QDir::setCurrent(m_sandbox->path()));
    QVERIFY(writeTestFile(at(QStringLiteral("照片/a.jpg")), "a"));
    QVERIFY(!FileOperation::isDirExist(QString()));
    QVERIFY(!FileOperation::isDirExist(QStringLiteral("照片/")));
    QVERIFY(!FileOperation::isFileExist(QStringLiteral("照片/a.jpg")));
    QVERIFY(!FileOperation::removeDir(QStringLiteral("照片/")));
    QVERIFY(!FileOperation::removeFile(QStringLiteral("照片/a.jpg")));
    QVERIFY(!FileOperation::fileMove(QStringLiteral("照片/a.jpg"), QStringLiteral("汰片/a.jpg"), true));
    QVERIFY(!FileOperation::copyFile(QStringLiteral("照片/a.jpg"), QStringLiteral("b.jpg"), true));
    QVERIFY(!FileOperation::makeDir(QStringLiteral("汰片/")));
    // The working folder is restored before the checks, which use absolute paths: the file is
    // untouched and no 汰片 folder was made.
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(readTestFile(at(QStringLiteral("照片/a.jpg"))), QByteArray("a"));
    QVERIFY(!QFile::exists(at(QStringLiteral("汰片"))));
}

void TestFileOperation::copyFile()
{
    const QString src = at(QStringLiteral("src/IMG_1.JPG"));
    const QString dst = at(QStringLiteral("dst/IMG_1.jpg"));
    QVERIFY(writeTestFile(src, "new"));
    QVERIFY(QDir().mkpath(at(QStringLiteral("dst"))));

    // The source is asked in lower case while the disk holds IMG_1.JPG. The copy lands under the
    // asked target name and leaves the source.
    QVERIFY(FileOperation::copyFile(at(QStringLiteral("src/IMG_1.jpg")), dst, false));
    QCOMPARE(readTestFile(dst), QByteArray("new"));
    QCOMPARE(readTestFile(src), QByteArray("new"));

    QVERIFY(writeTestFile(dst, "old"));
    // Without overwrite, an existing target is refused and kept; with overwrite, the target is
    // replaced.
    QVERIFY(!FileOperation::copyFile(src, dst, false));
    QCOMPARE(readTestFile(dst), QByteArray("old"));
    QVERIFY(FileOperation::copyFile(src, dst, true));
    QCOMPARE(readTestFile(dst), QByteArray("new"));
    // Counting hidden files too shows that the overwrite left no temporary file beside the target.
    QCOMPARE(QDir(at(QStringLiteral("dst"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A missing source fails without touching the target, and a target inside a folder chain that
    // does not exist fails too.
    QVERIFY(!FileOperation::copyFile(at(QStringLiteral("src/missing.jpg")), dst, true));
    QCOMPARE(readTestFile(dst), QByteArray("new"));
    QVERIFY(!FileOperation::copyFile(src, at(QStringLiteral("no/such/folder/x.jpg")), true));

    QString backslashed = at(QStringLiteral("dst/copy.jpg"));
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Every slash becomes a backslash, then the first one is put back so the path stays absolute.
    // For example, /s/dst/copy.jpg becomes /s\dst\copy.jpg, and copyFile must treat the
    // backslashes as separators.
    backslashed[0] = QLatin1Char('/');
    QVERIFY(FileOperation::copyFile(src, backslashed, false));
    QCOMPARE(readTestFile(at(QStringLiteral("dst/copy.jpg"))), QByteArray("new"));
}

void TestFileOperation::overwritingCopyOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("disk full early") << qint64(10 * 1024);
    // The last small piece waits in a buffer until the file is put in place.
    QTest::newRow("disk full at the last write") << qint64(64 * 1024 + 500);
}

void TestFileOperation::overwritingCopyOnAFullDiskKeepsTheOldFile()
{
    QFETCH(qint64, room);
    const QString src = at(QStringLiteral("src/a.jpg"));
    const QString dst = at(QStringLiteral("dst/a.jpg"));
    // The photo is 64 KiB plus 1000 bytes. Each limit lets part of it be written; the second lets
    // all but the last 500 bytes through.
    QByteArray photo(64 * 1024 + 1000, Qt::Uninitialized);
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7);
    QVERIFY(writeTestFile(src, photo));
    QVERIFY(writeTestFile(dst, "the old photo"));

    const int copied
        = runWithFileSizeLimit(room, [&] { return FileOperation::copyFile(src, dst, true) ? 1 : 0; });
    QCOMPARE(copied, 0);
    // The failed copy leaves the old target bytes, and no other entry in the folder, hidden ones
    // included.
    QCOMPARE(readTestFile(dst), QByteArray("the old photo"));
    QCOMPARE(QDir(at(QStringLiteral("dst"))).entryList(QDir::Files | QDir::Hidden), QStringList { "a.jpg" });
}

void TestFileOperation::copyDir()
{
    QVERIFY(writeTestFile(at(QStringLiteral("a/one.txt")), "1"));
    QVERIFY(writeTestFile(at(QStringLiteral("a/sub/two.txt")), "2"));
    // The copy is recursive: nested folders are made and filled.
    QVERIFY(FileOperation::copyDir(at(QStringLiteral("a")), at(QStringLiteral("b")), false));
    QCOMPARE(readTestFile(at(QStringLiteral("b/one.txt"))), QByteArray("1"));
    QCOMPARE(readTestFile(at(QStringLiteral("b/sub/two.txt"))), QByteArray("2"));
    // A second copy without overwrite is refused because the files exist; with overwrite, the
    // changed file replaces the copy.
    QVERIFY(!FileOperation::copyDir(at(QStringLiteral("a")), at(QStringLiteral("b")), false));
    QVERIFY(writeTestFile(at(QStringLiteral("a/one.txt")), "changed"));
    QVERIFY(FileOperation::copyDir(at(QStringLiteral("a")), at(QStringLiteral("b")), true));
    QCOMPARE(readTestFile(at(QStringLiteral("b/one.txt"))), QByteArray("changed"));
}

void TestFileOperation::removeFileKeepsPermissionsOnFailure()
{
    const QString file = at(QStringLiteral("IMG_1.JPG"));
    QVERIFY(writeTestFile(file, "x"));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    // A read-only file is still removed, and it is found through a name that differs in case;
    // removing it again fails.
    QVERIFY(FileOperation::removeFile(at(QStringLiteral("IMG_1.jpg"))));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!FileOperation::removeFile(file));

    // A folder cannot be removed as a file: the failure must leave it readable.
    const QString folder = at(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QFileDevice::Permissions before = QFile::permissions(folder);
    QVERIFY(!FileOperation::removeFile(folder));
    QVERIFY(QFileInfo(folder).isDir());
    // Every permission bit the folder had before must still be set after removeFile fails on it.
    QCOMPARE(QFile::permissions(folder) & before, before);
}

void TestFileOperation::removeFileRemovesALinkAsALink()
{
    const QString outside = at(QStringLiteral("elsewhere/keep.jpg"));
    QVERIFY(writeTestFile(outside, "not the order's"));
    QVERIFY(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString link = at(QStringLiteral("order/照片/a.jpg"));
    QVERIFY(QDir().mkpath(at(QStringLiteral("order/照片"))));
    QVERIFY(QFile::link(outside, link));

    // Only the link goes: the file it points to keeps its bytes and its read-only bits.
    QVERIFY(FileOperation::removeFile(link));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(readTestFile(outside), QByteArray("not the order's"));
    // The mask keeps the read, write and execute flags of owner and group, so the check ignores
    // the user and other bits.
    const QFileDevice::Permissions ownerAndGroup(0x7070);
    QCOMPARE(QFile::permissions(outside) & ownerAndGroup, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
}

void TestFileOperation::removeDir()
{
    // A missing folder counts as a failure.
    QVERIFY(!FileOperation::removeDir(at(QStringLiteral("missing"))));
    QVERIFY(writeTestFile(at(QStringLiteral("tree/a.jpg")), "a"));
    QVERIFY(writeTestFile(at(QStringLiteral("tree/sub/b.jpg")), "b"));
    QVERIFY(writeTestFile(at(QStringLiteral("tree/sub/deeper/.DS_Store")), "c"));
    QVERIFY(QFile::setPermissions(at(QStringLiteral("tree/a.jpg")), QFileDevice::ReadOwner));
    // A read-only file and a hidden file two levels down do not stop the recursive removal.
    QVERIFY(FileOperation::removeDir(at(QStringLiteral("tree"))));
    QVERIFY(!QFile::exists(at(QStringLiteral("tree"))));

    QVERIFY(writeTestFile(at(QStringLiteral("thumbs/a.jpg")), "a"));
    // removeDirThenMake leaves an empty folder at the same path.
    QVERIFY(FileOperation::removeDirThenMake(at(QStringLiteral("thumbs"))));
    QVERIFY(QDir(at(QStringLiteral("thumbs"))).isEmpty());
}

void TestFileOperation::removeDirLeavesLinkedFoldersAlone()
{
    QVERIFY(writeTestFile(at(QStringLiteral("outside/keep.jpg")), "keep"));
    QVERIFY(writeTestFile(at(QStringLiteral("temp/a.txt")), "a"));
    QVERIFY(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("temp/link"))));
    // The link inside is removed as a link; the folder it points to keeps its file.
    QVERIFY(FileOperation::removeDir(at(QStringLiteral("temp"))));
    QVERIFY(!QFile::exists(at(QStringLiteral("temp"))));
    QCOMPARE(readTestFile(at(QStringLiteral("outside/keep.jpg"))), QByteArray("keep"));
}

void TestFileOperation::removeDirNeverFollowsALink_data()
{
    QTest::addColumn<QString>("asked");
    // Each row names the same link with a different ending. On POSIX the trailing forms resolve
    // through the link, yet none of them may empty its target.
    QTest::newRow("plain") << QStringLiteral("order/成品缩略图100");
    QTest::newRow("separator") << QStringLiteral("order/成品缩略图100/");
    QTest::newRow("two separators") << QStringLiteral("order/成品缩略图100//");
    QTest::newRow("dot") << QStringLiteral("order/成品缩略图100/.");
}

void TestFileOperation::removeDirNeverFollowsALink()
{
    QFETCH(QString, asked);
    // A thumbnail folder that is a link to the finished photos.
    for (const char *name : { "order/成品/a.jpg", "order/成品/b.jpg", "order/成品/sub/c.jpg" })
        QVERIFY(writeTestFile(at(QString::fromUtf8(name)), "photo"));
    QVERIFY(QFile::link(at(QStringLiteral("order/成品")), at(QStringLiteral("order/成品缩略图100"))));

    // removeDir refuses a folder that is itself a link. removeDirThenMake returns true, yet leaves
    // the link and the photos it reaches.
    QVERIFY(!FileOperation::removeDir(at(asked)));
    QVERIFY(FileOperation::removeDirThenMake(at(asked)));
    for (const char *name : { "order/成品/a.jpg", "order/成品/b.jpg", "order/成品/sub/c.jpg" })
        QCOMPARE(readTestFile(at(QString::fromUtf8(name))), QByteArray("photo"));
    QVERIFY(QFileInfo(at(QStringLiteral("order/成品缩略图100"))).isSymLink());
}

void TestFileOperation::removalsActOnTheExactPhoto_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("acted");
    // The rows fix which file a removal or move may act on when the library asked for a.jpg: the
    // exact name, or a single file whose name differs only in the case of the extension. A stem in
    // another case, or two spellings of the extension, leave nothing to act on.
    QTest::newRow("another photo's name in capitals") << QStringList { "A.JPG" } << QString();
    QTest::newRow("another stem, same extension") << QStringList { "A.jpg" } << QString();
    QTest::newRow("the extension in capitals") << QStringList { "a.JPG" } << QStringLiteral("a.JPG");
    QTest::newRow("two spellings of the extension") << QStringList { "a.JPG", "a.Jpg" } << QString();
    QTest::newRow("the exact name beside others")
        << QStringList { "a.jpg", "A.JPG", "a.JPG" } << QStringLiteral("a.jpg");
}

void TestFileOperation::removalsActOnTheExactPhoto()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QString, acted);
    // The library listed a.jpg; what lies in the album now is onDisk.
    const auto reset = [&] {
        QVERIFY(QDir(at(QStringLiteral("order"))).removeRecursively());
        for (const QString &name : qAsConst(onDisk))
            QVERIFY(writeTestFile(at(QStringLiteral("order/照片/") + name), name.toUtf8()));
        QVERIFY(QDir().mkpath(at(QStringLiteral("order/汰片"))));
    };
    const auto left = [&](const QString &folder) {
        return QDir(at(QStringLiteral("order/") + folder)).entryList(QDir::Files, QDir::Name);
    };
    // untouched is sorted to match left's name order; for example, with a.jpg, A.JPG and a.JPG on
    // disk and a.jpg acted on, it becomes A.JPG, a.JPG.
    QStringList untouched = onDisk;
    untouched.removeOne(acted);
    std::sort(untouched.begin(), untouched.end());

    reset();
    // removeFile succeeds exactly when there was a file to act on.
    QCOMPARE(FileOperation::removeFile(at(QStringLiteral("order/照片/a.jpg"))), !acted.isEmpty());
    QCOMPARE(left(QStringLiteral("照片")), untouched);

    reset();
    QCOMPARE(FileOperation::fileMove(
                 at(QStringLiteral("order/照片/a.jpg")), at(QStringLiteral("order/汰片/a.jpg")), true),
        !acted.isEmpty());
    QCOMPARE(left(QStringLiteral("照片")), untouched);
    if (acted.isEmpty()) {
        QVERIFY(left(QStringLiteral("汰片")).isEmpty());
    } else {
        // The moved photo takes the asked name a.jpg, while its bytes name the file it came from.
        QCOMPARE(left(QStringLiteral("汰片")), QStringList { QStringLiteral("a.jpg") });
        QCOMPARE(readTestFile(at(QStringLiteral("order/汰片/a.jpg"))), acted.toUtf8());
    }
}

void TestFileOperation::makeDir()
{
    // makeDir makes one level only. An existing folder is accepted with its contents kept, and a
    // folder whose parent is missing fails without the parent being made.
    QVERIFY(FileOperation::makeDir(at(QStringLiteral("one"))));
    QVERIFY(QFileInfo(at(QStringLiteral("one"))).isDir());
    QVERIFY(writeTestFile(at(QStringLiteral("one/a.txt")), "a"));
    QVERIFY(FileOperation::makeDir(at(QStringLiteral("one"))));
    QCOMPARE(readTestFile(at(QStringLiteral("one/a.txt"))), QByteArray("a"));
    QVERIFY(!FileOperation::makeDir(at(QStringLiteral("two/three"))));
    QVERIFY(!QFile::exists(at(QStringLiteral("two"))));
}

void TestFileOperation::existence_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isDir");
    // Both checks match names ignoring case and accept a trailing separator; a file is never
    // reported as a folder, or the reverse.
    QTest::newRow("file") << QStringLiteral("f/IMG_1.JPG") << true << false;
    QTest::newRow("file, other case") << QStringLiteral("f/IMG_1.jpg") << true << false;
    QTest::newRow("folder") << QStringLiteral("f") << false << true;
    QTest::newRow("folder, other case") << QStringLiteral("F/") << false << true;
    QTest::newRow("missing") << QStringLiteral("f/none.jpg") << false << false;
}

void TestFileOperation::existence()
{
    QFETCH(QString, path);
    QFETCH(bool, isFile);
    QFETCH(bool, isDir);
    QVERIFY(writeTestFile(at(QStringLiteral("f/IMG_1.JPG")), "x"));
    QCOMPARE(FileOperation::isFileExist(at(path)), isFile);
    QCOMPARE(FileOperation::isDirExist(at(path)), isDir);
}

void TestFileOperation::changeFileDateTime()
{
    const QString path = at(QStringLiteral("a.jpg"));
    QVERIFY(writeTestFile(path, "x"));
    const QDateTime modified(QDate(2019, 7, 1), QTime(12, 30, 15));
    const QDateTime accessed(QDate(2019, 1, 1), QTime(8, 0, 0));
    // The call returns 0 on success and sets both times exactly. It returns -1 for an invalid
    // modification time, an empty path or a missing file.
    QCOMPARE(FileOperation::ChangeFileDateTime(modified, accessed, path), 0);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(QFileInfo(path).lastRead(), accessed);
    QCOMPARE(FileOperation::ChangeFileDateTime(QDateTime(), accessed, path), -1);
    QCOMPARE(FileOperation::ChangeFileDateTime(modified, accessed, QString()), -1);
    QCOMPARE(FileOperation::ChangeFileDateTime(modified, accessed, at(QStringLiteral("none.jpg"))), -1);
}

void TestFileOperation::getFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The rows fix getFileName: it returns the last component with only the text after its last
    // dot lower-cased. c.d.PNG gives c.d.png, and .DS_Store, whose dot comes first, gives
    // .ds_store.
    QTest::newRow("capital extension") << QStringLiteral("/x/IMG_0012.JPG") << QStringLiteral("IMG_0012.jpg");
    QTest::newRow("several dots") << QStringLiteral("a/b/c.d.PNG") << QStringLiteral("c.d.png");
    QTest::newRow("jpeg") << QStringLiteral("Photo.Final.JPEG") << QStringLiteral("Photo.Final.jpeg");
    QTest::newRow("hidden") << QStringLiteral("x/y/.DS_Store") << QStringLiteral(".ds_store");
    QTest::newRow("no extension") << QStringLiteral("x/README") << QStringLiteral("README");
    QTest::newRow("non-ASCII") << QStringLiteral("/照片/婚纱 01.JPG") << QStringLiteral("婚纱 01.jpg");
}

void TestFileOperation::getFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FileOperation::getFileName(path), name);
}

void TestFileOperation::getImageIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The index comes from the digits in the name: IMG_0012.jpg gives 12, A123.b.jpg gives 123,
    // and a name with no digits gives 0.
    QTest::newRow("numbered") << QStringLiteral("IMG_0012.jpg") << 12;
    QTest::newRow("letters") << QStringLiteral("ab.jpg") << 0;
    QTest::newRow("short") << QStringLiteral("7.jpg") << 7;
    QTest::newRow("two dots") << QStringLiteral("A123.b.jpg") << 123;
}

void TestFileOperation::getImageIndex()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(FileOperation::getImageIndex(name), index);
}

void TestFileOperation::sharePaths_data()
{
    QTest::addColumn<QString>("mountRoot");
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("picPath");
    QTest::addColumn<QString>("macPath");

    const QString v = QStringLiteral("/Volumes");
    const QString m = QStringLiteral("/mnt/share");
    // Server paths in either slash style are rebased onto the mount root. changeIntoMacPath drops
    // the server name in every row. returnPicPath drops it too for ASCII server names, but keeps
    // it for the non-ASCII server and for a path that is only a server.
    QTest::newRow("share path, separator")
        << v << QStringLiteral("\\\\server\\photos\\2019\\") << QStringLiteral("/Volumes/photos/2019/")
        << QStringLiteral("/Volumes/photos/2019/");
    QTest::newRow("share path, forward")
        << m << QStringLiteral("//server/photos/A001") << QStringLiteral("/mnt/share/photos/A001")
        << QStringLiteral("/mnt/share/photos/A001");
    QTest::newRow("no server part") << m << QStringLiteral("/photos/2019/")
                                    << QStringLiteral("/mnt/share/photos/2019/")
                                    << QStringLiteral("/mnt/share/photos/2019/");
    QTest::newRow("non-ASCII parts") << v << QStringLiteral("\\\\服务器\\照片\\2020\\订单A001")
                                     << QStringLiteral("/Volumes/服务器/照片/2020/订单A001")
                                     << QStringLiteral("/Volumes/照片/2020/订单A001");
    QTest::newRow("non-ASCII folders")
        << m << QStringLiteral("\\\\nas\\照片\\婚纱\\") << QStringLiteral("/mnt/share/照片/婚纱/")
        << QStringLiteral("/mnt/share/照片/婚纱/");
    // A . or .. component makes both results empty, so no mapped path can climb out of the mount
    // root.
    QTest::newRow("dot dot") << m << QStringLiteral("\\\\server\\photos\\..\\..\\etc") << QString()
                             << QString();
    QTest::newRow("dot") << v << QStringLiteral("//server/photos/./x") << QString() << QString();
    // A path already under /Volumes, matched ignoring case, is moved onto the current mount root.
    QTest::newRow("already mapped") << v << QStringLiteral("/Volumes/photos/2019/")
                                    << QStringLiteral("/Volumes/photos/2019/")
                                    << QStringLiteral("/Volumes/photos/2019/");
    QTest::newRow("already mapped, other root")
        << m << QStringLiteral("/volumes/photos/x") << QStringLiteral("/mnt/share/photos/x")
        << QStringLiteral("/mnt/share/photos/x");
    QTest::newRow("mapped, escaping") << m << QStringLiteral("/Volumes/../etc") << QString() << QString();
    QTest::newRow("server only") << m << QStringLiteral("\\\\server\\")
                                 << QStringLiteral("/mnt/share/server/") << QString();
    QTest::newRow("empty") << m << QString() << QString() << QString();
}

void TestFileOperation::sharePaths()
{
    QFETCH(QString, mountRoot);
    QFETCH(QString, serverPath);
    QFETCH(QString, picPath);
    QFETCH(QString, macPath);
    Config::mountRoot = mountRoot;
    // Each row sets the global mountRoot; init puts it back before the next test function.
    QCOMPARE(Config::returnPicPath(serverPath), picPath);
    QCOMPARE(FileOperation::changeIntoMacPath(serverPath), macPath);
}

void TestFileOperation::hideDoesNothing()
{
    QVERIFY(QDir().mkpath(at(QStringLiteral("thumbnail"))));
    // Both hide calls report false and leave the folder as it was.
    QVERIFY(!FileOperation::hide(at(QStringLiteral("thumbnail"))));
    QVERIFY(!FileOperation::hideOnWin(at(QStringLiteral("thumbnail"))));
    QVERIFY(QFileInfo(at(QStringLiteral("thumbnail"))).isDir());
}

QTEST_GUILESS_MAIN(TestFileOperation)
#include "tst_fileoperation.moc"
