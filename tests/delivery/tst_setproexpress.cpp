#include "core/config.h"
#include "core/unconfirmedchanges.h"
#include "delivery/setexpressaddress.h"
#include "delivery/setproexpress.h"
#include "deliverytestutils.h"
#include "photos/productdata.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace
{
enum Column {
    Tick = 0,
    Name = 2,
    Way = 5,
    Receiver = 6,
    Address = 9,
    Pages = 12,
    AddedPages = 13,
    Sheets = 14,
    Urgent = 16,
    Sent = 17
};

// The demo order's goods as the table lists them: each package line followed by its sub-items.
const QStringList demoLineIds { "7001", "7002", "7021", "7022", "7003", "7004", "7005" };

// Every address assignment's connection breaks once it is sent, so that whether it was stored cannot
// be known, and every goods read is refused; the stand-in's addresses are kept to point Config back.
struct LostAssignmentRoad {
    LostAssignmentRoad()
    {
        Config::url_exp_proaddexppost = broken.url();
        Config::url_query_change_product = refused.url();
    }
    const QString assignmentUrl = Config::url_exp_proaddexppost;
    const QString goodsUrl = Config::url_query_change_product;
    MisbehavingHttpServer broken { MisbehavingHttpServer::ResetAfterBody };
    CannedHttpServer refused { 200, QByteArray(R"({"code":"0","message":"系统繁忙"})") };
};

QStringList ids(const QList<Product> &lines)
{
    QStringList result;
    for (const Product &line : lines)
        result << line.id;
    return result;
}
} // namespace

class TestSetProExpress : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goodsTable();
    void loadRewritesTheGoodsState();
    void ticksInTickOrderForSelfPickup();
    void allAndNone();
    void nothingTicked();
    void expressThroughTheAddressBook();
    void failedLoadKeepsEverything_data();
    void failedLoadKeepsEverything();
    void lateAnswerOfAnOlderLoadIsDropped();
    void selfPickupPostedOncePerPress();
    void lostSelfPickupReadsTheGoodsAgain();
    void goodsThatCannotTellKeepTheTable_data();
    void goodsThatCannotTellKeepTheTable();
    void windowOpenedAgainKnowsIt_data();
    void windowOpenedAgainKnowsIt();
    void sendingAnywayIsTheEmployeesChoice();
    void goodsReadBeforeALostAssignmentDoNotTellIt();
    void lostAssignmentToldByThisWindowsReadIsNotSentAgain_data();
    void lostAssignmentToldByThisWindowsReadIsNotSentAgain();
    void lostAssignmentToldWhileTheBookAsksIsNotSentAgain_data();
    void lostAssignmentToldWhileTheBookAsksIsNotSentAgain();
    void lostAssignmentOfTheLinesIsShownByTheirNextBook_data();
    void lostAssignmentOfTheLinesIsShownByTheirNextBook();
    void closingWhileSelfPickupIsOnItsWay();

private:
    void openWindow();
    // The window open and its first goods query answered, whatever the answer.
    void openWindowWithoutWaitingForRows();
    int assignments() const
    {
        return m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("add_ordergoods_address"))
            .size();
    }
    int pickups() const
    {
        return m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"))
            .size();
    }
    // Line 7001 sent to self pickup, stored by the server and its answer lost; the goods read to find
    // out answered by `lookup` instead, and the question answered as `boxes` says.
    void losePickupWithLookup(CannedHttpServer &lookup, CannotTellAnswers &boxes);
    // Only the rows given ticked, in that order, and 快递 pressed: the address book it opens, once its
    // addresses are listed; none when no book opens or lists them. Row 6 is line 7005.
    QPointer<SetExpressAddress> openBookFor(const QList<int> &rows = { 6 });
    static QString cannotTell(const char *what)
    {
        return UnconfirmedChanges::cannotTellText(QString::fromUtf8(what));
    }
    void click(int row, int column = Name);
    QStandardItemModel *model() const;
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QList<int> tickedRows() const;
    void press(const char *button);
    // Every goods query has been answered and handled.
    bool settled() const
    {
        return m_window->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly)
            .isEmpty();
    }

    TestSandbox m_sandbox;
    StandinWithProxy m_standin;
    QPointer<SetProExpress> m_window;
};

