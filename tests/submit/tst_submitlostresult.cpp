#include "core/config.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/sheetwindow.h"
#include "submit/submitandprint.h"
#include "submitfixture.h"
#include "testutils.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// The selection result answered after the client's limit, by a server that stored it or not.
class TestSubmitLostResult : public QObject, SubmitandPrintFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lostResultAnswerAsksTheServer_data();
    void lostResultAnswerAsksTheServer();
    void undecidedResultIsAskedForBeforeItGoesAgain();
    void lookupThatCannotTellNeverStoresTwice_data();
    void lookupThatCannotTellNeverStoresTwice();
    void lockedOrderIsLookedUpInItsDetail();
    void lockWrittenAsNumbersIsRead();
};

void TestSubmitLostResult::init()
{
    setUp();
    Config::isPrintDelWarn = false;
    Config::scaleDpi = 1.0;
    Product line;
    line.goodname = QStringLiteral("水晶相册");
    line.goodamount = QStringLiteral("1");
    line.isurgent = QStringLiteral("0");
    ProductData::m_products = { line };
    ProductData::product_urgentdate.clear();
    makeOrderFolder({ { QStringLiteral("照片/1.jpg"), "raw" }, { QStringLiteral("成品/1.jpg"), "fine" },
        { QStringLiteral("汰片/b.jpg"), "rejected" } });
}

void TestSubmitLostResult::cleanup()
{
    tearDown();
}

void TestSubmitLostResult::lostResultAnswerAsksTheServer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stored");
    QTest::newRow("提交选片结果, stored") << "pushButton_2" << true;
    QTest::newRow("提交选片结果, not stored") << "pushButton_2" << false;
    QTest::newRow("快递单, stored") << "pushButtonEMS" << true;
    QTest::newRow("快递单, not stored") << "pushButtonEMS" << false;
}

// The result's answer comes after the client's limit. Whether the server stored it is read from the
// order's lock in the order search (the order detail carries none): stored, the window goes on as
// after an accepted result and says so; not stored, the employee may send it again. Either way the
// server holds one result.
void TestSubmitLostResult::lostResultAnswerAsksTheServer()
{
    QFETCH(QString, button);
    QFETCH(bool, stored);
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    SubmitandPrint *window = open();
    QSignalSpy locked(window, &SubmitandPrint::sendSetLocked);
    fillRequired();
    const bool express = button == QLatin1String("pushButtonEMS");
    child<QRadioButton>("radioButton_isEMS")->setChecked(express);
    if (stored)
        QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    else
        Config::url_post_twosales_2 = silent.url();
    auto *pressed = child<QPushButton>(button.toLatin1().constData());
    QTest::mouseClick(pressed, Qt::LeftButton);

    const QString lost = QStringLiteral("警告|网络请求错误\n服务器 1 秒无应答");
    if (stored) {
        QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
        QStringList expected { lost, "提示|服务器未及时应答，但选片结果已保存到服务器。" };
        if (express)
            expected << "|是否删除汰片？";
        QCOMPARE(shownTexts(), expected);
        QVERIFY(Config::isLocked);
        QCOMPARE(locked.count(), 1);
        QVERIFY(!QFileInfo::exists(m_order + "汰片/b.jpg"));
        QTRY_COMPARE(posts("order", "postrecord"), 1);
        if (express)
            QVERIFY(openSheet<PrintEmsInfo>());
        else
            QVERIFY(openSheet<SheetWindow>());
        QCOMPARE(posts("order", "updategetphotodate2"), 1);
        QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 0));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(), (QStringList { lost, "提示|选片结果未保存到服务器，请重新提交。" }), 10000);
    QCOMPARE(posts("order", "orderdetail"), 1);
    QCOMPARE(posts("order", "ordermessage"), 1);
    QVERIFY(pressed->isEnabled());
    QCOMPARE(window->windowTitle(), QStringLiteral("提交打印"));
    QVERIFY(!Config::isLocked);
    QCOMPARE(locked.count(), 0);
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    QCOMPARE(silent.arrived(), 1);
    // Nothing was stored: the same press sends the result again.
    QTest::mouseClick(pressed, Qt::LeftButton);
    QTRY_COMPARE(silent.arrived(), 2);
}

