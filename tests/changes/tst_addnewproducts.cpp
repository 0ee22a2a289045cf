#include "changes/addnewproducts.h"
#include "changes/changeproducts.h"
#include "changestest.h"
#include "core/unconfirmedchanges.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

class TestAddNewProducts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingSearchesPageOne();
    void pagingBeforeAnyReply();
    void paging_data();
    void paging();
    void typeKeepsThePage();
    void stockRule_data();
    void stockRule();
    void addPostsOneItemAtATime();
    void refusedAdd();
    void unreadableAddReplyFreesTheWindow();
    void lateAddAnswerIsCheckedBeforeTheNextAdd();
    void goodsThatCannotTellKeepAddingClosed_data();
    void goodsThatCannotTellKeepAddingClosed();
    void dialogOpenedAgainLooksUpBeforeAdding_data();
    void dialogOpenedAgainLooksUpBeforeAdding();
    void addingAnywayIsTheEmployeesChoice();
    void addSettledInTheChangeWindowIsToldBeforeTheNextAdd_data();
    void addSettledInTheChangeWindowIsToldBeforeTheNextAdd();
    void anotherItemAddedAnywayLeavesTheLostAddUnknown();
    void emptyResultKeepsBlankRows();
    void keywordIsSentExactly();
    void everyCloseAsksForARefresh();

private:
    AddNewProducts *openDialog();
    QTableWidget *table() const { return m_dialog->findChild<QTableWidget *>("tableWidget"); }
    QString message() const { return m_dialog->findChild<QLabel *>("lb_message")->text(); }
    QPushButton *addButton(const QString &name) const;
    QList<QJsonObject> searches() const { return m_server->recordsFor("order", "searchgood"); }
    void waitForSearches(int count);
    void waitForRows();
    void openDialogAndLoseAnAdd(const QString &name);

    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    QPointer<AddNewProducts> m_dialog;
    std::unique_ptr<CannedHttpServer> m_refusedGoods;
};

void TestAddNewProducts::init()
{
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    openDemoOrder();
    UnconfirmedChanges::clear();
}

void TestAddNewProducts::cleanup()
{
    delete m_dialog.data();
    m_refusedGoods.reset();
    m_boxes.reset();
    m_server.reset();
}

AddNewProducts *TestAddNewProducts::openDialog()
{
    m_dialog = new AddNewProducts(nullptr);
    m_dialog->show();
    return m_dialog;
}

void TestAddNewProducts::waitForSearches(int count)
{
    QTRY_COMPARE(searches().size(), count);
}

void TestAddNewProducts::waitForRows()
{
    QTRY_VERIFY(table()->rowCount() > 0 && table()->item(0, 0));
}

QPushButton *TestAddNewProducts::addButton(const QString &name) const
{
    for (int row = 0; row < table()->rowCount(); ++row) {
        auto *button = qobject_cast<QPushButton *>(table()->cellWidget(row, 5));
        if (button && table()->item(row, 1)->text() == name)
            return button;
    }
    return nullptr;
}

void TestAddNewProducts::openingSearchesPageOne()
{
    openDialog();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("新增产品"));
    waitForSearches(1);
    const QJsonObject search = searches().first();
    QCOMPARE(StandinProcess::fieldNames(search),
        QStringList({ "token", "shopid", "companyid", "page", "page_number", "goodtypeid", "order_photo_id",
            "orderid", "searchtype", "keyword" }));
    QCOMPARE(StandinProcess::fieldValue(search, "page"), QStringLiteral("1"));
    QCOMPARE(StandinProcess::fieldValue(search, "page_number"), QStringLiteral("20"));
    QCOMPARE(StandinProcess::fieldValue(search, "goodtypeid"), QString());
    QCOMPARE(StandinProcess::fieldValue(search, "searchtype"), QStringLiteral("1"));
    QCOMPARE(StandinProcess::fieldValue(search, "orderid"), QStringLiteral("O20240001"));
    waitForRows();
    QCOMPARE(table()->rowCount(), 20);
    QCOMPARE(m_dialog->findChild<QLabel *>("lb_allpage")->text(), QStringLiteral("/2"));
    auto *strip = m_dialog->findChild<QListWidget *>("typeListWidget");
    QCOMPARE(strip->count(), 8);
    QCOMPARE(strip->item(0)->text(), QStringLiteral("全部"));
    QVERIFY(strip->item(0)->isSelected());
}

