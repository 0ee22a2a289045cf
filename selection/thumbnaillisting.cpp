#include "selection/thumbnaillisting.h"

#include "photos/thumbnailthread.h"

#include <QDeadlineTimer>
#include <QRunnable>
#include <QThread>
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
    const int count = pool->maxThreadCount();
    auto started = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < count; ++i) {
        pool->start([started, count] {
            ++*started;
            // Each holds its thread until all have one, or a thread done would take the next
            // instead of a new one being started.
            const QDeadlineTimer deadline(20);
            while (*started < count && !deadline.hasExpired())
                QThread::usleep(100);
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
