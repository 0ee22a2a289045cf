#include "submit/storedresult.h"
#include "submitfixture.h"

#include <QJsonObject>
#include <QtTest>

namespace
{
SubmissionForm sentForm(bool lockedBefore)
{
    SubmissionForm form = filledForm();
    form.locked = lockedBefore;
    return form;
}

// The order as the server keeps it once it has stored sentForm().
QJsonObject storedOrder()
{
    return { { "islock", "1" }, { "morephotonumber", "10" }, { "activenumber", "20" },
        { "freephotonumber1", "2" }, { "freephotonumber2", "4" }, { "freephotonumber3", "" },
        { "buynumber", "0" }, { "yqnumber", "6" }, { "designnum", "30" }, { "twosales", "150.50" },
        { "one_price", "100" }, { "two_price", "50.5" }, { "role12", "12" } };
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

class TestStoredResult : public QObject
{
    Q_OBJECT
private slots:
    void holds_data();
    void holds();
};

void TestStoredResult::holds_data()
{
    QTest::addColumn<bool>("lockedBefore");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
    QTest::addColumn<bool>("stored");
    const QJsonValue same = QJsonValue(QJsonValue::Undefined);

    QTest::newRow("locked by this result") << false << "islock" << QJsonValue("1") << true;
    QTest::newRow("still unlocked") << false << "islock" << QJsonValue("0") << false;
    QTest::newRow("no lock flag") << false << "islock" << same << false;
    QTest::newRow("lock flag as a number") << false << "islock" << QJsonValue(1) << false;
    // Before this result the order held other values; its lock alone tells.
    QTest::newRow("unlocked before, other values") << false << "twosales" << QJsonValue("99") << true;

    QTest::newRow("locked before, values as sent") << true << "islock" << QJsonValue("1") << true;
    QTest::newRow("locked before, amount written otherwise")
        << true << "two_price" << QJsonValue("50.50") << true;
    QTest::newRow("locked before, empty count kept as 0")
        << true << "freephotonumber3" << QJsonValue("0") << true;
    QTest::newRow("locked before, another count") << true << "morephotonumber" << QJsonValue("9") << false;
    QTest::newRow("locked before, another amount") << true << "twosales" << QJsonValue("150.51") << false;
    QTest::newRow("locked before, another selector") << true << "role12" << QJsonValue("15") << false;
    QTest::newRow("locked before, a value missing") << true << "designnum" << same << false;
    QTest::newRow("locked before, now unlocked") << true << "islock" << QJsonValue("0") << false;
}

void TestStoredResult::holds()
{
    QFETCH(bool, lockedBefore);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, stored);
    QCOMPARE(StoredResult::holds(detailWith(key, value), sentForm(lockedBefore)), stored);
}

QTEST_MAIN(TestStoredResult)
#include "tst_storedresult.moc"
