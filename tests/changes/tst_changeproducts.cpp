#include "../delivery/holdingproxy.h"
#include "changes/addnewproducts.h"
#include "changes/changeproducts.h"
#include "changes/remarkeditor.h"
#include "changes/replaceoldproduct.h"
#include "changestest.h"
#include "core/mycombobox.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

class TestChangeProducts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openSequence();
    void emptyRowsBeforeTheFirstReplyOfferNothing();
    void tablesShowTheThreeLists();
    void actionCellsOnlyOnMatchingPackageLines_data();
    void actionCellsOnlyOnMatchingPackageLines();
    void takeOutBodyAndOneChangeAtATime();
    void putBackAndDeleteBodies_data();
    void putBackAndDeleteBodies();
    void refusedTakeOutFreesTheNextClick();
    void silentTakeOutFreesTheNextClick();
    void lateChangeAnswerShowsWhatTheServerHolds_data();
    void lateChangeAnswerShowsWhatTheServerHolds();
    void unreadGoodsAfterALostChangeAreReadBeforeTheNext_data();
    void unreadGoodsAfterALostChangeAreReadBeforeTheNext();
    void lostAddIsLookedUpBeforeTheNextChange();
    void takeOutSentAnywayLeavesALostAddUnknown();
    void goodsReadSentBeforeALostChangeDoesNotSettleIt();
    void windowOpenedAgainKnowsItsGoodsAreUnconfirmed();
    void replacementToldWhileTheDialogAsksIsNotSentAgain_data();
    void replacementToldWhileTheDialogAsksIsNotSentAgain();
    void tablesBehindAReplacementToldElsewhereAreReadBeforeTheNextChange();
    void pressOfTablesBehindWhoseReadIsRefusedAsksNothing();
    void sentAnywayAfterAnotherWindowToldIsNotActedOn();
    void answerOnceItsOwnReadListedTheGoodsIsReadOrSaid_data();
    void answerOnceItsOwnReadListedTheGoodsIsReadOrSaid();
    void ownReadOnItsWayWhileAnotherWindowTellsLeavesTheTablesInDoubt_data();
    void ownReadOnItsWayWhileAnotherWindowTellsLeavesTheTablesInDoubt();
    void lateCountOrRemarkAnswerReadsTheGoodsAgain_data();
    void lateCountOrRemarkAnswerReadsTheGoodsAgain();
    void dialogsGoWithTheWindow();
    void lateDialogAnswerShowsInTheWindow_data();
    void lateDialogAnswerShowsInTheWindow();
    void replaceNamesTheClickedLine();
    void remarkGoesToTheLineItWasOpenedFor();
    void remarkForALineThatIsGoneIsDropped();
    void serviceCountEditorPostsAndIsNotLeaked();
    void confirmHandsBackPackageAndAddedLines();
    void closingWhileAChangeIsOnItsWay_data();
    void closingWhileAChangeIsOnItsWay();
    void failureAfterTheWindowClosedShowsNothing();
    void paymentCells_data();
    void paymentCells();
    void paymentRecordsAndChildName_data();
    void paymentRecordsAndChildName();
    void sizesFollowTheScreen();
    void smallScreensShowTheActionColumns_data();
    void smallScreensShowTheActionColumns();

private:
    ChangeProducts *openWindow();
    ChangeProducts *openLoadedWindow();
    QTableWidget *table(ChangeProducts *window, const char *name) const
    {
        return window->findChild<QTableWidget *>(QLatin1String(name));
    }
    QString cell(QTableWidget *table, int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    void click(QTableWidget *table, int row, int column)
    {
        emit table->itemClicked(table->item(row, column));
    }
    ChangeProducts *offlineWindow();
    AddNewProducts *openAddDialog(ChangeProducts *window);
    QPushButton *catalogueButton(AddNewProducts *dialog, const QString &name);
    void openAddDialogAndLoseAnAdd(ChangeProducts *window, const QString &name, AddNewProducts **dialog);
    QPointer<ReplaceOldProduct> openFrameReplacement(ChangeProducts *window);
    void loseReplacementUnread(ChangeProducts *window, bool stored);
    QPointer<ChangeProducts> windowWithALostReplacement(bool stored, QString *goodsUrl);
    void expectTheLineReadNotReplacedAgain(ChangeProducts *window);
    int replacements() const { return m_server->recordsFor("order", "replacegood").size(); }
    int takeOuts() const { return m_server->recordsFor("order", "changegoods").size(); }
    void loseTakeOut(ChangeProducts *window);

    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<CannedHttpServer> m_refusedGoods;
};

namespace
{
// Stands in for the requirement editor: keeps what it was opened with.
struct RecordingEditor {
    QStringList texts;
    RemarkEditor::Accepted accepted;
    void install()
    {
        RemarkEditor::setOpener([this](const QString &text, RemarkEditor::Accepted onAccepted) {
            texts.append(text);
            accepted = std::move(onAccepted);
            return static_cast<QWidget *>(nullptr);
        });
    }
};

void addCatalogueItem(const QString &name)
{
    AddNewProducts *dialog = nullptr;
    for (AddNewProducts *candidate : topLevels<AddNewProducts>())
        dialog = candidate;
    QVERIFY(dialog);
    auto *items = dialog->findChild<QTableWidget *>("tableWidget");
    QTRY_VERIFY(items->rowCount() > 0);
    for (int row = 0; row < items->rowCount(); ++row) {
        auto *button = qobject_cast<QPushButton *>(items->cellWidget(row, 5));
        if (button && button->property("itemname").toString() == name) {
            button->click();
            QTRY_VERIFY(
                dialog->findChild<QLabel *>("lb_message")->text().endsWith(QStringLiteral("提交成功...")));
            dialog->close();
            return;
        }
    }
    QFAIL("catalogue item not listed");
}
} // namespace

void TestChangeProducts::init()
{
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    openDemoOrder();
    UnconfirmedChanges::clear();
    ProductData::oid.clear();
    RemarkEditor::setOpener(nullptr);
}

void TestChangeProducts::cleanup()
{
    deleteTopLevels<ReplaceOldProduct>();
    deleteTopLevels<ChangeProducts>();
    deleteTopLevels<AddNewProducts>();
    m_refusedGoods.reset();
    m_boxes.reset();
    m_server.reset();
}

