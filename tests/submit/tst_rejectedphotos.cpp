#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "submit/rejectedphotos.h"
#include "testutils.h"
#include "unremovable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// "你好" and "旧" as a Windows station in China writes them: GBK bytes, not UTF-8.
const QByteArray gbkHello("\xC4\xE3\xBA\xC3");
const QByteArray gbkOld("\xBE\xC9");

bool makeByteFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "gbk", 3) == 3;
    return ::close(fd) == 0 && written;
}

bool byteFileExists(const QByteArray &path)
{
    struct stat info {
    };
    return ::lstat(path.constData(), &info) == 0;
}
} // namespace

class TestRejectedPhotos : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void photoNames();
    void photoNamesWithoutFolder();
    void removesEveryFileKeepsFoldersAndLinks();
    void refusesAnyOtherFolder_data();
    void refusesAnyOtherFolder();
    void reportsFilesLeft();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void linkSwappedInDuringTheCleanUpIsNotFollowed();
    void namesThatAreNotUtf8AreRemoved();
    void nameThatIsNotUtf8IsNamedWhenItStays();

private:
    QString rejected(const QString &relative = QString()) const
    {
        return m_order + QStringLiteral("汰片/") + relative;
    }

    std::unique_ptr<TestSandbox> m_sandbox;
    QString m_order;
};

void TestRejectedPhotos::init()
{
    m_sandbox = std::make_unique<TestSandbox>();
    m_order = m_sandbox->filePath(QStringLiteral("share/XP100001/"));
    DirServer::setOrderPath(m_order);
    QVERIFY(QDir().mkpath(rejected()));
}

void TestRejectedPhotos::cleanup()
{
    m_sandbox.reset();
    DirServer::setOrderPath(QString());
}

void TestRejectedPhotos::photoNames()
{
    for (const char *name : { "b.jpg", "Thumbs.db", "A.JPG", "c.jpg.bak", "d.Jpg", ".hidden.jpg" })
        QVERIFY(writeTestFile(rejected(QLatin1String(name)), "x"));
    QVERIFY(QDir().mkpath(rejected(QStringLiteral("folder.jpg"))));
    QVERIFY(QFile::link(rejected(QStringLiteral("b.jpg")), rejected(QStringLiteral("e.jpg"))));
    const RejectedPhotos::Names names = RejectedPhotos::photoNames(RejectedPhotos::folder());
    QCOMPARE(names.joined, QStringLiteral("a.jpg,b.jpg,d.jpg"));
    QCOMPARE(names.count, 3);
}

void TestRejectedPhotos::photoNamesWithoutFolder()
{
    QVERIFY(QDir(rejected()).removeRecursively());
    QCOMPARE(RejectedPhotos::photoNames(RejectedPhotos::folder()).joined, QString());
    QCOMPARE(RejectedPhotos::photoNames(RejectedPhotos::folder()).count, 0);
    // No order folder: nothing is listed, not even a folder of that name where the program runs.
    DirServer::setOrderPath(QString());
    QCOMPARE(RejectedPhotos::folder(), QString());
    QCOMPARE(RejectedPhotos::photoNames(RejectedPhotos::folder()).count, 0);
}

void TestRejectedPhotos::removesEveryFileKeepsFoldersAndLinks()
{
    const QString outside = m_sandbox->filePath(QStringLiteral("elsewhere/"));
    QVERIFY(writeTestFile(outside + QStringLiteral("keep.jpg"), "kept"));
    QVERIFY(writeTestFile(outside + QStringLiteral("deep/keep2.jpg"), "kept"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("1.jpg")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral(".DS_Store")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("旧/2.JPG")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("旧/更旧/.3.jpg")), "x"));
    QVERIFY(QFile::link(outside + QStringLiteral("keep.jpg"), rejected(QStringLiteral("link.jpg"))));
    QVERIFY(QFile::link(outside + QStringLiteral("deep"), rejected(QStringLiteral("旧/linked folder"))));

    bool refused = true;
    QCOMPARE(RejectedPhotos::removeFiles(RejectedPhotos::folder(), &refused), QStringList());
    QVERIFY(!refused);

    for (const char *gone : { "1.jpg", ".DS_Store", "旧/2.JPG", "旧/更旧/.3.jpg" })
        QVERIFY2(!QFileInfo::exists(rejected(QString::fromUtf8(gone))), gone);
    QVERIFY(QFileInfo(rejected(QStringLiteral("旧/更旧"))).isDir());
    QVERIFY(QFileInfo(rejected(QStringLiteral("link.jpg"))).isSymLink());
    QVERIFY(QFileInfo(rejected(QStringLiteral("旧/linked folder"))).isSymLink());
    QCOMPARE(readTestFile(outside + QStringLiteral("keep.jpg")), QByteArray("kept"));
    QCOMPARE(readTestFile(outside + QStringLiteral("deep/keep2.jpg")), QByteArray("kept"));
}