void TestSetProExpress::init()
{
    QVERIFY(m_standin.start());
}

void TestSetProExpress::cleanup()
{
    delete m_window;
    m_standin.stop();
}

void TestSetProExpress::openWindow()
{
    m_window = new SetProExpress(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->resize(1900, 600);
    m_window->show();
    QTRY_COMPARE(model()->rowCount(), demoLineIds.size());
}

void TestSetProExpress::openWindowWithoutWaitingForRows()
{
    m_window = new SetProExpress(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->resize(1900, 600);
    m_window->show();
    QTRY_VERIFY(settled());
}

void TestSetProExpress::losePickupWithLookup(CannedHttpServer &lookup, CannotTellAnswers &boxes)
{
    QVERIFY(
        m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 2500));
    openWindow();
    Config::url_query_change_product = lookup.url();
    click(0);
    press("pb_oneself");
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty() && !boxes.shown().last().ignoreText.isEmpty(), 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    QCOMPARE(pickups(), 1);
}

QPointer<SetExpressAddress> TestSetProExpress::openBookFor(const QList<int> &rows)
{
    press("pb_cancel_allsel");
    for (int row : rows) {
        if (!clickCell(m_window, row, Name))
            return nullptr;
    }
    press("pb_express");
    QPointer<SetExpressAddress> book = m_window->findChild<SetExpressAddress *>();
    if (!book || !QTest::qWaitFor([&book] { return book && tableModel(book)->rowCount() == 3; }, 10000))
        return nullptr;
    return book;
}

QStandardItemModel *TestSetProExpress::model() const
{
    return tableModel(m_window);
}

void TestSetProExpress::click(int row, int column)
{
    QVERIFY(clickCell(m_window, row, column));
}

QList<int> TestSetProExpress::tickedRows() const
{
    QList<int> rows;
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->index(row, Tick).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows << row;
    }
    return rows;
}

void TestSetProExpress::press(const char *button)
{
    m_window->findChild<QPushButton *>(QLatin1String(button))->click();
}

