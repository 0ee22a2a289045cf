#include "selection/thumbnaillisting.h"

#include "photos/thumbnailthread.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

ThumbnailListing::ThumbnailListing(int generation, Deliver deliver)
    : QWidget(nullptr)
    , m_generation(generation)
    , m_deliver(std::move(deliver))
{
}

void ThumbnailListing::updateThumbIcon(int index, QPixmap pic, int type)
{
    m_deliver(m_generation, index, pic, type);
}

class ListingQueue::Worker : public QRunnable
{
public:
    explicit Worker(QSharedPointer<ListingQueue> queue)
        : m_queue(std::move(queue))
    {
    }
    void run() override
    {
        while (m_queue->runNext()) { }
    }

private:
    QSharedPointer<ListingQueue> m_queue;
};

ListingQueue::ListingQueue(Jobs jobs)
    : m_jobs(std::move(jobs))
{
}

ListingQueue::~ListingQueue() = default;

QSharedPointer<ListingQueue> ListingQueue::start(QThreadPool *pool, Jobs jobs, int workers)
{
    QSharedPointer<ListingQueue> queue(new ListingQueue(std::move(jobs)));
    const int count = qMin(workers, int(queue->m_jobs.size()));
    for (int i = 0; i < count; ++i)
        pool->start(new Worker(queue));
    return queue;
}

void ListingQueue::startThreads(QThreadPool *pool)
{
    if (pool->activeThreadCount() > 0)
        return;
    struct Gate {
        std::atomic<int> started { 0 };
        QSemaphore open;
    };
    const int count = pool->maxThreadCount();
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < count; ++i) {
        pool->start([gate, count] {
            // Each holds its thread, asleep, until all have one: a thread done would take the
            // next instead of a new one being started. The folders are read meanwhile.
            if (++gate->started == count)
                gate->open.release(count);
            gate->open.tryAcquire(1, 20);
        });
    }
}

bool ListingQueue::runNext()
{
    if (m_dropped)
        return false;
    const int next = m_next++;
    if (next >= int(m_jobs.size()))
        return false;
    // Each job is taken by one worker only; it is freed as soon as it has run.
    std::unique_ptr<ThumbnailThread> job = std::move(m_jobs[size_t(next)]);
    job->run();
    return true;
}
