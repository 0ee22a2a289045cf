/*
 * Checks the geometry of CompareLayout with worked numbers: the grid side for a photo count, the
 * cells of a k by k grid on a 1200 by 900 canvas, a photo fitted and centred in its cell, and the
 * two halves of a side-by-side view meeting at x 600.
 */
#include "photos/comparelayout.h"

#include <QtTest>

class tst_CompareLayout : public QObject
{
    Q_OBJECT
private slots:
    void gridSide_data();
    void gridSide();
    void fivePhotosFillTwoRows();
    void halvesTouchTheCentreLine_data();
    void halvesTouchTheCentreLine();
};

void tst_CompareLayout::gridSide_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    // The expected side is the smallest k whose k by k grid holds n photos, at least 1: 5 needs 3
    // and 10 needs 4.
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("four") << 4 << 2;
    QTest::newRow("five") << 5 << 3;
    QTest::newRow("nine") << 9 << 3;
    QTest::newRow("ten") << 10 << 4;
}

void tst_CompareLayout::gridSide()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QCOMPARE(CompareLayout::gridSide(n), k);
}

void tst_CompareLayout::fivePhotosFillTwoRows()
{
    const QSize canvas(1200, 900);
    const int k = CompareLayout::gridSide(5);
    // With side 3 each cell is 400 by 300, filled row by row, so index 2 ends the first row and
    // index 4 is the middle of the second.
    QCOMPARE(CompareLayout::cell(canvas, k, 0), QRect(0, 0, 400, 300));
    QCOMPARE(CompareLayout::cell(canvas, k, 2), QRect(800, 0, 400, 300));
    QCOMPARE(CompareLayout::cell(canvas, k, 4), QRect(400, 300, 400, 300));
    // A landscape photo is centred vertically in its cell, a portrait one horizontally.
    QCOMPARE(
        CompareLayout::placeInCell(QRect(400, 300, 400, 300), QSize(4000, 2000)), QRect(400, 350, 400, 200));
    QCOMPARE(CompareLayout::placeInCell(QRect(0, 0, 400, 300), QSize(2000, 3000)), QRect(100, 0, 200, 300));
    // One photo takes the whole canvas.
    QCOMPARE(CompareLayout::cell(canvas, CompareLayout::gridSide(1), 0), QRect(QPoint(0, 0), canvas));
}

void tst_CompareLayout::halvesTouchTheCentreLine_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("left");
    QTest::addColumn<QRect>("right");
    // Each half is 600 by 900; 4000 by 3000 fits it as 600 by 450, centred at y 225, and 3000 by
    // 4000 as 600 by 800 at y 50.
    QTest::newRow("landscape") << QSize(4000, 3000) << QRect(0, 225, 600, 450) << QRect(600, 225, 600, 450);
    QTest::newRow("portrait") << QSize(3000, 4000) << QRect(0, 50, 600, 800) << QRect(600, 50, 600, 800);
}

void tst_CompareLayout::halvesTouchTheCentreLine()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, left);
    QFETCH(QRect, right);
    const QSize canvas(1200, 900);
    const QRect l = CompareLayout::leftHalf(canvas, picture);
    const QRect r = CompareLayout::rightHalf(canvas, picture);
    QCOMPARE(l.x() + l.width(), 600);
    QCOMPARE(r.x(), 600);
    QCOMPARE(l, left);
    QCOMPARE(r, right);
}

QTEST_GUILESS_MAIN(tst_CompareLayout)
#include "tst_comparelayout.moc"
