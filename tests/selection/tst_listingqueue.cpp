#include "jpegfixture.h"
#include "photos/thumbnailthread.h"
#include "selection/thumbnaillisting.h"
#include "testutils.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

namespace
{

// Stands in for the asker of the template icon jobs: the rows its pictures arrived for.
class IconRows : public QWidget
{
    Q_OBJECT
public:
    QList<int> rows;

public slots:
    void updateThumbIcon(int index, QPixmap pic)
    {
        if (!pic.isNull())
            rows.append(index);
    }
};

// Keeps one thread of a pool busy until it goes.
class HeldThread
{
public:
    explicit HeldThread(QThreadPool *pool)
    {
        pool->start([this] {
            m_running.release();
            m_release.acquire();
        });
        m_running.acquire();
    }
    ~HeldThread() { m_release.release(); }

private:
    QSemaphore m_running;
    QSemaphore m_release;
};

} // namespace

class TestListingQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyJobRunsOnceInRowOrder_data();
    void everyJobRunsOnceInRowOrder();
    void droppedQueueStartsNoMoreJobs();
    void threadsStartedAheadTakeTheListing();
    void busyPoolIsNotStartedAhead();

private:
    ListingQueue::Jobs jobs(int count, QWidget *receiver) const;

    TestSandbox m_sandbox;
    QString m_picture;
};

void TestListingQueue::initTestCase()
{
    m_picture = m_sandbox.filePath(QStringLiteral("a.jpg"));
    QVERIFY(JpegFixture::write(m_picture, JpegFixture::encode(JpegFixture::quadrants(QSize(40, 30)))));
}

ListingQueue::Jobs TestListingQueue::jobs(int count, QWidget *receiver) const
{
    ListingQueue::Jobs made;
    for (int row = 0; row < count; ++row)
        made.emplace_back(new ThumbnailThread(m_picture, row, receiver));
    return made;
}

void TestListingQueue::everyJobRunsOnceInRowOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("workers");
    QTest::newRow("none") << 0 << 4;
    QTest::newRow("one worker") << 30 << 1;
    QTest::newRow("more workers than jobs") << 3 << 8;
    QTest::newRow("several workers") << 60 << 4;
}

void TestListingQueue::everyJobRunsOnceInRowOrder()
{
    QFETCH(int, count);
    QFETCH(int, workers);
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    IconRows receiver;
    const QSharedPointer<ListingQueue> queue = ListingQueue::start(&pool, jobs(count, &receiver), workers);
    QVERIFY(pool.waitForDone(30000));
    QTRY_COMPARE(receiver.rows.size(), count);
    QList<int> sorted = receiver.rows;
    std::sort(sorted.begin(), sorted.end());
    for (int row = 0; row < count; ++row)
        QCOMPARE(sorted.at(row), row);
    // With one worker the rows arrive as they were queued.
    if (workers == 1) {
        QCOMPARE(receiver.rows, sorted);
    }
}

void TestListingQueue::droppedQueueStartsNoMoreJobs()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    IconRows receiver;
    {
        // The pool's one thread is busy when the listing is queued and dropped.
        const HeldThread busy(&pool);
        QSharedPointer<ListingQueue> queue = ListingQueue::start(&pool, jobs(20, &receiver), 1);
        queue->drop();
        queue.reset();
    }
    QVERIFY(pool.waitForDone(30000));
    expectNothingMore(50);
    QVERIFY(receiver.rows.isEmpty());
}

// The threads started ahead of a listing hold the pool only for moments, and the listing that
// follows runs on them whole.
void TestListingQueue::threadsStartedAheadTakeTheListing()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    ListingQueue::startThreads(&pool);
    IconRows receiver;
    const QSharedPointer<ListingQueue> queue = ListingQueue::start(&pool, jobs(40, &receiver), 4);
    QVERIFY(pool.waitForDone(30000));
    QTRY_COMPARE(receiver.rows.size(), 40);
    // Nothing was left waiting on the pool either.
    QElapsedTimer idle;
    idle.start();
    ListingQueue::startThreads(&pool);
    QVERIFY(pool.waitForDone(5000));
    QVERIFY2(idle.elapsed() < 2000, qPrintable(QString::number(idle.elapsed())));
}

// A pool with work of its own is left as it is: what it runs would wait on the threads started.
void TestListingQueue::busyPoolIsNotStartedAhead()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    {
        const HeldThread busy(&pool);
        ListingQueue::startThreads(&pool);
        QCOMPARE(pool.activeThreadCount(), 1);
    }
    QVERIFY(pool.waitForDone(30000));
}

QTEST_MAIN(TestListingQueue)
#include "tst_listingqueue.moc"
