#include "selection/mkmarker.h"

#include "selection/mkshapelb.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// A marker's look in the pixels of its stored frame: the number as large as 60 points on the 96-dpi
// screen the frame was measured on, so that no screen's DPI crowds it out of its frame.
constexpr int numberPixels = 80;
constexpr int frameMargin = 10;
constexpr int frameSpacing = 5;
} // namespace

MkMarker::MkMarker(int num, MkMarker::ShapeEnum shape, QColor color, QWidget *parent)
    : QFrame(parent)
    , markNum(num)
    , markColor(color)
    , shapeEn(shape)
{
    initUI();
}

void MkMarker::initUI()
{
    numLabel = new QLabel(this);
    numLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    numLabel->setText(QString::number(markNum));
    QFont font = numLabel->font();
    font.setPixelSize(numberPixels);
    numLabel->setFont(font);
    QPalette palette = numLabel->palette();
    palette.setColor(QPalette::WindowText, markColor);
    numLabel->setPalette(palette);

    shapeLb = new MkShapeLb(shapeEn, markColor, this);
    shapeLb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The outline takes the room the number leaves, down to nothing: never the number's.
    shapeLb->setMinimumSize(1, 1);
    // A hover over the number or the outline reaches the marker itself: on a small marker its edge
    // zones lie partly over them.
    numLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    shapeLb->setAttribute(Qt::WA_TransparentForMouseEvents);

    rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(frameMargin, frameMargin, frameMargin, frameMargin);
    rowLayout->setSpacing(frameSpacing);
    // The marker may be dragged down to nothing; the layout must not hold it at its contents' size.
    rowLayout->setSizeConstraint(QLayout::SetNoConstraint);
    rowLayout->addWidget(numLabel);
    rowLayout->addWidget(shapeLb);
}

void MkMarker::setViewScale(qreal scale)
{
    // All in proportion: a margin held wider than that squeezes the number out of a small frame.
    QFont font = numLabel->font();
    font.setPixelSize(qMax(1, qRound(numberPixels * scale)));
    numLabel->setFont(font);
    const int margin = qRound(frameMargin * scale);
    rowLayout->setContentsMargins(margin, margin, margin, margin);
    rowLayout->setSpacing(qRound(frameSpacing * scale));
}

void MkMarker::renderAsStored(QPainter *painter, const QRect &stored) const
{
    MkMarker copy(markNum, shapeEn, markColor);
    if (isSelect)
        copy.setIsSelect(true);
    copy.setGeometry(QRect(QPoint(), stored.size()));
    copy.render(painter, stored.topLeft(), QRegion(), QWidget::DrawChildren);
}

void MkMarker::setIsSelect(bool select)
{
    isSelect = select;
    if (select) {
        setStyleSheet(QStringLiteral("MkMarker {border: 1px dotted grey;}"));
        edgeFlags = 0;
        setMouseTracking(true);
    } else {
        setStyleSheet(QStringLiteral("MkMarker {border: 0px;}"));
        setMouseTracking(false);
        setCursor(Qt::ArrowCursor);
    }
}

void MkMarker::testEdge()
{
    testEdgeAt(mapFromGlobal(QCursor::pos()));
}

void MkMarker::testEdgeAt(const QPoint &pos)
{
    const int w = width();
    const int h = height();
    const bool top = qAbs(pos.y()) < edgeMargin;
    const bool bottom = qAbs(pos.y() - (h - 1)) < edgeMargin;
    const bool left = qAbs(pos.x()) < edgeMargin;
    const bool right = qAbs(pos.x() - (w - 1)) < edgeMargin;

    // Top before bottom and left before right: on a marker under 16 pixels the top or left edge wins.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (top && left) {
        edgeFlags = Top | Left;
        shape = Qt::SizeFDiagCursor;
    } else if (top && right) {
        edgeFlags = Top | Right;
        shape = Qt::SizeBDiagCursor;
    } else if (top) {
        edgeFlags = Top;
        shape = Qt::SizeVerCursor;
    } else if (bottom && left) {
        edgeFlags = Bottom | Left;
        shape = Qt::SizeBDiagCursor;
    } else if (bottom && right) {
        edgeFlags = Bottom | Right;
        shape = Qt::SizeFDiagCursor;
    } else if (bottom) {
        edgeFlags = Bottom;
        shape = Qt::SizeVerCursor;
    } else if (left) {
        edgeFlags = Left;
        shape = Qt::SizeHorCursor;
    } else if (right) {
        edgeFlags = Right;
        shape = Qt::SizeHorCursor;
    } else {
        edgeFlags = 0;
    }
    setCursor(shape);
}

// The handlers leave every event unaccepted, so the editor's picture label sees it as well.
void MkMarker::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
    if (event->button() != Qt::LeftButton)
        return;
    dragOffset = event->globalPos() - pos();
    if (!isSelect)
        emit selectedSgl();
}

void MkMarker::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    if (!(event->buttons() & Qt::LeftButton)) {
        testEdgeAt(event->pos());
        return;
    }
    if (edgeFlags == 0) {
        move(event->globalPos() - dragOffset);
        return;
    }
    const QRect frame = geometry();
    int top = frame.top();
    int bottom = frame.bottom();
    int left = frame.left();
    int right = frame.right();
    if (edgeFlags & Top)
        top += event->pos().y();
    else if (edgeFlags & Bottom)
        bottom = top + event->pos().y();
    if (edgeFlags & Left)
        left += event->pos().x();
    else if (edgeFlags & Right)
        right = left + event->pos().x();
    // An edge dragged past its opposite leaves the marker at no size rather than a negative one.
    setGeometry(left, top, qMax(0, right - left + 1), qMax(0, bottom - top + 1));
}

void MkMarker::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
    if (edgeFlags != 0)
        testEdgeAt(event->pos());
}
