/*
 * Drives MkMarker, a child widget that draws a numbered rectangle or ellipse over a picture, with
 * mouse events sent straight to it to check selection, moving, edge resizing and the cursor shown
 * over each edge zone. init places a 140 by 95 red rectangle numbered 3 at (200, 150) in a shown
 * 800 by 600 parent, and cleanup deletes the parent together with every marker made on it. Other
 * tests render MkShapeLb to pixels and type into the MkMarkEdit text row. They also check that
 * setViewScale scales the number's font, the layout margins and the spacing, and that the number
 * stays readable at small scales.
 */
#include "markernumber.h"
#include "selection/mkmarkedit.h"
#include "selection/mkmarker.h"
#include "selection/mkshapelb.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtMath>
#include <QtTest>

namespace
{
// Mouse events go straight to the marker, with the global position its parent would see.
void sendMouse(MkMarker &marker, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    // sendEvent delivers synchronously, so geometry and cursor can be checked right after the
    // call.
    const QPoint global = marker.mapToGlobal(local);
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&marker, &event);
}

void hover(MkMarker &marker, const QPoint &local)
{
    sendMouse(marker, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

QColor pixelOf(QWidget &widget, const QPoint &at)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The image is filled white first, so any pixel the widget does not paint reads as white.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(at);
}
} // namespace

class TestMkMarker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void edgeZones_data();
    void edgeZones();
    void unselectedMarkerKeepsTheArrow();
    void leftPressSelectsOnce();
    void otherButtonsNeitherSelectNorDrag();
    void dragMovesTheMarker();
    void edgeDragResizes();
    void bottomAboveTopLeavesZeroHeight();
    void shapesAreDrawnInsideTheLabel();
    void textRowReportsChangesAndDeletion();
    void viewScale_data();
    void viewScale();
    void numberShowsWholeAtAnyScale_data();
    void numberShowsWholeAtAnyScale();
    void edgeZonesReachTheMarkerOverItsNumber();

private:
    // Owns the marker; deleting it in cleanup frees every marker a test adds.
    QWidget *m_parent = nullptr;
    MkMarker *m_marker = nullptr;
};

void TestMkMarker::init()
{
    m_parent = new QWidget;
    m_parent->resize(800, 600);
    m_marker = new MkMarker(3, MkMarker::Rectangle, QColor(Qt::red), m_parent);
    m_marker->setGeometry(200, 150, 140, 95);
    m_parent->show();
}

void TestMkMarker::cleanup()
{
    delete m_parent;
}

void TestMkMarker::edgeZones_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cursor");
    // The marker is 140 by 95: its last column is 139, its last row 94.
    QTest::newRow("lower right corner, 3 inside") << QPoint(136, 91) << int(Qt::SizeFDiagCursor);
    // The upper-left corner zone gives the same diagonal cursor as the lower-right one.
    QTest::newRow("upper left corner") << QPoint(2, 2) << int(Qt::SizeFDiagCursor);
    QTest::newRow("upper right corner") << QPoint(135, 3) << int(Qt::SizeBDiagCursor);
    QTest::newRow("lower left corner") << QPoint(4, 90) << int(Qt::SizeBDiagCursor);
    QTest::newRow("top") << QPoint(70, 7) << int(Qt::SizeVerCursor);
    // Row 87 is 7 above the last row 94, the same depth as column 7 on the left.
    QTest::newRow("bottom") << QPoint(70, 87) << int(Qt::SizeVerCursor);
    QTest::newRow("left, 7 inside") << QPoint(7, 47) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(139, 47) << int(Qt::SizeHorCursor);
    // The left zone covers columns 0 to 7: column 7 gives the horizontal cursor, while 8 and 9
    // fall back to the arrow, so any change to the zone width shows here.
    QTest::newRow("left, 9 inside") << QPoint(9, 47) << int(Qt::ArrowCursor);
    QTest::newRow("left, 8 inside") << QPoint(8, 47) << int(Qt::ArrowCursor);
}

