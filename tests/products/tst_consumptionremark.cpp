#include "core/config.h"
#include "core/formpost.h"
#include "products/consumptionremark.h"
#include "testutils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace
{
// Field names in the order the request carries them. storeFields is the same list with
// consumption_statement appended last, and fieldNames comparisons check that order as well as the
// set.
const QStringList queryFields { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" };
const QStringList storeFields { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid",
    "consumption_statement" };

// Found by the object name "te"; the tests use it without a null check.
QTextEdit *textOf(QWidget *window)
{
    return window->findChild<QTextEdit *>(QStringLiteral("te"));
}

// Clicks directly with no event loop in between, so two calls in a row both land before any reply.
void submit(QWidget *window)
{
    window->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
}

// A canned server's status and body, and the box it should bring (empty: none).
void addCannedReplyColumns()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
}

// Shop 101 and super 9 stay fixed, and the store test expects them in the third and fourth fields.
void openOrder(const QString &orderId, const QString &sampleId)
{
    Config::order_id = orderId;
    Config::order_sample_infoid = sampleId;
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
}
} // namespace

class TestConsumptionRemark : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryOpensTheStatement();
    void storeSendsTheStatementLastAndCloses();
    void emptyStatementShowsThePlaceholder();
    void secondClickWhileStoringIsIgnored();
    void failedStoreKeepsTheWindow_data();
    void failedStoreKeepsTheWindow();
    void failedQueryOpensNothing_data();
    void failedQueryOpensNothing();
    void storeGoesToTheOrderItWasOpenedFor();
    void closingWhileStoringWaitsForTheAnswer();

private:
    ConsumptionRemark *query();

    TestSandbox m_sandbox;
    StandinProcess m_server;
    // QPointer lets cleanup skip windows that already deleted themselves after a successful store.
    QList<QPointer<QWidget>> m_windows;
};

void TestConsumptionRemark::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestConsumptionRemark::init()
{
    // Run in every init, because the failure tests write canned server URLs into
    // Config::url_consumremark_post and url_consumremark_req.
    m_server.useForConfig();
    m_server.clearRecords();
    openOrder(QStringLiteral("5001"), QStringLiteral("8001"));
}

void TestConsumptionRemark::cleanup()
{
    // delete on a QPointer that has become null does nothing.
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
}

