/*
 * Integer geometry of the crop editor: fitting sizes, mapping rectangles between picture sizes,
 * clamping pan, placing the first frame, hit-testing the pointer and reshaping a dragged frame.
 * The 1000-pixel frame is the photo fitted into 1000 x 1000, so toThousand and fromThousand differ
 * only in direction. frameToThousand chains pictureOrigin, mapRect and toThousand to turn a frame
 * on the canvas into stored coordinates.
 */
#include "photos/cropgeometry.h"

#include "photos/imageoperation.h"

#include <algorithm>
#include <cstdlib>

namespace
{
const QSize thousandBox(1000, 1000);
}

QSize CropGeometry::fitted(const QSize &size, const QSize &box)
{
    QSize result = size.scaled(box, Qt::KeepAspectRatio);
    // The floor of 1 keeps a very thin picture from getting a zero side: 5000 x 2 into 1000 x 1000
    // scales to 1000 x 0 and returns 1000 x 1.
    return QSize(std::max(result.width(), 1), std::max(result.height(), 1));
}

QRect CropGeometry::mapRect(const QSize &from, const QRect &rect, const QSize &to)
{
    return ImageOperation::scaleRect(from, rect, to);
}

QRect CropGeometry::toThousand(const QSize &size, const QRect &rect)
{
    // Example: a 4000 x 3000 photo maps into a 1000 x 750 frame.
    return mapRect(size, rect, fitted(size, thousandBox));
}

QRect CropGeometry::fromThousand(const QSize &size, const QRect &rect)
{
    return mapRect(fitted(size, thousandBox), rect, size);
}

QPoint CropGeometry::clampedPan(const QSize &canvas, const QSize &picture, const QPoint &pan)
{
    const int W = canvas.width();
    const int H = canvas.height();
    const int w = picture.width();
    const int h = picture.height();
    // A picture larger than the canvas may move at most half its overhang each way: canvas 800,
    // picture 1000, pan 150 gives 100 and pan -150 gives -100; a smaller picture gets 0 and stays
    // centred.
    const int dx = W < w ? std::min(std::max(pan.x(), -(w - W) / 2), (w - W) / 2) : 0;
    const int dy = H < h ? std::min(std::max(pan.y(), -(h - H) / 2), (h - H) / 2) : 0;
    return QPoint(dx, dy);
}

