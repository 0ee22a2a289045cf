/*
 * A Qt Test suite that drives the goods panel the way a user would, through cell double-clicks,
 * dialog buttons and the requirement button's menu. It then checks three things: the posts the
 * standin order process records (action, field order, values), the message boxes shown, and the
 * product data and table cells left afterwards. init starts a new standin process for each test,
 * and cleanup closes every editor window type and clears the lock flag so nothing carries into the
 * next test. Failures come from pointing one Config URL at a canned, silent or misbehaving HTTP
 * server, or from holding the standin's answers past the shortened transfer timeout.
 * ScriptedMessageBoxes is given its answers before the action that raises the boxes, one answer
 * per box in the order the boxes appear.
 */
#include "core/unconfirmedchanges.h"
#include "productpanel.h"
#include "products/productrequirement.h"
#include "products/settingnumber.h"
#include "products/settingpage.h"
#include "products/settingzhangshu.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

using namespace ProductPanel;

// The edits of a goods line's counts and requirement and of the order's requirement: what opens
// where, the posts with their fields in each route's order, and where a late value goes.
class TestProductDlgEdits : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countPostedInItsFieldOrder_data();
    void countPostedInItsFieldOrder();
    void editorsOpenOnlyWhereTheValueIsEditable_data();
    void editorsOpenOnlyWhereTheValueIsEditable();
    void requirementPostsInOrder_data();
    void requirementPostsInOrder();
    void valueGoesToTheLineItWasOpenedFor();
    void lateValueIsDropped_data();
    void lateValueIsDropped();
    void lineAndOrderRequirementWindowsAtOnce();
    void countReplyFailures_data();
    void countReplyFailures();
    void orderRequirementQueryRefused();
    void lostRequirementAnswerShowsWhatTheServerHolds_data();
    void lostRequirementAnswerShowsWhatTheServerHolds();
    void orderTextReadThatCannotTellAsks_data();
    void orderTextReadThatCannotTellAsks();
    void orderTextMenuOfANewPanelLooksUp_data();
    void orderTextMenuOfANewPanelLooksUp();
    void orderTextReadSentBeforeTheLossDoesNotSettle();
    void countPressAfterCannotTellLooksUpFirst_data();
    void countPressAfterCannotTellLooksUpFirst();
    void lostStockUpdateAnswerTakesTheGoodsAgain();
    void requirementMenuRefusals_data();
    void requirementMenuRefusals();

private:
    // Lives as long as the test object, across every test function, unlike m_server, which init
    // replaces each time.
    TestSandbox m_sandbox;
    // The standin order process for the current test; tests read its records by module and action,
    // clear them, and hold its answers for a URL.
    std::unique_ptr<StandinProcess> m_server;
};

namespace
{
// Collects the open windows of all four editor types and returns one only when exactly one is open
// across them; none, or two or more, gives nullptr. A test that expects a single editor therefore
// also fails if a second one opened.
QWidget *onlyOpenEditor()
{
    QList<QWidget *> open;
    for (QWidget *window : openWindows<SettingNumber>())
        open.append(window);
    for (QWidget *window : openWindows<SettingPage>())
        open.append(window);
    for (QWidget *window : openWindows<SettingZhangshu>())
        open.append(window);
    for (QWidget *window : openWindows<ProductRequirement>())
        open.append(window);
    // With a count dialog and a requirement window both open the list has two entries and this
    // returns nullptr, which is why lateValueIsDropped takes the requirement window from
    // openWindows directly.
    return open.size() == 1 ? open.first() : nullptr;
}

// Types the count into an open count dialog and confirms it.
void enterCount(QWidget *dialog, const QString &count)
{
    // The object names must match the dialog's widgets; findChild returns nullptr when none
    // matches, and the call through it would crash the test.
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(count);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
}

// Types the text into an open requirement window and confirms it, found by the same kind of object
// names as in enterCount.
void confirmRequirement(ProductRequirement *window, const QString &text)
{
    window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(text);
    window->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
}

// The five goods-line post actions. linePostCount sums over all of them, and for the album row
// requirementPostsInOrder compares the sent order against this list, so the order of entries
// matters.
const QStringList lineActions { "updategooddescr", "updateordergoodpnumber", "updateordergoodpnumber2",
    "updateordergoodnumber", "updateordergoodpage" };

// Returns the texts of the shown boxes in the order they appeared, so a whole sequence of boxes
// can be compared at once.
QStringList texts(const ScriptedMessageBoxes &boxes)
{
    QStringList shown;
    for (const MessageBox::Request &box : boxes.shown())
        shown.append(box.text);
    return shown;
}

// The box text the tests expect when a post gets no answer; it names one second, the transfer
// timeout those tests set with ShortTransferTimeout(1000).
const QString lostAnswer = QStringLiteral("网络请求错误\n服务器 1 秒无应答");

// Action 0 of this menu is the line's requirement and action 1 the whole order's, as the tests
// below use them.
QMenu *requirementMenu(ProductDlg &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("requireButton"))->menu();
}