ChangeProducts *TestChangeProducts::openWindow()
{
    auto *window = new ChangeProducts(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

ChangeProducts *TestChangeProducts::openLoadedWindow()
{
    ChangeProducts *window = openWindow();
    QTableWidget *added = table(window, "tableWidget_new");
    if (!QTest::qWaitFor([added] { return added->rowCount() == 1; }))
        qWarning("the goods reply did not arrive");
    return window;
}

void TestChangeProducts::openSequence()
{
    ChangeProducts *window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("增删改"));
    QVERIFY(window->windowFlags() & Qt::Dialog);
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods2").size(), 1);
    QTRY_COMPARE(m_server->recordsFor("order", "order_info").size(), 1);
    // The hidden catalogue dialog made with the window searches at once.
    QTRY_COMPARE(m_server->recordsFor("order", "searchgood").size(), 1);

    const QJsonObject goods = m_server->firstRecordFor("order", "ordergoods2");
    QCOMPARE(StandinProcess::fieldNames(goods),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(goods, "order_sample_infoid"), QStringLiteral("8001"));
    const QJsonObject pay = m_server->firstRecordFor("order", "order_info");
    QCOMPARE(StandinProcess::fieldNames(pay),
        QStringList({ "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QVERIFY(pay.value("query").toString().contains(QStringLiteral("token=") + Config::token));

    QTRY_COMPARE(table(window, "tableWidget")->rowCount(), 6);
    QTRY_COMPARE(window->findChild<QLabel *>("orderpayforkey")->text(), QStringLiteral("XP100001"));
    QCOMPARE(topLevels<AddNewProducts>().size(), 1);
    QVERIFY(!topLevels<AddNewProducts>().first()->isVisible());
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestChangeProducts::emptyRowsBeforeTheFirstReplyOfferNothing()
{
    ChangeProducts *window = openWindow();
    QTableWidget *package = table(window, "tableWidget");
    QCOMPARE(package->rowCount(), 4);
    QCOMPARE(table(window, "tableWidget_del")->rowCount(), 0);
    QCOMPARE(table(window, "tableWidget_new")->rowCount(), 0);
    for (int column = 0; column < package->columnCount(); ++column) {
        QVERIFY(!package->item(0, column));
        // A click on an empty row reports only its cell; there is no line behind it to read.
        emit package->cellClicked(0, column);
        emit package->cellClicked(3, column);
    }
    QTRY_COMPARE(package->rowCount(), 6);
    QVERIFY(m_server->recordsFor("order", "changegoods").isEmpty());
}

void TestChangeProducts::tablesShowTheThreeLists()
{
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *package = table(window, "tableWidget");
    QCOMPARE(cell(package, 0, 0), QStringLiteral("CP240501"));
    QCOMPARE(package->item(0, 0)->toolTip(), QStringLiteral("301"));
    QCOMPARE(cell(package, 0, 2), QStringLiteral("婚纱精修相册"));
    QCOMPARE(cell(package, 1, 2), QStringLiteral("全家福套餐"));
    QCOMPARE(cell(package, 2, 2), QStringLiteral("-->12寸水晶摆台"));
    QCOMPARE(cell(package, 3, 2), QStringLiteral("-->6寸相片"));
    QCOMPARE(cell(package, 2, 1), QStringLiteral("<none>"));
    QCOMPARE(package->item(0, 5)->foreground().color(), QColor(139, 183, 218));

    QTableWidget *taken = table(window, "tableWidget_del");
    QCOMPARE(taken->rowCount(), 1);
    QCOMPARE(cell(taken, 0, 1), QStringLiteral("10寸木质相框"));
    QCOMPARE(cell(taken, 0, 4), QStringLiteral("恢复"));

    QTableWidget *added = table(window, "tableWidget_new");
    QCOMPARE(cell(added, 0, 1), QStringLiteral("入册精修"));
    QCOMPARE(cell(added, 0, 4), QStringLiteral("删除"));
    QCOMPARE(cell(added, 0, 5), QStringLiteral("替换"));
    QCOMPARE(cell(added, 0, 6), QStringLiteral("客人加购，送货上门"));
}

void TestChangeProducts::actionCellsOnlyOnMatchingPackageLines_data()
{
    QTest::addColumn<QString>("orderServNum");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("offered");
    QTest::newRow("line of this visit") << "1" << 0 << true;
    QTest::newRow("package with sub-items") << "1" << 1 << true;
    QTest::newRow("sub-item") << "1" << 2 << false;
    QTest::newRow("line of the second visit") << "1" << 4 << false;
    QTest::newRow("second visit: its line") << "2" << 4 << true;
    QTest::newRow("second visit: first visit's line") << "2" << 0 << false;
    QTest::newRow("visit written differently") << "01" << 0 << false;
}

void TestChangeProducts::actionCellsOnlyOnMatchingPackageLines()
{
    QFETCH(QString, orderServNum);
    QFETCH(int, row);
    QFETCH(bool, offered);
    Config::orderServNum = orderServNum;
    QTableWidget *package = table(openLoadedWindow(), "tableWidget");
    QCOMPARE(cell(package, row, 5), offered ? QStringLiteral("删除") : QStringLiteral("<none>"));
    QCOMPARE(cell(package, row, 6), offered ? QStringLiteral("替换") : QStringLiteral("<none>"));
    // Any other cell of the row acts on nothing.
    click(package, row, 2);
    expectNothingMore(100);
    QVERIFY(m_server->recordsFor("order", "changegoods").isEmpty());
    QVERIFY(topLevels<ReplaceOldProduct>().isEmpty());
}

void TestChangeProducts::takeOutBodyAndOneChangeAtATime()
{
    ChangeProducts *window = openLoadedWindow();
    ProductData::m_changedPhotos = QStringList { QStringLiteral("old.jpg") };
    QTableWidget *package = table(window, "tableWidget");
    click(package, 0, 5);
    // A second take-out while the first and its re-query are under way posts nothing,
    // but its photos are noted for redrawing all the same.
    click(package, 1, 5);
    QCOMPARE(ProductData::m_changedPhotos.size(), 1 + 20 + 4);
    QCOMPARE(ProductData::m_changedPhotos.first(), QStringLiteral("old.jpg"));
    QCOMPARE(ProductData::m_changedPhotos.at(1), QStringLiteral("IMG_1001.jpg"));
    QCOMPARE(ProductData::m_changedPhotos.last(), QStringLiteral("IMG_1024.jpg"));
    QTRY_COMPARE(table(window, "tableWidget_del")->rowCount(), 2);
    QCOMPARE(m_server->recordsFor("order", "changegoods").size(), 1);

    const QJsonObject takeOut = m_server->firstRecordFor("order", "changegoods");
    const QString raw = takeOut.value("body").toString();
    QVERIFY2(raw.startsWith(QStringLiteral("order_sample_infoid=8001&token=") + Config::token + "&"),
        qPrintable(raw));
    QCOMPARE(StandinProcess::fieldNames(takeOut),
        QStringList({ "order_sample_infoid", "token", "order_photo_id", "shopid", "uid", "ordergoodsid",
            "type", "companyid" }));
    QCOMPARE(StandinProcess::fieldValue(takeOut, "ordergoodsid"), QStringLiteral("7001"));
    QCOMPARE(StandinProcess::fieldValue(takeOut, "type"), QStringLiteral("1"));
    QCOMPARE(cell(table(window, "tableWidget_del"), 1, 1), QStringLiteral("婚纱精修相册"));

    // Once the tables are rebuilt the next click posts again.
    click(package, 4, 5);
    QTRY_COMPARE(m_server->recordsFor("order", "changegoods").size(), 2);
    QCOMPARE(StandinProcess::fieldValue(m_server->recordsFor("order", "changegoods").at(1), "ordergoodsid"),
        QStringLiteral("7005"));
}

void TestChangeProducts::putBackAndDeleteBodies_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("lineId");
    QTest::newRow("put back") << "tableWidget_del" << 4 << "changegoods"
                              << QStringList { "order_sample_infoid", "token", "order_photo_id", "shopid",
                                     "uid", "ordergoodsid", "type", "companyid" }
                              << "7006";
    QTest::newRow("delete added") << "tableWidget_new" << 4 << "delgoods"
                                  << QStringList { "token", "order_photo_id", "shopid", "uid", "ordergoodsid",
                                         "companyid", "order_sample_infoid" }
                                  << "7004";
}

void TestChangeProducts::putBackAndDeleteBodies()
{
    QFETCH(QString, tableName);
    QFETCH(int, column);
    QFETCH(QString, action);
    QFETCH(QStringList, fields);
    QFETCH(QString, lineId);
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *list = table(window, qPrintable(tableName));
    click(list, 0, column);
    QTRY_COMPARE(m_server->recordsFor("order", action).size(), 1);
    const QJsonObject record = m_server->firstRecordFor("order", action);
    QCOMPARE(StandinProcess::fieldNames(record), fields);
    QCOMPARE(StandinProcess::fieldValue(record, "ordergoodsid"), lineId);
    if (action == QLatin1String("changegoods"))
        QCOMPARE(StandinProcess::fieldValue(record, "type"), QStringLiteral("2"));
    QTRY_COMPARE(list->rowCount(), 0);
}

void TestChangeProducts::refusedTakeOutFreesTheNextClick()
{
    // On the second visit the sent line of that visit offers 删除, which the server refuses.
    Config::orderServNum = QStringLiteral("2");
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *package = table(window, "tableWidget");
    click(package, 4, 5);
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("警告"));
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("修改产品错误：该产品已发往工厂，不能去掉"));
    QCOMPARE(package->rowCount(), 6);
    Config::orderServNum = QStringLiteral("1");
    click(package, 4, 5);
    QTRY_COMPARE(m_server->recordsFor("order", "changegoods").size(), 2);
}

void TestChangeProducts::silentTakeOutFreesTheNextClick()
{
    const ShortTransferTimeout timeout(2000);
    ChangeProducts *window = openLoadedWindow();
    QVERIFY(m_server->holdAnswers(Config::url_del_recover_product, 10000));
    QTableWidget *package = table(window, "tableWidget");
    click(package, 0, 5);
    click(package, 1, 5);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->shown().size(), 1, 10000);
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("网络请求错误\n服务器 2 秒无应答"));
    QCOMPARE(m_server->recordsFor("order", "changegoods").size(), 1);

    // The window takes the next change, once it shows what the server holds: the first line is out.
    QVERIFY(m_server->holdAnswers(Config::url_del_recover_product, 0));
    QTRY_COMPARE(table(window, "tableWidget_del")->rowCount(), 2);
    QCOMPARE(cell(package, 0, 2), QStringLiteral("全家福套餐"));
    click(package, 0, 5);
    QTRY_COMPARE(m_server->recordsFor("order", "changegoods").size(), 2);
    QCOMPARE(StandinProcess::fieldValue(m_server->recordsFor("order", "changegoods").at(1), "ordergoodsid"),
        QStringLiteral("7002"));
}

void TestChangeProducts::lateChangeAnswerShowsWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("tableName"); // where the change is clicked
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shownIn"); // the table the stored change shows in
    QTest::addColumn<int>("rows");
    QTest::newRow("take out") << "tableWidget" << 5 << "changegoods"
                              << "tableWidget_del" << 2;
    QTest::newRow("put back") << "tableWidget_del" << 4 << "changegoods"
                              << "tableWidget_del" << 0;
    QTest::newRow("delete added") << "tableWidget_new" << 4 << "delgoods"
                                  << "tableWidget_new" << 0;
}

// The server stores the change and answers after the client's limit: the window reads the goods
// again and shows the change, so that it is neither sent twice nor refused as "未找到该产品".
void TestChangeProducts::lateChangeAnswerShowsWhatTheServerHolds()
{
    QFETCH(QString, tableName);
    QFETCH(int, column);
    QFETCH(QString, action);
    QFETCH(QString, shownIn);
    QFETCH(int, rows);
    const ShortTransferTimeout timeout(2000);
    ChangeProducts *window = openLoadedWindow();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 10000));
    click(table(window, qPrintable(tableName)), 0, column);
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    QTRY_COMPARE(table(window, qPrintable(shownIn))->rowCount(), rows);
    QCOMPARE(m_server->recordsFor("order", "ordergoods2").size(), 2);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 0));
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("order", action).size(), 1);
    QCOMPARE(m_boxes->shown().size(), 1);
}

