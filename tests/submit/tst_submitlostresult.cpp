#include "core/config.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/sheetwindow.h"
#include "submit/submitandprint.h"
#include "submitfixture.h"
#include "testutils.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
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
    void windowOpenedAgainLooksUpFirst_data();
    void windowOpenedAgainLooksUpFirst();
    void sendingAnywayIsTheEmployeesChoice();
    void lockFromAnotherDeskCannotTell();
    void lockedOrderWhoseResultNeverArrivedMaySubmitAgain_data();
    void lockedOrderWhoseResultNeverArrivedMaySubmitAgain();
    void valuesHeldBeforeTheSendAreNoEvidence_data();
    void valuesHeldBeforeTheSendAreNoEvidence();
    void sendingAnywayThatTheFormRefusesKeepsTheResultUnknown_data();
    void sendingAnywayThatTheFormRefusesKeepsTheResultUnknown();

private:
    static QString cannotTell()
    {
        return "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("选片结果"));
    }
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
    QCOMPARE(shownTexts().at(2), cannotTell());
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
        expected << cannotTell();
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
// those sent, and a count that moved to what was sent tells the result is stored.
void TestSubmitLostResult::lockedOrderIsLookedUpInItsDetail()
{
    const ShortTransferTimeout timeout(1000);
    // The demo's locked order with its amounts held.
    Config::order_id = QStringLiteral("5004");
    Config::orderpayforkey = QStringLiteral("XP100004");
    Config::isLocked = true;
    open();
    // A count other than the 6 the order held when the form was filled.
    child<QLineEdit>("buyBoardLineEdit")->setText(QStringLiteral("7"));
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

void TestSubmitLostResult::windowOpenedAgainLooksUpFirst_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("lookupTells");
    QTest::newRow("stored, the lookup tells") << true << true;
    QTest::newRow("stored, the lookup still cannot tell") << true << false;
    QTest::newRow("not stored, the lookup tells") << false << true;
}

// The result's answer is lost and the order search that should tell is refused; the employee says
// "not now" and closes the window. What was lost stays with the order: the window opened again
// looks the result up before it sends anything, and the server holds the result at most once.
void TestSubmitLostResult::windowOpenedAgainLooksUpFirst()
{
    QFETCH(bool, stored);
    QFETCH(bool, lookupTells);
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString resultUrl = Config::url_post_twosales_2;
    if (stored)
        QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 2500));
    else
        Config::url_post_twosales_2 = silent.url();
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const QString searchUrl = Config::url_query_order;
    Config::url_query_order = refused.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 3, 10000);
    QCOMPARE(shownTexts().at(2), cannotTell());
    QTRY_VERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());
    // The slow server has stored the result by now.
    QTest::qWait(2000);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 0));
    Config::url_post_twosales_2 = resultUrl;
    if (lookupTells)
        Config::url_query_order = searchUrl;
    const int searches = posts("order", "ordermessage");

    m_boxes->clear();
    open();
    fillRequired();
    if (!lookupTells) {
        m_boxes->answerNext(QMessageBox::Yes);
        m_boxes->answerNext(QMessageBox::No);
    }
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    if (!lookupTells) {
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(), (QStringList { "警告|查询订单错误：系统繁忙", cannotTell() }), 10000);
        QCOMPARE(posts("order", "updategetphotodate2"), 1);
        QVERIFY(!Config::isLocked);
        return;
    }
    QCOMPARE(posts("order", "updategetphotodate2"), stored ? 1 : 0);
    if (stored) {
        QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
        QCOMPARE(shownTexts(), (QStringList { "提示|服务器未及时应答，但选片结果已保存到服务器。" }));
        QVERIFY(openSheet<SheetWindow>());
        QCOMPARE(posts("order", "updategetphotodate2"), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            shownTexts(), (QStringList { "提示|选片结果未保存到服务器，请重新提交。" }), 10000);
        // Told not stored, the next press sends it.
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
        QCOMPARE(posts("order", "updategetphotodate2"), 1);
    }
    QCOMPARE(posts("order", "ordermessage"), searches + 1);
}

// The lookup cannot tell; the employee, having checked the order in the studio's own system, sends
// anyway. The box says plainly that the result may then be stored twice, and the result goes again.
void TestSubmitLostResult::sendingAnywayIsTheEmployeesChoice()
{
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString resultUrl = Config::url_post_twosales_2;
    Config::url_post_twosales_2 = silent.url();
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    Config::url_query_order = garbled.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    auto *submit = child<QPushButton>("pushButton_2");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 2, 10000);
    QTRY_VERIFY(submit->isEnabled());
    const MessageBox::Request question = m_boxes->shown().at(1);
    QVERIFY(question.text.contains(QStringLiteral("将重复保存")));
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    QCOMPARE(question.yesText, QStringLiteral("重新查询"));
    QCOMPARE(question.ignoreText, QStringLiteral("仍然提交"));

    // Pressed again: asked first; sent anyway on the employee's word.
    Config::url_post_twosales_2 = resultUrl;
    m_boxes->answerNext(QMessageBox::Ignore);
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QCOMPARE(silent.arrived(), 1);
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(Config::isLocked);
    QVERIFY(openSheet<SheetWindow>());
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result));
}