// Zero here means no line post of any of the five kinds was recorded.
int linePostCount(StandinProcess &server)
{
    int count = 0;
    for (const QString &action : lineActions)
        count += server.recordsFor("order", action.toLatin1().constData()).size();
    return count;
}
} // namespace

void TestProductDlgEdits::init()
{
    // A fresh process per test keeps each test's records and held answers apart; QVERIFY ends the
    // test if it did not start.
    m_server = startedOrder();
    QVERIFY(m_server);
}

void TestProductDlgEdits::cleanup()
{
    // Closes editors left open by a failing test or by one that returns early, as
    // orderTextMenuOfANewPanelLooksUp does, so onlyOpenEditor in the next test sees only its own.
    closeWindows<SettingNumber>();
    closeWindows<SettingPage>();
    closeWindows<SettingZhangshu>();
    closeWindows<ProductRequirement>();
    // editorsOpenOnlyWhereTheValueIsEditable and lateValueIsDropped set the lock; without this
    // reset later tests would run against a locked order.
    Config::isLocked = false;
}

void TestProductDlgEdits::countPostedInItsFieldOrder_data()
{
    // The model column double-clicked, the post action it must produce, that post's field names in
    // order, and the count typed. In every row the count's field is at index 4.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("count");
    // The quantity sends companyid before uid, the others uid first; both P counts say pnumber.
    QTest::newRow("数量") << 4 << "updateordergoodnumber"
                          << QStringList { "token", "order_photo_id", "shopid", "id", "number", "companyid",
                                 "uid", "order_sample_infoid" }
                          << "2";
    // Columns 6 and 7 post the same field under two different actions, so the action name alone
    // tells them apart.
    QTest::newRow("P数") << 6 << "updateordergoodpnumber"
                         << QStringList { "token", "order_photo_id", "shopid", "id", "pnumber", "uid",
                                "companyid", "order_sample_infoid" }
                         << "36";
    QTest::newRow("加P数") << 7 << "updateordergoodpnumber2"
                           << QStringList { "token", "order_photo_id", "shopid", "id", "pnumber", "uid",
                                  "companyid", "order_sample_infoid" }
                           << "8";
    QTest::newRow("张数") << 8 << "updateordergoodpage"
                          << QStringList { "token", "order_photo_id", "shopid", "id", "page", "uid",
                                 "companyid", "order_sample_infoid" }
                          << "19";
}

void TestProductDlgEdits::countPostedInItsFieldOrder()
{
    QFETCH(int, column);
    QFETCH(QString, action);
    QFETCH(QStringList, fields);
    QFETCH(QString, count);
    auto panel = loadedPanel();
    // Double-clicking the count cell of the album line must open exactly one count editor.
    doubleClickCell(*panel, AlbumRow, column);
    QWidget *dialog = onlyOpenEditor();
    QVERIFY(dialog);
    enterCount(dialog, count);

    // The cell takes the typed count and centred alignment as soon as the dialog confirms, before
    // any answer arrives.
    QCOMPARE(panel->model()->item(AlbumRow, column)->text(), count);
    QCOMPARE(panel->model()->item(AlbumRow, column)->textAlignment(), Qt::AlignCenter);
    // The post is sent asynchronously, so QTRY polls until exactly one record for this action
    // exists.
    QTRY_COMPARE(m_server->recordsFor("order", action.toLatin1().constData()).size(), 1);
    const QJsonObject record = m_server->firstRecordFor("order", action.toLatin1().constData());
    QCOMPARE(StandinProcess::fieldNames(record), fields);
    // Fixed expectations for the album line's id and the user id in the posted record.
    QCOMPARE(StandinProcess::fieldValue(record, "id"), QStringLiteral("7001"));
    QCOMPARE(StandinProcess::fieldValue(record, "uid"), QStringLiteral("301"));
    // fields.at(4) is number, pnumber, pnumber or page by row, so this checks that the typed value
    // went into the count field itself.
    QCOMPARE(StandinProcess::fieldValue(record, fields.at(4)), count);

    // A reload shows what the server stored.
    ProductDlg reloaded(nullptr);
    QTRY_COMPARE(reloaded.model()->rowCount(), demoRows);
    QCOMPARE(reloaded.model()->item(AlbumRow, column)->text(), count);
}