void TestChangeProducts::unreadGoodsAfterALostChangeAreReadBeforeTheNext_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("goods");
    QTest::newRow("read fails") << 502 << QByteArray();
    QTest::newRow("read refused") << 200 << QByteArray(R"({"code":"0","message":"系统繁忙"})");
    QTest::newRow("read without the goods") << 200 << QByteArray(R"({"code":"1"})");
}

// The server takes the line out and its answer is lost, and the goods read to show what it holds
// fail too. The window says its tables may not be the server's; the next 删除 reads the goods
// instead of posting, and once they come the tables show the line taken out: it is posted once.
void TestChangeProducts::unreadGoodsAfterALostChangeAreReadBeforeTheNext()
{
    QFETCH(int, status);
    QFETCH(QByteArray, goods);
    const ShortTransferTimeout timeout(1000);
    ChangeProducts *window = openLoadedWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    QVERIFY(notice);
    QVERIFY(notice->isHidden());
    const int taken = table(window, "tableWidget_del")->rowCount();
    CannedHttpServer failing(status, goods);
    const QString goodsUrl = Config::url_query_order_allproduct;
    Config::url_query_order_allproduct = failing.url();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("changegoods"), 2500));
    click(table(window, "tableWidget"), 0, 5);
    const QString stale = QStringLiteral(
        "服务器未及时应答，且未能重新读取订单产品：下表可能与服务器上的产品不一致，下次操作前将先重新读取。");
    QTRY_COMPARE_WITH_TIMEOUT(notice->text(), stale, 10000);
    QVERIFY(notice->isVisible());
    QCOMPARE(table(window, "tableWidget_del")->rowCount(), taken);

    // The next press reads the goods and posts nothing; they still fail, and the employee is asked
    // how to go on: "稍后".
    m_boxes->clear();
    if (goods != R"({"code":"1"})")
        m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    click(table(window, "tableWidget"), 0, 5);
    QCOMPARE(notice->text(), QStringLiteral("正在重新读取订单产品，表格更新后请再操作。"));
    QTRY_COMPARE_WITH_TIMEOUT(notice->text(), stale, 10000);
    QTRY_COMPARE(shownTexts(m_boxes->shown()).value(m_boxes->shown().size() - 1),
        "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("产品修改")));
    QCOMPARE(m_server->recordsFor("order", "changegoods").size(), 1);

    // Now they come: the line is shown taken out, and nothing went twice.
    Config::url_query_order_allproduct = goodsUrl;
    click(table(window, "tableWidget"), 0, 5);
    QTRY_COMPARE_WITH_TIMEOUT(table(window, "tableWidget_del")->rowCount(), taken + 1, 10000);
    QVERIFY(notice->isHidden());
    QCOMPARE(m_server->recordsFor("order", "changegoods").size(), 1);
}

// 添加 of the window: the new catalogue dialog, its first page listed.
AddNewProducts *TestChangeProducts::openAddDialog(ChangeProducts *window)
{
    window->findChild<QPushButton *>("newItemButton")->click();
    AddNewProducts *dialog = nullptr;
    for (AddNewProducts *open : topLevels<AddNewProducts>()) {
        if (open->isVisible())
            dialog = open;
    }
    if (!dialog)
        return nullptr;
    auto *items = dialog->findChild<QTableWidget *>("tableWidget");
    if (!QTest::qWaitFor([items] { return items->rowCount() > 0 && items->cellWidget(0, 5); }))
        qWarning("the catalogue did not arrive");
    return dialog;
}

QPushButton *TestChangeProducts::catalogueButton(AddNewProducts *dialog, const QString &name)
{
    auto *items = dialog->findChild<QTableWidget *>("tableWidget");
    for (int row = 0; row < items->rowCount(); ++row) {
        auto *button = qobject_cast<QPushButton *>(items->cellWidget(row, 5));
        if (button && button->property("itemname").toString() == name)
            return button;
    }
    return nullptr;
}

// 添加 of the window, and in the new 新增产品 the add of `name`: the stand-in stores it and answers after
// the client's limit; the order's goods, read to find out, are refused until the test points Config
// at the stand-in again. The employee answers the question "稍后". `dialog` is the dialog, once all
// this has happened.
void TestChangeProducts::openAddDialogAndLoseAnAdd(
    ChangeProducts *window, const QString &name, AddNewProducts **dialog)
{
    AddNewProducts *add = openAddDialog(window);
    QVERIFY(add);
    QPushButton *item = catalogueButton(add, name);
    QVERIFY(item);
    m_refusedGoods
        = std::make_unique<CannedHttpServer>(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    Config::url_query_order_allproduct = m_refusedGoods->url();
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
    *dialog = add;
}

// A lost 添加 whose check is refused, inside 增删改; the dialog closed and the window's own goods read
// refused too. The window says its tables may not be the server's; a new 新增产品 looks the order's
// goods up before the same 添加, and 删除 reads them first: the item is added once.
void TestChangeProducts::lostAddIsLookedUpBeforeTheNextChange()
{
    const ShortTransferTimeout timeout(1000);
    ChangeProducts *window = openLoadedWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    const QString album = QStringLiteral("8寸纪念相册");
    AddNewProducts *add = nullptr;
    openAddDialogAndLoseAnAdd(window, album, &add);
    QVERIFY(add);

    // The dialog closed: the window reads the goods, refused as well.
    m_boxes->clear();
    QVERIFY(add->close());
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ "警告|查询错误：系统繁忙" }));

    // A new 新增产品, the same 添加: nothing is added without the order's goods.
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    AddNewProducts *again = openAddDialog(window);
    QVERIFY(again && again != add);
    catalogueButton(again, album)->click();
    expectNothingMore(500);
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().startsWith(QStringLiteral("服务器未及时应答")));

    // 删除 reads the goods first too; they cannot tell, and the employee says "稍后".
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    click(table(window, "tableWidget"), 0, 5);
    QTRY_COMPARE(m_boxes->shown().size(), 2);
    expectNothingMore(300);
    QCOMPARE(shownTexts(m_boxes->shown()),
        QStringList({ "警告|查询错误：系统繁忙",
            "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("新增产品")) }));
    QVERIFY(m_server->recordsFor("order", "changegoods").isEmpty());

    // Once the goods come, the window shows the item added once.
    m_server->useForConfig();
    click(table(window, "tableWidget"), 0, 5);
    QTRY_COMPARE(table(window, "tableWidget_new")->rowCount(), 2);
    QCOMPARE(cell(table(window, "tableWidget_new"), 1, 1), album);
    QVERIFY(notice->isHidden());
    QVERIFY(m_server->recordsFor("order", "changegoods").isEmpty());
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
}

// A lost 添加 whose check is refused, "稍后", and the dialog closed. In 增删改 删除 reads the goods first,
// refused too, and the employee sends anyway: the take-out goes out, the add does not, so the add stays
// unknown and a new 新增产品 looks the order's goods up before the same 添加.
void TestChangeProducts::takeOutSentAnywayLeavesALostAddUnknown()
{
    const ShortTransferTimeout timeout(1000);
    ChangeProducts *window = openLoadedWindow();
    const QString album = QStringLiteral("8寸纪念相册");
    AddNewProducts *add = nullptr;
    openAddDialogAndLoseAnAdd(window, album, &add);
    QVERIFY(add);
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
    m_boxes->clear();
    QVERIFY(add->close());
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ "警告|查询错误：系统繁忙" }));

    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ignore);
    click(table(window, "tableWidget"), 0, 5);
    QTRY_COMPARE(m_server->recordsFor("order", "changegoods").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "changegoods"), "ordergoodsid"),
        QStringLiteral("7001"));
    // The goods read after the take-out is refused as well.
    QTRY_COMPARE(shownTexts(m_boxes->shown()),
        QStringList({ "警告|查询错误：系统繁忙",
            "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("新增产品")),
            "警告|查询错误：系统繁忙" }));
    expectNothingMore(300);
    QCOMPARE(m_server->recordsFor("order", "changegoods").size(), 1);
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::ProductAdded));
    QVERIFY(window->findChild<QLabel *>("goodsNotice")->isVisible());

    // The same 添加 in a new 新增产品: the order's goods are looked up first, and tell.
    m_server->useForConfig();
    m_boxes->clear();
    AddNewProducts *again = openAddDialog(window);
    QVERIFY(again && again != add);
    catalogueButton(again, album)->click();
    auto *said = again->findChild<QLabel *>("lb_message");
    QTRY_COMPARE(said->text(), album + QStringLiteral(" 未收到答复，新增加产品中现有此产品 1 件"));
    QCOMPARE(m_server->recordsFor("order", "addgoods_post").size(), 1);
    QVERIFY(m_boxes->shown().isEmpty());
}

