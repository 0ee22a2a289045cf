/*
 * Tests TransitionMask, which maps effect numbers to mask patterns and lists the rectangles
 * covering a picture while a transition reveals it. The helper uncovered subtracts those
 * rectangles from a 200 x 200 picture centred on a 300 x 200 canvas and measures what remains. The
 * tests can then check that nothing shows at the start, that more shows as the reveal grows, and
 * that everything shows at the end.
 */
#include "photos/transitionmask.h"

#include <QRegion>
#include <QtTest>

namespace
{
// Pixels of the picture left uncovered by the mask.
int uncovered(TransitionMask::Pattern pattern, int revealed)
{
    const QSize canvas(300, 200);
    const QRect picture(50, 0, 200, 200);
    QRegion visible(picture);
    const QVector<QRect> cover = TransitionMask::rects(pattern, canvas, picture.size(), revealed);
    for (const QRect &r : cover)
        visible -= QRegion(r);
    int area = 0;
    // Sums the disjoint rectangles of the remaining region, so overlapping cover rectangles are
    // never counted twice.
    for (const QRect &r : visible)
        area += r.width() * r.height();
    return area;
}
} // namespace

class tst_TransitionMask : public QObject
{
    Q_OBJECT
private slots:
    void effectNumbers();
    void revealGrows_data();
    void revealGrows();
};

void tst_TransitionMask::effectNumbers()
{
    // The canvas and full-screen numberings differ: 1 is Window on the canvas but VerticalBlinds
    // full screen, and 0 or 10 give Black.
    QCOMPARE(TransitionMask::canvasPattern(1), TransitionMask::Window);
    QCOMPARE(TransitionMask::canvasPattern(6), TransitionMask::VerticalBlinds);
    QCOMPARE(TransitionMask::canvasPattern(9), TransitionMask::Wipe);
    QCOMPARE(TransitionMask::canvasPattern(0), TransitionMask::Black);
    QCOMPARE(TransitionMask::fullScreenPattern(1), TransitionMask::VerticalBlinds);
    QCOMPARE(TransitionMask::fullScreenPattern(5), TransitionMask::Checkerboard);
    QCOMPARE(TransitionMask::fullScreenPattern(4), TransitionMask::Wipe);
    QCOMPARE(TransitionMask::fullScreenPattern(10), TransitionMask::Black);
}

void tst_TransitionMask::revealGrows_data()
{
    QTest::addColumn<int>("pattern");
    QTest::newRow("window") << int(TransitionMask::Window);
    QTest::newRow("vertical") << int(TransitionMask::VerticalBlinds);
    QTest::newRow("horizontal") << int(TransitionMask::HorizontalBlinds);
    QTest::newRow("checkerboard") << int(TransitionMask::Checkerboard);
    QTest::newRow("wipe") << int(TransitionMask::Wipe);
}

void tst_TransitionMask::revealGrows()
{
    QFETCH(int, pattern);
    const auto p = TransitionMask::Pattern(pattern);
    QCOMPARE(uncovered(p, 0), 0);
    QVERIFY(uncovered(p, 60) > 0);
    QVERIFY(uncovered(p, 150) >= uncovered(p, 60));
    // At 200, the picture's side, nothing is covered: 200 x 200 = 40000 pixels.
    QCOMPARE(uncovered(p, 200), 200 * 200);
    // Black keeps the whole picture covered however far the reveal goes.
    QCOMPARE(uncovered(TransitionMask::Black, 200), 0);
}

QTEST_GUILESS_MAIN(tst_TransitionMask)
#include "tst_transitionmask.moc"
