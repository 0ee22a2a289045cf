/*
 * Runs CopyFileThread jobs on the global thread pool and checks the files they leave behind. With
 * a source and a target the job moves the file, even when the asked source name differs in case
 * from the one on disk. A failed copy keeps the source. With only a source, the job removes it.
 * Each test builds its own sandbox, and runOnPool blocks until the pool is idle, so the checks see
 * the finished result.
 */
#include "core/copyfilethread.h"
#include "testutils.h"

#include <QDir>
#include <QThreadPool>
#include <QtTest>

class TestCopyFileThread : public QObject
{
    Q_OBJECT
private slots:
    void moveJob();
    void moveJobKeepsSourceWhenCopyFails();
    void removalJob();

private:
    // The job must delete itself when done, because the tests hand it over with new and keep no
    // pointer. waitForDone returns false if the pool is still busy after ten seconds.
    static void runOnPool(CopyFileThread *job)
    {
        QVERIFY(job->autoDelete());
        QThreadPool::globalInstance()->start(job);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    }
};

void TestCopyFileThread::moveJob()
{
    TestSandbox sandbox;
    const QString src = sandbox.filePath(QStringLiteral("a/IMG_1.JPG"));
    const QString dst = sandbox.filePath(QStringLiteral("b/IMG_1.jpg"));
    QVERIFY(writeTestFile(src, "photo"));
    QVERIFY(QDir().mkpath(sandbox.filePath(QStringLiteral("b"))));
    // The source is asked as IMG_1.jpg while IMG_1.JPG lies on disk, so the move must match the
    // name without regard to case.
    runOnPool(new CopyFileThread(sandbox.filePath(QStringLiteral("a/IMG_1.jpg")), dst));
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readTestFile(dst), QByteArray("photo"));
}

void TestCopyFileThread::moveJobKeepsSourceWhenCopyFails()
{
    TestSandbox sandbox;
    const QString src = sandbox.filePath(QStringLiteral("a/IMG_1.jpg"));
    QVERIFY(writeTestFile(src, "photo"));
    // No folder for the copy.
    runOnPool(new CopyFileThread(src, sandbox.filePath(QStringLiteral("missing/IMG_1.jpg"))));
    QCOMPARE(readTestFile(src), QByteArray("photo"));

    const QString existing = sandbox.filePath(QStringLiteral("b/IMG_1.jpg"));
    QVERIFY(writeTestFile(existing, "other photo"));
    // An existing target is refused rather than overwritten, and both files keep their bytes.
    runOnPool(new CopyFileThread(src, existing));
    QCOMPARE(readTestFile(src), QByteArray("photo"));
    QCOMPARE(readTestFile(existing), QByteArray("other photo"));
}

void TestCopyFileThread::removalJob()
{
    TestSandbox sandbox;
    const QString src = sandbox.filePath(QStringLiteral("a/IMG_1.jpg"));
    QVERIFY(writeTestFile(src, "photo"));
    runOnPool(new CopyFileThread(src));
    QVERIFY(!QFile::exists(src));
}

QTEST_GUILESS_MAIN(TestCopyFileThread)
#include "tst_copyfilethread.moc"