// A goods read on its way when a take-out's answer is lost may have been answered before the
// server took the line out: it does not settle the take-out. The window keeps saying its tables
// may not be the server's and reads again before the next change; the read sent after the loss
// settles it.
void TestChangeProducts::goodsReadSentBeforeALostChangeDoesNotSettleIt()
{
    HoldingProxy proxy(m_server->baseUrl());
    QVERIFY(proxy.isListening());
    ChangeProducts *window = openLoadedWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    QTableWidget *package = table(window, "tableWidget");
    const QString takeOutUrl = Config::url_del_recover_product;
    Config::url_query_order_allproduct = proxy.through(Config::url_query_order_allproduct);
    proxy.hold(QStringLiteral("ordergoods2"));
    // A catalogue dialog closed: the window reads its goods.
    QMetaObject::invokeMethod(window, "on_newProducts");
    QTRY_COMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 1);

    // A gateway gives up waiting for the take-out's answer.
    CannedHttpServer gateway(504, QByteArray());
    Config::url_del_recover_product = gateway.url();
    click(package, 0, 5);
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QTRY_COMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 2);
    QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));

    // 删除 now reads the goods first; it posts nothing.
    Config::url_del_recover_product = takeOutUrl;
    click(package, 0, 5);
    expectNothingMore(300);
    QVERIFY(m_server->recordsFor("order", "changegoods").isEmpty());

    // The reads sent after the loss tell.
    QTRY_COMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 2);
    QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
    QTRY_VERIFY(notice->isHidden());
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));
    QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
    QCOMPARE(m_boxes->shown().size(), 1);
}

// A replacement's answer is lost and the goods read to show what the server holds fail; the window
// is closed. Opened again, it says at once that its tables may not be the server's, and once the
// goods come it shows the line replaced, once.
void TestChangeProducts::windowOpenedAgainKnowsItsGoodsAreUnconfirmed()
{
    const ShortTransferTimeout timeout(1000);
    QPointer<ChangeProducts> window = openLoadedWindow();
    const QString frame = QStringLiteral("12寸金属相框");
    click(table(window, "tableWidget"), 0, 6);
    ReplaceOldProduct *replace = topLevels<ReplaceOldProduct>().value(0);
    QVERIFY(replace);
    replace->findChild<QLineEdit *>("lineEdit")->setText(frame);
    replace->findChild<QPushButton *>("searchButton")->click();
    auto *found = replace->findChild<QTableWidget *>("tableWidget");
    QTRY_COMPARE(found->rowCount(), 1);
    found->selectRow(0);
    CannedHttpServer failing(502, QByteArray());
    const QString goodsUrl = Config::url_query_order_allproduct;
    Config::url_query_order_allproduct = failing.url();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 2500));
    replace->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 0));
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QLabel *>("goodsNotice")->isVisible(), 10000);
    QVERIFY(window->close());
    QTRY_VERIFY(!window);

    window = openWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    QVERIFY(notice->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(notice->text().startsWith(QStringLiteral("服务器未及时应答")), 10000);

    // The employee's way to read the goods again: 添加, and the dialog closed.
    Config::url_query_order_allproduct = goodsUrl;
    AddNewProducts *add = openAddDialog(window);
    QVERIFY(add);
    QVERIFY(add->close());
    QTRY_COMPARE(cell(table(window, "tableWidget"), 0, 2), frame);
    QVERIFY(notice->isHidden());
    QCOMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
}

namespace
{
const QString frame = QStringLiteral("12寸金属相框");
const QString checkTheGoods = QStringLiteral("服务器未及时应答，已重新读取订单产品，请核对。");

void submitReplacement(ReplaceOldProduct *dialog)
{
    dialog->findChild<QPushButton *>("submitButton")->click();
}
} // namespace

// 替换 of line 7001, the frame found and chosen in the dialog it opens; none when no dialog opens.
QPointer<ReplaceOldProduct> TestChangeProducts::openFrameReplacement(ChangeProducts *window)
{
    click(table(window, "tableWidget"), 0, 6);
    if (!QTest::qWaitFor([] { return !topLevels<ReplaceOldProduct>().isEmpty(); }, 10000))
        return nullptr;
    QPointer<ReplaceOldProduct> dialog = topLevels<ReplaceOldProduct>().first();
    dialog->findChild<QLineEdit *>("lineEdit")->setText(frame);
    dialog->findChild<QPushButton *>("searchButton")->click();
    auto *found = dialog->findChild<QTableWidget *>("tableWidget");
    if (!QTest::qWaitFor([found] { return found->rowCount() == 1; }, 10000))
        return nullptr;
    found->selectRow(0);
    return dialog;
}

// 替换 of line 7001 by the frame, whose answer is lost: the stand-in stores it and answers too late,
// or the connection breaks once the body is sent, before anything is stored. The window's goods
// reads are refused from here on; whatever is replaced later reaches the stand-in.
void TestChangeProducts::loseReplacementUnread(ChangeProducts *window, bool stored)
{
    const ShortTransferTimeout timeout(1000);
    QPointer<ReplaceOldProduct> dialog = openFrameReplacement(window);
    QVERIFY(dialog);
    m_refusedGoods
        = std::make_unique<CannedHttpServer>(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    Config::url_query_order_allproduct = m_refusedGoods->url();
    MisbehavingHttpServer broken(MisbehavingHttpServer::ResetAfterBody);
    const QString replaceUrl = Config::url_post_replacepro;
    if (stored)
        QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 2500));
    else
        Config::url_post_replacepro = broken.url();
    submitReplacement(dialog);
    if (stored) {
        QTRY_COMPARE(replacements(), 1);
        QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 0));
    } else {
        QTRY_COMPARE(broken.arrived(), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QLabel *>("goodsNotice")->isVisible(), 10000);
    Config::url_post_replacepro = replaceUrl;
    QCOMPARE(replacements(), stored ? 1 : 0);
}

// 增删改 loaded, and its replacement of line 7001 lost as above; `goodsUrl` the goods' address before
// the reads were refused. Null when the loss could not be brought about.
QPointer<ChangeProducts> TestChangeProducts::windowWithALostReplacement(bool stored, QString *goodsUrl)
{
    QPointer<ChangeProducts> window = openLoadedWindow();
    *goodsUrl = Config::url_query_order_allproduct;
    loseReplacementUnread(window, stored);
    return QTest::currentTestFailed() ? nullptr : window;
}

// The window, its press for line 7001 not acted on, reads the goods and shows the line replaced once:
// nothing opens and nothing is replaced a second time.
void TestChangeProducts::expectTheLineReadNotReplacedAgain(ChangeProducts *window)
{
    QTRY_COMPARE(cell(table(window, "tableWidget"), 0, 2), frame);
    QVERIFY(window->findChild<QLabel *>("goodsNotice")->isHidden());
    expectNothingMore();
    QVERIFY(topLevels<ReplaceOldProduct>().isEmpty());
    QCOMPARE(replacements(), 1);
}

void TestChangeProducts::replacementToldWhileTheDialogAsksIsNotSentAgain_data()
{
    QTest::addColumn<bool>("stored"); // whether the server stored the replacement whose answer was lost
    QTest::addColumn<int>("choice"); // the answer to the dialog's question
    QTest::addColumn<bool>("refusedAgain"); // the goods reads are refused again once the window's has told
    for (const bool stored : { true, false }) {
        const char *server = stored ? "stored" : "never stored";
        QTest::addRow("%s, 重新查询", server) << stored << int(QMessageBox::Yes) << false;
        QTest::addRow("%s, 稍后, then 提交 again", server) << stored << int(QMessageBox::No) << false;
        QTest::addRow("%s, 仍然提交", server) << stored << int(QMessageBox::Ignore) << false;
    }
    QTest::newRow("stored, 重新查询, reads refused again") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("stored, 稍后, then 提交 again, reads refused again")
        << true << int(QMessageBox::No) << true;
}

// A replacement's answer is lost, the server storing it or not, and the window's goods reads are
// refused; 替换 of the line again, sent anyway past the window's question, opens a dialog whose 提交
// reads the goods first, is refused and asks. While its question is up the window reads the goods
// and tells what became of the replacement. Whatever the employee answers, and whatever later reads
// bring, the dialog says so in a box and goes, asks nothing more, and nothing is replaced a second
// time; a dialog opened then for the line, the window showing it, replaces at once.
void TestChangeProducts::replacementToldWhileTheDialogAsksIsNotSentAgain()
{
    QFETCH(bool, stored);
    QFETCH(int, choice);
    QFETCH(bool, refusedAgain);
    QString goodsUrl;
    QPointer<ChangeProducts> window = windowWithALostReplacement(stored, &goodsUrl);
    QVERIFY(window);
    const int storedBefore = replacements();

    // The window's question first: the employee opens the dialog anyway.
    bool toldMeanwhile = false;
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    boxes.whileAsking(2, [&] {
        Config::url_query_order_allproduct = goodsUrl;
        window->on_newProducts();
        toldMeanwhile = runAsABoxUntil([] {
            return !UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001"));
        });
        if (refusedAgain)
            Config::url_query_order_allproduct = m_refusedGoods->url();
        boxes.answer(QMessageBox::StandardButton(choice));
    });
    QPointer<ReplaceOldProduct> dialog = openFrameReplacement(window);
    QVERIFY(dialog);
    QCOMPARE(boxes.questions(), 1);
    submitReplacement(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.questions(), 2, 10000);
    QVERIFY(toldMeanwhile);
    const QString held = stored ? frame : QStringLiteral("婚纱精修相册");
    QCOMPARE(cell(table(window, "tableWidget"), 0, 2), held);
    // Whatever else is asked from here, the employee sends anyway.
    boxes.answer(QMessageBox::Ignore);
    if (choice == QMessageBox::No && dialog)
        submitReplacement(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || replacements() > storedBefore, 10000);
    expectNothingMore();
    QCOMPARE(replacements(), storedBefore);
    QVERIFY(!dialog);
    QCOMPARE(boxes.questions(), 2);
    // A dialog that goes without replacing says why, once, in words no success has; then only the
    // window's own read, refused or not, has its say.
    const auto afterQuestion = [&boxes] {
        const QStringList texts = boxes.texts();
        return texts.mid(texts.lastIndexOf(UnconfirmedChanges::cannotTellText("产品修改")) + 1);
    };
    const QStringList told
        = refusedAgain ? QStringList { checkTheGoods, "查询错误：系统繁忙" } : QStringList { checkTheGoods };
    QTRY_COMPARE_WITH_TIMEOUT(afterQuestion(), told, 10000);
    QCOMPARE(cell(table(window, "tableWidget"), 0, 2), held);

    Config::url_query_order_allproduct = goodsUrl;
    dialog = openFrameReplacement(window);
    QVERIFY(dialog);
    submitReplacement(dialog);
    QTRY_COMPARE(replacements(), storedBefore + 1);
    QTRY_VERIFY(!dialog);
    QTRY_COMPARE(cell(table(window, "tableWidget"), 0, 2), frame);
    QCOMPARE(boxes.questions(), 2);
    QCOMPARE(boxes.texts().count(checkTheGoods), 1);
}

