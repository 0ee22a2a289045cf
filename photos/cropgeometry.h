#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of crop frames on the canvas, kept apart from the widget so that every
// conversion can be checked on its own. Every step truncates toward zero, as the crops
// already stored on the server were computed that way.
class CropGeometry
{
public:
    // Hit zones of the pointer on a crop frame.
    enum Zone { Outside = 0, Inside = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };

    // Size of a picture of size `size` scaled to fit `box` with its aspect kept (as QImage::scaled).
    static QSize fitted(const QSize &size, const QSize &box);
    // Maps a rectangle from a picture of size `from` to one of size `to`.
    static QRect mapRect(const QSize &from, const QRect &rect, const QSize &to);
    // Maps a rectangle of a picture of size `size` into the frame of that picture fitted into 1000 x 1000.
    static QRect toThousand(const QSize &size, const QRect &rect);
    // Maps a rectangle of the 1000-pixel frame back to a picture of size `size`.
    static QRect fromThousand(const QSize &size, const QRect &rect);

    // Pan of a picture of size `picture` on `canvas`, limited so that a picture larger than
    // the canvas stops at its edges and a smaller one stays centred.
    static QPoint clampedPan(const QSize &canvas, const QSize &picture, const QPoint &pan);
    // Top-left corner of a picture of size `picture` centred on a canvas of size `canvas`.
    static QPoint pictureOrigin(const QSize &canvas, const QSize &picture);
    // The largest frame of aspect height/width `ratio` inside `picture`, centred on the canvas.
    static QRect initialFrame(const QSize &canvas, const QSize &picture, double ratio);
    // Which part of `frame` the point (x, y) touches; corners win over the inside.
    static Zone hitZone(const QRect &frame, int x, int y);
    // The frame after the pointer moved from `press` to `move` while holding `zone`.
    // `bounds` is the picture on the canvas; the aspect `ratio` is kept by corner drags.
    static QRect dragged(const QRect &frame, int zone, const QPoint &press, const QPoint &move,
        const QRect &bounds, double ratio);
    // The frame on the canvas converted into the 1000-pixel frame of the original photo:
    // canvas -> shown picture -> original -> 1000-pixel frame, truncating at each step.
    static QRect frameToThousand(
        const QRect &frame, const QSize &canvas, const QSize &shown, const QSize &original);
};