void TestProductDlgEdits::editorsOpenOnlyWhereTheValueIsEditable_data()
{
    // pnumEdit feeds Config::isPnumEdit, locked feeds Config::isLocked, and opens says whether
    // exactly one editor appears.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("pnumEdit");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("opens");
    QTest::newRow("数量 of a package") << int(PackageRow) << 4 << true << false << false;
    QTest::newRow("数量 of a sub-item") << int(StandRow) << 4 << true << false << false;
    QTest::newRow("数量 of a plain line") << int(UsbRow) << 4 << true << false << true;
    QTest::newRow("P数 of a 33 line") << int(AlbumRow) << 6 << true << false << true;
    // With isPnumEdit false the P数 editor stays shut, while the next row shows 加P数 still opening.
    QTest::newRow("P数 while P counts are fixed") << int(AlbumRow) << 6 << false << false << false;
    QTest::newRow("加P数 while P counts are fixed") << int(AlbumRow) << 7 << false << false << true;
    QTest::newRow("P数 of another category") << int(UsbRow) << 6 << true << false << false;
    QTest::newRow("加P数 of another category") << int(UsbRow) << 7 << true << false << false;
    QTest::newRow("张数 of another category") << int(UsbRow) << 8 << true << false << false;
    QTest::newRow("制作要求 of a sub-item") << int(StandRow) << 9 << true << false << true;
    QTest::newRow("制作要求 of a package") << int(PackageRow) << 9 << true << false << true;
    // A sent line refuses both its requirement and its quantity, unlike packages and sub-items,
    // whose requirement still opens.
    QTest::newRow("制作要求 of a sent line") << int(SentRow) << 9 << true << false << false;
    QTest::newRow("数量 of a sent line") << int(SentRow) << 4 << true << false << false;
    QTest::newRow("制作要求 of a locked order") << int(AlbumRow) << 9 << true << true << false;
    QTest::newRow("名称") << int(AlbumRow) << 1 << true << false << false;
}

void TestProductDlgEdits::editorsOpenOnlyWhereTheValueIsEditable()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, pnumEdit);
    QFETCH(bool, locked);
    QFETCH(bool, opens);
    // isPnumEdit is set before the panel loads and isLocked after, so the lock is shown to be
    // honoured at double-click time.
    Config::isPnumEdit = pnumEdit;
    auto panel = loadedPanel();
    Config::isLocked = locked;
    doubleClickCell(*panel, row, column);
    QCOMPARE(onlyOpenEditor() != nullptr, opens);
}

void TestProductDlgEdits::requirementPostsInOrder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("posts");
    // cells holds the expected texts of columns 4, 6, 7 and 8 after confirming; an empty string
    // means the cell stays empty for a line that takes no such count.
    QTest::addColumn<QStringList>("cells");
    // A "33" line: all five, even for unchanged counts.
    QTest::newRow("album") << int(AlbumRow) << lineActions << QStringList { "1", "30", "4", "17" };
    // Counts the line does not take are neither posted nor touched.
    QTest::newRow("plain line") << int(UsbRow) << QStringList { "updategooddescr", "updateordergoodnumber" }
                                << QStringList { "1", "", "", "" };
    QTest::newRow("sub-item") << int(StandRow) << QStringList { "updategooddescr" }
                              << QStringList { "1", "", "", "" };
}

void TestProductDlgEdits::requirementPostsInOrder()
{
    QFETCH(int, row);
    QFETCH(QStringList, posts);
    QFETCH(QStringList, cells);
    auto panel = loadedPanel();
    // A copy, not a reference, so the counts before confirming can be compared with those after.
    const Product before = ProductData::m_products.at(row);
    doubleClickCell(*panel, row, 9);
    auto *window = qobject_cast<ProductRequirement *>(onlyOpenEditor());
    QVERIFY(window);
    // Clears the records from loading and opening so linePostCount counts only the posts made by
    // confirming.
    m_server->clearRecords();
    // Records the action names in send order; comparing it to posts checks the order, not just the
    // set.
    SentRequests sent;
    confirmRequirement(window, QStringLiteral("封面用IMG_1005，内页按时间排"));
    // Waits until as many line posts as expected have arrived before reading the sent list.
    QTRY_COMPARE(linePostCount(*m_server), posts.size());
    QCOMPARE(sent.sent(), posts);

    const QJsonObject descr = m_server->firstRecordFor("order", "updategooddescr");
    QCOMPARE(StandinProcess::fieldNames(descr),
        (QStringList {
            "token", "order_photo_id", "shopid", "id", "descr", "uid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(descr, "id"), before.id);
    QCOMPARE(StandinProcess::fieldValue(descr, "descr"), QStringLiteral("封面用IMG_1005，内页按时间排"));

    // Read again after confirming; the line's requirement changed while all four counts must equal
    // their values in before.
    const Product &after = ProductData::m_products.at(row);
    QCOMPARE(after.descr, QStringLiteral("封面用IMG_1005，内页按时间排"));
    QCOMPARE(panel->model()->item(row, 9)->text(), after.descr);
    QCOMPARE(after.goodpnumber, before.goodpnumber);
    QCOMPARE(after.p_num, before.p_num);
    QCOMPARE(after.goodpagenumber, before.goodpagenumber);
    QCOMPARE(after.goodamount, before.goodamount);
    // The column order matches the order of the cells list, from the quantity through the 张数
    // column.
    const int columns[] = { 4, 6, 7, 8 };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(panel->model()->item(row, columns[i])->text(), cells.at(i));
}

void TestProductDlgEdits::valueGoesToTheLineItWasOpenedFor()
{
    auto panel = loadedPanel();
    doubleClickCell(*panel, AlbumRow, 4);
    QWidget *dialog = onlyOpenEditor();
    QVERIFY(dialog);
    // The user moves on to another line before confirming.
    clickCell(*panel, UsbRow, 0);
    enterCount(dialog, QStringLiteral("3"));
    QTRY_COMPARE(m_server->recordsFor("order", "updateordergoodnumber").size(), 1);
    // The post carries the album line's id, not the selected USB line's.
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "updateordergoodnumber"), "id"),
        QStringLiteral("7001"));
    QCOMPARE(ProductData::m_products.at(AlbumRow).goodamount, QStringLiteral("3"));
    QCOMPARE(panel->model()->item(AlbumRow, 4)->text(), QStringLiteral("3"));
    // The selected line keeps its quantity of 1.
    QCOMPARE(ProductData::m_products.at(UsbRow).goodamount, QStringLiteral("1"));
}

