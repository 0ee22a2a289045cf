#pragma once

#include "selection/mkmarker.h"
#include "selection/mkshapelb.h"

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>

// How a marker shows its number: the ink of the number as its label draws it, and the glyphs' own
// size in the label's font. A number squashed by its label shows less ink than its glyphs have.
struct MarkerNumber {
    QString text;
    QSize ink;
    QSize glyphs;

    // Whole, give or take a pixel of antialiasing, and large enough to read.
    bool readable(int smallest = 12) const
    {
        return !glyphs.isEmpty() && ink.height() >= glyphs.height() - 2 && ink.width() >= glyphs.width() - 2
            && ink.height() >= smallest;
    }
    QString describe() const
    {
        return QStringLiteral("number %1: ink %2 x %3 of glyphs %4 x %5")
            .arg(text)
            .arg(ink.width())
            .arg(ink.height())
            .arg(glyphs.width())
            .arg(glyphs.height());
    }
};

inline MarkerNumber markerNumber(MkMarker *marker)
{
    MarkerNumber shown;
    QLabel *label = nullptr;
    const QList<QLabel *> labels = marker->findChildren<QLabel *>();
    for (QLabel *found : labels) {
        if (!qobject_cast<MkShapeLb *>(found))
            label = found;
    }
    if (!label)
        return shown;
    shown.text = label->text();
    shown.glyphs = label->fontMetrics().tightBoundingRect(label->text()).size();
    if (label->width() <= 0 || label->height() <= 0)
        return shown;
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The number is drawn in the mark's colour; white and the antialiasing's palest steps are not ink.
    const QColor colour = marker->getMarkColor();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                + qAbs(pixel.blue() - colour.blue());
            if (distance < 255)
                ink |= QRect(x, y, 1, 1);
        }
    }
    shown.ink = ink.size();
    return shown;
}
