/*
 * Table-drives isFirstDateEarlier over pairs of dash-separated dates. The rows fix its rules:
 * year, month and day compare as numbers, so 2019-5-6 equals 2019-05-06. A missing or unreadable
 * part counts as 0, and anything past the third part is ignored. An empty string on either side
 * gives false.
 */
#include "core/datecompare.h"

#include <QtTest>

class TestDateCompare : public QObject
{
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
};

void TestDateCompare::compare_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("earlier");
    QTest::newRow("day before") << "2019-05-06"
                                << "2019-05-07" << true;
    QTest::newRow("day after") << "2019-05-07"
                               << "2019-05-06" << false;
    QTest::newRow("same day") << "2019-05-06"
                              << "2019-05-06" << false;
    QTest::newRow("empty first") << ""
                                 << "2019-05-06" << false;
    QTest::newRow("empty second") << "2019-05-06"
                                  << "" << false;
    QTest::newRow("across year end") << "2019-12-31"
                                     << "2020-01-01" << true;
    QTest::newRow("month decides before day") << "2019-04-30"
                                              << "2019-05-01" << true;
    QTest::newRow("numbers, not text") << "2019-5-6"
                                       << "2019-05-06" << false;
    QTest::newRow("single digits earlier") << "2019-5-6"
                                           << "2019-05-10" << true;
    QTest::newRow("fourth part ignored") << "2019-05-06-x"
                                         << "2019-05-06" << false;
    // Worked case: the third part "06 10:00" does not read as a number, so the first date is
    // 2019-05-00, which is before 2019-05-01.
    QTest::newRow("time makes the day 0") << "2019-05-06 10:00"
                                          << "2019-05-01" << true;
    QTest::newRow("year only is day 0 of month 0") << "2019"
                                                   << "2019-01-01" << true;
    QTest::newRow("year only against itself") << "2019"
                                              << "2019-00-00" << false;
    QTest::newRow("year and month") << "2019-05"
                                    << "2019-04-30" << false;
    QTest::newRow("short second") << "2019-05-06"
                                  << "2020" << true;
    // An empty string gives false, yet "abc" reads as year 0 and so counts as earlier than
    // 2019-05-06.
    QTest::newRow("not a date") << "abc"
                                << "2019-05-06" << true;
    // Both sides read as 0-0-0; they are equal, so neither is earlier.
    QTest::newRow("only dashes") << "--"
                                 << "-" << false;
}

void TestDateCompare::compare()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, earlier);
    QCOMPARE(isFirstDateEarlier(first, second), earlier);
}

QTEST_GUILESS_MAIN(TestDateCompare)
#include "tst_datecompare.moc"
