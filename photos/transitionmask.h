#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

// The black shapes that hide the part of a picture a transition has not revealed yet.
class QPainter;
class QImage;

class TransitionMask
{
public:
    enum Pattern { Window, VerticalBlinds, HorizontalBlinds, Checkerboard, Wipe, Black };

    // Effect numbers of the photo canvas and of the full-screen canvas mean different patterns.
    static Pattern canvasPattern(int effect);
    static Pattern fullScreenPattern(int type);

    // Rectangles to fill black over a picture of size `picture` centred on `canvas`, with
    // `revealed` rows (0 to the picture height) shown. For `Black` the whole canvas is covered.
    static QVector<QRect> rects(Pattern pattern, const QSize &canvas, const QSize &picture, int revealed);
    // Paints one frame: the picture centred on `canvas`, then its mask.
    static void paint(
        QPainter &painter, Pattern pattern, const QSize &canvas, const QImage &picture, int revealed);
};
