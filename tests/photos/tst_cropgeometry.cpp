/*
 * Checks CropGeometry with worked numbers: scaling a rect between sizes, the first crop frame for
 * a print aspect, which handle a pointer hits, how the picture edges stop a move, how a corner
 * drag keeps the aspect, and turning a canvas frame into the stored form whose longer side is
 * 1000. Aspects are height over width, so 6x4 is 4/6.
 */
#include "photos/cropgeometry.h"

#include <QtTest>

class tst_CropGeometry : public QObject
{
    Q_OBJECT
private slots:
    void mapRectTruncates();
    void initialFrame_data();
    void initialFrame();
    void hitZone_data();
    void hitZone();
    void moveStopsAtEverySide_data();
    void moveStopsAtEverySide();
    void cornerDragKeepsAspect_data();
    void cornerDragKeepsAspect();
    void frameToThousand_data();
    void frameToThousand();
};

void tst_CropGeometry::mapRectTruncates()
{
    // Scaling 1000 by 750 to 100 by 75 multiplies by 0.1 and truncates: 105 becomes 10, 99 becomes
    // 9, 251 becomes 25.
    QCOMPARE(CropGeometry::mapRect(QSize(1000, 750), QRect(105, 99, 333, 251), QSize(100, 75)),
        QRect(10, 9, 33, 25));
    // 4000 by 3000 maps onto 1000 by 750, a factor of 0.25, so 166 becomes 41 and 2666 becomes
    // 666.
    QCOMPARE(CropGeometry::toThousand(QSize(4000, 3000), QRect(0, 166, 4000, 2666)), QRect(0, 41, 1000, 666));
    QCOMPARE(CropGeometry::mapRect(QSize(0, 0), QRect(1, 1, 5, 5), QSize(10, 10)), QRect());
}

void tst_CropGeometry::initialFrame_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("cutWidth");
    QTest::addColumn<int>("cutHeight");
    QTest::addColumn<QRect>("frame");

    // A square photo: 6x4 is as wide as the picture, 4x6 as high.
    QTest::newRow("square 6x4") << QSize(1200, 900) << QSize(900, 900) << 6 << 4 << QRect(150, 150, 900, 600);
    // For 4x6 the aspect 1.5 makes the frame as high as the picture, 900, and 600 wide, centred at
    // x 300.
    QTest::newRow("square 4x6") << QSize(1200, 900) << QSize(900, 900) << 4 << 6 << QRect(300, 0, 600, 900);
    QTest::newRow("landscape 6x4") << QSize(1200, 900) << QSize(1200, 900) << 6 << 4
                                   << QRect(0, 50, 1200, 800);
    QTest::newRow("landscape 1x1") << QSize(1200, 900) << QSize(1200, 900) << 1 << 1
                                   << QRect(150, 0, 900, 900);
    // 533 wide at aspect 1.4 gives height 746, centred at y 27; half of the 467 pixels left over
    // across, 233.5, appears as x 234.
    QTest::newRow("portrait 5x7") << QSize(1000, 800) << QSize(533, 800) << 5 << 7
                                  << QRect(234, 27, 533, 746);
    QTest::newRow("portrait 10x8") << QSize(1000, 800) << QSize(533, 800) << 10 << 8
                                   << QRect(234, 187, 533, 426);
}

void tst_CropGeometry::initialFrame()
{
    QFETCH(QSize, canvas);
    QFETCH(QSize, picture);
    QFETCH(int, cutWidth);
    QFETCH(int, cutHeight);
    QFETCH(QRect, frame);
    const QRect made = CropGeometry::initialFrame(canvas, picture, double(cutHeight) / cutWidth);
    QCOMPARE(made, frame);
    // Inside the picture shown at the canvas centre; the two centrings round separately, so an
    // odd leftover may put the frame one pixel off.
    const QRect shown(CropGeometry::pictureOrigin(canvas, picture), picture);
    QVERIFY(shown.adjusted(-1, -1, 1, 1).contains(made));
}

void tst_CropGeometry::hitZone_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("zone");
    // Frame (100, 100) 200 x 100: corners (100,100), (299,100), (100,199), (299,199).
    QTest::newRow("5 px inside top-left resizes") << QPoint(105, 105) << int(CropGeometry::TopLeft);
    // A corner handle reaches 9 pixels into the frame; at 10 pixels the point is Inside.
    QTest::newRow("9 px inside top-left") << QPoint(109, 109) << int(CropGeometry::TopLeft);
    QTest::newRow("10 px inside moves") << QPoint(110, 110) << int(CropGeometry::Inside);
    QTest::newRow("top-right") << QPoint(295, 104) << int(CropGeometry::TopRight);
    // Handles also reach outside the frame: x 95 is 5 pixels left of it, and the next row lies 4
    // pixels beyond the corner at (299, 199).
    QTest::newRow("bottom-left") << QPoint(95, 195) << int(CropGeometry::BottomLeft);
    QTest::newRow("bottom-right") << QPoint(303, 203) << int(CropGeometry::BottomRight);
    QTest::newRow("centre") << QPoint(200, 150) << int(CropGeometry::Inside);
    // A point on an edge away from the corners counts as Outside, not Inside.
    QTest::newRow("on the left edge") << QPoint(100, 150) << int(CropGeometry::Outside);
    QTest::newRow("far away") << QPoint(20, 20) << int(CropGeometry::Outside);
}

