/*
 * Checks DirServer, which hands out folder paths built from stored roots. Order-folder getters
 * append a fixed folder name to the order root, template getters append theirs to the home-model
 * root, and every root comes back exactly as it was set. The roots are static state shared across
 * test functions, so tests that set the order root clear it again. isOnShare is checked against
 * real links in a sandbox, and OrderFolderPin against a second thread.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>

using Getter = QString (*)();
// Lets a plain function pointer travel through a QTest data column. Every getter under test takes
// no arguments and returns a QString.
Q_DECLARE_METATYPE(Getter)

class TestDirServer : public QObject
{
    Q_OBJECT
private slots:
    void orderFolders_data();
    void orderFolders();
    void templateFolders_data();
    void templateFolders();
    void rootsAreStoredWhole();
    void unsetOrderRootGivesBareNames();
    void sharePathsFollowTheirLinks_data();
    void sharePathsFollowTheirLinks();
    void pinnedFolderHoldsForItsThreadOnly();
};

void TestDirServer::orderFolders_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("folder");
    QTest::newRow("raw") << Getter(&DirServer::getOriginalImagePath) << QStringLiteral("照片/");
    QTest::newRow("raw small") << Getter(&DirServer::getOriginalImageSmallThumbPath)
                               << QStringLiteral("thumbnail/");
    QTest::newRow("raw list") << Getter(&DirServer::getOriginalImageThumbPath100)
                              << QStringLiteral("thumbnail100/");
    QTest::newRow("raw middle") << Getter(&DirServer::getOriginalImageMidThumbPath)
                                << QStringLiteral("thumbnail2250/");
    QTest::newRow("design") << Getter(&DirServer::getDesignImagePath) << QStringLiteral("设计/");
    QTest::newRow("design small") << Getter(&DirServer::getDesignImageSmallThumbPath)
                                  << QStringLiteral("设计缩略图/");
    QTest::newRow("design list") << Getter(&DirServer::getDesignImageThumbPath100)
                                 << QStringLiteral("设计缩略图100/");
    QTest::newRow("design middle") << Getter(&DirServer::getDesignImageMidThumbPath)
                                   << QStringLiteral("设计缩略图2250/");
    QTest::newRow("design rejected") << Getter(&DirServer::getDesignDeletedImagePath)
                                     << QStringLiteral("设计汰片/");
    QTest::newRow("fine") << Getter(&DirServer::getFineImagePath) << QStringLiteral("成品/");
    QTest::newRow("fine small") << Getter(&DirServer::getFineImageSmallThumbPath)
                                << QStringLiteral("成品缩略图/");
    QTest::newRow("fine list") << Getter(&DirServer::getFineImageThumbPath100)
                               << QStringLiteral("成品缩略图100/");
    QTest::newRow("fine middle") << Getter(&DirServer::getFineImageMidThumbPath)
                                 << QStringLiteral("成品缩略图2250/");
    QTest::newRow("rejected") << Getter(&DirServer::getDeletedImagePath) << QStringLiteral("汰片/");
    QTest::newRow("marks") << Getter(&DirServer::getMarkerPath) << QStringLiteral("marks/");
    QTest::newRow("crops") << Getter(&DirServer::getClipThumbPath) << QStringLiteral("crops/");
}

void TestDirServer::orderFolders()
{
    QFETCH(Getter, getter);
    QFETCH(QString, folder);
    // The root contains a space and non-ASCII text, which checks that the getters join the strings
    // unchanged; for example, the raw row expects the root followed by 照片/.
    const QString root = QStringLiteral("/Volumes/photos/2020/订单 A001/");
    DirServer::setOrderPath(root);
    QCOMPARE(getter(), root + folder);
    // Clears the static root so later tests start from an unset order folder.
    DirServer::setOrderPath(QString());
}

void TestDirServer::templateFolders_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("folder");
    QTest::newRow("bedroom") << Getter(&DirServer::getBedRoomHomeModelPath) << QStringLiteral("模板/卧室/");
    QTest::newRow("living room") << Getter(&DirServer::getLivingRoomHomeModelPath)
                                 << QStringLiteral("模板/客厅/");
    QTest::newRow("other") << Getter(&DirServer::getOtherHomeModelPath) << QStringLiteral("模板/其他/");
}

void TestDirServer::templateFolders()
{
    QFETCH(Getter, getter);
    QFETCH(QString, folder);
    DirServer::setHomeModelPath(QStringLiteral("/Volumes/home/"));
    // No separator is added between the parts: the root already ends in one, and each folder name
    // carries its own.
    QCOMPARE(getter(), QStringLiteral("/Volumes/home/") + folder);
}

void TestDirServer::rootsAreStoredWhole()
{
    // QDir::tempPath has no trailing separator, so the expected temp root puts one before and
    // after photoselect.
    QCOMPARE(DirServer::getTempPath(), QDir::tempPath() + QStringLiteral("/photoselect/"));
    DirServer::setServerPath(QStringLiteral("/srv/a"));
    DirServer::setOrderPath(QStringLiteral("/srv/b/"));
    DirServer::setHomeModelPath(QStringLiteral("/srv/c/"));
    DirServer::setBackgroundMusicPath(QStringLiteral("/srv/d/"));
    DirServer::setWebPageThumbPath(QStringLiteral("/tmp/photoselect/123/"));
    // The server path was set without a trailing separator and must come back without one, so the
    // setters neither append nor strip separators.
    QCOMPARE(DirServer::getServerPath(), QStringLiteral("/srv/a"));
    QCOMPARE(DirServer::getOrderPath(), QStringLiteral("/srv/b/"));
    QCOMPARE(DirServer::getHomeModelPath(), QStringLiteral("/srv/c/"));
    QCOMPARE(DirServer::getBackgroundMusicPath(), QStringLiteral("/srv/d/"));
    QCOMPARE(DirServer::getWebPageThumbPath(), QStringLiteral("/tmp/photoselect/123/"));
    DirServer::setOrderPath(QString());
}

void TestDirServer::unsetOrderRootGivesBareNames()
{
    // With no order root, the getters give bare relative names; relativePathsAreRefused in
    // tst_fileoperation checks that FileOperation refuses such names.
    DirServer::setOrderPath(QString());
    QCOMPARE(DirServer::getOriginalImagePath(), QStringLiteral("照片/"));
    QVERIFY(QDir::isRelativePath(DirServer::getFineImagePath()));
}

void TestDirServer::sharePathsFollowTheirLinks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("onShare");
    // The rows fix isOnShare's rules. A path counts when it lies under the mount root after links
    // are resolved; for a missing path, its parent folder must lie there. The root itself does not
    // count, nor does a sibling whose name merely begins with the root's name.
    QTest::newRow("a folder on the share") << "share/N8/XP1" << true;
    QTest::newRow("with a separator") << "share/N8/XP1/" << true;
    QTest::newRow("not made yet") << "share/N8/XP1/选版结果" << true;
    QTest::newRow("not made yet, nor its folder") << "share/N8/none/选版结果" << false;
    QTest::newRow("a link elsewhere on the share") << "share/N8/to-XP1" << true;
    QTest::newRow("a link out of the share") << "share/N8/to-outside" << false;
    QTest::newRow("below a link out of the share") << "share/N8/to-outside/result.json" << false;
    // A dangling link has nothing to resolve to, so it counts as off the share even though it sits
    // inside it.
    QTest::newRow("a link to nothing") << "share/N8/to-nothing" << false;
    QTest::newRow("the root itself") << "share" << false;
    QTest::newRow("beside the share") << "outside" << false;
    QTest::newRow("a name that only starts like the root") << "share2/x" << false;
}

void TestDirServer::sharePathsFollowTheirLinks()
{
    QFETCH(QString, path);
    QFETCH(bool, onShare);
    TestSandbox sandbox;
    QVERIFY(QDir().mkpath(sandbox.filePath("share/N8/XP1")));
    QVERIFY(writeTestFile(sandbox.filePath("outside/result.json"), "{}"));
    QVERIFY(writeTestFile(sandbox.filePath("share2/x"), "x"));
    QVERIFY(QFile::link(sandbox.filePath("share/N8/XP1"), sandbox.filePath("share/N8/to-XP1")));
    QVERIFY(QFile::link(sandbox.filePath("outside"), sandbox.filePath("share/N8/to-outside")));
    QVERIFY(QFile::link(sandbox.filePath("nothing"), sandbox.filePath("share/N8/to-nothing")));
    // isOnShare judges against the global Config::mountRoot, which is put back to /Volumes after
    // the check.
    Config::mountRoot = sandbox.filePath("share");
    QCOMPARE(DirServer::isOnShare(sandbox.filePath(path)), onShare);
    Config::mountRoot = QStringLiteral("/Volumes");
}

void TestDirServer::pinnedFolderHoldsForItsThreadOnly()
{
    DirServer::setOrderPath(QStringLiteral("/share/XP1/"));
    QString seenElsewhere;
    {
        // The pin overrides the order root for the current thread for as long as it lives,
        // whatever setOrderPath does meanwhile.
        const DirServer::OrderFolderPin pin(QStringLiteral("/share/XP0/"));
        // A new album load sets the folder again; the pinned thread keeps its own.
        DirServer::setOrderPath(QStringLiteral("/share/XP2/"));
        QCOMPARE(DirServer::getFineImagePath(), QStringLiteral("/share/XP0/成品/"));
        QCOMPARE(DirServer::getOrderPath(), QStringLiteral("/share/XP0/"));
        {
            // Pins nest: the inner one wins while it is alive, and when it leaves scope the outer
            // pin's folder returns.
            const DirServer::OrderFolderPin inner(QStringLiteral("/share/XP9/"));
            QCOMPARE(DirServer::getMarkerPath(), QStringLiteral("/share/XP9/marks/"));
        }
        QCOMPARE(DirServer::getMarkerPath(), QStringLiteral("/share/XP0/marks/"));
        std::unique_ptr<QThread> other(
            QThread::create([&seenElsewhere] { seenElsewhere = DirServer::getOrderPath(); }));
        other->start();
        QVERIFY(other->wait(5000));
    }
    // The other thread never saw a pin, so it read the last root that was set, XP2. That root also
    // becomes this thread's root once the pin is gone.
    QCOMPARE(seenElsewhere, QStringLiteral("/share/XP2/"));
    QCOMPARE(DirServer::getFineImagePath(), QStringLiteral("/share/XP2/成品/"));
    DirServer::setOrderPath(QString());
}

QTEST_GUILESS_MAIN(TestDirServer)
#include "tst_dirserver.moc"