void TestMkMarker::edgeZones()
{
    QFETCH(QPoint, at);
    QFETCH(int, cursor);
    // Edge cursors appear only while the marker is selected; being selected also turns on mouse
    // tracking, so plain moves without a button reach it.
    m_marker->setIsSelect(true);
    QVERIFY(m_marker->hasMouseTracking());
    hover(*m_marker, at);
    QCOMPARE(int(m_marker->cursor().shape()), cursor);
}

void TestMkMarker::unselectedMarkerKeepsTheArrow()
{
    // An unselected marker does not track the mouse.
    QVERIFY(!m_marker->hasMouseTracking());
    m_marker->setIsSelect(true);
    hover(*m_marker, QPoint(136, 91));
    m_marker->setIsSelect(false);
    QVERIFY(!m_marker->hasMouseTracking());
    // Deselecting resets the cursor to the arrow even after an edge hover had set a resize cursor.
    QCOMPARE(m_marker->cursor().shape(), Qt::ArrowCursor);
    // Without selection the border is gone; the selected style is checked in leftPressSelectsOnce.
    QCOMPARE(m_marker->styleSheet(), QStringLiteral("MkMarker {border: 0px;}"));
}

void TestMkMarker::leftPressSelectsOnce()
{
    QSignalSpy selected(m_marker, &MkMarker::selectedSgl);
    // A left press on an unselected marker emits selectedSgl once; the test then sets the
    // selection itself, standing in for the marker's owner.
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
    m_marker->setIsSelect(true);
    QCOMPARE(m_marker->styleSheet(), QStringLiteral("MkMarker {border: 1px dotted grey;}"));
    // A second press on a marker already selected emits nothing.
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
}

void TestMkMarker::otherButtonsNeitherSelectNorDrag()
{
    QSignalSpy selected(m_marker, &MkMarker::selectedSgl);
    // Press, move and release with the right and then the middle button must leave the signal
    // count and the geometry untouched.
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(50, 50), button, button);
        sendMouse(*m_marker, QEvent::MouseMove, QPoint(90, 80), Qt::NoButton, button);
        sendMouse(*m_marker, QEvent::MouseButtonRelease, QPoint(90, 80), button, Qt::NoButton);
    }
    QCOMPARE(selected.size(), 0);
    QCOMPARE(m_marker->geometry(), QRect(200, 150, 140, 95));
}

void TestMkMarker::dragMovesTheMarker()
{
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    m_marker->setIsSelect(true);
    // Moves follow the offset from the press point: (80, 30) minus (50, 50) is (30, -20), taking
    // the marker from (200, 150) to (230, 130).
    sendMouse(*m_marker, QEvent::MouseMove, QPoint(80, 30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_marker->geometry(), QRect(230, 130, 140, 95));
    // Nothing holds it inside the picture.
    sendMouse(*m_marker, QEvent::MouseMove, QPoint(-300, 30), Qt::NoButton, Qt::LeftButton);
    // Local (-300, 30) is (-350, -20) from the press point, so 230 - 350 = -120 and 130 - 20 =
    // 110.
    QCOMPARE(m_marker->pos(), QPoint(-120, 110));
}

void TestMkMarker::edgeDragResizes()
{
    m_marker->setIsSelect(true);
    // The hover comes first so the marker knows the lower-right zone before the press.
    hover(*m_marker, QPoint(136, 91));
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(136, 91), Qt::LeftButton, Qt::LeftButton);
    sendMouse(*m_marker, QEvent::MouseMove, QPoint(160, 120), Qt::NoButton, Qt::LeftButton);
    // Local (160, 120) is global (360, 270); a QRect built from two points includes both, giving
    // 161 by 121.
    QCOMPARE(m_marker->geometry(), QRect(QPoint(200, 150), QPoint(360, 270)));

    // The top edge follows the mouse and the bottom stays.
    hover(*m_marker, QPoint(80, 2));
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(80, 2), Qt::LeftButton, Qt::LeftButton);
    // Dragging the top edge to local -20 moves y from 150 to 130, while the bottom stays at 270.
    sendMouse(*m_marker, QEvent::MouseMove, QPoint(80, -20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_marker->geometry(), QRect(QPoint(200, 130), QPoint(360, 270)));
    sendMouse(*m_marker, QEvent::MouseButtonRelease, QPoint(80, 0), Qt::LeftButton, Qt::NoButton);
    // After release the pointer still lies in the top zone, so the vertical resize cursor remains.
    QCOMPARE(m_marker->cursor().shape(), Qt::SizeVerCursor);
}