// The result never reached the server, but during the lost answer another desk locked the order.
// The lock alone would read as this result: the detail, which holds other values, cannot confirm
// it, so nothing is deleted and nothing is followed up as stored.
void TestSubmitLostResult::lockFromAnotherDeskCannotTell()
{
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    child<QCheckBox>("isdeletetpbtn")->setChecked(true);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_post_twosales_2 = silent.url();
    CannedHttpServer locked(
        200, QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001","islock":"1"}]})"));
    Config::url_query_order = locked.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 2, 10000);
    QCOMPARE(shownTexts().at(1), cannotTell());
    QTRY_VERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    QVERIFY(!Config::isLocked);
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    QCOMPARE(posts("order", "postrecord"), 0);
    QVERIFY(!openSheet<SheetWindow>());
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result));
}

void TestSubmitLostResult::lockedOrderWhoseResultNeverArrivedMaySubmitAgain_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("number");
    for (const char *order : { "5006", "5008", "5011" })
        QTest::newRow(order) << QString::fromLatin1(order)
                             << QStringLiteral("XP1000%1").arg(QString::fromLatin1(order).right(2));
}

// A locked demo order's result never reaches the server: its detail tells it is not stored, and
// the result may go again.
void TestSubmitLostResult::lockedOrderWhoseResultNeverArrivedMaySubmitAgain()
{
    QFETCH(QString, order);
    QFETCH(QString, number);
    const ShortTransferTimeout timeout(1000);
    Config::order_id = order;
    Config::orderpayforkey = number;
    Config::isLocked = true;
    open();
    fillRequired();
    // A count the demo order does not hold.
    child<QLineEdit>("buyBoardLineEdit")->setText(QStringLiteral("97"));
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString resultUrl = Config::url_post_twosales_2;
    Config::url_post_twosales_2 = silent.url();
    auto *submit = child<QPushButton>("pushButton_2");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_boxes->shown().size() >= 2, qPrintable(shownTexts().join(QLatin1Char(';'))), 10000);
    QCOMPARE(shownTexts(),
        (QStringList {
            "警告|网络请求错误\n服务器 1 秒无应答", "提示|选片结果未保存到服务器，请重新提交。" }));
    QTRY_VERIFY(submit->isEnabled());
    Config::url_post_twosales_2 = resultUrl;
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QCOMPARE(silent.arrived(), 1);
}

void TestSubmitLostResult::valuesHeldBeforeTheSendAreNoEvidence_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("lockedBefore");
    QTest::newRow("提交选片结果, locked by another desk") << "pushButton_2" << false;
    QTest::newRow("快递单, locked by another desk") << "pushButtonEMS" << false;
    QTest::newRow("提交选片结果, order locked before") << "pushButton_2" << true;
}

// The order's first result is stored and the form, filled from its detail, sends the same counts,
// amounts and selector again; the post never arrives, and meanwhile another desk locks the order.
// The detail holds what was sent, but it held it before the send as well: that tells nothing, so
// the lookup cannot tell, and nothing is deleted, recorded or followed up as stored.
void TestSubmitLostResult::valuesHeldBeforeTheSendAreNoEvidence()
{
    QFETCH(QString, button);
    QFETCH(bool, lockedBefore);
    const ShortTransferTimeout timeout(1000);
    Config::isLocked = lockedBefore;
    const QJsonObject held { { "morephotonumber", "10" }, { "activenumber", "20" },
        { "freephotonumber1", "2" }, { "freephotonumber2", "4" }, { "freephotonumber3", "0" },
        { "buynumber", "0" }, { "yqnumber", "6" }, { "designnum", "30" }, { "twosales", "150.50" },
        { "one_price", "100" }, { "two_price", "50.5" }, { "role12", "12" } };
    const QJsonObject selector { { "name", "秦选片" }, { "id", "12" } };
    // Every detail query, the lookup's included, finds the same values.
    open({ { "code", "1" }, { "isprintdelwarn", "1" }, { "isxps", "1" },
        { "shop_set", QJsonObject { { "iswyx", "0" }, { "is_two_buy", "1" } } },
        { "role12data", QJsonArray { selector } }, { "order", held } });
    QVERIFY(child<QCheckBox>("isdeletetpbtn")->isChecked());
    if (button == QLatin1String("pushButtonEMS"))
        child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_post_twosales_2 = silent.url();
    CannedHttpServer otherDesk(
        200, QByteArray(R"({"code":"1","order":[{"order_photo_id":"5001","islock":"1"}]})"));
    Config::url_query_order = otherDesk.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);

    QTRY_VERIFY2_WITH_TIMEOUT(
        m_boxes->shown().size() >= 2, qPrintable(shownTexts().join(QLatin1Char(';'))), 10000);
    QCOMPARE(shownTexts(), (QStringList { "警告|网络请求错误\n服务器 1 秒无应答", cannotTell() }));
    QTRY_VERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    expectNothingMore();
    QCOMPARE(silent.arrived(), 1);
    QVERIFY(m_window);
    QCOMPARE(Config::isLocked, lockedBefore);
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    QCOMPARE(posts("order", "postrecord"), 0);
    QVERIFY(!openSheet<SheetWindow>());
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result));
}

