/*
 * Computes where the pictures of a comparison go, either in a square grid or as two halves around
 * the centre line, each picture fitted by CropGeometry::fitted and centred in its space; every
 * division truncates.
 */
#include "photos/comparelayout.h"

#include "photos/cropgeometry.h"

int CompareLayout::gridSide(int n)
{
    int k = 1;
    // Example: 5 pictures give k = 3; an n of 1 or less gives 1.
    while (k * k < n)
        ++k;
    return k;
}

QRect CompareLayout::cell(const QSize &canvas, int k, int index)
{
    // Cells truncate, so leftover pixels stay unused at the right and bottom: a 1000 x 700 canvas
    // with k = 3 gives 333 x 233 cells, and index 4 lands at (333, 233).
    const int cw = canvas.width() / k;
    const int ch = canvas.height() / k;
    const int row = index / k;
    const int column = index % k;
    return QRect(column * cw, row * ch, cw, ch);
}

QRect CompareLayout::placeInCell(const QRect &cell, const QSize &picture)
{
    const QSize size = CropGeometry::fitted(picture, cell.size());
    return QRect(cell.x() + (cell.width() - size.width()) / 2, cell.y() + (cell.height() - size.height()) / 2,
        size.width(), size.height());
}

QRect CompareLayout::leftHalf(const QSize &canvas, const QSize &picture)
{
    const QSize size = CropGeometry::fitted(picture, QSize(canvas.width() / 2, canvas.height()));
    return QRect(canvas.width() / 2 - size.width(), (canvas.height() - size.height()) / 2, size.width(),
        size.height());
}

QRect CompareLayout::rightHalf(const QSize &canvas, const QSize &picture)
{
    const QSize size = CropGeometry::fitted(picture, QSize(canvas.width() / 2, canvas.height()));
    return QRect(canvas.width() / 2, (canvas.height() - size.height()) / 2, size.width(), size.height());
}
