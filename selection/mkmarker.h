#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>

class MkShapeLb;
class QHBoxLayout;
class QLabel;
class QPainter;

// One numbered, coloured retouching frame over the annotation editor's picture. The selected
// marker is moved by a drag and resized by dragging one of its edge zones.
class MkMarker : public QFrame
{
    Q_OBJECT
public:
    // These numbers are the shape field of the stored mark.
    enum ShapeEnum { Ellipse = 0, Rectangle = 1 };

    MkMarker(int num, MkMarker::ShapeEnum shapeEn, QColor color, QWidget *parent = nullptr);

    // Which edges a drag would move, from the cursor position; sets the matching cursor.
    void testEdge();
    ShapeEnum getShapeEn() const { return shapeEn; }
    QColor getMarkColor() const { return markColor; }
    int getMarkNum() const { return markNum; }
    void setIsSelect(bool select);
    // Shown at `scale` times the size its mark is stored at, as on a screen of another size: the
    // number, the margin and the spacing follow, the edge zones stay wide enough to grab.
    void setViewScale(qreal scale);
    // Draws the mark at `stored` as a marker of that size shows it unscaled, whatever the scale this
    // one is shown at: the look of the stored frame, for a picture of the marks.
    void renderAsStored(QPainter *painter, const QRect &stored) const;

signals:
    void selectedSgl();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8 };

    void initUI();
    void testEdgeAt(const QPoint &pos);

    int markNum;
    QColor markColor;
    ShapeEnum shapeEn;
    bool isSelect = false;
    int edgeFlags = 0;
    const int edgeMargin = 8;
    QPoint dragOffset;
    QLabel *numLabel = nullptr;
    MkShapeLb *shapeLb = nullptr;
    QHBoxLayout *rowLayout = nullptr;
};
