// The stand-in's demo data tells one story: what the change window, the submission window, the
// consumption statement and the sheets show of one order agrees wherever they show the same thing.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace
{
QJsonValue readData(const QString &name)
{
    QFile file(QStringLiteral(STANDIN_DATA_DIR) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qWarning("cannot read %s", qPrintable(name));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonObject detailOf(const QString &orderId)
{
    return readData(QStringLiteral("orderdetail.json"))
        .toObject()
        .value(QStringLiteral("details"))
        .toObject()
        .value(orderId)
        .toObject()
        .value(QStringLiteral("order"))
        .toObject();
}

// Amounts in whole fen, so that "1580.5" and "1580.50" are one amount.
qint64 fen(const QJsonValue &amount)
{
    return qRound64(amount.toString().toDouble() * 100);
}

// The goods lines of an order with their sub-items, as the sheets list them.
QList<QJsonObject> goodsLines(const QJsonArray &lines)
{
    QList<QJsonObject> all;
    for (const QJsonValue &value : lines) {
        all.append(value.toObject());
        all.append(goodsLines(value.toObject().value(QStringLiteral("son_good")).toArray()));
    }
    return all;
}
} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT
private slots:
    void secondSales();
    void urgentGoodsHaveTheirDay_data();
    void urgentGoodsHaveTheirDay();
    void chosenPhotos();
};

// The order information's second sale and its payments are the order detail's total, debt and
// payment method, and the consumption statement of the product panel is the one the sheet prints.
void TestDemoData::secondSales()
{
    const QJsonObject info = readData(QStringLiteral("orderinfo.json")).toObject().value("5001").toObject();
    const QJsonObject detail = detailOf(QStringLiteral("5001"));
    const qint64 total = fen(info.value("order").toObject().value("twosales"));
    qint64 paid = 0;
    QSet<QString> methods;
    for (const QJsonValue &payment : info.value("payfor").toArray()) {
        if (payment.toObject().value("type").toString() != QStringLiteral("二销款"))
            continue;
        paid += fen(payment.toObject().value("payfor"));
        methods.insert(payment.toObject().value("paymentname").toString());
    }
    QVERIFY(total > 0);
    QCOMPARE(fen(detail.value("totaltwosales")), total);
    QCOMPARE(fen(detail.value("dept")), total - paid);
    QCOMPARE(methods, QSet<QString>({ detail.value("pay_type").toString() }));

    const QString statement = detail.value("consumption_statement").toString();
    QCOMPARE(readData(QStringLiteral("consumption.json")).toObject().value("5001").toString(), statement);
    QVERIFY2(statement.contains(QString::number(total / 100.0, 'f', 2)), qPrintable(statement));
    QVERIFY2(statement.contains(QString::number((total - paid) / 100.0, 'f', 2)), qPrintable(statement));
    QVERIFY2(statement.contains(*methods.cbegin()), qPrintable(statement));
}

void TestDemoData::urgentGoodsHaveTheirDay_data()
{
    QTest::addColumn<QJsonObject>("goods");
    const QJsonObject orders = readData(QStringLiteral("ordergoods.json")).toObject();
    for (auto it = orders.begin(); it != orders.end(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value().toObject();
}

// An order with urgent goods holds the urgent pick-up day the submission window and the sheets show.
void TestDemoData::urgentGoodsHaveTheirDay()
{
    QFETCH(QJsonObject, goods);
    bool urgent = false;
    for (const QJsonObject &line : goodsLines(goods.value("ordergoods3").toArray()))
        urgent = urgent || line.value("isurgent").toString() == QLatin1String("1");
    if (!urgent)
        QSKIP("no urgent goods");
    QVERIFY(!goods.value("urgentdate").toString().isEmpty());
}

// The sheet's 已选张数 counts the finished photos the goods use, as the album's 已选 does.
void TestDemoData::chosenPhotos()
{
    QSet<QString> used;
    const QJsonArray lines = readData(QStringLiteral("ordergoods.json"))
                                 .toObject()
                                 .value("5001")
                                 .toObject()
                                 .value("ordergoods3")
                                 .toArray();
    for (const QJsonObject &line : goodsLines(lines)) {
        for (const QString &name : line.value("picpath").toString().split('|', Qt::SkipEmptyParts))
            used.insert(name);
    }
    QVERIFY(!used.isEmpty());
    QCOMPARE(detailOf(QStringLiteral("5001")).value("yx_number").toString(), QString::number(used.size()));
}

QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
