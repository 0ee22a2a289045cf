/*
 * Checks the reader of hole files that go with template pictures, and the geometry that places
 * those holes over a preview. A hole file gives the hole count on its first line, then four "x,y"
 * corner lines per hole. Each hole keeps its first corner as topLeft and its third as bottomRight.
 * fitScale, modelQuad, toWidget and toGl map between template pixels, widget pixels and GL
 * coordinates. holeAt finds the hole under a widget point.
 */
#include "photos/familyholes.h"

#include <QBuffer>
#include <QtTest>

class tst_FamilyHoles : public QObject
{
    Q_OBJECT
private slots:
    void holeFilePath_data();
    void holeFilePath();
    void parse_data();
    void parse();
    void missingFileGivesNoHoles();
    void templateMapping();
    void dropLandsInTheRightHole();
};

void tst_FamilyHoles::holeFilePath_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("holes");
    QTest::newRow("two dots") << QStringLiteral("/x/模板/客厅/a.b.jpg")
                              << QStringLiteral("/x/模板/客厅/a.b.txt");
    QTest::newRow("one dot") << QStringLiteral("/x/模板/卧室/room.png")
                             << QStringLiteral("/x/模板/卧室/room.txt");
    QTest::newRow("no dot") << QStringLiteral("/x/room") << QStringLiteral("txt");
}

void tst_FamilyHoles::holeFilePath()
{
    QFETCH(QString, picture);
    QFETCH(QString, holes);
    QCOMPARE(FamilyHoles::holeFilePath(picture), holes);
}

void tst_FamilyHoles::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPointF>("firstTopLeft");
    QTest::addColumn<QPointF>("lastBottomRight");

    // The corners run top-left, bottom-left, bottom-right, top-right, so hole 2 spans (200,10) to
    // (300,110) and its third corner gives the last bottomRight.
    const QByteArray two = "2\n10,10\n10,110\n110,110\n110,10\n200,10\n200,110\n300,110\n300,10\n";
    QTest::newRow("two square holes") << two << 2 << QPointF(10, 10) << QPointF(300, 110);
    // Spaces around the numbers are trimmed: " 5 , 6 " reads as (5, 6).
    QTest::newRow("windows line ends and blanks")
        << QByteArray("1\r\n 5 , 6 \r\n5,60\r\n50,60\r\n50,6\r\n") << 1 << QPointF(5, 6) << QPointF(50, 60);
    // Only the first two parts of a corner line count, so "1,2,3" is (1, 2); lines after the last
    // announced hole are ignored.
    QTest::newRow("extra parts and trailing lines")
        << QByteArray("1\n1,2,3\n1,20\n20,20\n20,2\nnoise\n") << 1 << QPointF(1, 2) << QPointF(20, 20);
    // An unreadable coordinate becomes 0 without spoiling its hole: "x,7" gives topLeft (0, 7).
    QTest::newRow("not a number counts as 0")
        << QByteArray("1\nx,7\n0,70\n70,70\n70,7\n") << 1 << QPointF(0, 7) << QPointF(70, 70);
    QTest::newRow("count not a number")
        << QByteArray("two\n1,1\n1,2\n2,2\n2,1\n") << 0 << QPointF() << QPointF();
    QTest::newRow("negative count") << QByteArray("-3\n1,1\n") << 0 << QPointF() << QPointF();
    QTest::newRow("empty file") << QByteArray() << 0 << QPointF() << QPointF();
    // The file announces more holes than it has: what is there is read, nothing past the end.
    QTest::newRow("count beyond the file") << QByteArray("5\n10,10\n10,110\n110,110\n110,10\n200,10\n") << 1
                                           << QPointF(10, 10) << QPointF(110, 110);
    // A corner without its comma spoils only its own hole.
    QTest::newRow("malformed corner line")
        << QByteArray("2\n10,10\n10110\n110,110\n110,10\n200,10\n200,110\n300,110\n300,10\n") << 1
        << QPointF(200, 10) << QPointF(300, 110);
    // The count is capped at maxHoles, and only the one hole present is read.
    QTest::newRow("huge count is bounded")
        << QByteArray("2147483647\n1,1\n1,2\n2,2\n2,1\n") << 1 << QPointF(1, 1) << QPointF(2, 2);
}