// Posts the statement query the way the panel does and opens the window from its reply.
ConsumptionRemark *TestConsumptionRemark::query()
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = FormPost::send(
        &manager, Config::url_consumremark_req, ConsumptionRemark::queryBody(), QStringLiteral("test"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // After 5 s with no answer, this returns null and nothing is recorded for cleanup.
    if (!finished.wait(5000))
        return nullptr;
    ConsumptionRemark *window = ConsumptionRemark::openFromReply(reply);
    // Appended even when openFromReply returns null; cleanup tolerates that.
    m_windows.append(window);
    return window;
}

void TestConsumptionRemark::queryOpensTheStatement()
{
    ScriptedMessageBoxes boxes;
    ConsumptionRemark *window = query();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("选片系统"));
    QVERIFY(window->windowFlags() & Qt::Dialog);
    QVERIFY(textOf(window)->toPlainText().startsWith(QStringLiteral("二销：加购精修10张")));
    const QList<QJsonObject> sent
        = m_server.recordsFor(QStringLiteral("order"), QStringLiteral("getconsumption_statement"));
    QCOMPARE(sent.size(), 1);
    // Exactly the five query fields, in order, with the sample id taken from openOrder.
    QCOMPARE(StandinProcess::fieldNames(sent.first()), queryFields);
    QCOMPARE(StandinProcess::fieldValue(sent.first(), QStringLiteral("order_sample_infoid")),
        QStringLiteral("8001"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestConsumptionRemark::storeSendsTheStatementLastAndCloses()
{
    ScriptedMessageBoxes boxes;
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    const QString text = QStringLiteral("套系内含相册一本；加选10张&精修，已付清=800元");
    textOf(window)->setPlainText(text);
    submit(window);
    // A successful store makes the window delete itself, which turns the QPointer null.
    QTRY_VERIFY(window.isNull());
    const QList<QJsonObject> stores
        = m_server.recordsFor(QStringLiteral("order"), QStringLiteral("update_consumption_statement"));
    QCOMPARE(stores.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(stores.first()), storeFields);
    const QList<QPair<QString, QString>> fields = StandinProcess::fields(stores.first());
    // Positions follow storeFields: token, order 5001, shop 101, super 9, sample 8001, then the
    // text. The text holds & and = characters, so it only arrives whole if the form encoding
    // escapes them.
    QCOMPARE(fields.at(0).second, Config::token);
    QCOMPARE(fields.at(1).second, QStringLiteral("5001"));
    QCOMPARE(fields.at(2).second, QStringLiteral("101"));
    QCOMPARE(fields.at(3).second, QStringLiteral("9"));
    QCOMPARE(fields.at(4).second, QStringLiteral("8001"));
    QCOMPARE(fields.at(5).second, text);
    QVERIFY(boxes.shown().isEmpty());

    // Opening it again reads what was stored.
    ConsumptionRemark *again = query();
    QVERIFY(again);
    QCOMPARE(textOf(again)->toPlainText(), text);
}

void TestConsumptionRemark::emptyStatementShowsThePlaceholder()
{
    openOrder(QStringLiteral("5002"), QStringLiteral("8002"));
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    QVERIFY(textOf(window)->toPlainText().isEmpty());
    QCOMPARE(textOf(window)->placeholderText(), QStringLiteral("请输入消费说明"));
    // An empty statement is still posted, with consumption_statement present and empty.
    submit(window);
    QTRY_VERIFY(window.isNull());
    const QList<QJsonObject> stores
        = m_server.recordsFor(QStringLiteral("order"), QStringLiteral("update_consumption_statement"));
    QCOMPARE(stores.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(stores.first()), storeFields);
    QVERIFY(StandinProcess::fieldValue(stores.first(), QStringLiteral("consumption_statement")).isEmpty());
}

void TestConsumptionRemark::secondClickWhileStoringIsIgnored()
{
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    submit(window);
    // The second click comes before the first store is answered, and exactly one store may reach
    // the server.
    submit(window);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(
        m_server.recordsFor(QStringLiteral("order"), QStringLiteral("update_consumption_statement")).size(),
        1);
}

void TestConsumptionRemark::failedStoreKeepsTheWindow_data()
{
    addCannedReplyColumns();
    // A refusal shows the server's message after the store prefix. A numeric code of 1 is still
    // treated as a failure. A body that is not JSON brings no box, and statuses 500 and 0 bring
    // the network error box.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"订单已锁定"})")
                             << QStringLiteral("提交消费说明错误：订单已锁定");
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":1,"message":"ok"})")
                                    << QStringLiteral("提交消费说明错误：ok");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>502</html>") << QString();
    QTest::newRow("transport error") << 500 << QByteArray("{}") << QStringLiteral("网络请求错误\n500");
    // Status 0: a server that never answers.
    QTest::newRow("silent") << 0 << QByteArray() << QStringLiteral("网络请求错误\n服务器 1 秒无应答");
}

void TestConsumptionRemark::failedStoreKeepsTheWindow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    // One second matches the "1 秒无应答" text expected for the silent row.
    const ShortTransferTimeout timeout(1000);
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    CannedHttpServer canned(status, body);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    // The post URL changes after the window opened, and the store goes to the new server, so the
    // URL is read when submit is pressed.
    Config::url_consumremark_post = status == 0 ? silent.url() : canned.url();
    textOf(window)->setPlainText(QStringLiteral("我的说明"));
    // Two attempts show that the window stays usable and keeps its text after a failure. With a
    // message, the box count goes 1 then 2.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        submit(window);
        // Each attempt posts again, and its reply is handled before the spy hears of it.
        auto *manager = window->findChild<QNetworkAccessManager *>();
        QVERIFY(manager);
        QSignalSpy handled(manager, &QNetworkAccessManager::finished);
        QVERIFY(handled.wait(5000));
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QCOMPARE(textOf(window)->toPlainText(), QStringLiteral("我的说明"));
        QCOMPARE(boxes.shown().size(), message.isEmpty() ? 0 : attempt);
        if (!message.isEmpty()) {
            QCOMPARE(boxes.shown().last().title, QStringLiteral("警告"));
            QCOMPARE(boxes.shown().last().text, message);
        }
    }
    if (status == 0)
        QCOMPARE(silent.arrived(), 2);
}