// A replacement's answer is lost (the server stored it) and the window's goods reads are refused;
// 替换 again, opened past the window's question: the dialog's own read tells and the dialog goes with
// its box, but the window's read that follows is refused. The window's tables still show the line as
// before the loss: it keeps saying they may not be the server's, and the next 替换 reads the goods
// instead of replacing the line a second time.
void TestChangeProducts::tablesBehindAReplacementToldElsewhereAreReadBeforeTheNextChange()
{
    QString goodsUrl;
    QPointer<ChangeProducts> window = windowWithALostReplacement(true, &goodsUrl);
    QVERIFY(window);
    auto *notice = window->findChild<QLabel *>("goodsNotice");

    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    QPointer<ReplaceOldProduct> dialog = openFrameReplacement(window);
    QVERIFY(dialog);
    QCOMPARE(boxes.questions(), 1);
    // The dialog's read reaches the server, whose answer comes late; the window's read sent once it
    // has come is refused.
    HoldingProxy proxy(m_server->baseUrl());
    QVERIFY(proxy.isListening());
    proxy.hold(QStringLiteral("ordergoods2"));
    Config::url_query_order_allproduct = proxy.through(goodsUrl);
    submitReplacement(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(proxy.waiting(QStringLiteral("ordergoods2")), 1, 10000);
    Config::url_query_order_allproduct = m_refusedGoods->url();
    QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        boxes.texts().mid(2), (QStringList { checkTheGoods, "查询错误：系统繁忙" }), 10000);
    QCOMPARE(cell(table(window, "tableWidget"), 0, 2), QStringLiteral("婚纱精修相册"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(),
        QStringLiteral("服务器未及时应答，且未能重新读取订单产品：下表可能与服务器上的产品不一致，下次操作前"
                       "将先重新读取。"));

    // 替换 of the line as the tables show it: the goods are read, the press is not acted on.
    Config::url_query_order_allproduct = goodsUrl;
    click(table(window, "tableWidget"), 0, 6);
    expectTheLineReadNotReplacedAgain(window);
    QCOMPARE(boxes.questions(), 1);
}

// A replacement's answer is lost (the server stored it) and the window's reads are refused; another
// 增删改's read tells the replacement. 替换 in the first window, whose tables are behind, reads the
// goods, refused: with nothing left to tell there is nothing to ask, and nothing is acted on until
// a read of the window's own lists the goods.
void TestChangeProducts::pressOfTablesBehindWhoseReadIsRefusedAsksNothing()
{
    QString goodsUrl;
    QPointer<ChangeProducts> window = windowWithALostReplacement(true, &goodsUrl);
    QVERIFY(window);
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    Config::url_query_order_allproduct = goodsUrl;
    openWindow();
    QTRY_VERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));
    QVERIFY(notice->isVisible());

    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    Config::url_query_order_allproduct = m_refusedGoods->url();
    click(table(window, "tableWidget"), 0, 6);
    QTRY_COMPARE(boxes.texts(), QStringList { "查询错误：系统繁忙" });
    expectNothingMore();
    QCOMPARE(boxes.questions(), 0);
    QVERIFY(topLevels<ReplaceOldProduct>().isEmpty());
    QVERIFY(notice->isVisible());

    Config::url_query_order_allproduct = goodsUrl;
    click(table(window, "tableWidget"), 0, 6);
    expectTheLineReadNotReplacedAgain(window);
}

// A replacement's answer is lost (the server stored it) and the window's reads are refused; 替换
// reads first, is refused and asks. While the question is up another 增删改's read tells the
// replacement. Answered 仍然提交, the press is not acted on blind: the window reads its goods, shows
// the line replaced, and nothing is replaced a second time.
void TestChangeProducts::sentAnywayAfterAnotherWindowToldIsNotActedOn()
{
    QString goodsUrl;
    QPointer<ChangeProducts> window = windowWithALostReplacement(true, &goodsUrl);
    QVERIFY(window);
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    bool toldMeanwhile = false;
    boxes.whileAsking(1, [&] {
        Config::url_query_order_allproduct = goodsUrl;
        openWindow();
        toldMeanwhile = runAsABoxUntil([] {
            return !UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001"));
        });
    });
    click(table(window, "tableWidget"), 0, 6);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.questions(), 1, 10000);
    QVERIFY(toldMeanwhile);
    expectTheLineReadNotReplacedAgain(window);
    QCOMPARE(boxes.questions(), 1);
}

namespace
{
// Demo order 5001's goods once line 7001 is taken out, without the added lines: a listing that redraws
// the tables but cannot tell a change of the order's goods.
QByteArray goodsWithoutTheAdded()
{
    QFile file(QStringLiteral(STANDIN_DATA_DIR "/ordergoods.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QJsonObject goods = QJsonDocument::fromJson(file.readAll()).object().value("5001").toObject();
    QJsonArray package;
    QJsonArray taken = goods.value("ordergoods1").toArray();
    for (const QJsonValue &line : goods.value("ordergoods0").toArray())
        (line.toObject().value("id").toString() == "7001" ? taken : package).append(line);
    const QJsonObject order { { "ordergoods0", package }, { "ordergoods1", taken } };
    return QJsonDocument(QJsonObject { { "code", "1" }, { "order", order } }).toJson(QJsonDocument::Compact);
}
} // namespace

// 删除 of line 7001: the stand-in stores the take-out and answers after the client's limit.
void TestChangeProducts::loseTakeOut(ChangeProducts *window)
{
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("changegoods"), 2500));
    {
        const ShortTransferTimeout timeout(1000);
        click(table(window, "tableWidget"), 0, 5);
    }
    QTRY_COMPARE(takeOuts(), 1);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("changegoods"), 0));
}

void TestChangeProducts::answerOnceItsOwnReadListedTheGoodsIsReadOrSaid_data()
{
    QTest::addColumn<QString>("read"); // the window's own read that lists the goods under the question
    QTest::addColumn<int>("choice"); // the answer to the window's question
    QTest::addColumn<bool>("onTheTakenOutLine"); // 删除 of line 7001 itself, else of the added line
    for (const char *read : { "slow read", "refresh", "listing without the added goods",
             "listing without the added goods, then refused" }) {
        for (const int choice : { int(QMessageBox::Yes), int(QMessageBox::Ignore) }) {
            for (const bool onTheTakenOutLine : { false, true }) {
                QTest::addRow("%s, %s, %s", read, choice == QMessageBox::Yes ? "重新查询" : "仍然提交",
                    onTheTakenOutLine ? "line taken out" : "added line")
                    << QString::fromLatin1(read) << choice << onTheTakenOutLine;
            }
        }
    }
}