void TestAddNewProducts::pagingBeforeAnyReply()
{
    // Before the first reply the window knows of no page: the last page is 0, the next one 1.
    openDialog();
    m_dialog->findChild<QPushButton *>("pb_lastpage")->click();
    QCOMPARE(m_dialog->findChild<QLineEdit *>("le_numpage")->text(), QStringLiteral("0"));
    m_dialog->findChild<QPushButton *>("pb_nextpage")->click();
    QCOMPARE(m_dialog->findChild<QLineEdit *>("le_numpage")->text(), QStringLiteral("1"));
    waitForSearches(3);
}

void TestAddNewProducts::paging_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("requested");
    QTest::newRow("previous on the first") << "1"
                                           << "pb_prepage"
                                           << "1";
    QTest::newRow("previous") << "2"
                              << "pb_prepage"
                              << "1";
    QTest::newRow("previous of an empty field") << ""
                                                << "pb_prepage"
                                                << "1";
    QTest::newRow("next") << "1"
                          << "pb_nextpage"
                          << "2";
    QTest::newRow("next on the last wraps") << "2"
                                            << "pb_nextpage"
                                            << "1";
    QTest::newRow("last") << "1"
                          << "pb_lastpage"
                          << "2";
    QTest::newRow("first") << "2"
                           << "pb_firstpage"
                           << "1";
    QTest::newRow("search with an empty field") << ""
                                                << "searchButton"
                                                << "";
}

void TestAddNewProducts::paging()
{
    QFETCH(QString, shown);
    QFETCH(QString, button);
    QFETCH(QString, requested);
    openDialog();
    waitForRows();
    m_dialog->findChild<QLineEdit *>("le_numpage")->setText(shown);
    m_dialog->findChild<QPushButton *>(button)->click();
    waitForSearches(2);
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "page"), requested);
}

void TestAddNewProducts::typeKeepsThePage()
{
    openDialog();
    waitForRows();
    m_dialog->findChild<QLineEdit *>("le_numpage")->setText(QStringLiteral("3"));
    auto *strip = m_dialog->findChild<QListWidget *>("typeListWidget");
    emit strip->clicked(strip->model()->index(3, 0));
    waitForSearches(2);
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "page"), QStringLiteral("3"));
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "goodtypeid"), QStringLiteral("36"));
    QTRY_VERIFY(strip->count() == 8 && strip->item(3)->isSelected());
}

void TestAddNewProducts::stockRule_data()
{
    QTest::addColumn<QString>("stockSwitch");
    QTest::addColumn<bool>("outOfStockOffered");
    QTest::newRow("stock counts") << "1" << false;
    QTest::newRow("stock ignored") << "0" << true;
}

void TestAddNewProducts::stockRule()
{
    QFETCH(QString, stockSwitch);
    QFETCH(bool, outOfStockOffered);
    QTemporaryDir data;
    m_server = std::make_unique<StandinProcess>(demoDataWith(data, "catalogue", "isstock", stockSwitch));
    m_server->useForConfig();

    openDialog();
    waitForRows();
    // "14寸皮质相册" has stock "0", "10寸精装相册" some.
    QCOMPARE(table()->item(3, 4)->text(), QStringLiteral("0"));
    QCOMPARE(table()->cellWidget(3, 5) != nullptr, outOfStockOffered);
    QVERIFY(addButton(QStringLiteral("10寸精装相册")));

    // Packages with sub-items: each sub-item has its own row and its own button, whatever its stock.
    auto *strip = m_dialog->findChild<QListWidget *>("typeListWidget");
    emit strip->clicked(strip->model()->index(6, 0));
    QTRY_COMPARE(table()->rowCount(), 9);
    QCOMPARE(table()->item(2, 1)->text(), QStringLiteral("-->8寸桌面摆台"));
    QCOMPARE(table()->item(2, 4)->text(), QStringLiteral("0"));
    auto *child = qobject_cast<QPushButton *>(table()->cellWidget(2, 5));
    QVERIFY(child);
    QCOMPARE(child->property("itemname").toString(), QStringLiteral("8寸桌面摆台"));
    QCOMPARE(child->property("itemid").toString(), QStringLiteral("6312"));
}