void TestSetProExpress::goodsTable()
{
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置产品快递地址"));
    QCOMPARE(m_window->windowModality(), Qt::ApplicationModal);
    // The stand-in records a request about the time it answers: waited for, not taken for granted.
    const QJsonObject query
        = m_standin.server->firstRecordFor(QStringLiteral("order"), QStringLiteral("ordergoods"));
    QCOMPARE(StandinProcess::fieldNames(query),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));

    QStringList titles;
    for (int column = 0; column < model()->columnCount(); ++column)
        titles << model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles,
        QStringList({ "选择", "编号", "名称", "类别", "工厂编号", "取件方式", "收件人姓名", "收件人电话",
            "收件人邮编", "收件人地址", "数量", "库存", "P数", "加P数", "张数", "制作要求", "加急", "发件",
            "替换备注", "授权备注(对外)" }));

    QStringList names;
    for (int row = 0; row < model()->rowCount(); ++row)
        names << cell(row, Name);
    QCOMPARE(names,
        QStringList({ "婚纱精修相册(20)", "全家福套餐(4)", "-->12寸水晶摆台(1)", "-->6寸相片(3)",
            "36寸油画框(1)", "选片产品--入册精修(5)", "电子相册U盘(0)" }));

    // Sub-items have no tick box; every other line has one, unticked.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const bool sub = row == 2 || row == 3;
        QCOMPARE(model()->item(row, Tick) == nullptr, sub);
        if (!sub) {
            QCOMPARE(model()->item(row, Tick)->checkState(), Qt::Unchecked);
            QVERIFY(!(model()->item(row, Tick)->flags() & Qt::ItemIsUserCheckable));
        }
    }
    QCOMPARE(cell(0, Way), QStringLiteral("快递"));
    QCOMPARE(cell(0, Receiver), QStringLiteral("林雨桐"));
    QCOMPARE(cell(0, Address), QStringLiteral("广东省广州市天河区天河路385号太古汇二座1201"));
    QCOMPARE(cell(1, Way), QStringLiteral("自取"));
    QCOMPARE(cell(1, Receiver), QString());
    QCOMPARE(cell(0, Pages) + "/" + cell(0, AddedPages) + "/" + cell(0, Sheets), QStringLiteral("30/4/17"));
    QCOMPARE(cell(1, Pages) + cell(1, AddedPages) + cell(1, Sheets), QString());
    QCOMPARE(cell(0, Urgent), QStringLiteral("否"));
    QCOMPARE(cell(1, Urgent), QStringLiteral("是"));
    QCOMPARE(model()->index(1, Urgent).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    QCOMPARE(cell(2, Urgent), QString());
    QCOMPARE(cell(4, Sent), QStringLiteral("是"));
    QCOMPARE(model()->index(4, Sent).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    QCOMPARE(cell(0, Sent), QStringLiteral("否"));
    QCOMPARE(cell(4, 18), QStringLiteral("原24寸换36寸"));
    QCOMPARE(cell(5, 19), QStringLiteral("客人自带两张"));
}

void TestSetProExpress::loadRewritesTheGoodsState()
{
    Product stale;
    stale.id = QStringLiteral("stale");
    ProductData::m_products = { stale };
    ProductData::m_printProducts = { stale, stale };
    openWindow();
    QCOMPARE(ids(ProductData::m_products), demoLineIds);
    QCOMPARE(ids(ProductData::m_printProducts), demoLineIds);
    const Product &sub = ProductData::m_products.at(3);
    QVERIFY(sub.isChild);
    QCOMPARE(sub.parent_goodname, QStringLiteral("全家福套餐"));
    QVERIFY(!ProductData::m_products.at(1).isChild);
    QVERIFY(ProductData::m_products.at(1).isexist);
}

void TestSetProExpress::ticksInTickOrderForSelfPickup()
{
    openWindow();
    click(6);
    click(0, 3);
    click(5, Tick);
    // Sub-items and a line already sent take no tick.
    click(2);
    click(4);
    // A second click takes a tick away, and its place in the order with it.
    click(1);
    click(1);
    QCOMPARE(tickedRows(), QList<int>({ 0, 5, 6 }));

    ScriptedMessageBoxes boxes;
    press("pb_oneself");
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems")).size(),
        1);
    const QJsonObject post
        = m_standin.server->firstRecordFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"));
    QCOMPARE(StandinProcess::fieldNames(post),
        QStringList({ "token", "shopid", "companyid", "order_photo_id", "orderid", "ordergoodsids", "uid" }));
    QCOMPARE(
        StandinProcess::fieldValue(post, QStringLiteral("ordergoodsids")), QStringLiteral("7005,7001,7004"));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("orderid")), QStringLiteral("O20240001"));

    QTRY_COMPARE(cell(0, Way), QStringLiteral("自取"));
    QCOMPARE(cell(0, Receiver), QString());
    QCOMPARE(tickedRows(), QList<int>());
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.shown().first().about);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("成功"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("已设为自取"));
}

void TestSetProExpress::allAndNone()
{
    openWindow();
    click(5);
    press("pb_all_sel");
    QCOMPARE(tickedRows(), QList<int>({ 0, 1, 5, 6 }));
    press("pb_express");
    SetExpressAddress *book = m_window->findChild<SetExpressAddress *>();
    QVERIFY(book);
    // "全选" ticks in table order.
    QCOMPARE(book->goodsIds, QStringList({ "7001", "7002", "7004", "7005" }));
    QCOMPARE(book->goodsNames, QStringList({ "婚纱精修相册", "全家福套餐", "入册精修", "电子相册U盘" }));
    book->close();

    press("pb_cancel_allsel");
    QCOMPARE(tickedRows(), QList<int>());
    click(6);
    QCOMPARE(tickedRows(), QList<int> { 6 });
}

void TestSetProExpress::nothingTicked()
{
    ScriptedMessageBoxes boxes;
    openWindow();
    press("pb_oneself");
    press("pb_express");
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("温馨提示"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("请选择产品"));
    QVERIFY(!m_window->findChild<SetExpressAddress *>());
    QTest::qWait(100);
    QVERIFY(m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"))
                .isEmpty());
}

