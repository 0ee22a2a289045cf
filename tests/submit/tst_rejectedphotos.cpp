#include "core/dirserver.h"
#include "submit/rejectedphotos.h"
#include "testutils.h"
#include "unremovable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestRejectedPhotos)
#include "tst_rejectedphotos.moc"