void TestAddNewProducts::addPostsOneItemAtATime()
{
    openDialog();
    waitForRows();
    QPushButton *first = addButton(QStringLiteral("10寸精装相册"));
    QPushButton *second = addButton(QStringLiteral("8寸纪念相册"));
    first->click();
    QCOMPARE(message(), QStringLiteral("提交中..."));
    second->click();
    QTRY_COMPARE(message(), QStringLiteral("10寸精装相册 提交成功..."));
    const QList<QJsonObject> adds = m_server->recordsFor("order", "addgoods_post");
    QCOMPARE(adds.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(adds.first()),
        QStringList({ "token", "order_photo_id", "order_sample_infoid", "uid", "shopid", "ids", "companyid",
            "ispage" }));
    QCOMPARE(StandinProcess::fieldValue(adds.first(), "ids"), QStringLiteral("[\"602\"]"));
    QVERIFY(adds.first().value("body").toString().contains(QStringLiteral("&ids=%5B%22602%22%5D&")));
    QCOMPARE(StandinProcess::fieldValue(adds.first(), "ispage"), QStringLiteral("1"));

    second->click();
    QTRY_COMPARE(message(), QStringLiteral("8寸纪念相册 提交成功..."));
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestAddNewProducts::refusedAdd()
{
    openDialog();
    waitForRows();
    auto *strip = m_dialog->findChild<QListWidget *>("typeListWidget");
    emit strip->clicked(strip->model()->index(6, 0));
    QTRY_COMPARE(table()->rowCount(), 9);
    qobject_cast<QPushButton *>(table()->cellWidget(2, 5))->click();
    QTRY_COMPARE(message(), QStringLiteral("8寸桌面摆台  库存不足"));
    QCOMPARE(shownTexts(m_boxes->shown()), QStringList({ "警告|提交错误：库存不足" }));
}

void TestAddNewProducts::unreadableAddReplyFreesTheWindow()
{
    CannedHttpServer canned(200, "<html>busy</html>");
    openDialog();
    waitForRows();
    Config::url_submit_new_product = canned.url();
    addButton(QStringLiteral("10寸精装相册"))->click();
    QTRY_COMPARE(message(), QStringLiteral("10寸精装相册 提交失败..."));
    QVERIFY(m_boxes->shown().isEmpty());
    addButton(QStringLiteral("8寸纪念相册"))->click();
    QCOMPARE(message(), QStringLiteral("提交中..."));
    QTRY_COMPARE(message(), QStringLiteral("8寸纪念相册 提交失败..."));
}

// The server stores the add and answers after the client's limit: the window asks the order's
// goods before another add can be sent, says what the order now holds and has the change window
// read them too.
void TestAddNewProducts::lateAddAnswerIsCheckedBeforeTheNextAdd()
{
    const ShortTransferTimeout timeout(2000);
    openDialog();
    waitForRows();
    QSignalSpy refresh(m_dialog.data(), &AddNewProducts::refreshNewProducts);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 10000));
    // The order's goods come slowly too: the second press below falls while they are read.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("ordergoods2"), 1000));
    QPushButton *album = addButton(QStringLiteral("8寸纪念相册"));
    QVERIFY(album);
    album->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    album->click();
    QTRY_COMPARE(message(), QStringLiteral("8寸纪念相册 未收到答复，新增加产品中现有此产品 1 件"));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QCOMPARE(m_server->recordsFor("order", "ordergoods2").size(), 1);
    QCOMPARE(refresh.size(), 1);

    // Knowing what the order holds, the employee may add it again.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 0));
    album->click();
    QTRY_COMPARE(message(), QStringLiteral("8寸纪念相册 提交成功..."));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
    QCOMPARE(m_boxes->shown().size(), 1);
}

void TestAddNewProducts::goodsThatCannotTellKeepAddingClosed_data()
{
    QTest::addColumn<QByteArray>("goods"); // "ID" stands for the item's catalogue id
    QTest::addColumn<QString>("word");
    const QString unknown = QStringLiteral("8寸纪念相册 未收到答复，添加前将先查询订单产品");
    QTest::newRow("refused") << QByteArray(R"({"code":"0","message":"系统繁忙"})") << unknown;
    QTest::newRow("garbled") << QByteArray("<html>busy</html>") << unknown;
    QTest::newRow("success without goods") << QByteArray(R"({"code":"1"})") << unknown;
    QTest::newRow("no added goods list")
        << QByteArray(R"({"code":"1","order":{"ordergoods0":[]}})") << unknown;
    QTest::newRow("id as a number") << QByteArray(R"({"code":"1","order":{"ordergoods2":[{"goodid":ID}]}})")
                                    << QStringLiteral("8寸纪念相册 未收到答复，新增加产品中现有此产品 1 件");
}