void TestSetProExpress::expressThroughTheAddressBook()
{
    ScriptedMessageBoxes boxes;
    openWindow();
    click(6);
    click(1);
    press("pb_express");
    QPointer<SetExpressAddress> book = m_window->findChild<SetExpressAddress *>();
    QVERIFY(book);
    QVERIFY(book->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(book->goodsIds, QStringList({ "7005", "7002" }));
    auto *addresses = book->findChild<QTableView *>(QStringLiteral("tableView"));
    QTRY_COMPARE(addresses->model()->rowCount(), 3);
    const QRect second = addresses->visualRect(addresses->model()->index(1, 2));
    QTest::mouseClick(addresses->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_VERIFY(book.isNull());

    QTRY_COMPARE(cell(6, Way), QStringLiteral("快递"));
    QCOMPARE(cell(6, Receiver), QStringLiteral("张浩然"));
    QCOMPARE(cell(1, Way), QStringLiteral("快递"));
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("ordergoods")).size(), 2);
    QVERIFY(ProductData::m_products.at(6).isems);
}

void TestSetProExpress::failedLoadKeepsEverything_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("refused") << QByteArray(R"({"code":"0","message":"订单不存在"})")
                             << QStringList { "查询产品信息错误：订单不存在" } << 7;
    QTest::newRow("not JSON") << QByteArray("<html>500</html>") << QStringList() << 7;
    QTest::newRow("success without goods")
        << QByteArray(R"({"code":"1","message":""})") << QStringList() << 0;
}

void TestSetProExpress::failedLoadKeepsEverything()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, texts);
    QFETCH(int, rowsAfter);
    openWindow();
    click(0);
    m_standin.proxy->replaceAnswer(QStringLiteral("ordergoods"), answer);
    Config::url_query_change_product = m_standin.proxy->through(Config::url_query_change_product);
    ScriptedMessageBoxes boxes;
    m_window->slt_proReload();
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("ordergoods")).size(), 2);
    QTRY_VERIFY(settled());
    QCOMPARE(model()->rowCount(), rowsAfter);
    QStringList shown;
    for (const MessageBox::Request &box : boxes.shown())
        shown << box.text;
    QCOMPARE(shown, texts);
    QCOMPARE(ProductData::m_products.size(), rowsAfter);
    QCOMPARE(ProductData::m_printProducts.size(), rowsAfter);
    if (rowsAfter > 0)
        QCOMPARE(tickedRows(), QList<int> { 0 });
}

void TestSetProExpress::lateAnswerOfAnOlderLoadIsDropped()
{
    openWindow();
    m_standin.proxy->hold(QStringLiteral("ordergoods"));
    Config::url_query_change_product = m_standin.proxy->through(Config::url_query_change_product);
    m_window->slt_proReload();
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("ordergoods")), 1);
    // Between the two loads line 7001 goes to self pickup.
    click(0);
    ScriptedMessageBoxes boxes;
    press("pb_oneself");
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("ordergoods")), 2);

    QVERIFY(m_standin.proxy->release(QStringLiteral("ordergoods"), true));
    QTRY_COMPARE(cell(0, Way), QStringLiteral("自取"));
    QVERIFY(m_standin.proxy->release(QStringLiteral("ordergoods")));
    QTRY_VERIFY(settled());
    QCOMPARE(cell(0, Way), QStringLiteral("自取"));
    QVERIFY(!ProductData::m_products.first().isems);
}

// 自取 waits for its answer; one the server never gives ends with the time limit, and the
// button works again.
void TestSetProExpress::selfPickupPostedOncePerPress()
{
    const ShortTransferTimeout timeout(2000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    openWindow();
    click(6);
    Config::url_exp_oneselfpickuppost = silent.url();
    ScriptedMessageBoxes boxes;
    auto *oneself = m_window->findChild<QPushButton *>(QStringLiteral("pb_oneself"));
    press("pb_oneself");
    QVERIFY(!oneself->isEnabled());
    press("pb_oneself");
    QTRY_VERIFY_WITH_TIMEOUT(oneself->isEnabled(), 10000);
    QCOMPARE(silent.arrived(), 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 2 秒无应答"));
    // The answer may have been lost after the server stored the change: the goods were read again,
    // and the line is ticked anew.
    QTRY_VERIFY(settled());
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("ordergoods")).size(), 2);
    QCOMPARE(tickedRows(), QList<int>());
    click(6);

    m_standin.server->useForConfig();
    boxes.clear();
    press("pb_oneself");
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems")).size(),
        1);
    QTRY_COMPARE(cell(6, Way), QStringLiteral("自取"));
}

