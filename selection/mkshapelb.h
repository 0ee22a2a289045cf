#pragma once

#include "selection/mkmarker.h"

#include <QColor>
#include <QLabel>

// The outline inside a marker: an ellipse or a rectangle in the mark's colour.
class MkShapeLb : public QLabel
{
    Q_OBJECT
public:
    MkShapeLb(MkMarker::ShapeEnum shapeEn, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MkMarker::ShapeEnum shapeEn;
    QColor color;
};
