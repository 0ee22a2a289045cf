/*
 * Tests the SubmitDates helpers against fixed dates so that no result depends on the clock: the
 * pickup-date refusal text, whether a retouch-viewing date falls inside a range of seconds, the
 * preset kept from a held value, and the joined button label. Each data-driven slot fetches the
 * columns its _data function filled and compares the result of one call.
 */
#include "submit/submitdates.h"

#include <QDateTime>
#include <QtTest>

class TestSubmitDates : public QObject
{
    Q_OBJECT
private slots:
    void pickupRefusal_data();
    void pickupRefusal();
    void retouchViewing_data();
    void retouchViewing();
    void retouchViewingPast2038();
    void presets_data();
    void presets();
    void buttonTexts();
};

void TestSubmitDates::pickupRefusal_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("urgent");
    QTest::addColumn<QString>("refusal");
    const QString today = QStringLiteral("2025-06-10");
    QTest::newRow("today") << today << "" << QString();
    QTest::newRow("day before today") << "2025-06-09"
                                      << ""
                                      << "发货日期不得早于当前日期";
    QTest::newRow("last year") << "2024-12-31"
                               << ""
                               << "发货日期不得早于当前日期";
    QTest::newRow("day before the urgent date") << "2025-06-14"
                                                << "2025-06-15"
                                                << "发货日期不得早于加急日期";
    QTest::newRow("the urgent date") << "2025-06-15"
                                     << "2025-06-15" << QString();
    QTest::newRow("after the urgent date") << "2025-07-01"
                                           << "2025-06-15" << QString();
    // A date before both today and the urgent date gets the today refusal, so the today check is
    // reported first.
    QTest::newRow("today first, then urgent") << "2025-06-09"
                                              << "2025-06-15"
                                              << "发货日期不得早于当前日期";
    // An empty date is never refused, even with an urgent date set.
    QTest::newRow("cleared") << ""
                             << "2025-06-15" << QString();
}

void TestSubmitDates::pickupRefusal()
{
    QFETCH(QString, date);
    QFETCH(QString, urgent);
    QFETCH(QString, refusal);
    // Today is passed in as an argument, the same day the data rows assume.
    QCOMPARE(SubmitDates::pickupRefusal(date, QStringLiteral("2025-06-10"), urgent), refusal);
}

void TestSubmitDates::retouchViewing_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("fromDays");
    QTest::addColumn<int>("toDays");
    QTest::addColumn<bool>("allowed");
    // Bounds as days after the date's own midnight.
    QTest::newRow("first allowed day") << "2025-06-10" << 0 << 5 << true;
    // An upper bound equal to that midnight is also allowed.
    QTest::newRow("last allowed day") << "2025-06-10" << -5 << 0 << true;
    QTest::newRow("day before") << "2025-06-10" << 1 << 5 << false;
    QTest::newRow("day after") << "2025-06-10" << -5 << -1 << false;
    // 99999 marks this row: the slot below sets both bounds to 0, and a range of 0 to 0 is
    // refused.
    QTest::newRow("no bounds sent") << "2025-06-10" << 99999 << 99999 << false;
    // The date is not yyyy-MM-dd, so the slot anchors the bounds to 2025-06-10; the real bounds
    // around that day are still refused because the date cannot be read.
    QTest::newRow("no date") << "06/10/2025" << -5 << 5 << false;
}

void TestSubmitDates::retouchViewing()
{
    QFETCH(QString, date);
    QFETCH(int, fromDays);
    QFETCH(int, toDays);
    QFETCH(bool, allowed);
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QDate anchor = day.isValid() ? day : QDate(2025, 6, 10);
    // startOfDay uses local time, so the bounds match the local midnight of the shifted day.
    qint64 from = anchor.addDays(fromDays).startOfDay().toSecsSinceEpoch();
    qint64 to = anchor.addDays(toDays).startOfDay().toSecsSinceEpoch();
    if (fromDays == 99999)
        from = to = 0;
    QCOMPARE(SubmitDates::retouchViewingAllowed(date, from, to), allowed);
}

void TestSubmitDates::retouchViewingPast2038()
{
    const qint64 midnight = QDate(2040, 3, 1).startOfDay().toSecsSinceEpoch();
    // Midnight on 2040-03-01 is past the qint32 maximum, so the comparison must keep the seconds
    // in 64 bits.
    QVERIFY(midnight > std::numeric_limits<qint32>::max());
    QVERIFY(SubmitDates::retouchViewingAllowed(QStringLiteral("2040-03-01"), midnight, midnight + 86400));
    // The day before the lower bound is refused even above the 32-bit range.
    QVERIFY(!SubmitDates::retouchViewingAllowed(QStringLiteral("2040-02-29"), midnight, midnight + 86400));
}

void TestSubmitDates::presets_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("preset");
    QTest::newRow("a day") << "2025-06-10"
                           << "2025-06-10";
    QTest::newRow("empty") << ""
                           << "";
    // Only an exact, real yyyy-MM-dd date is kept: the server's zero date, an impossible day, a
    // time suffix and unpadded fields all give an empty preset.
    QTest::newRow("server's null date") << "0000-00-00"
                                        << "";
    QTest::newRow("no such day") << "2025-02-30"
                                 << "";
    QTest::newRow("with a time") << "2025-06-10 10:00"
                                 << "";
    QTest::newRow("short form") << "2025-6-1"
                                << "";
    QTest::newRow("zero") << "0"
                          << "";
}

void TestSubmitDates::presets()
{
    QFETCH(QString, held);
    QFETCH(QString, preset);
    QCOMPARE(SubmitDates::preset(held), preset);
}

void TestSubmitDates::buttonTexts()
{
    QCOMPARE(SubmitDates::buttonText(QStringLiteral("2025-06-10"), QStringLiteral("09:00-12:00")),
        QStringLiteral("2025-06-10 09:00-12:00"));
    QCOMPARE(SubmitDates::buttonText(QStringLiteral("2025-06-10"), QString()), QStringLiteral("2025-06-10 "));
    // buttonText always joins with one space, even when both parts are empty.
    QCOMPARE(SubmitDates::buttonText(QString(), QString()), QStringLiteral(" "));
    // With no date and no time, buttonTextOrEmpty gives an empty string; with a date it matches
    // buttonText.
    QCOMPARE(SubmitDates::buttonTextOrEmpty(QString(), QString()), QString());
    QCOMPARE(SubmitDates::buttonTextOrEmpty(QStringLiteral("2025-06-10"), QString()),
        QStringLiteral("2025-06-10 "));
}

QTEST_GUILESS_MAIN(TestSubmitDates)
#include "tst_submitdates.moc"