void TestRejectedPhotos::refusesAnyOtherFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("orderPath");
    QTest::newRow("the finished album") << "成品/"
                                        << "";
    QTest::newRow("the order folder") << ""
                                      << "";
    QTest::newRow("a way out and back") << "成品/../汰片/x/../../"
                                        << "";
    QTest::newRow("relative") << "汰片/"
                              << "relative";
    QTest::newRow("no order") << "汰片/"
                              << "none";
    QTest::newRow("linked rejected folder") << "汰片/"
                                            << "linked";
}

void TestRejectedPhotos::refusesAnyOtherFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, orderPath);
    QVERIFY(writeTestFile(m_order + QStringLiteral("成品/1.jpg"), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("1.jpg")), "x"));
    QString asked = m_order + folder;
    if (orderPath == QLatin1String("relative")) {
        DirServer::setOrderPath(QStringLiteral("share/XP100001/"));
        asked = folder;
    } else if (orderPath == QLatin1String("linked")) {
        // The order's rejected folder is a link to somewhere else: what it leads to stays.
        const QString target = m_sandbox->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().rename(rejected(), target));
        QVERIFY(QFile::link(target, QDir::cleanPath(rejected())));
    } else if (orderPath == QLatin1String("none")) {
        DirServer::setOrderPath(QString());
        asked = folder;
    }
    bool refused = false;
    RejectedPhotos::removeFiles(asked, &refused);
    QVERIFY(refused);
    QVERIFY(QFileInfo::exists(m_order + QStringLiteral("成品/1.jpg")));
    QVERIFY(QFileInfo::exists(rejected(QStringLiteral("1.jpg"))));
}

void TestRejectedPhotos::reportsFilesLeft()
{
    QVERIFY(writeTestFile(rejected(QStringLiteral("1.jpg")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("stuck/2.jpg")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("3.jpg")), "x"));
    const UnremovableFile stuck(rejected(QStringLiteral("stuck/2.jpg")));
    if (!stuck.isValid())
        QSKIP("this machine cannot make a file that stays");
    QCOMPARE(RejectedPhotos::removeFiles(RejectedPhotos::folder()),
        QStringList { QFileInfo(rejected(QStringLiteral("stuck/2.jpg"))).absoluteFilePath() });
    QVERIFY(!QFileInfo::exists(rejected(QStringLiteral("1.jpg"))));
    QVERIFY(!QFileInfo::exists(rejected(QStringLiteral("3.jpg"))));
}

void TestRejectedPhotos::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("linked rejected folder") << "linked";
    QTest::newRow("another folder") << "other";
    QTest::newRow("no order folder") << "none";
    QTest::newRow("relative order folder") << "relative";
}

void TestRejectedPhotos::refusalsSayWhy()
{
    QFETCH(QString, kind);
    QVERIFY(writeTestFile(rejected(QStringLiteral("1.jpg")), "x"));
    const QString target = m_sandbox->filePath(QStringLiteral("elsewhere"));
    QString asked = RejectedPhotos::folder();
    QString expected;
    QStringList logged;
    if (kind == QLatin1String("linked")) {
        QVERIFY(QDir().rename(rejected(), target));
        QVERIFY(QFile::link(target, QDir::cleanPath(rejected())));
        expected = QStringLiteral("汰片文件夹 %1 是指向 %2 的链接").arg(QDir::cleanPath(rejected()), target);
        logged = QStringList { QDir::cleanPath(rejected()), target };
    } else if (kind == QLatin1String("other")) {
        asked = m_order + QStringLiteral("成品/");
        expected = QStringLiteral("%1 不是本订单的汰片文件夹").arg(asked);
        logged = QStringList { asked, rejected() };
    } else {
        DirServer::setOrderPath(
            kind == QLatin1String("none") ? QString() : QStringLiteral("share/XP100001/"));
        asked = RejectedPhotos::folder();
        expected = QStringLiteral("订单文件夹未设置或不是完整路径");
    }
    LogCapture log;
    bool refused = false;
    QString refusal;
    QCOMPARE(RejectedPhotos::removeFiles(asked, &refused, &refusal), QStringList());
    QVERIFY(refused);
    QCOMPARE(refusal, expected);
    for (const QString &folder : qAsConst(logged))
        QVERIFY2(log.text().contains(folder), qPrintable(log.text()));
    QCOMPARE(readTestFile((kind == QLatin1String("linked") ? target + QLatin1Char('/') : rejected())
                 + QStringLiteral("1.jpg")),
        QByteArray("x"));
}