// The take-out of line 7001 is stored and its answer lost; the read that follows is slow, or refused.
// Reads are refused from then on: 删除 reads first, is refused and asks. While the question is up a
// read of the window's own lists the goods and shows 7001 taken out: the slow one or a refresh such
// as the dialogs ask for, which tell the take-out, or a listing without the added goods, which cannot.
// Whatever the employee answers, the press made on the tables as they were is not acted on blind,
// nor dropped without a word: told, a box says the goods were read again; not told, the goods are
// read with the window's notice, and the press is not kept for a later question to send, should
// that read be refused. Nothing is sent, and the added line's next 删除 goes once.
void TestChangeProducts::answerOnceItsOwnReadListedTheGoodsIsReadOrSaid()
{
    QFETCH(QString, read);
    QFETCH(int, choice);
    QFETCH(bool, onTheTakenOutLine);
    const bool tells = !read.startsWith(QLatin1String("listing without the added goods"));
    const bool refusedAfter = read.endsWith(QLatin1String("then refused"));
    HoldingProxy proxy(m_server->baseUrl());
    QVERIFY(proxy.isListening());
    ChangeProducts *window = openLoadedWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    QTableWidget *package = table(window, "tableWidget");
    QTableWidget *added = table(window, "tableWidget_new");
    const int taken = table(window, "tableWidget_del")->rowCount();
    const QString goodsUrl = Config::url_query_order_allproduct;
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    CannedHttpServer partial(200, goodsWithoutTheAdded());
    const auto deletions = [this] { return m_server->recordsFor("order", "delgoods").size(); };
    const bool slow = read == QLatin1String("slow read");
    proxy.hold(QStringLiteral("ordergoods2"));
    Config::url_query_order_allproduct = slow ? proxy.through(goodsUrl) : refused.url();
    loseTakeOut(window);
    if (QTest::currentTestFailed())
        return;
    if (slow)
        QTRY_COMPARE_WITH_TIMEOUT(proxy.waiting(QStringLiteral("ordergoods2")), 1, 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible() && !notice->text().startsWith("正在"), 10000);
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));
    Config::url_query_order_allproduct = refused.url();

    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::StandardButton(choice));
    bool listedMeanwhile = false;
    boxes.whileAsking(1, [&] {
        if (slow) {
            proxy.release(QStringLiteral("ordergoods2"));
        } else {
            Config::url_query_order_allproduct = tells ? goodsUrl : partial.url();
            window->on_newProducts();
        }
        listedMeanwhile
            = runAsABoxUntil([&] { return table(window, "tableWidget_del")->rowCount() > taken; });
        // Any read from here on is held, so that one under way shows, or refused.
        Config::url_query_order_allproduct = refusedAfter ? refused.url() : proxy.through(goodsUrl);
    });
    if (onTheTakenOutLine)
        click(package, 0, 5);
    else
        click(added, 0, 4);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.questions(), 1, 10000);
    QVERIFY(listedMeanwhile);
    QCOMPARE(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")), !tells);
    expectNothingMore();
    QCOMPARE(takeOuts(), 1);
    QCOMPARE(deletions(), 0);
    const auto afterQuestion = [&boxes] {
        const QStringList texts = boxes.texts();
        return texts.mid(texts.indexOf(UnconfirmedChanges::cannotTellText("产品修改")) + 1);
    };
    if (tells) {
        QCOMPARE(afterQuestion(),
            QStringList { QStringLiteral("服务器未及时应答，已重新读取订单产品，请核对后再操作。") });
        QCOMPARE(boxes.shown().last().title, QStringLiteral("提示"));
        QVERIFY(notice->isHidden());
        QCOMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 0);
    } else if (refusedAfter) {
        // Nothing left to ask about: the press made on the tables before is not offered again.
        QTRY_COMPARE(afterQuestion(), QStringList { "查询错误：系统繁忙" });
        expectNothingMore();
        QCOMPARE(afterQuestion(), QStringList { "查询错误：系统繁忙" });
        QCOMPARE(takeOuts(), 1);
        QCOMPARE(deletions(), 0);
        QVERIFY(notice->isVisible());
        QVERIFY(!notice->text().startsWith("正在"));
        Config::url_query_order_allproduct = goodsUrl;
        window->on_newProducts();
        QTRY_VERIFY(notice->isHidden());
        QCOMPARE(added->rowCount(), 1);
    } else {
        QVERIFY(afterQuestion().isEmpty());
        QCOMPARE(notice->text(), QStringLiteral("正在重新读取订单产品，表格更新后请再操作。"));
        QVERIFY(notice->isVisible());
        QTRY_COMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 1);
        QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
        QTRY_VERIFY(notice->isHidden());
        QCOMPARE(added->rowCount(), 1);
        QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));
    }
    QCOMPARE(table(window, "tableWidget_del")->rowCount(), taken + 1);

    // The tables are the server's: the added line's 删除 goes at once, once.
    Config::url_query_order_allproduct = goodsUrl;
    click(added, 0, 4);
    QTRY_COMPARE(deletions(), 1);
    QTRY_COMPARE(added->rowCount(), 0);
    expectNothingMore();
    QCOMPARE(deletions(), 1);
    QCOMPARE(takeOuts(), 1);
    QCOMPARE(boxes.questions(), 1);
}

void TestChangeProducts::ownReadOnItsWayWhileAnotherWindowTellsLeavesTheTablesInDoubt_data()
{
    QTest::addColumn<bool>("sentBeforeTheLoss");
    QTest::newRow("sent before the loss, listing the goods as they were") << true;
    QTest::newRow("sent after the loss, refused") << false;
}

// The window's take-out is stored and its answer lost while a read of the window's own is on its way:
// one sent before, whose goods are older than the take-out (the read after the loss is refused), or
// the read after the loss, refused in the end. Another 增删改's read tells the take-out meanwhile.
// When the window's read comes, its tables are still not the server's: the notice stays and the
// next 删除 reads instead of taking the line out a second time.
void TestChangeProducts::ownReadOnItsWayWhileAnotherWindowTellsLeavesTheTablesInDoubt()
{
    QFETCH(bool, sentBeforeTheLoss);
    HoldingProxy proxy(m_server->baseUrl());
    QVERIFY(proxy.isListening());
    ChangeProducts *window = openLoadedWindow();
    auto *notice = window->findChild<QLabel *>("goodsNotice");
    QTableWidget *package = table(window, "tableWidget");
    const QString goodsUrl = Config::url_query_order_allproduct;
    const QByteArray busy(R"({"code":"0","message":"系统繁忙"})");
    CannedHttpServer refused(200, busy);
    // The network manager of the window's newest post: the held read's, once it is on its way.
    const auto newestCarrier = [window] {
        return window->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly).last();
    };
    proxy.hold(QStringLiteral("ordergoods2"));
    Config::url_query_order_allproduct = proxy.through(goodsUrl);
    QPointer<QNetworkAccessManager> held;
    if (sentBeforeTheLoss) {
        window->on_newProducts();
        held = newestCarrier();
        QTRY_COMPARE(proxy.waiting(QStringLiteral("ordergoods2")), 1);
        Config::url_query_order_allproduct = refused.url();
    } else {
        proxy.replaceAnswer(QStringLiteral("ordergoods2"), busy);
    }
    loseTakeOut(window);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(
        UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")), 10000);
    if (!sentBeforeTheLoss) {
        QTRY_COMPARE_WITH_TIMEOUT(proxy.waiting(QStringLiteral("ordergoods2")), 1, 10000);
        held = newestCarrier();
    }
    QVERIFY(held);
    QSignalSpy arrived(held.data(), &QNetworkAccessManager::finished);

    Config::url_query_order_allproduct = goodsUrl;
    openWindow();
    QTRY_VERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7001")));
    QVERIFY(proxy.release(QStringLiteral("ordergoods2")));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000);
    QVERIFY(notice->isVisible());
    Config::url_query_order_allproduct = refused.url();
    click(package, 0, 5);
    expectNothingMore();
    QCOMPARE(takeOuts(), 1);
    QVERIFY(notice->isVisible());
}

void TestChangeProducts::lateCountOrRemarkAnswerReadsTheGoodsAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tableName"); // a cell that shows what the server holds
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("service count") << "service count"
                                   << "update_good_servicetime"
                                   << "tableWidget" << 0 << 1 << "2";
    QTest::newRow("remark") << "remark"
                            << "updategoodremarks"
                            << "tableWidget_new" << 0 << 6 << "送货上门";
}

void TestChangeProducts::lateCountOrRemarkAnswerReadsTheGoodsAgain()
{
    QFETCH(QString, change);
    QFETCH(QString, action);
    QFETCH(QString, tableName);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    const ShortTransferTimeout timeout(2000);
    RecordingEditor editor;
    editor.install();
    ChangeProducts *window = openLoadedWindow();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 10000));
    if (change == QLatin1String("service count")) {
        auto *count = qobject_cast<QComboBox *>(table(window, "tableWidget")->cellWidget(0, 1));
        QVERIFY(count);
        count->setCurrentIndex(1);
        emit count->textActivated(QStringLiteral("2"));
    } else {
        click(table(window, "tableWidget_new"), 0, 6);
        editor.accepted(QStringLiteral("送货上门"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    // The goods are read again: the window shows what the server holds.
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods2").size(), 2);
    QTRY_COMPARE(cell(table(window, qPrintable(tableName)), row, column), text);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 0));
    QCOMPARE(m_server->recordsFor("order", action).size(), 1);
}

void TestChangeProducts::lateDialogAnswerShowsInTheWindow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tableName"); // the cell that shows the stored change
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("catalogue add") << "add"
                                   << "addgoods_post"
                                   << "tableWidget_new" << 1 << "8寸纪念相册";
    QTest::newRow("replace") << "replace"
                             << "replacegood"
                             << "tableWidget" << 0 << "12寸金属相框";
}

