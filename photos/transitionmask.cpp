/*
 * Turns the effect numbers of the two canvases into mask patterns and works out the black
 * rectangles that hide the part of a centred picture not yet revealed. A frame is painted as the
 * picture first, then the mask over it.
 */
#include "photos/transitionmask.h"

#include "photos/cropgeometry.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

// Only the photo canvas has Window; 0 and any number not listed give Black.
TransitionMask::Pattern TransitionMask::canvasPattern(int effect)
{
    switch (effect) {
    case 1:
        return Window;
    case 2:
    case 6:
        return VerticalBlinds;
    case 3:
    case 7:
        return HorizontalBlinds;
    case 4:
    case 8:
        return Checkerboard;
    case 5:
    case 9:
        return Wipe;
    default:
        return Black;
    }
}

// Here 5 means Checkerboard, where the canvas reads it as Wipe.
TransitionMask::Pattern TransitionMask::fullScreenPattern(int type)
{
    switch (type) {
    case 1:
    case 6:
        return VerticalBlinds;
    case 2:
    case 7:
        return HorizontalBlinds;
    case 3:
    case 5:
    case 8:
        return Checkerboard;
    case 4:
    case 9:
        return Wipe;
    default:
        return Black;
    }
}

QVector<QRect> TransitionMask::rects(Pattern pattern, const QSize &canvas, const QSize &picture, int revealed)
{
    const int W = canvas.width();
    const int H = canvas.height();
    const int w = picture.width();
    const int h = picture.height();
    QVector<QRect> out;
    // Black, or a picture with no area, covers the larger of canvas and picture.
    if (pattern == Black || w <= 0 || h <= 0) {
        out.append(QRect(0, 0, std::max(W, w), std::max(H, h)));
        return out;
    }
    // Offsets of the centred picture; they are negative when the picture is larger than the
    // canvas.
    const int x0 = (W - w) / 2;
    const int y0 = (H - h) / 2;
    const int p = revealed;
    // Revealed rows scaled to columns: w 800, h 600 and p 300 give q 400.
    const int q = p * w / h;
    // A tenth plus one, so that ten strips span the whole side: w 800 gives strips of 81, 810 in
    // all.
    const int sw = w / 10 + 1;
    const int sh = h / 10 + 1;
    switch (pattern) {
    case Window:
        // Four canvas-wide bands leave a centred opening p high and q wide.
        out.append(QRect(0, 0, W, (H - p) / 2));
        out.append(QRect(0, (H + p) / 2, W, (H - p) / 2));
        out.append(QRect(0, 0, (W - q) / 2, H));
        out.append(QRect((W + q) / 2, 0, (W - q) / 2, H));
        break;
    case VerticalBlinds:
        for (int i = 0; i < 10; ++i)
            out.append(QRect(x0 + sw * i + q * sw / w, y0, sw - q * sw / w, h));
        break;
    case HorizontalBlinds:
        for (int i = 0; i < 10; ++i)
            out.append(QRect(x0, y0 + sh * i + p * sh / h, w, sh - p * sh / h));
        break;
    case Checkerboard:
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                const bool even = (i + j) % 2 == 0;
                // In the first half, even cells open at double speed while odd cells stay black;
                // after that, only odd cells remain, each opening across two cell widths and
                // reaching 0 at p equal to h.
                if (p <= h / 2) {
                    if (even)
                        out.append(
                            QRect(x0 + sw * i + 2 * q * sw / w, y0 + sh * j, sw - 2 * (q * sw / w), sh));
                    else
                        out.append(QRect(x0 + sw * i, y0 + sh * j, sw, sh));
                } else if (!even) {
                    out.append(
                        QRect(x0 + sw * i + 2 * q * sw / w - sw, y0 + sh * j, 2 * sw - 2 * (q * sw / w), sh));
                }
            }
        }
        break;
    case Wipe:
        // The cover starts p rows down and ends at the picture's bottom.
        out.append(QRect(x0, y0 + p, w, h - p));
        break;
    case Black:
        break;
    }
    return out;
}

void TransitionMask::paint(
    QPainter &painter, Pattern pattern, const QSize &canvas, const QImage &picture, int revealed)
{
    // For Black, the mask covers everything, so the picture is not drawn.
    if (pattern != Black)
        painter.drawImage(CropGeometry::pictureOrigin(canvas, picture.size()), picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    const QVector<QRect> cover = rects(pattern, canvas, picture.size(), revealed);
    for (const QRect &r : cover)
        painter.drawRect(r);
}
