#pragma once

#include <QRect>
#include <QSize>

// Where the pictures of a comparison go on the canvas.
class CompareLayout
{
public:
    // Side of the square grid for n pictures: the smallest k >= 1 with k * k >= n.
    static int gridSide(int n);
    // Cell of entry `index` in a grid of side k on a canvas.
    static QRect cell(const QSize &canvas, int k, int index);
    // A picture of size `picture` fitted into `cell` and centred there.
    static QRect placeInCell(const QRect &cell, const QSize &picture);
    // Halves of the two-photo comparison: the left picture touches the centre line with its
    // right edge, the right one with its left edge.
    static QRect leftHalf(const QSize &canvas, const QSize &picture);
    static QRect rightHalf(const QSize &canvas, const QSize &picture);
};