void TestProductDlgEdits::lateValueIsDropped_data()
{
    // change picks what the reload does (gone, sent or locked), and box is the first warning
    // expected.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("box");
    QTest::newRow("line reloaded away") << "gone"
                                        << "该产品已不在订单中，修改未保存";
    QTest::newRow("line sent meanwhile") << "sent"
                                         << "产品已发件，不可修改";
    QTest::newRow("order locked meanwhile") << "locked"
                                            << "该订单已锁定，修改未保存";
}

void TestProductDlgEdits::lateValueIsDropped()
{
    QFETCH(QString, change);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    // Opens a count dialog and then a requirement window on the same USB line, so two late values
    // wait at once.
    doubleClickCell(*panel, UsbRow, 4);
    QWidget *count = onlyOpenEditor();
    QVERIFY(count);
    doubleClickCell(*panel, UsbRow, 9);
    // onlyOpenEditor would return nullptr with two editors open, so the requirement window is
    // taken from its own type's list.
    auto *requirement = openWindows<ProductRequirement>().value(0);
    QVERIFY(requirement);

    // A reload while the dialogs are open: the line is gone or sent, or the order got locked.
    QList<Product> lines = ProductData::m_products;
    if (change == QLatin1String("gone"))
        lines.removeAt(UsbRow);
    if (change == QLatin1String("sent"))
        lines[UsbRow].isSent = true;
    panel->refreshTabel(lines);
    // True only for the locked row, and set after the reload so it applies when the dialogs
    // confirm.
    Config::isLocked = change == QLatin1String("locked");
    // The row that now stands where the line was must not take the value either.
    goodsTable(*panel)->setCurrentIndex(panel->model()->index(0, 0));

    enterCount(count, QStringLiteral("5"));
    confirmRequirement(requirement, QStringLiteral("不该保存"));
    // The absence of posts cannot be polled for, so the test waits a fixed 200 ms before counting
    // them.
    QTest::qWait(200);
    QCOMPARE(linePostCount(*m_server), 0);
    // One box per refused dialog; only the first one's text is compared.
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().first().text, box);
    for (const Product &line : qAsConst(ProductData::m_products)) {
        QVERIFY(line.descr != QStringLiteral("不该保存"));
        QVERIFY(line.goodamount != QStringLiteral("5"));
    }
}