// The server stores the self pickup and answers after the client's limit: the table shows the line
// as the server holds it, not as it was before the press.
void TestSetProExpress::lostSelfPickupReadsTheGoodsAgain()
{
    const ShortTransferTimeout timeout(1000);
    QVERIFY(
        m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 2500));
    openWindow();
    QCOMPARE(cell(0, Way), QStringLiteral("快递"));
    click(0);
    ScriptedMessageBoxes boxes;
    press("pb_oneself");
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, Way), QStringLiteral("自取"), 10000);
    QVERIFY(!ProductData::m_products.first().isems);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    QTRY_VERIFY(m_window->findChild<QPushButton *>(QStringLiteral("pb_oneself"))->isEnabled());
    QCOMPARE(
        m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems")).size(),
        1);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 0));
}

void TestSetProExpress::goodsThatCannotTellKeepTheTable_data()
{
    QTest::addColumn<QByteArray>("goods");
    QTest::addColumn<QStringList>("errorBoxes"); // shown before the question, after the transfer error
    QTest::newRow("success without the goods") << QByteArray(R"({"code":"1"})") << QStringList();
    QTest::newRow("refused") << QByteArray(R"({"code":"0","message":"系统繁忙"})")
                             << QStringList { "查询产品信息错误：系统繁忙" };
    QTest::newRow("garbled") << QByteArray("<html>busy</html>") << QStringList();
}

// The goods read after a lost self pickup cannot tell (no list, refused, garbled): the table and the
// order's goods stay as they were and the window says it could not confirm, after the error if there
// was one. Its button then reads the goods again instead of sending, until a read tells.
void TestSetProExpress::goodsThatCannotTellKeepTheTable()
{
    QFETCH(QByteArray, goods);
    QFETCH(QStringList, errorBoxes);
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    CannedHttpServer cannotTellServer(200, goods);
    const QString goodsUrl = Config::url_query_change_product;
    losePickupWithLookup(cannotTellServer, boxes);
    if (QTest::currentTestFailed())
        return;
    const QList<Product> before = ProductData::m_products;
    const QStringList asked = QStringList(errorBoxes) << cannotTell("产品的取件方式");
    QCOMPARE(boxes.texts().mid(1), asked);
    QCOMPARE(model()->rowCount(), demoLineIds.size());
    QCOMPARE(cell(0, Way), QStringLiteral("快递"));
    QCOMPARE(ProductData::m_products.size(), before.size());
    QCOMPARE(tickedRows(), QList<int> { 0 });
    auto *oneself = m_window->findChild<QPushButton *>(QStringLiteral("pb_oneself"));
    QTRY_VERIFY(oneself->isEnabled());

    boxes.clear();
    press("pb_oneself");
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), asked, 10000);
    expectNothingMore();
    QCOMPARE(pickups(), 1);

    boxes.clear();
    Config::url_query_change_product = goodsUrl;
    press("pb_oneself");
    QTRY_COMPARE(cell(0, Way), QStringLiteral("自取"));
    expectNothingMore();
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(pickups(), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup));
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 0));
}

void TestSetProExpress::windowOpenedAgainKnowsIt_data()
{
    QTest::addColumn<bool>("lookupTells");
    QTest::addColumn<bool>("sendAnyway"); // the answer to the question the new window asks
    QTest::newRow("the goods read tells") << true << false;
    QTest::newRow("the goods read still cannot tell") << false << false;
    QTest::newRow("the goods read still cannot tell, sent anyway") << false << true;
}

