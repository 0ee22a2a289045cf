/*
 * Maps mark rectangles between the photo fitted into the reference size and the photo fitted into
 * the label. Both frames are fixed at construction, and toShown and toStored run the same linear
 * map in either direction.
 */
#include "selection/markframe.h"

namespace
{
// As the picture label shows a picture: fitted, keeping its proportions, and centred.
QRect fitted(const QSize &picture, const QSize &label)
{
    const QSize size = picture.scaled(label, Qt::KeepAspectRatio);
    // A 4000 x 3000 photo in a 1920 x 1080 label scales to 1440 x 1080 and starts at (240, 0).
    return QRect(QPoint((label.width() - size.width()) / 2, (label.height() - size.height()) / 2), size);
}
} // namespace

MarkFrame::MarkFrame(const QSize &photo, const QSize &label, const QSize &reference)
    : m_reference(reference)
{
    const QSize picture = photo.isEmpty() ? reference : photo;
    m_stored = fitted(picture, reference);
    m_shown = fitted(picture, label);
}

QRect MarkFrame::toShown(const QRect &stored) const
{
    return map(stored, m_stored, m_shown);
}

QRect MarkFrame::toStored(const QRect &shown) const
{
    return map(shown, m_shown, m_stored);
}

QRect MarkFrame::map(const QRect &rect, const QRect &from, const QRect &to)
{
    // An empty frame gives no scale, so the rectangle comes back unchanged.
    if (from.isEmpty() || to.isEmpty())
        return rect;
    const qreal scaleX = qreal(to.width()) / from.width();
    const qreal scaleY = qreal(to.height()) / from.height();
    return QRect(to.x() + qRound((rect.x() - from.x()) * scaleX),
        to.y() + qRound((rect.y() - from.y()) * scaleY), qRound(rect.width() * scaleX),
        qRound(rect.height() * scaleY));
}
