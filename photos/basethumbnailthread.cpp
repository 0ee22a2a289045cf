#include "photos/basethumbnailthread.h"

#include "photos/imageoperation.h"

BaseThumbnailThread::BaseThumbnailThread() = default;

BaseThumbnailThread::BaseThumbnailThread(QString path, int width, int height)
    : m_path(std::move(path))
    , m_width(width)
    , m_height(height)
{
}

void BaseThumbnailThread::run()
{
    if (m_path.isEmpty()) {
        emit finishScale(QImage());
        return;
    }
    const QImage image = ImageOperation::loadImage(m_path, QSize());
    if (m_width != 0 && m_height != 0 && !image.isNull())
        emit finishScale(image.scaled(m_width, m_height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        emit finishScale(image);
}