void TestMkMarker::bottomAboveTopLeavesZeroHeight()
{
    m_marker->setIsSelect(true);
    hover(*m_marker, QPoint(70, 92));
    sendMouse(*m_marker, QEvent::MouseButtonPress, QPoint(70, 92), Qt::LeftButton, Qt::LeftButton);
    // Dragging the bottom to local -30, above the top, keeps y at 150 and leaves a height of 0,
    // never a negative or flipped one.
    sendMouse(*m_marker, QEvent::MouseMove, QPoint(70, -30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_marker->y(), 150);
    QCOMPARE(m_marker->height(), 0);
    // Only the height changes; the width stays at 140.
    QCOMPARE(m_marker->width(), 140);
}

void TestMkMarker::shapesAreDrawnInsideTheLabel()
{
    MkShapeLb ellipse(MkMarker::Ellipse, QColor(Qt::red));
    // 141 wide, so columns 0 and 140 are the outermost.
    ellipse.resize(141, 80);
    QCOMPARE(pixelOf(ellipse, QPoint(70, 1)), QColor(Qt::red));
    QCOMPARE(pixelOf(ellipse, QPoint(1, 40)), QColor(Qt::red));
    // The corner and the centre stay white: only the outline is drawn, and it touches the middle
    // of the top and left edges.
    QCOMPARE(pixelOf(ellipse, QPoint(2, 2)), QColor(Qt::white));
    QCOMPARE(pixelOf(ellipse, QPoint(70, 40)), QColor(Qt::white));

    MkShapeLb rectangle(MkMarker::Rectangle, QColor(QStringLiteral("#008000")));
    rectangle.resize(141, 80);
    QCOMPARE(pixelOf(rectangle, QPoint(0, 40)), QColor(QStringLiteral("#008000")));
    // The rectangle outline lies on both the first and the last column.
    QCOMPARE(pixelOf(rectangle, QPoint(140, 40)), QColor(QStringLiteral("#008000")));
    QCOMPARE(pixelOf(rectangle, QPoint(2, 2)).name(), QStringLiteral("#ffffff"));
    QCOMPARE(pixelOf(rectangle, QPoint(70, 40)), QColor(Qt::white));
}

void TestMkMarker::textRowReportsChangesAndDeletion()
{
    // The row is tied to number 7 and to m_marker, and hands both back unchanged.
    MkMarkEdit row(7, m_marker);
    QCOMPARE(row.getNum(), 7);
    QCOMPARE(row.getMarker(), m_marker);
    QSignalSpy changed(&row, &MkMarkEdit::editTextChanged);
    QSignalSpy deleted(&row, &MkMarkEdit::delEditSgl);
    row.show();
    auto *text = row.findChild<QTextEdit *>();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ab"));
    // Each typed character emits editTextChanged once.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(row.getEditText(), QStringLiteral("ab"));

    row.setEditText(QStringLiteral("<b>x</b>\ny"));
    // Markup and line breaks come back literally, so the row holds plain text rather than rich
    // text.
    QCOMPARE(row.getEditText(), QStringLiteral("<b>x</b>\ny"));

    // Clicking the row's push button emits delEditSgl, carrying the row itself.
    row.findChild<QPushButton *>()->click();
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().value<MkMarkEdit *>(), &row);
}

