/*
 * Paints a marker's outline in the mark's colour with a 3-pixel pen, then lets QLabel paint its
 * own content on top.
 */
#include "selection/mkshapelb.h"

#include <QPainter>

MkShapeLb::MkShapeLb(MkMarker::ShapeEnum shape, QColor shapeColor, QWidget *parent)
    : QLabel(parent)
    , shapeEn(shape)
    , color(shapeColor)
{
    setWordWrap(true);
}

void MkShapeLb::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setPen(QPen(color, 3, Qt::SolidLine));
        if (shapeEn == MkMarker::Ellipse) {
            const int w2 = width() / 2;
            const int h2 = height() / 2;
            painter.drawEllipse(QPoint(w2, h2), w2, h2);
        } else {
            painter.drawRect(0, 0, width(), height());
        }
    }
    QLabel::paintEvent(event);
}