void TestConsumptionRemark::failedQueryOpensNothing_data()
{
    addCannedReplyColumns();
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"无此订单"})")
                             << QStringLiteral("查询消费说明错误：无此订单");
    // Valid JSON that is not an object fails without any box.
    QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << QString();
    QTest::newRow("transport error") << 404 << QByteArray("{}") << QStringLiteral("网络请求错误\n404");
}

void TestConsumptionRemark::failedQueryOpensNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    CannedHttpServer canned(status, body);
    Config::url_consumremark_req = canned.url();
    // The query itself goes to the canned server, so no window opens, and query returns null.
    QVERIFY(!query());
    QCOMPARE(boxes.shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(boxes.shown().first().text, message);
}

void TestConsumptionRemark::storeGoesToTheOrderItWasOpenedFor()
{
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    // The window has no parent: the user may have gone back to the desk and opened another order.
    openOrder(QStringLiteral("5002"), QStringLiteral("8002"));
    // The text is set after switching orders, yet the store must still carry 5001 and 8001, the
    // ids captured when the window opened.
    textOf(window)->setPlainText(QStringLiteral("属于5001的说明"));
    submit(window);
    QTRY_VERIFY(window.isNull());
    const QList<QJsonObject> stores
        = m_server.recordsFor(QStringLiteral("order"), QStringLiteral("update_consumption_statement"));
    QCOMPARE(stores.size(), 1);
    QCOMPARE(
        StandinProcess::fieldValue(stores.first(), QStringLiteral("order_photo_id")), QStringLiteral("5001"));
    QCOMPARE(StandinProcess::fieldValue(stores.first(), QStringLiteral("order_sample_infoid")),
        QStringLiteral("8001"));
    ConsumptionRemark *other = query();
    QVERIFY(other);
    // Order 5002 still reads as empty, so the store did not land on it.
    QVERIFY(textOf(other)->toPlainText().isEmpty());
}

// Closed while its statement is on its way, the window stays until the answer is in and handled.
void TestConsumptionRemark::closingWhileStoringWaitsForTheAnswer()
{
    ScriptedMessageBoxes boxes;
    QPointer<ConsumptionRemark> window = query();
    QVERIFY(window);
    QVERIFY(
        m_server.holdAnswers(QStringLiteral("order"), QStringLiteral("update_consumption_statement"), 1500));
    textOf(window)->setPlainText(QStringLiteral("含精修20张"));
    submit(window);
    QTRY_COMPARE(
        m_server.recordsFor(QStringLiteral("order"), QStringLiteral("update_consumption_statement")).size(),
        1);
    // close returns false: the window refuses to close while the store is unanswered.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    // Ten seconds leaves room for the 1500 ms hold; the window disappears once the answer is
    // handled.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
    // A hold of 0 lifts the delay, so later tests get prompt answers.
    QVERIFY(m_server.holdAnswers(QStringLiteral("order"), QStringLiteral("update_consumption_statement"), 0));
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_MAIN(TestConsumptionRemark)
#include "tst_consumptionremark.moc"
