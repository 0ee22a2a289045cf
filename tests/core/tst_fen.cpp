/*
 * Tests Fen, which turns decimal amount text into an integer count of hundredths and back, so
 * 3000.5 becomes 300050. fromText is lenient: it rounds to two places and gives 0 for unreadable
 * text. strictFromText returns no value for text with more than two decimals, a bad form or too
 * many digits. toText always prints two decimals.
 */
#include "core/fen.h"

#include <QtTest>

class TestFen : public QObject
{
    Q_OBJECT
private slots:
    void readings_data();
    void readings();
    void text_data();
    void text();
    void sumsStayExact();
};

// One table for both readings: the lenient value (server amounts) and the strict one (typed
// amounts; "none" where the text has no value).
void TestFen::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("lenient");
    QTest::addColumn<bool>("strictValid");
    QTest::addColumn<qint64>("strict");

    QTest::newRow("empty") << "" << qint64(0) << true << qint64(0);
    QTest::newRow("blanks") << "  " << qint64(0) << true << qint64(0);
    QTest::newRow("whole") << "3000" << qint64(300000) << true << qint64(300000);
    QTest::newRow("one decimal") << "3000.5" << qint64(300050) << true << qint64(300050);
    QTest::newRow("two decimals") << "0.07" << qint64(7) << true << qint64(7);
    QTest::newRow("trailing point") << "12." << qint64(1200) << true << qint64(1200);
    QTest::newRow("leading point") << ".5" << qint64(50) << true << qint64(50);
    QTest::newRow("plus sign") << "+4" << qint64(400) << true << qint64(400);
    QTest::newRow("negative") << "-3.20" << qint64(-320) << true << qint64(-320);
    QTest::newRow("blanks around") << " 8 " << qint64(800) << true << qint64(800);
    // Worked rounding: 1.234 is 123.4 hundredths and rounds down to 123, and 1.235 rounds up to
    // 124. -0.005 is -0.5 hundredths and rounds away from zero to -1. The strict reading refuses
    // all three.
    QTest::newRow("third decimal rounds down") << "1.234" << qint64(123) << false << qint64(0);
    QTest::newRow("third decimal rounds up") << "1.235" << qint64(124) << false << qint64(0);
    QTest::newRow("negative rounds away from zero") << "-0.005" << qint64(-1) << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << qint64(0) << false << qint64(0);
    QTest::newRow("point alone") << "." << qint64(0) << false << qint64(0);
    QTest::newRow("sign alone") << "-" << qint64(0) << false << qint64(0);
    QTest::newRow("comma") << "1,5" << qint64(0) << false << qint64(0);
    // Size limits: twelve digits pass both readings, fourteen pass only the lenient one, and
    // sixteen fail both, with the lenient reading giving 0.
    QTest::newRow("twelve digits") << "123456789012" << qint64(12345678901200) << true
                                   << qint64(12345678901200);
    QTest::newRow("fourteen digits") << "12345678901234" << qint64(1234567890123400) << false << qint64(0);
    QTest::newRow("sixteen digits") << "1234567890123456" << qint64(0) << false << qint64(0);
}

void TestFen::readings()
{
    QFETCH(QString, text);
    QFETCH(qint64, lenient);
    QFETCH(bool, strictValid);
    QFETCH(qint64, strict);
    QCOMPARE(Fen::fromText(text), lenient);
    const std::optional<qint64> strictValue = Fen::strictFromText(text);
    QCOMPARE(strictValue.has_value(), strictValid);
    if (strictValid)
        QCOMPARE(*strictValue, strict);
}

void TestFen::text_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    // Each row must also read back to the same count, so toText and fromText are inverses on these
    // values.
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("fen only") << qint64(7) << "0.07";
    QTest::newRow("whole and half") << qint64(199950) << "1999.50";
    QTest::newRow("negative") << qint64(-10000) << "-100.00";
    QTest::newRow("negative fen") << qint64(-5) << "-0.05";
}

void TestFen::text()
{
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QCOMPARE(Fen::toText(fen), text);
    QCOMPARE(Fen::fromText(text), fen);
}

void TestFen::sumsStayExact()
{
    // Integer hundredths stay exact: 10000001 - 2 = 9999999, which prints as 99999.99, and 10 + 20
    // equals 30 exactly, whereas 0.1 + 0.2 as doubles would not equal 0.3.
    QCOMPARE(Fen::toText(Fen::fromText(QStringLiteral("100000.01")) - Fen::fromText(QStringLiteral("0.02"))),
        QStringLiteral("99999.99"));
    QCOMPARE(*Fen::strictFromText(QStringLiteral("0.1")) + *Fen::strictFromText(QStringLiteral("0.2")),
        *Fen::strictFromText(QStringLiteral("0.3")));
}

QTEST_GUILESS_MAIN(TestFen)
#include "tst_fen.moc"