void TestSubmitLostResult::sendingAnywayThatTheFormRefusesKeepsTheResultUnknown_data()
{
    QTest::addColumn<QString>("press"); // the slot of the submit button
    QTest::addColumn<bool>("express");
    QTest::addColumn<QString>("changed"); // what the employee changes while the answer is awaited
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    const QString amounts = QStringLiteral("当消金额加复购金额必须等于本次选片金额！");
    QTest::newRow("快递单, 全部自取 ticked") << "on_pushButtonEMS_clicked" << true << "radioButton"
                                             << ""
                                             << "请选择快递，请重新设置";
    QTest::newRow("快递单, amounts apart, after the address query")
        << "on_pushButtonEMS_clicked" << true << "le_fgpirce"
        << "50" << amounts;
    QTest::newRow("提交选片结果, 本次选片金额 emptied")
        << "on_pushButton_2_clicked" << false << "bcxppirce_lineEdit"
        << ""
        << "请填写二销总额";
    QTest::newRow("提交选片结果 by express, amounts apart, after the address query")
        << "on_pushButton_2_clicked" << true << "le_fgpirce"
        << "50" << amounts;
    QTest::newRow("成品缩略图, 本次选片金额 emptied")
        << "on_pushButton_thumbnail_clicked" << false << "bcxppirce_lineEdit"
        << ""
        << "请填写本次选片金额";
}

// The result's answer is lost and the lookup cannot tell; meanwhile the employee changed the form,
// and 仍然提交 meets the form's own check, which sends nothing. The result is still unknown and a
// submit button can be pressed: put right and pressed again, it is looked up first, and sent anyway
// it goes to the server once.
void TestSubmitLostResult::sendingAnywayThatTheFormRefusesKeepsTheResultUnknown()
{
    QFETCH(QString, press);
    QFETCH(bool, express);
    QFETCH(QString, changed);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const ShortTransferTimeout timeout(1000);
    open();
    fillRequired();
    if (express)
        child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString resultUrl = Config::url_post_twosales_2;
    Config::url_post_twosales_2 = silent.url();
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    Config::url_query_order = garbled.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ignore);
    QVERIFY(QMetaObject::invokeMethod(m_window, press.toLatin1().constData()));
    QTRY_COMPARE_WITH_TIMEOUT(silent.arrived(), 1, 10000);
    auto *edit = child<QLineEdit>(changed.toLatin1().constData());
    QString before;
    if (edit) {
        before = edit->text();
        edit->setText(text);
    } else {
        child<QRadioButton>(changed.toLatin1().constData())->setChecked(true);
    }

    QTRY_VERIFY2_WITH_TIMEOUT(
        m_boxes->shown().size() >= 3, qPrintable(shownTexts().join(QLatin1Char(';'))), 10000);
    QCOMPARE(shownTexts(),
        (QStringList { "警告|网络请求错误\n服务器 1 秒无应答", cannotTell(), "警告|" + refusal }));
    QTRY_VERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    QVERIFY(child<QPushButton>("pushButtonEMS")->isEnabled());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("提交打印"));
    expectNothingMore();
    QCOMPARE(silent.arrived(), 1);
    QCOMPARE(posts("order", "updategetphotodate2"), 0);
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result));

    if (edit)
        edit->setText(before);
    else
        child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    Config::url_post_twosales_2 = resultUrl;
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Ignore);
    QVERIFY(QMetaObject::invokeMethod(m_window, press.toLatin1().constData()));
    QTRY_VERIFY2_WITH_TIMEOUT(m_window.isNull(), qPrintable(shownTexts().join(QLatin1Char(';'))), 10000);
    QCOMPARE(shownTexts().value(0), cannotTell());
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QCOMPARE(silent.arrived(), 1);
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result));
}

QTEST_MAIN(TestSubmitLostResult)
#include "tst_submitlostresult.moc"