// A self pickup whose answer is lost and whose goods read cannot tell; the employee says 稍后 and
// closes the window. Opened again, the window's first goods read is the lookup: told, the table shows
// the line as the server holds it; refused again, the window asks at once. No press asked that window
// for a self pickup, so 仍然提交 has nothing to send, and the change stays unknown.
void TestSetProExpress::windowOpenedAgainKnowsIt()
{
    QFETCH(bool, lookupTells);
    QFETCH(bool, sendAnyway);
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const QString goodsUrl = Config::url_query_change_product;
    losePickupWithLookup(refused, boxes);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(m_window->findChild<QPushButton *>(QStringLiteral("pb_oneself"))->isEnabled());
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());

    boxes.clear();
    boxes.answer(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    if (lookupTells) {
        Config::url_query_change_product = goodsUrl;
        openWindow();
        QCOMPARE(cell(0, Way), QStringLiteral("自取"));
        expectNothingMore();
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup));
    } else {
        openWindowWithoutWaitingForRows();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(),
            (QStringList { "查询产品信息错误：系统繁忙", cannotTell("产品的取件方式") }), 10000);
        expectNothingMore();
        QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup));
    }
    QCOMPARE(pickups(), 1);
}

// The goods read cannot tell; the employee, having checked the order, sends anyway: the same lines
// go to self pickup again and the table shows them so.
void TestSetProExpress::sendingAnywayIsTheEmployeesChoice()
{
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    QVERIFY(
        m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 2500));
    openWindow();
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    const QString goodsUrl = Config::url_query_change_product;
    Config::url_query_change_product = garbled.url();
    click(0);
    press("pb_oneself");
    QTRY_COMPARE(pickups(), 1);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    QCOMPARE(boxes.texts(),
        (QStringList { "网络请求错误\n服务器 1 秒无应答", cannotTell("产品的取件方式"), "已设为自取" }));
    QCOMPARE(pickups(), 2);
    QCOMPARE(StandinProcess::fieldValue(m_standin.server->lastRecordFor(
                                            QStringLiteral("Order"), QStringLiteral("set_order_goods_ems")),
                 QStringLiteral("ordergoodsids")),
        QStringLiteral("7001"));
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup));
    Config::url_query_change_product = goodsUrl;
    m_window->slt_proReload();
    QTRY_COMPARE(cell(0, Way), QStringLiteral("自取"));
}

// An address assignment is lost while a goods read of this window, sent before it, is still on its
// way. That read's goods say nothing of the assignment: a new address book's 确定 still looks up first,
// until a read sent after the loss tells.
void TestSetProExpress::goodsReadBeforeALostAssignmentDoNotTellIt()
{
    CannotTellAnswers boxes;
    openWindow();
    m_standin.proxy->hold(QStringLiteral("ordergoods"));
    Config::url_query_change_product = m_standin.proxy->through(Config::url_query_change_product);
    m_window->slt_proReload();
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("ordergoods")), 1);

    // The connection breaks once the assignment is sent: whether it was stored cannot be known.
    MisbehavingHttpServer broken(MisbehavingHttpServer::ResetAfterBody);
    Config::url_exp_proaddexppost = broken.url();
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    QPointer<SetExpressAddress> book = openBookFor();
    QVERIFY(book);
    const QString proxiedGoodsUrl = Config::url_query_change_product;
    Config::url_query_change_product = refused.url();
    const QStringList asked { "查询产品信息错误：系统繁忙", cannotTell("产品的快递地址") };
    book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().mid(1), asked, 10000);
    QCOMPARE(broken.arrived(), 1);
    QVERIFY(book->close());
    QTRY_VERIFY(book.isNull());

    QVERIFY(m_standin.proxy->release(QStringLiteral("ordergoods")));
    QTRY_VERIFY(settled());
    QCOMPARE(model()->rowCount(), demoLineIds.size());
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));

    boxes.clear();
    book = openBookFor();
    QVERIFY(book);
    book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), asked, 10000);
    QCOMPARE(broken.arrived(), 1);
    QVERIFY(book->close());
    QTRY_VERIFY(book.isNull());

    Config::url_query_change_product = proxiedGoodsUrl;
    m_window->slt_proReload();
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("ordergoods")), 1);
    QVERIFY(m_standin.proxy->release(QStringLiteral("ordergoods")));
    QTRY_VERIFY(settled());
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
}

void TestSetProExpress::lostAssignmentToldByThisWindowsReadIsNotSentAgain_data()
{
    QTest::addColumn<bool>("pressedAgain");
    QTest::newRow("the read after the loss") << false;
    QTest::newRow("the read of 确定 pressed again") << true;
}