void TestRejectedPhotos::linkSwappedInDuringTheCleanUpIsNotFollowed()
{
    const QString outside = m_sandbox->filePath(QStringLiteral("outside"));
    for (int i = 0; i < 50; ++i)
        QVERIFY(writeTestFile(outside + QStringLiteral("/%1.jpg").arg(i), "not the order's"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("zz/1.jpg")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("zz/deeper/2.jpg")), "x"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("a.jpg")), "x"));

    // Another station replaces 汰片/zz by a link once the clean-up has seen it as a folder.
    bool swapped = false;
    FileOperation::setEntryHook([&](const QString &path) {
        if (swapped || QFileInfo(path).fileName() != QLatin1String("zz"))
            return;
        swapped
            = QDir().rename(rejected(QStringLiteral("zz")), m_sandbox->filePath(QStringLiteral("zz-moved")))
            && QFile::link(outside, rejected(QStringLiteral("zz")));
    });
    const QStringList left = RejectedPhotos::removeFiles(RejectedPhotos::folder());
    FileOperation::setEntryHook(nullptr);

    QVERIFY(swapped);
    QCOMPARE(QDir(outside).entryList(QDir::Files).size(), 50);
    QVERIFY(QFileInfo(rejected(QStringLiteral("zz"))).isSymLink());
    QVERIFY(!QFileInfo::exists(rejected(QStringLiteral("a.jpg"))));
    QCOMPARE(left, QStringList());
}

void TestRejectedPhotos::namesThatAreNotUtf8AreRemoved()
{
    const QByteArray folder = QFile::encodeName(rejected());
    QVERIFY(makeByteFile(folder + gbkHello + ".jpg"));
    QCOMPARE(::mkdir((folder + gbkOld).constData(), 0755), 0);
    QVERIFY(makeByteFile(folder + gbkOld + "/" + gbkHello + ".JPG"));
    QVERIFY(writeTestFile(rejected(QStringLiteral("b.jpg")), "x"));

    QCOMPARE(RejectedPhotos::removeFiles(RejectedPhotos::folder()), QStringList());
    QVERIFY(!byteFileExists(folder + gbkHello + ".jpg"));
    QVERIFY(!byteFileExists(folder + gbkOld + "/" + gbkHello + ".JPG"));
    QVERIFY(byteFileExists(folder + gbkOld));
    QVERIFY(!QFileInfo::exists(rejected(QStringLiteral("b.jpg"))));
}

void TestRejectedPhotos::nameThatIsNotUtf8IsNamedWhenItStays()
{
    const QByteArray folder = QFile::encodeName(rejected());
    QCOMPARE(::mkdir((folder + "stuck").constData(), 0755), 0);
    QVERIFY(makeByteFile(folder + "stuck/" + gbkHello + ".jpg"));
    // Nothing inside "stuck" can be removed: an immutable folder for root, else one without write permission.
    QVERIFY(writeTestFile(rejected(QStringLiteral("stuck/placeholder")), "x"));
    const UnremovableFile stuck(
        ::geteuid() == 0 ? rejected(QStringLiteral("stuck")) : rejected(QStringLiteral("stuck/placeholder")));
    if (!stuck.isValid())
        QSKIP("this machine cannot make a folder whose files stay");
    QStringList left = RejectedPhotos::removeFiles(RejectedPhotos::folder());
    std::sort(left.begin(), left.end());
    QCOMPARE(left,
        (QStringList {
            rejected(QStringLiteral("stuck/placeholder")), rejected(QStringLiteral("stuck/你好.jpg")) }));
    QVERIFY(byteFileExists(folder + "stuck/" + gbkHello + ".jpg"));
}

QTEST_GUILESS_MAIN(TestRejectedPhotos)
#include "tst_rejectedphotos.moc"