// The server stores the add and its answer is lost; the order's goods read to find out cannot tell
// what it holds. The window says so, tells no count and asks how to go on; "稍后" keeps adding
// closed until a lookup tells, so nothing is added twice. A count it tells is the server's, ids
// written as numbers included.
void TestAddNewProducts::goodsThatCannotTellKeepAddingClosed()
{
    QFETCH(QByteArray, goods);
    QFETCH(QString, word);
    const ShortTransferTimeout timeout(1000);
    openDialog();
    waitForRows();
    QPushButton *album = addButton(QStringLiteral("8寸纪念相册"));
    QVERIFY(album);
    goods.replace("ID", album->property("itemid").toString().toLatin1());
    CannedHttpServer shaped(200, goods);
    Config::url_query_order_allproduct = shaped.url();
    const bool refused = goods.contains(R"("code":"0")");
    const QString question = "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("新增产品"));
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 2500));
    m_boxes->answerNext(QMessageBox::Yes);
    if (refused)
        m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    album->click();
    QTRY_COMPARE_WITH_TIMEOUT(message(), word, 10000);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    if (word.endsWith(QStringLiteral("件"))) {
        QCOMPARE(m_boxes->shown().size(), 1);
        return;
    }
    QCOMPARE(shownTexts(m_boxes->shown()).last(), question);
    m_boxes->clear();
    if (refused)
        m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    album->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()).value(m_boxes->shown().size() - 1), question, 10000);
    expectNothingMore(200);
    QCOMPARE(message(), word);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
}

// A dialog opened; the stand-in stores its add of `name` and answers after the client's limit; the
// order's goods, read to find out, are refused until the test points Config at the stand-in again.
// The employee answers the question "稍后".
void TestAddNewProducts::openDialogAndLoseAnAdd(const QString &name)
{
    openDialog();
    waitForRows();
    m_refusedGoods
        = std::make_unique<CannedHttpServer>(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    Config::url_query_order_allproduct = m_refusedGoods->url();
    QPushButton *item = addButton(name);
    QVERIFY(item);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 2500));
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    item->click();
    // The add on its way keeps its delay; later ones are answered at once.
    QTRY_COMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes->shown().size() >= 2, 10000);
    expectNothingMore(300);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
}

void TestAddNewProducts::dialogOpenedAgainLooksUpBeforeAdding_data()
{
    QTest::addColumn<bool>("lookupTells");
    QTest::newRow("the lookup still refused") << false;
    QTest::newRow("the lookup tells") << true;
}

// A lost add whose check could not tell; the dialog closed and a new one opened. What was lost
// belongs to the order: the same 添加 in the new dialog looks the order's goods up instead of adding
// again, so the server holds one line of the item.
void TestAddNewProducts::dialogOpenedAgainLooksUpBeforeAdding()
{
    QFETCH(bool, lookupTells);
    const ShortTransferTimeout timeout(1000);
    const QString album = QStringLiteral("8寸纪念相册");
    openDialogAndLoseAnAdd(album);
    QVERIFY(m_dialog->close());
    delete m_dialog.data();

    if (lookupTells)
        m_server->useForConfig();
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    openDialog();
    waitForRows();
    addButton(album)->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        message() != QStringLiteral("提交中...") && !message().contains(QStringLiteral("正在查询")), 10000);
    expectNothingMore(300);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    if (lookupTells) {
        QCOMPARE(message(), QStringLiteral("8寸纪念相册 未收到答复，新增加产品中现有此产品 1 件"));
        QVERIFY(m_boxes->shown().isEmpty());
        QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
        // Told what the order holds, the employee may add it again.
        addButton(album)->click();
        QTRY_COMPARE(message(), QStringLiteral("8寸纪念相册 提交成功..."));
        QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
        return;
    }
    QCOMPARE(shownTexts(m_boxes->shown()),
        QStringList({ "警告|查询错误：系统繁忙", "提示|" + UnconfirmedChanges::cannotTellText("新增产品") }));
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
}

// The order's goods cannot tell; the employee, having checked the order in the studio's own system,
// adds anyway: the question says plainly the item may then be added twice, and it is added again.
void TestAddNewProducts::addingAnywayIsTheEmployeesChoice()
{
    const ShortTransferTimeout timeout(1000);
    openDialog();
    waitForRows();
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    Config::url_query_order_allproduct = garbled.url();
    QPushButton *album = addButton(QStringLiteral("8寸纪念相册"));
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 2500));
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ignore);
    album->click();
    QTRY_COMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("addgoods_post"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 2, 10000);
    const MessageBox::Request question = m_boxes->shown().at(1);
    QCOMPARE(question.text, UnconfirmedChanges::cannotTellText(QStringLiteral("新增产品")));
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("8寸纪念相册 提交成功..."), 10000);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
}

void TestAddNewProducts::addSettledInTheChangeWindowIsToldBeforeTheNextAdd_data()
{
    QTest::addColumn<bool>("reopened");
    QTest::newRow("the dialog left open") << false;
    QTest::newRow("closed and opened again") << true;
}