void TestProductDlgEdits::lineAndOrderRequirementWindowsAtOnce()
{
    auto panel = loadedPanel();
    doubleClickCell(*panel, AlbumRow, 9);
    QMenu *menu = panel->findChild<QPushButton *>(QStringLiteral("requireButton"))->menu();
    QVERIFY(menu);
    // Opening the line's requirement first must not disable the order's requirement action.
    QCOMPARE(menu->actions().size(), 2);
    menu->actions().at(1)->trigger();
    QTRY_COMPARE(openWindows<ProductRequirement>().size(), 2);
    ProductRequirement *line = nullptr;
    ProductRequirement *order = nullptr;
    for (ProductRequirement *window : openWindows<ProductRequirement>())
        (window->currentMode() == ProductRequirement::OrderMode ? order : line) = window;
    QVERIFY(line && order);
    // Clears the records so the counts below cover only the two confirms.
    m_server->clearRecords();

    // The window opened first still serves its line, the later one the order.
    confirmRequirement(line, QStringLiteral("相册封面烫金"));
    QTRY_COMPARE(m_server->recordsFor("order", "updategooddescr").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "updategooddescr"), "id"),
        QStringLiteral("7001"));
    confirmRequirement(order, QStringLiteral("全部照片统一暖色调"));
    // The order's post is updateorderdescr, with companyid before uid, unlike the line's post.
    QTRY_COMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 1);
    const QJsonObject stored = m_server->firstRecordFor("order", "updateorderdescr");
    QCOMPARE(StandinProcess::fieldNames(stored),
        (QStringList {
            "token", "order_photo_id", "shopid", "orderdescr", "companyid", "uid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(stored, "orderdescr"), QStringLiteral("全部照片统一暖色调"));
    QCOMPARE(ProductData::all_product_requirement, QStringLiteral("全部照片统一暖色调"));
    QCOMPARE(ProductData::m_products.at(AlbumRow).descr, QStringLiteral("相册封面烫金"));
    // After a short wait there must still be a single line post, so confirming the order window
    // did not post the line's text again.
    QTest::qWait(100);
    QCOMPARE(m_server->recordsFor("order", "updategooddescr").size(), 1);

    // 总体制作要求 opens with what the server stored.
    closeWindows<ProductRequirement>();
    // Reopening after all windows are closed must show the stored order text, read back rather
    // than kept from the closed window.
    menu->actions().at(1)->trigger();
    QTRY_COMPARE(openWindows<ProductRequirement>().size(), 1);
    QCOMPARE(openWindows<ProductRequirement>()
                 .first()
                 ->findChild<QTextEdit *>(QStringLiteral("textEdit"))
                 ->toPlainText(),
        QStringLiteral("全部照片统一暖色调"));
}

void TestProductDlgEdits::countReplyFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    // True where the panel should send a stock update and read the goods again to restore the
    // server's quantity.
    QTest::addColumn<bool>("resynchronises");
    QTest::newRow("transport error") << 500 << QByteArray("{}") << "网络请求错误\n500" << true;
    QTest::newRow("refusal") << 200 << QByteArray(R"({"code": "0", "message": "数量超出套餐"})")
                             << "提交数量错误：数量超出套餐" << false;
}

void TestProductDlgEdits::countReplyFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(bool, resynchronises);
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    // Answers every request with the given status and body; only the quantity post is pointed at
    // it, so the other requests still reach m_server.
    CannedHttpServer failing(status, body);
    Config::url_post_number = failing.url();
    doubleClickCell(*panel, UsbRow, 4);
    QWidget *dialog = onlyOpenEditor();
    QVERIFY(dialog);
    m_server->clearRecords();
    enterCount(dialog, QStringLiteral("6"));
    // The cell shows 6 right away, before the failing answer.
    QCOMPARE(panel->model()->item(UsbRow, 4)->text(), QStringLiteral("6"));
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, box);
    if (resynchronises) {
        // The stock update and the goods query bring the server's quantity back.
        QTRY_COMPARE(m_server->recordsFor("order", "updatestock").size(), 1);
        QCOMPARE(fieldNamesOf(m_server->recordsFor("order", "updatestock")),
            (QStringList { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
        QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
        // The re-read brings back the server's quantity of 1 over the 6 typed.
        QTRY_COMPARE(panel->model()->item(UsbRow, 4)->text(), QStringLiteral("1"));
    } else {
        expectNothingMore();
        QVERIFY(m_server->recordsFor("order", "updatestock").isEmpty());
        QVERIFY(m_server->recordsFor("order", "ordergoods").isEmpty());
        // A refusal leaves the typed 6 in the cell, with no stock update and no goods read.
        QCOMPARE(panel->model()->item(UsbRow, 4)->text(), QStringLiteral("6"));
    }
}

void TestProductDlgEdits::orderRequirementQueryRefused()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    CannedHttpServer refusing(200, QByteArray(R"({"code": "0", "message": "订单不存在"})"));
    Config::url_query_orderdescr = refusing.url();
    // Triggering the order requirement action first reads the order text; refused, it shows the
    // error and opens no window.
    panel->findChild<QPushButton *>(QStringLiteral("requireButton"))->menu()->actions().at(1)->trigger();
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("查询总体要求错误：订单不存在"));
    expectNothingMore(100);
    QVERIFY(openWindows<ProductRequirement>().isEmpty());
}

void TestProductDlgEdits::lostRequirementAnswerShowsWhatTheServerHolds_data()
{
    QTest::addColumn<bool>("wholeOrder");
    QTest::newRow("line requirement") << false;
    QTest::newRow("order requirement") << true;
}

