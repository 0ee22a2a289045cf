/*
 * Checks MarkString, the text form of one mark: rectangle corners as x,y,w,h, then shape, number,
 * colour and text, joined by dashes. parse returns an empty optional for any malformed string and
 * is table-driven through parse_data. toString is compared against exact strings, and
 * writtenMarksReadBack confirms that a written mark parses back to the same fields.
 */
#include "selection/markstring.h"

#include <QtTest>

class TestMarkString : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writesTheFiveFields_data();
    void writesTheFiveFields();
    void writtenMarksReadBack();
};

void TestMarkString::parse_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("text");

    // Valid rows list the expected rectangle, shape (0 or 1), number, colour name in #rrggbb form
    // and text.
    QTest::newRow("rectangle") << "412,300,140,95-1-3-#ff0000-skin" << true << QRect(412, 300, 140, 95) << 1
                               << 3 << "#ff0000"
                               << "skin";
    QTest::newRow("ellipse, empty text")
        << "0,10,160,80-0-2-#008000-" << true << QRect(0, 10, 160, 80) << 0 << 2 << "#008000"
        << "";
    // A line break inside the text is kept as it is.
    QTest::newRow("line break in text")
        << "1,2,3,4-1-1-#0000ff-a\nb" << true << QRect(1, 2, 3, 4) << 1 << 1 << "#0000ff"
        << "a\nb";
    // Only the first four dashes split the string, so later dashes stay part of the text.
    QTest::newRow("older text with a dash")
        << "1,2,3,4-1-7-#ffa500-left-right" << true << QRect(1, 2, 3, 4) << 1 << 7 << "#ffa500"
        << "left-right";
    // 999 is the largest number accepted; 0, 1000 and larger values are refused below.
    QTest::newRow("highest number") << "1,2,3,4-0-999-#ffff00-x" << true << QRect(1, 2, 3, 4) << 0 << 999
                                    << "#ffff00"
                                    << "x";
    // An unrecognised colour is not an error: the mark reads as red.
    QTest::newRow("unknown colour is red")
        << "1,2,3,4-1-5-purplish-x" << true << QRect(1, 2, 3, 4) << 1 << 5 << "#ff0000"
        << "x";

    // Bad rows still fill every column so the table stays rectangular; parse() returns before
    // fetching them.
    const auto bad = [](const char *name, const QString &mark) {
        QTest::newRow(name) << mark << false << QRect() << 0 << 0 << QString() << QString();
    };
    bad("empty", "");
    bad("four pieces", "1,2,3,4-1-3-#ff0000");
    bad("three corners", "1,2,3-1-3-#ff0000-x");
    bad("five corners", "1,2,3,4,5-1-3-#ff0000-x");
    bad("corner not a number", "1,a,3,4-1-3-#ff0000-x");
    bad("empty corner", "1,,3,4-1-3-#ff0000-x");
    // The leading minus counts as one more dash, so the string has too many pieces and is refused;
    // toString never writes negative corners, as writesTheFiveFields shows.
    bad("negative x splits the string", "-5,10,160,80-0-2-#008000-b");
    bad("shape 2", "1,2,3,4-2-3-#ff0000-x");
    bad("shape text", "1,2,3,4-rect-3-#ff0000-x");
    bad("number 0", "1,2,3,4-1-0-#ff0000-x");
    bad("number 1000", "1,2,3,4-1-1000-#ff0000-x");
    // Numbers beyond 999 are refused, as are values too large for int, whether in the number or in
    // a corner, instead of wrapping around.
    bad("number 2000000000", "1,2,3,4-1-2000000000-#ff0000-x");
    bad("number past int", "1,2,3,4-1-99999999999999999999-#ff0000-x");
    bad("number text", "1,2,3,4-1-three-#ff0000-x");
    bad("corner past int", "1,2,99999999999,4-1-3-#ff0000-x");
}

void TestMarkString::parse()
{
    QFETCH(QString, mark);
    QFETCH(bool, good);
    const std::optional<MarkString> parsed = MarkString::parse(mark);
    QCOMPARE(parsed.has_value(), good);
    if (!good)
        return;
    QFETCH(QRect, rect);
    QFETCH(int, shape);
    QFETCH(int, number);
    QFETCH(QString, color);
    QFETCH(QString, text);
    QCOMPARE(parsed->rect, rect);
    QCOMPARE(parsed->shape, shape);
    QCOMPARE(parsed->number, number);
    // Colours are compared through name(), which gives lower-case #rrggbb.
    QCOMPARE(parsed->color.name(), color);
    QCOMPARE(parsed->text, text);
}

void TestMarkString::writesTheFiveFields_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("red rectangle") << QRect(412, 300, 140, 95) << 1 << 1 << "red"
                                   << "a"
                                   << "412,300,140,95-1-1-#ff0000-a";
    // A negative x or y is written as 0 while width and height stay, so the written string has no
    // minus sign: (-5, 10) becomes 0,10.
    QTest::newRow("green ellipse left of the label") << QRect(-5, 10, 160, 80) << 0 << 2 << "green"
                                                     << "b"
                                                     << "0,10,160,80-0-2-#008000-b";
    QTest::newRow("above the label") << QRect(30, -40, 140, 95) << 1 << 12 << "orange"
                                     << ""
                                     << "30,0,140,95-1-12-#ffa500-";
    // A dash in the text is written as the full-width dash U+FF0D, keeping exactly five pieces,
    // which the check after toString confirms.
    QTest::newRow("dash in the text") << QRect(1, 2, 3, 4) << 1 << 3 << "blue"
                                      << "左-右"
                                      << "1,2,3,4-1-3-#0000ff-左－右";
    QTest::newRow("yellow") << QRect(1, 2, 3, 4) << 0 << 4 << "yellow"
                            << "x"
                            << "1,2,3,4-0-4-#ffff00-x";
}

void TestMarkString::writesTheFiveFields()
{
    QFETCH(QRect, rect);
    QFETCH(int, shape);
    QFETCH(int, number);
    QFETCH(QString, color);
    QFETCH(QString, text);
    QFETCH(QString, written);
    MarkString mark;
    mark.rect = rect;
    mark.shape = shape;
    mark.number = number;
    mark.color = QColor(color);
    mark.text = text;
    QCOMPARE(mark.toString(), written);
    // Splitting on '-' must give exactly five pieces for every row, empty text included.
    QCOMPARE(written.split(QLatin1Char('-')).size(), 5);
}

void TestMarkString::writtenMarksReadBack()
{
    MarkString mark;
    mark.rect = QRect(412, 300, 140, 95);
    mark.shape = 0;
    mark.number = 999;
    mark.color = QColor(QStringLiteral("orange"));
    // Two lines of CJK text and number 999 must survive a write and a parse.
    mark.text = QStringLiteral("第一行\n第二行");
    const std::optional<MarkString> back = MarkString::parse(mark.toString());
    QVERIFY(back);
    QCOMPARE(back->rect, mark.rect);
    QCOMPARE(back->shape, 0);
    QCOMPARE(back->number, 999);
    // Here the colour is compared as a QColor, not by name.
    QCOMPARE(back->color, mark.color);
    QCOMPARE(back->text, mark.text);
}

// No QApplication is created, because only value types and strings are used.
QTEST_APPLESS_MAIN(TestMarkString)
#include "tst_markstring.moc"