// A dialog's change that the server stores but answers after the client's limit shows in the
// window's tables, once: the window does not wait for the dialog to close.
void TestChangeProducts::lateDialogAnswerShowsInTheWindow()
{
    QFETCH(QString, dialog);
    QFETCH(QString, action);
    QFETCH(QString, tableName);
    QFETCH(int, row);
    QFETCH(QString, name);
    const ShortTransferTimeout timeout(2000);
    ChangeProducts *window = openLoadedWindow();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 10000));
    if (dialog == QLatin1String("add")) {
        window->findChild<QPushButton *>("newItemButton")->click();
        AddNewProducts *add = nullptr;
        for (AddNewProducts *open : topLevels<AddNewProducts>()) {
            if (open->isVisible())
                add = open;
        }
        QVERIFY(add);
        auto *items = add->findChild<QTableWidget *>("tableWidget");
        QTRY_VERIFY(items->rowCount() > 0);
        for (int i = 0; i < items->rowCount(); ++i) {
            auto *button = qobject_cast<QPushButton *>(items->cellWidget(i, 5));
            if (button && button->property("itemname").toString() == name)
                button->click();
        }
    } else {
        click(table(window, "tableWidget"), row, 6);
        QCOMPARE(topLevels<ReplaceOldProduct>().size(), 1);
        ReplaceOldProduct *replace = topLevels<ReplaceOldProduct>().first();
        replace->findChild<QLineEdit *>("lineEdit")->setText(name);
        replace->findChild<QPushButton *>("searchButton")->click();
        auto *found = replace->findChild<QTableWidget *>("tableWidget");
        QTRY_COMPARE(found->rowCount(), 1);
        found->selectRow(0);
        replace->findChild<QPushButton *>("submitButton")->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    QTRY_COMPARE(
        cell(table(window, qPrintable(tableName)), row, dialog == QLatin1String("add") ? 1 : 2), name);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 0));
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("order", action).size(), 1);
    QCOMPARE(m_boxes->shown().size(), 1);
}

// A dialog the window opened edits this window's order: it goes with the window.
void TestChangeProducts::dialogsGoWithTheWindow()
{
    QPointer<ChangeProducts> window = openLoadedWindow();
    window->findChild<QPushButton *>("newItemButton")->click();
    click(table(window, "tableWidget"), 0, 6);
    QCOMPARE(topLevels<ReplaceOldProduct>().size(), 1);
    QPointer<ReplaceOldProduct> replace = topLevels<ReplaceOldProduct>().first();
    QList<QPointer<AddNewProducts>> adds;
    for (AddNewProducts *add : topLevels<AddNewProducts>())
        adds.append(add);
    QCOMPARE(adds.size(), 2);
    delete window.data();
    QVERIFY(!replace);
    for (const QPointer<AddNewProducts> &add : qAsConst(adds))
        QVERIFY(!add);
}

void TestChangeProducts::replaceNamesTheClickedLine()
{
    ChangeProducts *window = openLoadedWindow();
    click(table(window, "tableWidget_new"), 0, 5);
    QCOMPARE(ProductData::oid, QStringLiteral("7004"));
    QCOMPARE(ProductData::replaceType, 1);
    QCOMPARE(topLevels<ReplaceOldProduct>().size(), 1);
    ReplaceOldProduct *dialog = topLevels<ReplaceOldProduct>().first();
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    delete dialog;

    click(table(window, "tableWidget"), 0, 6);
    QCOMPARE(ProductData::oid, QStringLiteral("7001"));
    QCOMPARE(ProductData::replaceType, 0);
}

void TestChangeProducts::remarkGoesToTheLineItWasOpenedFor()
{
    RecordingEditor editor;
    editor.install();
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *added = table(window, "tableWidget_new");
    addCatalogueItem(QStringLiteral("10寸精装相册"));
    QTRY_COMPARE(added->rowCount(), 2);

    click(added, 1, 6);
    QCOMPARE(editor.texts, QStringList({ QString() }));
    // While the editor is open the line above it goes, and the table is rebuilt under it.
    click(added, 0, 4);
    QTRY_COMPARE(added->rowCount(), 1);
    editor.accepted(QStringLiteral("送货前电话联系 & 包装=礼盒"));
    QCOMPARE(cell(added, 0, 6), QStringLiteral("送货前电话联系 & 包装=礼盒"));
    QTRY_COMPARE(m_server->recordsFor("order", "updategoodremarks").size(), 1);
    const QJsonObject remark = m_server->firstRecordFor("order", "updategoodremarks");
    QCOMPARE(StandinProcess::fieldNames(remark),
        QStringList({ "order_photo_id", "id", "remarks", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(remark, "remarks"), QStringLiteral("送货前电话联系 & 包装=礼盒"));
    QVERIFY(StandinProcess::fieldValue(remark, "id") != QLatin1String("7004"));
    expectNothingMore();
    QVERIFY(m_boxes->shown().isEmpty());

    // What was stored comes back with the next reading.
    QMetaObject::invokeMethod(window, "on_newProducts");
    QTest::qWait(300);
    QCOMPARE(cell(added, 0, 6), QStringLiteral("送货前电话联系 & 包装=礼盒"));
}

void TestChangeProducts::remarkForALineThatIsGoneIsDropped()
{
    RecordingEditor editor;
    editor.install();
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *added = table(window, "tableWidget_new");
    click(added, 0, 6);
    QCOMPARE(editor.texts, QStringList({ QStringLiteral("客人加购，送货上门") }));
    click(added, 0, 4);
    QTRY_COMPARE(added->rowCount(), 0);
    editor.accepted(QStringLiteral("不再需要"));
    expectNothingMore();
    QVERIFY(m_server->recordsFor("order", "updategoodremarks").isEmpty());
}

void TestChangeProducts::serviceCountEditorPostsAndIsNotLeaked()
{
    ChangeProducts *window = openLoadedWindow();
    QTableWidget *package = table(window, "tableWidget");
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(window, "on_newProducts");
        QTest::qWait(200);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One editor per line of its own (sub-items have none), however often the table was rebuilt.
    QTRY_COMPARE(window->findChildren<myComboBox *>().size(), 4);
    QVERIFY(!package->cellWidget(2, 1));

    auto *editor = qobject_cast<QComboBox *>(package->cellWidget(0, 1));
    QVERIFY(editor);
    QCOMPARE(editor->currentText(), QStringLiteral("1"));
    editor->setCurrentIndex(1);
    emit editor->textActivated(QStringLiteral("2"));
    QCOMPARE(cell(package, 0, 5), QStringLiteral("<none>"));
    QTRY_COMPARE(m_server->recordsFor("order", "update_good_servicetime").size(), 1);
    const QJsonObject record = m_server->firstRecordFor("order", "update_good_servicetime");
    QCOMPARE(StandinProcess::fieldNames(record),
        QStringList({ "order_photo_id", "id", "servicetime", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(record, "id"), QStringLiteral("7001"));
    QCOMPARE(StandinProcess::fieldValue(record, "servicetime"), QStringLiteral("2"));
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ "提交成功|修改产品服务次数成功" }));
}

void TestChangeProducts::confirmHandsBackPackageAndAddedLines()
{
    QPointer<ChangeProducts> window = openLoadedWindow();
    QList<Product> handed;
    int emitted = 0;
    connect(window, &ChangeProducts::changeAllProducts, this, [&](const QList<Product> &lines) {
        handed = lines;
        ++emitted;
    });
    window->findChild<QPushButton *>("confirmButton")->click();
    QCOMPARE(emitted, 1);
    QCOMPARE(handed.size(), 7);
    QCOMPARE(handed.first().id, QStringLiteral("7001"));
    QVERIFY(handed.at(2).isChild);
    QCOMPARE(handed.last().id, QStringLiteral("7004"));
    QTRY_VERIFY(!window);
}

void TestChangeProducts::closingWhileAChangeIsOnItsWay_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("action"); // the stand-in's action of the change's post
    QTest::addColumn<QStringList>("shown"); // what the answer shows once it is in
    QTest::newRow("take out") << "take out"
                              << "changegoods" << QStringList();
    QTest::newRow("service count") << "service count"
                                   << "update_good_servicetime"
                                   << QStringList { "提交成功|修改产品服务次数成功" };
    QTest::newRow("remark") << "remark"
                            << "updategoodremarks" << QStringList();
    QTest::newRow("catalogue add") << "catalogue add"
                                   << "addgoods_post" << QStringList();
}

// Closed (or confirmed) while one of its changes is on its way, the window stays until the answer
// is in and handled; the change is posted once.
void TestChangeProducts::closingWhileAChangeIsOnItsWay()
{
    QFETCH(QString, change);
    QFETCH(QString, action);
    QFETCH(QStringList, shown);
    RecordingEditor editor;
    editor.install();
    QPointer<ChangeProducts> window = openLoadedWindow();
    int confirmed = 0;
    connect(window, &ChangeProducts::changeAllProducts, this, [&confirmed] { ++confirmed; });
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 1500));
    QPointer<AddNewProducts> dialog;
    if (change == QLatin1String("take out")) {
        click(table(window, "tableWidget"), 0, 5);
    } else if (change == QLatin1String("service count")) {
        auto *count = qobject_cast<QComboBox *>(table(window, "tableWidget")->cellWidget(0, 1));
        QVERIFY(count);
        count->setCurrentIndex(1);
        emit count->textActivated(QStringLiteral("2"));
    } else if (change == QLatin1String("remark")) {
        click(table(window, "tableWidget_new"), 0, 6);
        editor.accepted(QStringLiteral("送货上门"));
    } else {
        window->findChild<QPushButton *>("newItemButton")->click();
        for (AddNewProducts *open : topLevels<AddNewProducts>()) {
            if (open->isVisible())
                dialog = open;
        }
        QVERIFY(dialog);
        auto *items = dialog->findChild<QTableWidget *>("tableWidget");
        QTRY_VERIFY(items->rowCount() > 0);
        qobject_cast<QPushButton *>(items->cellWidget(0, 5))->click();
    }
    QTRY_COMPARE(m_server->recordsFor("order", action).size(), 1);

    QVERIFY(!window->close());
    window->findChild<QPushButton *>("confirmButton")->click();
    QVERIFY(window && window->isVisible());
    QCOMPARE(confirmed, 0);
    if (dialog) {
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
    }

    QVERIFY(QTest::qWaitFor([&window] { return window->close(); }, 10000));
    QTRY_VERIFY(!window);
    QCOMPARE(shownTexts(m_boxes->shown()), shown);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 0));
    QCOMPARE(m_server->recordsFor("order", action).size(), 1);
}

