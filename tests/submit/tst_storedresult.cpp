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

QJsonObject detailWith(const QString &key, const QJsonValue &value)
{
    QJsonObject order = storedOrder();
    if (value.isUndefined())
        order.remove(key);
    else
        order.insert(key, value);
    return { { "code", "1" }, { "order", order } };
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
        QCOMPARE(StoredResult::fromDetail(detailWith(key, value), sent), verdict);
        // For an order that was open its lock is set: the lock with other values is another desk's.
        QCOMPARE(StoredResult::fromLockAndDetail(detailWith(key, value), sent),
            verdict == Verdict::Stored ? Verdict::Stored : Verdict::Unknown);
        // A success that does not carry the order cannot tell.
        QCOMPARE(StoredResult::fromDetail({ { "code", "1" } }, sent), Verdict::Unknown);
        QCOMPARE(StoredResult::fromDetail({ { "code", "1" }, { "order", "" } }, sent), Verdict::Unknown);
    }
    // A post without one of the values cannot be compared.
    QCOMPARE(
        StoredResult::fromDetail(detailWith(key, value), QByteArray("token=t&role12=12")), Verdict::Unknown);
}

QTEST_MAIN(TestStoredResult)
#include "tst_storedresult.moc"