// A requirement post whose answer never came may or may not have been stored: the panel asks the
// server for the text again instead of keeping its own.
void TestProductDlgEdits::lostRequirementAnswerShowsWhatTheServerHolds()
{
    QFETCH(bool, wholeOrder);
    ScriptedMessageBoxes boxes;
    // Kept for the whole test; the expected box text names the one second it sets.
    const ShortTransferTimeout timeout(1000);
    // Takes the post and never answers, so the only outcome is the timeout.
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    auto panel = loadedPanel();
    const QString held = ProductData::m_products.at(AlbumRow).descr;
    QString heldOrderText;
    ProductRequirement *window = nullptr;
    if (wholeOrder) {
        // Only the order text post goes to the silent server; the read that follows goes to
        // m_server and is counted there as getorderdescr.
        Config::url_post_allproductreq = silent.url();
        panel->findChild<QPushButton *>(QStringLiteral("requireButton"))->menu()->actions().at(1)->trigger();
        QTRY_VERIFY((window = openWindows<ProductRequirement>().value(0)));
        heldOrderText = window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
        QVERIFY(!heldOrderText.isEmpty());
    } else {
        Config::url_post_productreq = silent.url();
        doubleClickCell(*panel, AlbumRow, 9);
        window = qobject_cast<ProductRequirement *>(onlyOpenEditor());
    }
    QVERIFY(window);
    m_server->clearRecords();
    confirmRequirement(window, QStringLiteral("未必保存"));

    // The timeout plus the retry can run past QTRY's default wait, hence the 10 s limit.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    if (wholeOrder) {
        QTRY_COMPARE(ProductData::all_product_requirement, heldOrderText);
        // A single getorderdescr after clearRecords is the re-read; the order text returns to what
        // the server held and the window closes.
        QCOMPARE(m_server->recordsFor("order", "getorderdescr").size(), 1);
        QVERIFY(openWindows<ProductRequirement>().isEmpty());
    } else {
        // For a line requirement the goods are read again (ordergoods), and both the data and the
        // cell go back to the held text.
        QTRY_COMPARE(ProductData::m_products.at(AlbumRow).descr, held);
        QCOMPARE(panel->model()->item(AlbumRow, 9)->text(), held);
        QCOMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    }
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), 1);
}

void TestProductDlgEdits::orderTextReadThatCannotTellAsks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    // An empty failure means the read shows no box of its own, as with the garbled and textless
    // answers.
    QTest::addColumn<QString>("failure"); // the read's own box; empty: none
    // When true, the last box, the question, is answered Ignore, which sends the text again.
    QTest::addColumn<bool>("sendAnyway");
    const QByteArray refusal(R"({"code":"0","message":"忙"})");
    QTest::newRow("refused") << 200 << refusal << "查询总体要求错误：忙" << false;
    QTest::newRow("garbled") << 200 << QByteArray("<html>busy</html>") << QString() << false;
    QTest::newRow("bad gateway") << 502 << QByteArray("bad gateway") << "网络请求错误\n502" << false;
    QTest::newRow("without the text") << 200 << QByteArray(R"({"code":"1"})") << QString() << false;
    QTest::newRow("refused, sent anyway") << 200 << refusal << "查询总体要求错误：忙" << true;
}

// The order's text is stored and its answer lost; the text read to tell what the server holds cannot
// tell. The text the employee confirmed stays for the sheets, the read's own error shows, and the one
// question follows; "仍然提交" sends the text again, "稍后" leaves it unconfirmed.
void TestProductDlgEdits::orderTextReadThatCannotTellAsks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    QFETCH(bool, sendAnyway);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer cannotTellServer(status, answer);
    auto panel = loadedPanel();
    requirementMenu(*panel)->actions().at(1)->trigger();
    ProductRequirement *window = nullptr;
    QTRY_VERIFY((window = openWindows<ProductRequirement>().value(0)));
    // The post is stored but its answer is held 2.5 s, past the 1 s timeout, so the panel sees the
    // answer as lost.
    QVERIFY(m_server->holdAnswers(Config::url_post_allproductreq, 2500));
    // Redirected only after the window opened, so the opening read still went to m_server.
    Config::url_query_orderdescr = cannotTellServer.url();
    // Builds the expected boxes: the lost answer, the read's own error if it has one, then the
    // question. For the refused row that makes three boxes, so two are answered No before the
    // question gets its answer.
    QStringList expected { lostAnswer };
    if (!failure.isEmpty())
        expected << failure;
    expected << UnconfirmedChanges::cannotTellText(QStringLiteral("订单备注"));
    for (int i = 1; i < expected.size(); ++i)
        boxes.answerNext(QMessageBox::No);
    boxes.answerNext(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    confirmRequirement(window, QStringLiteral("未必保存"));
    QTRY_COMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 1);
    // Releases the hold so the late answer does not outlive the test.
    QVERIFY(m_server->holdAnswers(Config::url_post_allproductreq, 0));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), expected.size(), 10000);
    QCOMPARE(texts(boxes), expected);
    // The confirmed text is kept locally even though the read could not confirm it.
    QCOMPARE(ProductData::all_product_requirement, QStringLiteral("未必保存"));
    if (sendAnyway) {
        QTRY_COMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 2);
        QCOMPARE(
            StandinProcess::fieldValue(m_server->lastRecordFor("order", "updateorderdescr"), "orderdescr"),
            QStringLiteral("未必保存"));
    }
    // The change stays open only when the employee chose to wait; sending again closes it.
    QCOMPARE(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::OrderText), !sendAnyway);
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), expected.size());
    QCOMPARE(m_server->recordsFor("order", "updateorderdescr").size(), sendAnyway ? 2 : 1);
}

void TestProductDlgEdits::orderTextMenuOfANewPanelLooksUp_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("still cannot tell, not now") << "not now";
    QTest::newRow("still cannot tell, sent anyway") << "send anyway";
    QTest::newRow("the read tells") << "tells";
}