void tst_CropGeometry::hitZone()
{
    QFETCH(QPoint, point);
    QFETCH(int, zone);
    QCOMPARE(int(CropGeometry::hitZone(QRect(100, 100, 200, 100), point.x(), point.y())), zone);
}

void tst_CropGeometry::moveStopsAtEverySide_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("free") << QPoint(10, -20) << QPoint(110, 80);
    QTest::newRow("left") << QPoint(-500, 0) << QPoint(50, 100);
    QTest::newRow("top") << QPoint(0, -500) << QPoint(100, 20);
    // The right of the picture is 449, yet a 200-wide frame stops at left 249, so its right edge,
    // 448, ends a pixel short; the bottom stop at 219 works the same way.
    QTest::newRow("right") << QPoint(500, 0) << QPoint(249, 100);
    QTest::newRow("bottom") << QPoint(0, 500) << QPoint(100, 219);
}

void tst_CropGeometry::moveStopsAtEverySide()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, topLeft);
    const QRect picture(50, 20, 400, 300); // right 449, bottom 319
    const QRect frame(100, 100, 200, 100);
    const QPoint press(150, 150);
    const QRect moved
        = CropGeometry::dragged(frame, CropGeometry::Inside, press, press + delta, picture, 0.5);
    QCOMPARE(moved.size(), frame.size());
    QCOMPARE(moved.topLeft(), topLeft);
}

void tst_CropGeometry::cornerDragKeepsAspect_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("frame");
    // Start frame (100, 100) 200 x 100, aspect 0.5, picture (0, 0) 500 x 400.
    QTest::newRow("bottom-right far right, slightly down")
        << int(CropGeometry::BottomRight) << QPoint(2000, 220) << QRect(100, 100, 240, 120);
    // The opposite corner (100, 100) stays fixed and the smaller frame wins: 220 across gives 220
    // by 110, while the pointer far down would allow more.
    QTest::newRow("bottom-right far down, slightly right")
        << int(CropGeometry::BottomRight) << QPoint(320, 2000) << QRect(100, 100, 220, 110);
    // Against the fixed corner (299, 199), pointer y 150 leaves 49 rows, which allow 98 columns,
    // so the frame starts at (202, 151).
    QTest::newRow("top-left towards the origin")
        << int(CropGeometry::TopLeft) << QPoint(50, 150) << QRect(202, 151, 98, 49);
    // The pointer is clamped to (0, 0), leaving 299 by 199; keeping the aspect gives 298 by 149
    // ending at the same corner.
    QTest::newRow("top-left clamped to the picture")
        << int(CropGeometry::TopLeft) << QPoint(-100, -100) << QRect(2, 51, 298, 149);
    QTest::newRow("top-right") << int(CropGeometry::TopRight) << QPoint(400, 0) << QRect(100, 50, 300, 150);
    QTest::newRow("bottom-left") << int(CropGeometry::BottomLeft) << QPoint(0, 400)
                                 << QRect(2, 100, 298, 149);
    QTest::newRow("crossing the anchor collapses")
        << int(CropGeometry::BottomRight) << QPoint(90, 90) << QRect(100, 100, 0, 0);
}

void tst_CropGeometry::cornerDragKeepsAspect()
{
    QFETCH(int, zone);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, frame);
    const QRect start(100, 100, 200, 100);
    const QRect result = CropGeometry::dragged(start, zone, QPoint(), pointer, QRect(0, 0, 500, 400), 0.5);
    QCOMPARE(result.size(), frame.size());
    // Empty results are checked by size only; any other result must match exactly and keep its
    // height equal to the truncated half width.
    if (frame.width() > 0) {
        QCOMPARE(result, frame);
        QCOMPARE(result.height(), int(result.width() * 0.5));
    }
}

void tst_CropGeometry::frameToThousand_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QSize>("thousand");

    // The picture fills the canvas, so the frame scales by 1000/1200: y 50 becomes 41 and height
    // 800 becomes 666.
    QTest::newRow("4000x3000 on 1200x900")
        << QRect(0, 50, 1200, 800) << QSize(1200, 900) << QSize(1200, 900) << QSize(4000, 3000)
        << QRect(0, 41, 1000, 666) << QSize(1000, 750);
    // The 600-wide picture starts at x 300, so x 450 is 150 into it; scaling by 1000/900 gives
    // 166, 111, 333 and 444, and the thousand size is 666 by 1000.
    QTest::newRow("portrait with side bars")
        << QRect(450, 100, 300, 400) << QSize(1200, 900) << QSize(600, 900) << QSize(2000, 3000)
        << QRect(166, 111, 333, 444) << QSize(666, 1000);
    // A 200 by 200 original is scaled up to 1000, so the 400-pixel view scales by 2.5.
    QTest::newRow("small photo enlarged to 1000")
        << QRect(100, 100, 200, 100) << QSize(400, 400) << QSize(400, 400) << QSize(200, 200)
        << QRect(250, 250, 500, 250) << QSize(1000, 1000);
}

void tst_CropGeometry::frameToThousand()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, canvas);
    QFETCH(QSize, shown);
    QFETCH(QSize, original);
    QFETCH(QRect, stored);
    QFETCH(QSize, thousand);
    const QRect result = CropGeometry::frameToThousand(frame, canvas, shown, original);
    QCOMPARE(result, stored);
    QVERIFY(QRect(QPoint(0, 0), thousand).contains(result));
}

QTEST_GUILESS_MAIN(tst_CropGeometry)
#include "tst_cropgeometry.moc"