QPoint CropGeometry::pictureOrigin(const QSize &canvas, const QSize &picture)
{
    return QPoint((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2);
}

QRect CropGeometry::initialFrame(const QSize &canvas, const QSize &picture, double ratio)
{
    const int w = picture.width();
    const int h = picture.height();
    int frameWidth;
    int frameHeight;
    // ratio is frame height over width: an 800 x 600 picture gives a full-width 800 x 400 frame at
    // ratio 0.5 and a full-height 600 x 600 frame at ratio 1; a ratio of 0 or less gives width 0.
    if (w > 0 && ratio < double(h) / w) {
        frameWidth = w;
        frameHeight = int(w * ratio);
    } else {
        frameHeight = h;
        frameWidth = ratio > 0 ? int(h / ratio) : 0;
    }
    return QRect(
        canvas.width() / 2 - frameWidth / 2, canvas.height() / 2 - frameHeight / 2, frameWidth, frameHeight);
}

CropGeometry::Zone CropGeometry::hitZone(const QRect &frame, int x, int y)
{
    const auto near = [x, y](const QPoint &corner) {
        // Corners catch within 9 pixels on both axes and are tested in this order, so on a frame
        // smaller than 20 pixels the earlier corner wins.
        return std::abs(y - corner.y()) < 10 && std::abs(x - corner.x()) < 10;
    };
    if (near(frame.topLeft()))
        return TopLeft;
    if (near(frame.topRight()))
        return TopRight;
    if (near(frame.bottomLeft()))
        return BottomLeft;
    if (near(frame.bottomRight()))
        return BottomRight;
    // Inside is strict, so points on the frame's edge lines away from the corners count as
    // Outside.
    if (frame.left() < x && x < frame.right() && frame.top() < y && y < frame.bottom())
        return Inside;
    return Outside;
}

QRect CropGeometry::dragged(
    const QRect &frame, int zone, const QPoint &press, const QPoint &move, const QRect &bounds, double ratio)
{
    if (zone == Inside) {
        QPoint topLeft = frame.topLeft() + (move - press);
        topLeft.setX(std::min(std::max(topLeft.x(), bounds.left()), bounds.right() - frame.width()));
        topLeft.setY(std::min(std::max(topLeft.y(), bounds.top()), bounds.bottom() - frame.height()));
        return QRect(topLeft, frame.size());
    }
    // Outside, unknown zones and non-positive ratios leave the frame unchanged.
    if (zone < TopLeft || zone > BottomRight || ratio <= 0)
        return frame;

    int mx = move.x();
    int my = move.y();
    int a = 0;
    int b = 0;
    bool grows = false;
    switch (zone) {
    case TopLeft: {
        const QPoint anchor = frame.bottomRight();
        // A corner grows only while the pointer stays beyond the opposite corner, its anchor; the
        // pointer is clamped to bounds first.
        if (mx < anchor.x() && my < anchor.y()) {
            mx = std::max(mx, bounds.left());
            my = std::max(my, bounds.top());
            a = int((anchor.x() - mx) * ratio);
            b = anchor.y() - my;
            grows = true;
        }
        break;
    }
    case TopRight: {
        const QPoint anchor = frame.bottomLeft();
        if (anchor.x() < mx && my < anchor.y()) {
            mx = std::min(mx, bounds.right());
            my = std::max(my, bounds.top());
            a = int((mx - anchor.x()) * ratio);
            b = anchor.y() - my;
            grows = true;
        }
        break;
    }
    case BottomLeft: {
        const QPoint anchor = frame.topRight();
        if (mx < anchor.x() && frame.top() < my) {
            mx = std::max(mx, bounds.left());
            my = std::min(my, bounds.bottom());
            a = int((anchor.x() - mx) * ratio);
            b = my - anchor.y();
            grows = true;
        }
        break;
    }
    case BottomRight: {
        const QPoint anchor = frame.topLeft();
        if (anchor.x() < mx && anchor.y() < my) {
            mx = std::min(mx, bounds.right());
            my = std::min(my, bounds.bottom());
            a = int((mx - anchor.x()) * ratio);
            b = my - anchor.y();
            grows = true;
        }
        break;
    }
    }
    // The height is the smaller of the two limits, and the width follows from the ratio: anchor
    // (0, 0), pointer (200, 300) and ratio 0.5 give a = 100 and b = 300, so 200 x 100. A pointer
    // that crossed the anchor yields an empty rectangle.
    const int height = grows ? std::min(a, b) : 0;
    const int width = grows ? int(height / ratio) : 0;

    QRect result(0, 0, width, height);
    // The result stays pinned at the anchor corner, the one opposite the dragged corner.
    switch (zone) {
    case TopLeft:
        result.moveBottomRight(frame.bottomRight());
        break;
    case TopRight:
        result.moveBottomLeft(frame.bottomLeft());
        break;
    case BottomLeft:
        result.moveTopRight(frame.topRight());
        break;
    case BottomRight:
        result.moveTopLeft(frame.topLeft());
        break;
    }
    return result;
}

QRect CropGeometry::frameToThousand(
    const QRect &frame, const QSize &canvas, const QSize &shown, const QSize &original)
{
    // The frame is first made relative to the centred picture: a 1000 x 750 picture on a 1200 x
    // 800 canvas starts at (100, 25).
    const QRect onShown = frame.translated(-pictureOrigin(canvas, shown));
    return toThousand(original, mapRect(shown, onShown, original));
}
