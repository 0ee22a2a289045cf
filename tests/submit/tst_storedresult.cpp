#include "submit/resultbody.h"
#include "submit/storedresult.h"
#include "submitfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace
{
using Verdict = StoredResult::Verdict;

SubmissionForm lockedForm()
{
    SubmissionForm form = filledForm();
    form.locked = true;
    return form;
}

// The result post of lockedForm() as each submission path sends it.
QList<QByteArray> lockedResults()
{
    return { ResultBody::build(ResultBody::selectionResult(), lockedForm()),
        ResultBody::build(ResultBody::expressResult(), lockedForm()),
        ResultBody::build(ResultBody::thumbnailResult(), lockedForm()) };
}

// The order detail as the server keeps it once it has stored lockedForm().
QJsonObject storedOrder()
{
    return { { "morephotonumber", "10" }, { "activenumber", "20" }, { "freephotonumber1", "2" },
        { "freephotonumber2", "4" }, { "freephotonumber3", "" }, { "buynumber", "0" }, { "yqnumber", "6" },
        { "designnum", "30" }, { "twosales", "150.50" }, { "one_price", "100" }, { "two_price", "50.5" },
        { "role12", "12" } };
}

QJsonObject with(QJsonObject order, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        order.remove(key);
    else
        order.insert(key, value);
    return order;
}

QJsonObject detailWith(const QString &key, const QJsonValue &value)
{
    return { { "code", "1" }, { "order", with(storedOrder(), key, value) } };
}

// The values the detail held when the window was filled, before lockedForm() was sent: an earlier
// selection with fewer bought retouches and a smaller amount.
QJsonObject earlierOrder()
{
    return with(with(storedOrder(), "morephotonumber", "8"), "twosales", "120");
}
} // namespace

Q_DECLARE_METATYPE(StoredResult::Verdict)

class TestStoredResult : public QObject
{
    Q_OBJECT
private slots:
    void fromSearch_data();
    void fromSearch();
    void fromDetail_data();
    void fromDetail();
    void valuesHeldBeforeTellNothing_data();
    void valuesHeldBeforeTellNothing();
    void seenTravelsWithTheChange();
};

void TestStoredResult::fromSearch_data()
{
    QTest::addColumn<QByteArray>("search");
    QTest::addColumn<Verdict>("verdict");
    QTest::newRow("locked by this result")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001","islock":"1"}]})") << Verdict::Stored;
    QTest::newRow("lock as a number")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":5001,"islock":1}]})") << Verdict::Stored;
    QTest::newRow("still open") << QByteArray(
        R"({"code":"1","order":[{"order_photo_id":"5001","islock":"0"}]})")
                                << Verdict::NotStored;
    QTest::newRow("open as a number")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001","islock":0}]})") << Verdict::NotStored;
    QTest::newRow("the order among others")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5009","islock":"0"},)"
                      R"("x",{"order_photo_id":"5001","islock":"1"}]})")
        << Verdict::Stored;
    QTest::newRow("no lock flag") << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001"}]})")
                                  << Verdict::Unknown;
    QTest::newRow("lock flag of another kind")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001","islock":true}]})")
        << Verdict::Unknown;
    QTest::newRow("another order only")
        << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5009","islock":"1"}]})") << Verdict::Unknown;
    QTest::newRow("no orders") << QByteArray(R"({"code":"1","order":[]})") << Verdict::Unknown;
    QTest::newRow("success alone") << QByteArray(R"({"code":"1"})") << Verdict::Unknown;
    QTest::newRow("orders not a list") << QByteArray(R"({"code":"1","order":{}})") << Verdict::Unknown;
}

void TestStoredResult::fromSearch()
{
    QFETCH(QByteArray, search);
    QFETCH(Verdict, verdict);
    QCOMPARE(
        StoredResult::fromSearch(QJsonDocument::fromJson(search).object(), QStringLiteral("5001")), verdict);
}

void TestStoredResult::fromDetail_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
    QTest::addColumn<Verdict>("verdict");
    const QJsonValue left = QJsonValue(QJsonValue::Undefined);

    QTest::newRow("values as sent") << "designnum" << QJsonValue("30") << Verdict::Stored;
    QTest::newRow("amount written otherwise") << "two_price" << QJsonValue("50.50") << Verdict::Stored;
    QTest::newRow("empty count kept as 0") << "freephotonumber3" << QJsonValue("0") << Verdict::Stored;
    QTest::newRow("count as a number") << "morephotonumber" << QJsonValue(10) << Verdict::Stored;
    QTest::newRow("selector as a number") << "role12" << QJsonValue(12) << Verdict::Stored;
    QTest::newRow("another count") << "morephotonumber" << QJsonValue("9") << Verdict::NotStored;
    QTest::newRow("another amount") << "twosales" << QJsonValue("150.51") << Verdict::NotStored;
    QTest::newRow("another selector") << "role12" << QJsonValue("15") << Verdict::NotStored;
    QTest::newRow("a value missing") << "designnum" << left << Verdict::Unknown;
    QTest::newRow("a value of another kind")
        << "designnum" << QJsonValue(QJsonValue::Null) << Verdict::Unknown;
}