// A book's assignment is lost and the book reads the goods to find out, right after the loss or for
// 确定 pressed again once a first read could not tell; a goods read of this window sent after the
// loss (as a self pickup's success sends one) answers first and tells. The book's own read then finds
// its assignment told: it goes as after a told loss, and sends nothing a second time.
void TestSetProExpress::lostAssignmentToldByThisWindowsReadIsNotSentAgain()
{
    QFETCH(bool, pressedAgain);
    CannotTellAnswers boxes;
    openWindow();
    MisbehavingHttpServer broken(MisbehavingHttpServer::ResetAfterBody);
    Config::url_exp_proaddexppost = broken.url();
    const QString goods = QStringLiteral("ordergoods");
    const QString proxiedGoodsUrl = m_standin.proxy->through(Config::url_query_change_product);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    m_standin.proxy->hold(goods);
    Config::url_query_change_product = pressedAgain ? refused.url() : proxiedGoodsUrl;
    QPointer<SetExpressAddress> book = openBookFor();
    QVERIFY(book);
    auto *confirm = book->findChild<QPushButton *>(QStringLiteral("pb_submit"));
    confirm->click();
    if (pressedAgain) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().mid(1),
            (QStringList { "查询产品信息错误：系统繁忙", cannotTell("产品的快递地址") }), 10000);
        Config::url_query_change_product = proxiedGoodsUrl;
        confirm->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_standin.proxy->waiting(goods), 1, 10000);
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));

    m_window->slt_proReload();
    QTRY_COMPARE(m_standin.proxy->waiting(goods), 2);
    QVERIFY(m_standin.proxy->release(goods, true));
    QTRY_VERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
    QVERIFY(m_standin.proxy->release(goods));
    QTRY_VERIFY(book.isNull() || broken.arrived() > 1);
    expectNothingMore();
    QCOMPARE(broken.arrived(), 1);
    QTRY_VERIFY(book.isNull());
}

void TestSetProExpress::lostAssignmentToldWhileTheBookAsksIsNotSentAgain_data()
{
    QTest::addColumn<int>("choice"); // the answer to the book's question
    QTest::newRow("重新查询") << int(QMessageBox::Yes);
    QTest::newRow("稍后, then 确定 again") << int(QMessageBox::No);
    QTest::newRow("仍然提交") << int(QMessageBox::Ignore);
}

// A book's assignment is lost and its goods read is refused, so the book asks. While the question is
// up this window reads the goods and tells the assignment. Whatever the employee answers, the book
// goes as after a told loss and sends nothing a second time; a book opened again for the same lines
// then assigns at once.
void TestSetProExpress::lostAssignmentToldWhileTheBookAsksIsNotSentAgain()
{
    QFETCH(int, choice);
    openWindow();
    LostAssignmentRoad road;
    bool toldMeanwhile = false;
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::StandardButton(choice));
    boxes.whileAsking(1, [&] {
        Config::url_query_change_product = road.goodsUrl;
        m_window->slt_proReload();
        toldMeanwhile = runAsABoxUntil(
            [] { return !UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment); });
    });
    QPointer<SetExpressAddress> book = openBookFor();
    QVERIFY(book);
    auto *confirm = book->findChild<QPushButton *>(QStringLiteral("pb_submit"));
    confirm->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.questions(), 1, 10000);
    QVERIFY(toldMeanwhile);
    if (choice == QMessageBox::No && book)
        confirm->click();
    QTRY_VERIFY_WITH_TIMEOUT(book.isNull() || road.broken.arrived() > 1, 10000);
    expectNothingMore();
    QCOMPARE(road.broken.arrived(), 1);
    QVERIFY(book.isNull());
    QCOMPARE(boxes.texts().last(), QStringLiteral("服务器未及时应答，已重新读取产品的快递信息，请核对。"));
    QCOMPARE(boxes.questions(), 1);

    // Shown to the employee, the told assignment holds back no later book.
    Config::url_exp_proaddexppost = road.assignmentUrl;
    book = openBookFor();
    QVERIFY(book);
    book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_VERIFY(book.isNull());
    QCOMPARE(assignments(), 1);
}

