/*
 * Times the program's own thumbnail jobs over every .jpg in an order folder's original-image path.
 * Each file goes to the global thread pool as a ThumbnailThread job, with IconCounter as the
 * receiver on the GUI thread. The counter quits a local event loop after one reply per file, so
 * the timer spans all jobs. It also tallies how many replies carried a non-null picture.
 */
#include "thumbnailpass.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "photos/image.h"
#include "photos/thumbnailthread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

namespace
{

// Stands in for the album panel: counts the list icons as they arrive on the GUI thread.
class IconCounter : public QWidget
{
    Q_OBJECT
public:
    IconCounter(int expected, QEventLoop *loop)
        : m_expected(expected)
        , m_loop(loop)
    {
    }
    int received() const { return m_received; }

public slots:
    void updateThumbIcon(int index, QPixmap pic, int type)
    {
        Q_UNUSED(index)
        Q_UNUSED(type)
        if (!pic.isNull())
            ++m_received;
        // Every reply counts toward quitting, null picture or not, so the loop ends after one
        // reply per file.
        if (++m_replies == m_expected)
            m_loop->quit();
    }

private:
    int m_expected;
    QEventLoop *m_loop;
    int m_replies = 0;
    int m_received = 0;
};

} // namespace

ThumbnailPass::Result ThumbnailPass::run(const QString &orderFolder)
{
    DirServer::setOrderPath(QDir(orderFolder).absolutePath() + QLatin1Char('/'));
    const QStringList names = QDir(DirServer::getOriginalImagePath())
                                  .entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
    QEventLoop loop;
    IconCounter counter(names.size(), &loop);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < names.size(); ++i) {
        Image photo;
        QString name = FileOperation::getFileName(names.at(i));
        photo.Setpath(name);
        QThreadPool::globalInstance()->start(new ThumbnailThread(photo, i, &counter));
    }
    // With no photos no reply would ever arrive, so waiting is skipped.
    if (!names.isEmpty())
        loop.exec();
    Result result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    // Only non-null pictures count here, so a figure below names.size() means some jobs produced
    // nothing.
    result.photos = counter.received();
    return result;
}

#include "thumbnailpass.moc"