void TestStoredResult::fromDetail()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(Verdict, verdict);
    for (const QByteArray &sent : lockedResults()) {
        QCOMPARE(StoredResult::fromDetail(detailWith(key, value), sent, earlierOrder()), verdict);
        // For an order that was open its lock is set: the lock with other values is another desk's.
        QCOMPARE(StoredResult::fromLockAndDetail(detailWith(key, value), sent, earlierOrder()),
            verdict == Verdict::Stored ? Verdict::Stored : Verdict::Unknown);
        // A success that does not carry the order cannot tell.
        QCOMPARE(StoredResult::fromDetail({ { "code", "1" } }, sent, earlierOrder()), Verdict::Unknown);
        QCOMPARE(StoredResult::fromDetail({ { "code", "1" }, { "order", "" } }, sent, earlierOrder()),
            Verdict::Unknown);
    }
    // A post without one of the values cannot be compared.
    QCOMPARE(
        StoredResult::fromDetail(detailWith(key, value), QByteArray("token=t&role12=12"), earlierOrder()),
        Verdict::Unknown);
}

void TestStoredResult::valuesHeldBeforeTellNothing_data()
{
    QTest::addColumn<QJsonObject>("before"); // the compared values of the detail that filled the form
    QTest::addColumn<QJsonObject>("now"); // the detail's order as the lookup finds it
    QTest::addColumn<Verdict>("verdict");
    const QJsonValue left = QJsonValue(QJsonValue::Undefined);

    QTest::newRow("every value held before") << storedOrder() << storedOrder() << Verdict::Unknown;
    QTest::newRow("held before, written otherwise") << with(with(storedOrder(), "two_price", "50.50"),
        "morephotonumber", 10) << storedOrder() << Verdict::Unknown;
    QTest::newRow("held before, now another value")
        << storedOrder() << with(storedOrder(), "morephotonumber", "9") << Verdict::NotStored;
    QTest::newRow("one value moved to what was sent")
        << with(storedOrder(), "designnum", "28") << storedOrder() << Verdict::Stored;
    QTest::newRow("a value not held before")
        << with(storedOrder(), "role12", left) << storedOrder() << Verdict::Stored;
    QTest::newRow("a value of another kind before")
        << with(storedOrder(), "role12", QJsonValue(QJsonValue::Null)) << storedOrder() << Verdict::Stored;
    QTest::newRow("nothing known before") << QJsonObject() << storedOrder() << Verdict::Stored;
}

// The form filled from a detail sends the values it holds: finding them again says nothing of
// whether the post arrived. Only a value that moved to what was sent tells it is stored.
void TestStoredResult::valuesHeldBeforeTellNothing()
{
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, now);
    QFETCH(Verdict, verdict);
    const QJsonObject detail { { "code", "1" }, { "order", now } };
    for (const QByteArray &sent : lockedResults()) {
        QCOMPARE(StoredResult::fromDetail(detail, sent, before), verdict);
        QCOMPARE(StoredResult::fromLockAndDetail(detail, sent, before),
            verdict == Verdict::Stored ? Verdict::Stored : Verdict::Unknown);
    }
}

// What the window read when it was filled goes with a lost result, so that a window opened again,
// filled from a detail that may hold the result by then, judges as the sender would.
void TestStoredResult::seenTravelsWithTheChange()
{
    QJsonObject detail { { "code", "1" },
        { "order",
            with(with(earlierOrder(), "kjx_msg", "不比较"), "designnum", QJsonValue(QJsonValue::Null)) } };
    const QJsonObject held = StoredResult::heldValues(detail);
    QCOMPARE(held, with(earlierOrder(), "designnum", QJsonValue(QJsonValue::Undefined)));
    for (const bool locked : { false, true }) {
        const QVariant seen = StoredResult::seen(locked, held);
        QCOMPARE(StoredResult::lockedWhenSent(seen), locked);
        QCOMPARE(StoredResult::heldWhenSent(seen), held);
    }
    QVERIFY(StoredResult::heldValues({ { "code", "1" } }).isEmpty());
}

QTEST_MAIN(TestStoredResult)
#include "tst_storedresult.moc"