// A question whose answer fails after its window closed raises no box.
void TestChangeProducts::failureAfterTheWindowClosedShowsNothing()
{
    const ShortTransferTimeout timeout(1500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_get_orderPayInfo = silent.url();
    QPointer<ChangeProducts> window = openWindow();
    QTRY_COMPARE(silent.arrived(), 1);
    QVERIFY(window->close());
    QTRY_VERIFY(!window);
    expectNothingMore(3000);
    QVERIFY(m_boxes->shown().isEmpty());
}

ChangeProducts *TestChangeProducts::offlineWindow()
{
    // Nothing answers, so only the replies the test hands in fill the panel.
    Config::url_host = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    Config::buildEndpoints();
    ChangeProducts *window = openWindow();
    if (!QTest::qWaitFor([this] { return m_boxes->shown().size() >= 3; }))
        qWarning("the failed requests were not reported");
    return window;
}

void TestChangeProducts::paymentCells_data()
{
    QTest::addColumn<QJsonObject>("order");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("twoSalesOwed");
    QTest::addColumn<QString>("sampleTime");
    const auto row = [](const char *name, QJsonObject order, const char *owed, const char *twoOwed,
                         const char *time) { QTest::newRow(name) << order << owed << twoOwed << time; };
    row("part paid",
        { { "orderdisprice", "5000" }, { "order_total", "3000.5" }, { "twosales", "800" },
            { "samplestarttime", "14" }, { "samplestartmin", "30" } },
        "1999.50", "800.00", "14:30");
    row("price missing", { { "order_total", "100" }, { "samplestarttime", "9" }, { "samplestartmin", "5" } },
        "-100.00", "0.00", "9:5");
    row("nothing", {}, "0.00", "0.00", ":");
    row("not numbers", { { "orderdisprice", "abc" }, { "order_total", "x1" } }, "0.00", "0.00", ":");
    row("large amounts exact to the fen",
        { { "orderdisprice", "100000.01" }, { "order_total", "0.02" }, { "twosales", "99999.99" },
            { "order_photo_total", "0.01" } },
        "99999.99", "99999.98", ":");
    row("price as a number", { { "orderdisprice", 5000 }, { "order_total", "1000" } }, "-1000.00", "0.00",
        ":");
    row("third decimal rounds", { { "orderdisprice", "10.005" }, { "order_total", " 2.5 " } }, "7.51", "0.00",
        ":");
    row("overpaid second sale", { { "twosales", "1580.50" }, { "order_photo_total", "1600" } }, "0.00",
        "-19.50", ":");
}

void TestChangeProducts::paymentCells()
{
    QFETCH(QJsonObject, order);
    QFETCH(QString, owed);
    QFETCH(QString, twoSalesOwed);
    QFETCH(QString, sampleTime);
    ChangeProducts *window = offlineWindow();
    window->replyOrderPay({ { "code", "0" }, { "order", order } });
    QCOMPARE(window->findChild<QLabel *>("orderArrears")->text(), owed);
    QCOMPARE(window->findChild<QLabel *>("twosalesArrears")->text(), twoSalesOwed);
    QCOMPARE(window->findChild<QLabel *>("sampleTime")->text(), sampleTime);
    const bool numeric = order.value("orderdisprice").isDouble();
    QCOMPARE(window->findChild<QLabel *>("orderdisprice")->text(),
        numeric ? QString() : order.value("orderdisprice").toString());
}

void TestChangeProducts::paymentRecordsAndChildName_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<bool>("childShown");
    QTest::newRow("child photos") << "3" << true;
    QTest::newRow("wedding photos") << "1" << false;
    QTest::newRow("no type") << "" << false;
}

void TestChangeProducts::paymentRecordsAndChildName()
{
    QFETCH(QString, userType);
    QFETCH(bool, childShown);
    Config::user_type = userType;
    ChangeProducts *window = offlineWindow();
    auto *payTable = window->findChild<QTableWidget *>("payTable");
    QCOMPARE(payTable->rowCount(), 5);
    const QJsonArray records { QJsonObject { { "type", "定金" }, { "paytype", "套系款" },
                                   { "payfor", "3000.00" }, { "paymentname", "微信" },
                                   { "createtime", "2024-04-12 10:42" }, { "servicetimes", "1" } },
        QJsonObject { { "type", "尾款" }, { "payfor", "500" }, { "paymentname", "现金" } },
        QJsonValue("not a record") };
    window->replyOrderPay({ { "order", QJsonObject { { "bname", "林雨桐" } } }, { "payfor", records } });
    QCOMPARE(payTable->rowCount(), 3);
    QCOMPARE(payTable->item(0, 0)->text(), QStringLiteral("定金"));
    QCOMPARE(payTable->item(0, 1)->text(), QStringLiteral("套系款"));
    QCOMPARE(payTable->item(0, 2)->text(), QStringLiteral("3000.00"));
    QCOMPARE(payTable->item(0, 3)->text(), QStringLiteral("微信"));
    QCOMPARE(payTable->item(1, 1)->text(), QString());
    QCOMPARE(payTable->item(1, 3)->text(), QStringLiteral("现金"));
    QCOMPARE(payTable->item(2, 0)->text(), QString());

    bool captionShown = false;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("宝宝姓名："))
            captionShown = true;
    }
    QCOMPARE(captionShown, childShown);
    QCOMPARE(window->findChild<QLabel *>("bname")->isVisible(), childShown);
}

void TestChangeProducts::sizesFollowTheScreen()
{
    Config::ScreenWidth = 1366;
    Config::ScreenHeight = 768;
    Config::scaleDpi = 1.25;
    auto window = std::make_unique<ChangeProducts>(nullptr);
    QCOMPARE(window->size(), QSize(1161, 614));
    // The column widths at the screen's scale are those of a screen larger than a studio laptop's,
    // where the columns keep them.
    Config::ScreenWidth = 1920;
    Config::ScreenHeight = 1080;
    window = std::make_unique<ChangeProducts>(nullptr);
    QCOMPARE(window->size(), QSize(1632, 864));
    QTableWidget *package = table(window.get(), "tableWidget");
    QCOMPARE(package->columnWidth(2), 187);
    QCOMPARE(package->columnWidth(0), 100);
    QCOMPARE(window->findChild<QTableWidget *>("payTable")->columnWidth(4), 250);
    Config::scaleDpi = 1.0;
}

void TestChangeProducts::smallScreensShowTheActionColumns_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::newRow("1280 x 720") << QSize(1280, 720) << 1.0;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 1.0;
    QTest::newRow("1366 x 768, scale 1.25") << QSize(1366, 768) << 1.25;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1.0;
}

// On a studio laptop the window keeps the size it opens at; the package table shows all its columns,
// 删除 and 替换 among them, and more than two or three of its lines; no caption, heading or cell is cut
// (the order panel scrolls instead). The desktop's usual 9-point font.
void TestChangeProducts::smallScreensShowTheActionColumns()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    Config::ScreenWidth = screen.width();
    Config::ScreenHeight = screen.height();
    Config::scaleDpi = scale;
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), 9));
    ChangeProducts *window = openLoadedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->findChild<QLabel *>("orderpayforkey")->text(), QStringLiteral("XP100001"));
    const QSize size(int(0.85 * screen.width()), int(0.8 * screen.height()));
    QCOMPARE(window->size(), size);
    const QSize least = window->minimumSizeHint();
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
        qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));

    QTableWidget *package = table(window, "tableWidget");
    // Its columns grow to their lines' numbers and names; the table grows with them.
    QTRY_VERIFY(!package->horizontalScrollBar()->isVisible());
    for (int column : { 5, 6 }) {
        const QRect action = package->visualRect(package->model()->index(0, column));
        QVERIFY2(package->viewport()->rect().contains(action), qPrintable(QString::number(column)));
    }
    const int linesShown = package->viewport()->height() / package->rowHeight(0);
    QVERIFY2(linesShown >= 5, qPrintable(QString::number(linesShown)));
    QTRY_COMPARE(cutTexts(window), QStringList());
    for (const char *name : { "tableWidget", "tableWidget_del", "tableWidget_new", "payTable" })
        QTRY_COMPARE(cutCells(table(window, name)), QStringList());
    // Every field of the order panel, every payment column and every column of the goods tables
    // can be read where it stands: none lies past the edge of its table or of the panel.
    QCOMPARE(table(window, "payTable")->rowCount(), 3);
    QTRY_COMPARE(outOfSight(window), QStringList());
    if (screen.width() >= 1920)
        QCOMPARE(window->findChild<QFrame *>("leftFrame")->minimumWidth(), 600);
    QApplication::setFont(testFont);
    Config::scaleDpi = 1.0;
}

QTEST_MAIN(TestChangeProducts)
#include "tst_changeproducts.moc"