void TestSetProExpress::lostAssignmentOfTheLinesIsShownByTheirNextBook_data()
{
    QTest::addColumn<QList<int>>("lostTicks"); // the rows ticked for the book whose assignment is lost
    QTest::addColumn<QList<int>>("againTicks"); // the rows ticked for the next book of those lines
    QTest::addColumn<bool>("toldByAnotherBook"); // a book for other lines reads the goods in between
    QTest::newRow("the same lines ticked in another order")
        << QList<int> { 6, 0 } << QList<int> { 0, 6 } << false;
    QTest::newRow("told by the read of a book whose own assignment is refused")
        << QList<int> { 6 } << QList<int> { 6 } << true;
}

// A book's assignment is lost, its goods read is refused, the employee says 稍后 and closes the book;
// this window's table still shows the lines as before. A book for other lines may read the goods in
// between and tell the lost assignment, its own assignment then refused, so that nothing reads this
// window's goods again. The next book for the lost lines, however they are ticked, does not send
// their assignment a second time: it shows what the server holds, as after a told loss; the book
// after it assigns.
void TestSetProExpress::lostAssignmentOfTheLinesIsShownByTheirNextBook()
{
    QFETCH(QList<int>, lostTicks);
    QFETCH(QList<int>, againTicks);
    QFETCH(bool, toldByAnotherBook);
    CannotTellAnswers boxes;
    openWindow();
    const auto confirm = [](SetExpressAddress *book) {
        book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    };
    LostAssignmentRoad road;

    QPointer<SetExpressAddress> book = openBookFor(lostTicks);
    QVERIFY(book);
    confirm(book);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().mid(1),
        (QStringList { "查询产品信息错误：系统繁忙", cannotTell("产品的快递地址") }), 10000);
    QCOMPARE(road.broken.arrived(), 1);
    QVERIFY(book->close());
    QTRY_VERIFY(book.isNull());
    Config::url_query_change_product = road.goodsUrl;

    CannedHttpServer shipped(200, QByteArray(R"({"code":"0","message":"该产品已发货"})"));
    if (toldByAnotherBook) {
        Config::url_exp_proaddexppost = shipped.url();
        boxes.clear();
        book = openBookFor({ 0 });
        QVERIFY(book);
        confirm(book);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList { "该产品已发货" }, 10000);
        QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
        QVERIFY(book->close());
        QTRY_VERIFY(book.isNull());
    }

    Config::url_exp_proaddexppost = road.assignmentUrl;
    boxes.clear();
    book = openBookFor(againTicks);
    QVERIFY(book);
    confirm(book);
    QTRY_VERIFY_WITH_TIMEOUT(book.isNull() || assignments() > 0, 10000);
    expectNothingMore();
    QCOMPARE(assignments(), 0);
    QCOMPARE(boxes.texts(), QStringList { "服务器未及时应答，已重新读取产品的快递信息，请核对。" });
    QTRY_VERIFY(book.isNull());
    QTRY_VERIFY(settled());

    // Shown, the lines take the next book's assignment.
    book = openBookFor(againTicks);
    QVERIFY(book);
    confirm(book);
    QTRY_COMPARE(assignments(), 1);
    QTRY_VERIFY(book.isNull());
}

// Closed while its self pickup is on its way, the window stays until the answer is in and handled.
void TestSetProExpress::closingWhileSelfPickupIsOnItsWay()
{
    m_standin.proxy->hold(QStringLiteral("set_order_goods_ems"));
    Config::url_exp_oneselfpickuppost = m_standin.proxy->through(Config::url_exp_oneselfpickuppost);
    openWindow();
    click(0);
    ScriptedMessageBoxes boxes;
    press("pb_oneself");
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("set_order_goods_ems")), 1);
    QVERIFY(!m_window->close());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(m_window && m_window->isVisible());

    QVERIFY(m_standin.proxy->release(QStringLiteral("set_order_goods_ems")));
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("已设为自取"));
    QTRY_COMPARE(cell(0, Way), QStringLiteral("自取"));
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());
}

QTEST_MAIN(TestSetProExpress)
#include "tst_setproexpress.moc"
