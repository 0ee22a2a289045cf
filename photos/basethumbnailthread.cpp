/*
 * Decodes one picture on its own thread in run() and emits it by finishScale, fitted into the
 * requested size with its aspect kept unless a side is 0.
 */
#include "photos/basethumbnailthread.h"

#include "photos/imageoperation.h"

BaseThumbnailThread::BaseThumbnailThread() = default;

BaseThumbnailThread::BaseThumbnailThread(QString path, int width, int height)
    : picPath(std::move(path))
    , scaleWidth(width)
    , scaleHeight(height)
{
}

void BaseThumbnailThread::run()
{
    if (picPath.isEmpty()) {
        emit finishScale(QImage());
        return;
    }
    const QImage image = ImageOperation::loadImage(picPath, QSize());
    // A null decode is emitted as it is, so each run emits exactly once.
    if (scaleWidth != 0 && scaleHeight != 0 && !image.isNull())
        emit finishScale(
            image.scaled(scaleWidth, scaleHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        emit finishScale(image);
}