// After "稍后" the panel is built anew, as when the order is opened again. Its 总体制作要求 reads the
// order's text first: when that cannot tell the editor does not open on a text that may not be the
// server's (a text read without it would open it empty); the employee chooses.
void TestProductDlgEdits::orderTextMenuOfANewPanelLooksUp()
{
    QFETCH(QString, ending);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    // Answers with code 1 and no text, a read that cannot tell.
    CannedHttpServer emptyHanded(200, QByteArray(R"({"code":"1"})"));
    auto panel = loadedPanel();
    requirementMenu(*panel)->actions().at(1)->trigger();
    ProductRequirement *window = nullptr;
    QTRY_VERIFY((window = openWindows<ProductRequirement>().value(0)));
    QVERIFY(m_server->holdAnswers(Config::url_post_allproductreq, 2500));
    const QString textUrl = Config::url_query_orderdescr;
    Config::url_query_orderdescr = emptyHanded.url();
    // Two No answers, one for the lost answer and one for the question, leave the order text
    // unconfirmed.
    boxes.answerNext(QMessageBox::No);
    boxes.answerNext(QMessageBox::No);
    confirmRequirement(window, QStringLiteral("未必保存"));
    QTRY_COMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 1);
    QVERIFY(m_server->holdAnswers(Config::url_post_allproductreq, 0));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    // Destroying the panel and its windows and clearing the boxes stands for opening the order
    // again; the open change outlives the panel.
    panel.reset();
    closeWindows<ProductRequirement>();
    boxes.clear();

    auto again = loadedPanel();
    // For the tells ending the real read URL is restored, so the read returns the stored text. The
    // other endings queue an answer to the question.
    if (ending == QLatin1String("tells"))
        Config::url_query_orderdescr = textUrl;
    else
        boxes.answerNext(ending == QLatin1String("send anyway") ? QMessageBox::Ignore : QMessageBox::No);
    requirementMenu(*again)->actions().at(1)->trigger();
    if (ending == QLatin1String("not now")) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
        QCOMPARE(
            texts(boxes), QStringList { UnconfirmedChanges::cannotTellText(QStringLiteral("订单备注")) });
        expectNothingMore();
        QVERIFY(openWindows<ProductRequirement>().isEmpty());
        QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::OrderText));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT((window = openWindows<ProductRequirement>().value(0)), 10000);
    // Sent anyway: the text the employee confirmed, to be sent again; told: the server's, stored once.
    QCOMPARE(window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(),
        QStringLiteral("未必保存"));
    // The read that tells shows no box; sending anyway shows only the question.
    QCOMPARE(boxes.shown().size(), ending == QLatin1String("tells") ? 0 : 1);
    // Opening the editor posts nothing, so the standin still holds a single updateorderdescr.
    QCOMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 1);
    if (ending == QLatin1String("tells")) {
        QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::OrderText));
        return;
    }
    // Opening the editor sent nothing: the text stays unknown, and its 确认 asks the server first.
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::OrderText));
    boxes.clear();
    // No to the question on the second confirm, which must not post the new text.
    boxes.answerNext(QMessageBox::No);
    confirmRequirement(window, QStringLiteral("再改一次"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(texts(boxes), QStringList { UnconfirmedChanges::cannotTellText(QStringLiteral("订单备注")) });
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("order", "updateorderdescr").size(), 1);
}

// A read of the order's text that went out before the text's answer was lost cannot tell what the
// text left, even when it brings a text: it opens no editor on it, and the text stays unconfirmed.
void TestProductDlgEdits::orderTextReadSentBeforeTheLossDoesNotSettle()
{
    ScriptedMessageBoxes boxes;
    // The connection drops once the text has gone: its answer is lost at once.
    MisbehavingHttpServer dropping(MisbehavingHttpServer::ResetAfterBody);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    requirementMenu(*panel)->actions().at(1)->trigger();
    ProductRequirement *window = nullptr;
    QTRY_VERIFY((window = openWindows<ProductRequirement>().value(0)));
    // Holds the order-text read for 1.5 s so that it is still in flight when the post's answer is
    // lost.
    QVERIFY(m_server->holdAnswers(Config::url_query_orderdescr, 1500));
    m_server->clearRecords();
    // The second trigger sends a read that the hold keeps waiting; this is the read that went out
    // before the loss.
    requirementMenu(*panel)->actions().at(1)->trigger();
    QTRY_COMPARE(m_server->recordsFor("order", "getorderdescr").size(), 1);
    // The URLs change only after that read went out, so it stays on m_server while later reads and
    // the post go to the refusing and dropping servers.
    Config::url_query_orderdescr = refused.url();
    Config::url_post_allproductreq = dropping.url();
    // Three No answers, for the lost answer, the refused read and the question.
    for (int i = 0; i < 3; ++i)
        boxes.answerNext(QMessageBox::No);
    confirmRequirement(window, QStringLiteral("未必保存"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    // The first box is left uncompared; the rest must be the refused read's error and then the
    // question.
    QCOMPARE(texts(boxes).mid(1),
        (QStringList {
            "查询总体要求错误：忙", UnconfirmedChanges::cannotTellText(QStringLiteral("订单备注")) }));
    // Waits past the 1.5 s hold so the early read's answer arrives; it must still open no window
    // and settle nothing.
    QTest::qWait(1800);
    QVERIFY(m_server->holdAnswers(Config::url_query_orderdescr, 0));
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::OrderText));
    QVERIFY(openWindows<ProductRequirement>().isEmpty());
    QCOMPARE(ProductData::all_product_requirement, QStringLiteral("未必保存"));
    QCOMPARE(boxes.shown().size(), 3);
}

