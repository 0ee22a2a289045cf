/*
 * Reads one picture file on this thread and emits finishScale with the image, its path and whether
 * it was read at full size. When a thumbnail is wanted, the display mode picks the long side, and
 * the reader decodes straight to a smaller size. Only pictures whose declared size passes the
 * picture limit are scaled. A file that cannot be opened or read yields nothing unless
 * m_reportsFailures is set.
 */
#include "photos/thumbthread.h"

#include "core/config.h"
#include "core/logging.h"
#include "core/picturelimit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

ThumbThread::ThumbThread() = default;

ThumbThread::ThumbThread(QString path, int width, int height, bool fullSize)
{
    setParams(path, width, height, fullSize);
}

void ThumbThread::setParams(QString path, int width, int height, bool fullSize)
{
    m_path = path;
    m_width = width;
    m_height = height;
    m_fullSize = fullSize;
}

void ThumbThread::run()
{
    loadImg();
}

void ThumbThread::loadImg()
{
    QElapsedTimer clock;
    clock.start();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPhotos) << "aa";
        if (m_reportsFailures)
            emit finishScale(QImage(), m_path, true);
        return;
    }
    QImageReader reader(&file, QFileInfo(m_path).suffix().toLower().toLatin1());
    bool readFullSize = true;
    int longSide = 0;
    if (!m_fullSize) {
        // Only modes 3 to 5 have a thumbnail size; any other mode leaves longSide at 0, so the
        // file is read at full size.
        if (Config::show_mode == 3)
            longSide = Config::THUMB_SIZE_1;
        else if (Config::show_mode == 4)
            longSide = Config::THUMB_SIZE_2;
        else if (Config::show_mode == 5)
            longSide = Config::THUMB_SIZE_3;
    }
    // The declared size is judged before it is used for anything: a hostile header may declare any.
    QString refused;
    const QSize size = PictureLimit::declaredSize(reader, &refused);
    if (longSide > 0 && refused.isEmpty() && PictureLimit::allows(size)) {
        // Keeps the aspect ratio, with the product in 64 bits so large sides cannot overflow:
        // 4000x3000 with long side 400 becomes 400x300.
        if (size.width() >= size.height())
            reader.setScaledSize(QSize(longSide, int(qint64(size.height()) * longSide / size.width())));
        else
            reader.setScaledSize(QSize(int(qint64(size.width()) * longSide / size.height()), longSide));
        readFullSize = false;
    }
    const QImage image = PictureLimit::read(reader, m_path);
    qCDebug(lcPhotos) << "用时：" << clock.elapsed();
    if (image.isNull()) {
        qCDebug(lcPhotos) << "aa";
        // A null image is emitted only for a thread that reports failures, with readFullSize as
        // worked out above.
        if (!m_reportsFailures)
            return;
    }
    emit finishScale(image, m_path, readFullSize);
}