void tst_FamilyHoles::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QPointF, firstTopLeft);
    QFETCH(QPointF, lastBottomRight);
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<FAMILYPOINTS> holes = FamilyHoles::parse(buffer);
    QCOMPARE(holes.size(), count);
    if (count > 0) {
        QCOMPARE(holes.first().topLeft, firstTopLeft);
        QCOMPARE(holes.last().bottomRight, lastBottomRight);
    }
}

void tst_FamilyHoles::missingFileGivesNoHoles()
{
    QList<FAMILYPOINTS> holes;
    // A leftover entry shows that a failed read empties the output list rather than leaving it as
    // it was.
    holes.append(FAMILYPOINTS());
    QVERIFY(!FamilyHoles::read(QStringLiteral("/nonexistent/room.txt"), &holes));
    QVERIFY(holes.isEmpty());

    QByteArray many;
    // Ten more complete holes than maxHoles are cut to exactly maxHoles.
    many += QByteArray::number(FamilyHoles::maxHoles + 10) + '\n';
    for (int i = 0; i < FamilyHoles::maxHoles + 10; ++i)
        many += "1,1\n1,2\n2,2\n2,1\n";
    QBuffer buffer(&many);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(FamilyHoles::parse(buffer).size(), FamilyHoles::maxHoles);
}

void tst_FamilyHoles::templateMapping()
{
    // An 800 x 600 template in a 400 x 400 preview.
    const QSize widget(400, 400);
    const QSize model(800, 600);
    // Across the factor is 400/800 = 0.5 and down it is 400/600 ≈ 0.67; the smaller one wins, so
    // the whole template fits.
    const double s = FamilyHoles::fitScale(widget, model);
    QCOMPARE(s, 0.5);
    // The 400 x 300 picture fills the width (x from -1 to 1) and 300/400 of the height (y from
    // 0.75 down to -0.75); corner 0 is top-left and corner 2 bottom-right.
    const QList<QPointF> quad = FamilyHoles::modelQuad(widget, model.width() * s, model.height() * s);
    QCOMPARE(quad.at(0), QPointF(-1, 0.75));
    QCOMPARE(quad.at(2), QPointF(1, -0.75));
    FAMILYPOINTS origin;
    // The picture is centred vertically with (400 - 300) / 2 = 50 pixels above it, so template (0,
    // 0) lands on widget (0, 50).
    QCOMPARE(FamilyHoles::toWidget(origin, widget, model).first(), QPoint(0, 50));
    // For a 400-pixel widget x maps to x / 200 - 1 and y to 1 - y / 200: (300, 300) gives (0.5,
    // -0.5).
    QCOMPARE(FamilyHoles::toGl(QPointF(0, 50), widget), QPointF(-1, 0.75));
    QCOMPARE(FamilyHoles::toGl(QPointF(300, 300), widget), QPointF(0.5, -0.5));
}

void tst_FamilyHoles::dropLandsInTheRightHole()
{
    QByteArray text = "3\n10,10\n10,110\n110,110\n110,10\n200,10\n200,110\n300,110\n300,10\n"
                      "50,50\n50,150\n150,150\n150,50\n";
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<FAMILYPOINTS> holes = FamilyHoles::parse(buffer);
    const QSize widget(400, 400);
    const QSize model(800, 600);
    QList<QVector<QPoint>> onWidget;
    for (const FAMILYPOINTS &hole : holes)
        onWidget.append(FamilyHoles::toWidget(hole, widget, model));
    // Template point (x, y) shows at widget pixel (x / 2, y / 2 + 50).
    QCOMPARE(FamilyHoles::holeAt(onWidget, QPoint(50 / 2, 50 / 2 + 50)), 0);
    QCOMPARE(FamilyHoles::holeAt(onWidget, QPoint(250 / 2, 50 / 2 + 50)), 1);
    // (120, 120) lies only in the third hole; (100, 100) in the first and the third: the first wins.
    QCOMPARE(FamilyHoles::holeAt(onWidget, QPoint(120 / 2, 120 / 2 + 50)), 2);
    QCOMPARE(FamilyHoles::holeAt(onWidget, QPoint(100 / 2, 100 / 2 + 50)), 0);
    // Widget (350, 350) is template (700, 600), beyond every hole, so holeAt answers -1.
    QCOMPARE(FamilyHoles::holeAt(onWidget, QPoint(350, 350)), -1);
}

QTEST_GUILESS_MAIN(tst_FamilyHoles)
#include "tst_familyholes.moc"