void TestProductDlgEdits::countPressAfterCannotTellLooksUpFirst_data()
{
    QTest::addColumn<bool>("sendAnyway");
    QTest::newRow("not now") << false;
    QTest::newRow("sent anyway") << true;
}

// A quantity is stored and its answer lost, and the goods read cannot tell. After "稍后" the line's
// next quantity reads the goods first and goes only when the employee sends it anyway.
void TestProductDlgEdits::countPressAfterCannotTellLooksUpFirst()
{
    QFETCH(bool, sendAnyway);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    // The quantity post is stored but its answer held past the timeout, so the answer counts as
    // lost.
    QVERIFY(m_server->holdAnswers(Config::url_post_number, 2500));
    // The goods read used to tell what the server holds is refused, so it cannot tell.
    Config::url_query_change_product = refused.url();
    doubleClickCell(*panel, UsbRow, 4);
    QWidget *dialog = onlyOpenEditor();
    QVERIFY(dialog);
    // One No each for the lost answer, the read's error and the question.
    for (int i = 0; i < 3; ++i)
        boxes.answerNext(QMessageBox::No);
    enterCount(dialog, QStringLiteral("6"));
    QTRY_COMPARE(m_server->recordsFor("order", "updateordergoodnumber").size(), 1);
    QVERIFY(m_server->holdAnswers(Config::url_post_number, 0));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    const QString cannotTell = UnconfirmedChanges::cannotTellText(QStringLiteral("产品信息"));
    QCOMPARE(texts(boxes), (QStringList { lostAnswer, "查询产品信息错误：忙", cannotTell }));
    // Closes the first count dialog so onlyOpenEditor finds only the second one.
    closeWindows<SettingNumber>();
    boxes.clear();

    doubleClickCell(*panel, UsbRow, 4);
    dialog = onlyOpenEditor();
    QVERIFY(dialog);
    // Two answers for the second press: No to the read's error, then Ignore or No to the question.
    boxes.answerNext(QMessageBox::No);
    boxes.answerNext(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    enterCount(dialog, QStringLiteral("7"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(texts(boxes), (QStringList { "查询产品信息错误：忙", cannotTell }));
    if (sendAnyway) {
        QTRY_COMPARE(m_server->recordsFor("order", "updateordergoodnumber").size(), 2);
        QCOMPARE(
            StandinProcess::fieldValue(m_server->lastRecordFor("order", "updateordergoodnumber"), "number"),
            QStringLiteral("7"));
    }
    expectNothingMore();
    // Only sending anyway posts the 7; otherwise the first post stays the only one.
    QCOMPARE(m_server->recordsFor("order", "updateordergoodnumber").size(), sendAnyway ? 2 : 1);
    QCOMPARE(boxes.shown().size(), 2);
}

// The stock update changes what the goods show; after its answer was lost they are taken again.
void TestProductDlgEdits::lostStockUpdateAnswerTakesTheGoodsAgain()
{
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    auto panel = loadedPanel();
    // Only the stock update is sent to the silent server; goods reads still reach m_server.
    Config::url_post_modifystock = silent.url();
    m_server->clearRecords();
    // refreshProduct(0) leads to one goods read and then the stock update whose answer is lost.
    panel->refreshProduct(0);
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    // After the lost answer a second goods read follows, and no further reads come after it.
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 2);
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("order", "ordergoods").size(), 2);
}

void TestProductDlgEdits::requirementMenuRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("box");
    // -1 means no row is clicked, so the line action has no line.
    QTest::newRow("no line") << -1 << "请选择一项产品";
    QTest::newRow("sent line") << int(SentRow) << "该产品已发件，无法添加制作要求";
}

void TestProductDlgEdits::requirementMenuRefusals()
{
    QFETCH(int, row);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    if (row >= 0)
        clickCell(*panel, row, 0);
    QMenu *menu = panel->findChild<QPushButton *>(QStringLiteral("requireButton"))->menu();
    // Action 0 is the line's requirement; it refuses with a box that has no title and opens no
    // window.
    menu->actions().at(0)->trigger();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QString());
    QCOMPARE(boxes.shown().first().text, box);
    QVERIFY(openWindows<ProductRequirement>().isEmpty());
}

QTEST_MAIN(TestProductDlgEdits)
#include "tst_productdlgedits.moc"
