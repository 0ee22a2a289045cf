#pragma once

#include <QPixmap>
#include <QSharedPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;
class ThumbnailThread;

// The receiver of one listing's thumbnail jobs. Each full listing of the album panel gets a new
// one and the old one is deleted, so the jobs of a superseded listing (still queued, running, or
// already answered but not yet delivered) report to nobody. Never shown.
class ThumbnailListing : public QWidget
{
    Q_OBJECT
public:
    using Deliver = std::function<void(int generation, int index, const QPixmap &pic, int type)>;

    ThumbnailListing(int generation, Deliver deliver);

    int generation() const { return m_generation; }

public slots:
    // Called by name from the thumbnail jobs.
    void updateThumbIcon(int index, QPixmap pic, int type);

private:
    int m_generation;
    Deliver m_deliver;
};

// The jobs of one full listing, made on the GUI thread and taken in row order by a few workers
// on a pool: queueing a whole album costs the pool a handful of entries rather than one per
// photo, and the GUI thread no time to speak of. Dropping the queue leaves the jobs not yet taken
// undone; those running finish.
class ListingQueue
{
public:
    using Jobs = std::vector<std::unique_ptr<ThumbnailThread>>;

    // Starts at most `workers` workers on `pool`.
    static QSharedPointer<ListingQueue> start(QThreadPool *pool, Jobs jobs, int workers);
    // Has an idle `pool` start all its threads now, for a listing about to come: on a busy machine
    // starting a thread costs as much as making a few dozen icons.
    static void startThreads(QThreadPool *pool);
    ~ListingQueue();

    void drop() { m_dropped = true; }

private:
    class Worker;

    explicit ListingQueue(Jobs jobs);
    // Runs the next job; false when none is left or the queue was dropped.
    bool runNext();

    Jobs m_jobs;
    std::atomic<int> m_next { 0 };
    std::atomic<bool> m_dropped { false };
};