// The order detail that would tell whether the result went in does not come: the employee may give
// up asking, but the next press asks again before anything is sent, and the result goes in once.
void TestSubmitLostResult::undecidedResultIsAskedForBeforeItGoesAgain()
{
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    CannedHttpServer failing(502, QByteArray());
    const QString searchUrl = Config::url_query_order;
    Config::url_query_order = failing.url();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    auto *submit = child<QPushButton>("pushButton_2");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 3, 10000);
    QCOMPARE(shownTexts().mid(0, 2),
        (QStringList { "警告|网络请求错误\n服务器 1 秒无应答", "警告|网络请求错误\n502" }));
    QCOMPARE(m_boxes->shown().at(2).title, QStringLiteral("提示"));
    QVERIFY(m_boxes->shown().at(2).text.contains(QStringLiteral("是否重新查询订单信息")));
    QTRY_VERIFY(submit->isEnabled());
    QVERIFY(!Config::isLocked);

    // The server answers again; the next press asks before it sends.
    Config::url_query_order = searchUrl;
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 0));
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QCOMPARE(shownTexts().at(3), QStringLiteral("提示|服务器未及时应答，但选片结果已保存到服务器。"));
    QVERIFY(Config::isLocked);
    QVERIFY(openSheet<SheetWindow>());
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
}

void TestSubmitLostResult::lookupThatCannotTellNeverStoresTwice_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("search");
    QTest::addColumn<QString>("firstBox"); // what is shown before the question, if anything
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"系统繁忙"})")
                             << "警告|查询订单错误：系统繁忙";
    QTest::newRow("garbled") << 200 << QByteArray("<html>busy</html>") << "";
    QTest::newRow("success without orders") << 200 << QByteArray(R"({"code":"1"})") << "";
    QTest::newRow("the order without its lock")
        << 200 << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001"}]})") << "";
    QTest::newRow("another order only")
        << 200 << QByteArray(R"({"code":"1","order":[{"order_photo_id":"5002","islock":"0"}]})") << "";
    QTest::newRow("gateway error") << 502 << QByteArray() << "警告|网络请求错误\n502";
}

// The server stores the result and its answer is lost; the order search that should tell answers
// in a way that cannot. The window says it could not confirm, never that the result is not stored,
// and every later press asks again before anything is sent: the server keeps one result.
void TestSubmitLostResult::lookupThatCannotTellNeverStoresTwice()
{
    QFETCH(int, status);
    QFETCH(QByteArray, search);
    QFETCH(QString, firstBox);
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    CannedHttpServer shaped(status, search);
    Config::url_query_order = shaped.url();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    auto *submit = child<QPushButton>("pushButton_2");
    for (int press = 0; press < 2; ++press) {
        QStringList expected;
        if (press == 0)
            expected << QStringLiteral("警告|网络请求错误\n服务器 1 秒无应答");
        if (!firstBox.isEmpty())
            expected << firstBox;
        m_boxes->clear();
        for (int box = 0; box < expected.size(); ++box)
            m_boxes->answerNext(QMessageBox::Yes);
        // Asked whether to look again: not now.
        m_boxes->answerNext(QMessageBox::No);
        expected << QStringLiteral("提示|未能确认选片结果是否已保存到服务器。是否重新查询订单信息？");
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_boxes->shown().isEmpty() && m_boxes->shown().last().text.contains(QStringLiteral("未能确认")),
            10000);
        QCOMPARE(shownTexts(), expected);
        QTRY_VERIFY(submit->isEnabled());
    }
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(!Config::isLocked);
    QVERIFY(m_window);
}

// An order opened locked tells nothing by its lock: the order detail's values are compared with
// those sent.
void TestSubmitLostResult::lockedOrderIsLookedUpInItsDetail()
{
    const ShortTransferTimeout timeout(1000);
    // The demo's locked order with its amounts held.
    Config::order_id = QStringLiteral("5004");
    Config::orderpayforkey = QStringLiteral("XP100004");
    Config::isLocked = true;
    open();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(m_window.isNull(), qPrintable(shownTexts().join(QLatin1Char(';'))), 10000);
    QCOMPARE(shownTexts(),
        (QStringList {
            "警告|网络请求错误\n服务器 1 秒无应答", "提示|服务器未及时应答，但选片结果已保存到服务器。" }));
    QCOMPARE(posts("order", "ordermessage"), 0);
    QCOMPARE(posts("order", "orderdetail"), 3);
    QVERIFY(openSheet<SheetWindow>());
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
}

// The order search writes the order's id and lock as numbers: they are read as the desk reads them,
// and the stored result is followed up, not sent again.
void TestSubmitLostResult::lockWrittenAsNumbersIsRead()
{
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    CannedHttpServer numbers(200, QByteArray(R"({"code":"1","order":[{"order_photo_id":5001,"islock":1}]})"));
    Config::url_query_order = numbers.url();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QCOMPARE(shownTexts().value(1), QStringLiteral("提示|服务器未及时应答，但选片结果已保存到服务器。"));
    QVERIFY(openSheet<SheetWindow>());
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
}

QTEST_MAIN(TestSubmitLostResult)
#include "tst_submitlostresult.moc"