void TestMkMarker::viewScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");
    // The number is as large as 60 points on a 96-dpi screen, in the mark's own pixels.
    QTest::newRow("as stored") << 1.0 << 80 << 10 << 5;
    // Margin 10 × 0.5 is exactly 5, while spacing 5 × 0.5 = 2.5 is expected as 3, so halves round
    // up.
    QTest::newRow("half") << 0.5 << 40 << 5 << 3;
    QTest::newRow("double") << 2.0 << 160 << 20 << 10;
}

// A marker shown smaller or larger than its mark is stored keeps its look in proportion.
void TestMkMarker::viewScale()
{
    QFETCH(qreal, scale);
    QFETCH(int, pixels);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    m_marker->setViewScale(scale);
    QLabel *number = nullptr;
    const QList<QLabel *> labels = m_marker->findChildren<QLabel *>();
    // The number label is the one QLabel child that is not an MkShapeLb.
    for (QLabel *label : labels) {
        if (!qobject_cast<MkShapeLb *>(label))
            number = label;
    }
    QVERIFY(number);
    QCOMPARE(number->text(), QStringLiteral("3"));
    QCOMPARE(number->font().pixelSize(), pixels);
    QCOMPARE(m_marker->layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
    QCOMPARE(m_marker->layout()->spacing(), spacing);
}

void TestMkMarker::numberShowsWholeAtAnyScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("number");
    // The smallest editors show the photo at about a third of the stored size (1366 x 768 at 150 %).
    for (qreal scale : { 0.3, 0.38, 0.5, 0.75, 1.0, 2.0 }) {
        QTest::addRow("rectangle at %.2f", scale) << scale << int(MkMarker::Rectangle) << 3;
        QTest::addRow("ellipse at %.2f", scale) << scale << int(MkMarker::Ellipse) << 1;
        QTest::addRow("rectangle 12 at %.2f", scale) << scale << int(MkMarker::Rectangle) << 12;
    }
}

// A new mark's frame (140 x 95 or 160 x 80) shown at the scale of a small or scaled screen shows its
// number whole, only smaller.
void TestMkMarker::numberShowsWholeAtAnyScale()
{
    QFETCH(qreal, scale);
    QFETCH(int, shape);
    QFETCH(int, number);
    // The frame a new mark is stored with, chosen by shape.
    const QSize stored = shape == MkMarker::Rectangle ? QSize(140, 95) : QSize(160, 80);
    auto *marker = new MkMarker(number, MkMarker::ShapeEnum(shape), QColor(Qt::blue), m_parent);
    marker->setViewScale(scale);
    // The shown size is the stored size times scale: 140 by 95 at 0.3 becomes 42 by about 29.
    marker->setGeometry(QRect(QPoint(20, 20), stored * scale));
    marker->show();
    // The marker must be exposed before its drawn number can be examined.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    const MarkerNumber shown = markerNumber(marker);
    // The digits of the number 80 pixels high are about 58 pixels tall.
    QVERIFY2(shown.readable(qFloor(50 * scale)), qPrintable(shown.describe()));
}

// The edge zones lie partly over the number and the outline on a small marker: a hover there still
// reaches the marker.
void TestMkMarker::edgeZonesReachTheMarkerOverItsNumber()
{
    // 56 by 38 is the 140 by 95 frame at scale 0.4.
    m_marker->setViewScale(0.4);
    m_marker->setGeometry(200, 150, 56, 38);
    m_marker->setIsSelect(true);
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
    // (6, 19) lies in the left zone at mid height; no child widget may sit there.
    QVERIFY(!m_marker->childAt(6, 19));
    // QTest::mouseMove goes through the window, unlike sendMouse, so a child lying over the zone
    // could intercept the move.
    QTest::mouseMove(m_parent, QPoint(200 + 6, 150 + 19));
    QTRY_COMPARE(m_marker->cursor().shape(), Qt::SizeHorCursor);
    // (28, 35) is 2 rows above the last row 37, inside the bottom zone.
    QTest::mouseMove(m_parent, QPoint(200 + 28, 150 + 35));
    QTRY_COMPARE(m_marker->cursor().shape(), Qt::SizeVerCursor);
}

QTEST_MAIN(TestMkMarker)
#include "tst_mkmarker.moc"