// A lost add whose check could not tell, "稍后"; 增删改 is opened, and its goods read shows the stored
// line and so settles the add. What the dialog said holds: the next 添加 of the item shows the
// server's count of it and adds nothing; only the one after it adds the item a second time.
void TestAddNewProducts::addSettledInTheChangeWindowIsToldBeforeTheNextAdd()
{
    QFETCH(bool, reopened);
    const ShortTransferTimeout timeout(1000);
    const QString album = QStringLiteral("8寸纪念相册");
    openDialogAndLoseAnAdd(album);
    QCOMPARE(message(), album + QStringLiteral(" 未收到答复，添加前将先查询订单产品"));
    if (reopened) {
        QVERIFY(m_dialog->close());
        delete m_dialog.data();
    }

    m_server->useForConfig();
    auto changes = std::make_unique<ChangeProducts>(nullptr);
    changes->show();
    QTRY_COMPARE(changes->findChild<QTableWidget *>("tableWidget_new")->rowCount(), 2);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
    changes.reset();

    if (reopened) {
        openDialog();
        waitForRows();
    }
    m_boxes->clear();
    addButton(album)->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        message() != QStringLiteral("提交中...") && !message().contains(QStringLiteral("正在查询")), 10000);
    QCOMPARE(message(), album + QStringLiteral(" 未收到答复，新增加产品中现有此产品 1 件"));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QVERIFY(m_boxes->shown().isEmpty());

    // Told what the order holds, the employee may add it again.
    addButton(album)->click();
    QTRY_COMPARE(message(), album + QStringLiteral(" 提交成功..."));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
}

// A lost add whose check could not tell, "稍后"; 添加 of another item reads the goods, which still
// cannot tell, and the employee adds that item anyway. Only that item goes out: the album's lost add
// stays unknown, and its next 添加 shows the server's count of it instead of adding it a second time.
void TestAddNewProducts::anotherItemAddedAnywayLeavesTheLostAddUnknown()
{
    const ShortTransferTimeout timeout(1000);
    const QString album = QStringLiteral("8寸纪念相册");
    const QString frame = QStringLiteral("10寸精装相册");
    openDialogAndLoseAnAdd(album);
    const QString albumId = addButton(album)->property("itemid").toString();
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ignore);
    addButton(frame)->click();
    QTRY_COMPARE_WITH_TIMEOUT(message(), frame + QStringLiteral(" 提交成功..."), 10000);
    QCOMPARE(shownTexts(m_boxes->shown()),
        QStringList({ "警告|查询错误：系统繁忙", "提示|" + UnconfirmedChanges::cannotTellText("新增产品") }));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::ProductAdded, albumId));

    m_server->useForConfig();
    m_boxes->clear();
    addButton(album)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        message(), album + QStringLiteral(" 未收到答复，新增加产品中现有此产品 1 件"), 10000);
    expectNothingMore(300);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 2);
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestAddNewProducts::emptyResultKeepsBlankRows()
{
    openDialog();
    waitForRows();
    m_dialog->findChild<QLineEdit *>("lineEdit")->setText(QStringLiteral("没有这种产品"));
    m_dialog->findChild<QPushButton *>("searchButton")->click();
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ "提示|没有查询到任何产品" }));
    QCOMPARE(table()->rowCount(), 20);
    QVERIFY(!table()->item(0, 0));
    QVERIFY(!table()->cellWidget(0, 5));
    QCOMPARE(table()->horizontalHeaderItem(5)->text(), QStringLiteral("操作"));
}

void TestAddNewProducts::keywordIsSentExactly()
{
    openDialog();
    waitForRows();
    m_dialog->findChild<QComboBox *>("comboBox")->setCurrentIndex(1);
    m_dialog->findChild<QLineEdit *>("lineEdit")->setText(QStringLiteral("XC-10 &page=9+%"));
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    QTest::keyClick(m_dialog->findChild<QLineEdit *>("lineEdit"), Qt::Key_Return);
    waitForSearches(2);
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "keyword"), QStringLiteral("XC-10 &page=9+%"));
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "searchtype"), QStringLiteral("2"));
    QCOMPARE(StandinProcess::fieldValue(searches().last(), "page"), QStringLiteral("1"));
}

void TestAddNewProducts::everyCloseAsksForARefresh()
{
    openDialog();
    QSignalSpy refresh(m_dialog.data(), &AddNewProducts::refreshNewProducts);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QVERIFY(!m_dialog->isVisible());
    m_dialog->show();
    m_dialog->close();
    QCOMPARE(refresh.size(), 2);
    QVERIFY(m_dialog);
}

QTEST_MAIN(TestAddNewProducts)
#include "tst_addnewproducts.moc"
