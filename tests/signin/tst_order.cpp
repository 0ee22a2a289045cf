/*
 * Tests order::fromReplyRow, which builds an order record from one JSON row of a server reply.
 * Name parts are joined with "-" and phones with "/", and empty parts are skipped. Text fields are
 * copied, JSON numbers are read as their number text, and other JSON kinds read as empty. islock
 * is true for "1" and 1, and false for "2", 0 and true. awaitsQualityCheck is checked for four
 * pairs of quality-check flags.
 */
#include "signin/order.h"

#include <QJsonArray>
#include <QtTest>

class TestOrder : public QObject
{
    Q_OBJECT
private slots:
    void joinedTexts_data();
    void joinedTexts();
    void fieldsAreReadAsText();
    void numbersAreReadAsTheirValue_data();
    void numbersAreReadAsTheirValue();
    void qualityCheck_data();
    void qualityCheck();
};

void TestOrder::joinedTexts_data()
{
    QTest::addColumn<QStringList>("names"); // bname, wname, mname
    QTest::addColumn<QStringList>("phones"); // mphone, wphone
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    // Names join in the order bname, wname, mname, and phones in the order mphone, wphone.
    QTest::newRow("all") << QStringList { "甲", "乙", "丙" } << QStringList { "1", "2" } << "甲-乙-丙"
                         << "1/2";
    QTest::newRow("first only") << QStringList { "甲", "", "" } << QStringList { "1", "" } << "甲"
                                << "1";
    // A missing middle name leaves no doubled dash: 甲, "", 丙 gives 甲-丙.
    QTest::newRow("gap in the middle") << QStringList { "甲", "", "丙" } << QStringList { "", "2" } << "甲-丙"
                                       << "2";
    // A leading empty part leaves no leading separator.
    QTest::newRow("first empty") << QStringList { "", "乙", "丙" } << QStringList { "", "" } << "乙-丙"
                                 << "";
    // When every part is empty, both texts come out empty.
    QTest::newRow("none") << QStringList { "", "", "" } << QStringList { "", "" } << ""
                          << "";
}

void TestOrder::joinedTexts()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, phones);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    const order record = order::fromReplyRow({ { "bname", names.at(0) }, { "wname", names.at(1) },
        { "mname", names.at(2) }, { "mphone", phones.at(0) }, { "wphone", phones.at(1) } });
    QCOMPARE(record.name, name);
    QCOMPARE(record.phone, phone);
}

void TestOrder::fieldsAreReadAsText()
{
    const order record
        = order::fromReplyRow({ { "islock", "1" }, { "servicetimes", "2" }, { "order_photo_id", "5001" },
            { "role12", "韩选片" }, { "otherdate", "2024-01-01" }, { "photo_sort", "0" } });
    QVERIFY(record.islock);
    QCOMPARE(record.servicetimes, QStringLiteral("2"));
    QCOMPARE(record.order_photo_id, QStringLiteral("5001"));
    QCOMPARE(record.role12, QStringLiteral("韩选片"));
    // otherdate stays empty even though the row carries a value for it.
    QCOMPARE(record.otherdate, QString());
    QCOMPARE(record.photo_sort, QStringLiteral("0"));
    // Only "1" locks. "2" reads as unlocked.
    QVERIFY(!order::fromReplyRow({ { "islock", "2" } }).islock);
}

void TestOrder::numbersAreReadAsTheirValue_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("orderPhotoId");
    QTest::addColumn<QString>("serviceTimes");
    QTest::addColumn<QString>("phone");
    // 13800007919 is too large for a 32-bit int, so it goes in as qint64. The phone must come back
    // as all eleven digits.
    QTest::newRow("numbers") << QJsonObject { { "islock", 1 }, { "order_photo_id", 5001 },
        { "servicetimes", 2 }, { "mphone", qint64(13800007919) } }
                             << true << "5001"
                             << "2"
                             << "13800007919";
    QTest::newRow("unlocked as a number") << QJsonObject { { "islock", 0 } } << false << ""
                                          << ""
                                          << "";
    // A bool, a null, an array and an object are not read as values: islock is false and the texts
    // are empty.
    QTest::newRow("other kinds read as empty")
        << QJsonObject { { "islock", true }, { "order_photo_id", QJsonValue::Null },
               { "servicetimes", QJsonArray { 2 } }, { "mphone", QJsonObject { { "a", 1 } } } }
        << false << ""
        << ""
        << "";
}

void TestOrder::numbersAreReadAsTheirValue()
{
    QFETCH(QJsonObject, row);
    QFETCH(bool, locked);
    QFETCH(QString, orderPhotoId);
    QFETCH(QString, serviceTimes);
    QFETCH(QString, phone);
    const order record = order::fromReplyRow(row);
    QCOMPARE(record.islock, locked);
    QCOMPARE(record.order_photo_id, orderPhotoId);
    QCOMPARE(record.servicetimes, serviceTimes);
    QCOMPARE(record.phone, phone);
}

void TestOrder::qualityCheck_data()
{
    QTest::addColumn<QString>("ishavepinguan");
    QTest::addColumn<QString>("pinguanfinish");
    QTest::addColumn<bool>("blocked");
    // Only "1" with a finish flag of "0" blocks the order. An empty finish flag counts as done.
    QTest::newRow("pending") << "1"
                             << "0" << true;
    QTest::newRow("done") << "1"
                          << "1" << false;
    QTest::newRow("finish empty") << "1"
                                  << "" << false;
    QTest::newRow("no check") << "0"
                              << "0" << false;
}

void TestOrder::qualityCheck()
{
    QFETCH(QString, ishavepinguan);
    QFETCH(QString, pinguanfinish);
    QFETCH(bool, blocked);
    const order record
        = order::fromReplyRow({ { "ishavepinguan", ishavepinguan }, { "pinguanfinish", pinguanfinish } });
    QCOMPARE(record.awaitsQualityCheck(), blocked);
}

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestOrder)
#include "tst_order.moc"
