#include "core/config.h"
#include "core/messagebox.h"
#include "deskfinder.h"
#include "photos/productdata.h"
#include "signin/n8syncbaseinfodialog.h"
#include "signin/orderwindow.h"
#include "signin/searchorder.h"
#include "testutils.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace
{
using Fields = QList<QPair<QString, QString>>;

// Gives the current date moved by offset days as yyyy-MM-dd; for example, today(-10) is ten days
// back. The kind rows use it so the value they expect matches the date the calendar was set to.
QString today(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps the fields in the order they were sent, so comparing the result with a QStringList checks
// the order of the fields as well as their presence.
QStringList names(const Fields &fields)
{
    QStringList result;
    for (const auto &field : fields)
        result.append(field.first);
    return result;
}

// Returns the first field that matches. An absent field gives "<missing>" rather than an empty
// string, so a test that expects QString() for a blank search text fails when the field is not
// sent at all.
QString value(const Fields &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    // A marker that no sent value in these tests equals.
    return QStringLiteral("<missing>");
}
} // namespace

// One desk per test, created after init has pointed Config at a fresh server. Desks delete
// themselves on close, and cleanup closes any that are still open.
class TestSearchOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsPostBeforeEverySearch();
    void searchKindFieldOrder_data();
    void searchKindFieldOrder();
    void emptySearchTextWarns_data();
    void emptySearchTextWarns();
    void searchTextIsTrimmedAndEncoded();
    void handBackRepeatsTheKeptSearchOnce();
    void keptSearchTakesItsOwnShop();
    void reloadIsASearchUnderWay();
    void lockBody_data();
    void lockBody();
    void lockQuestionAnsweredNo();
    void lockNeedsPermission();
    void lockQuestionOutlivesASearchReply();
    void qualityCheckBlocksOpening();
    void openingWritesTheOrder_data();
    void openingWritesTheOrder();
    void tableColumnsFollowTheShop_data();
    void tableColumnsFollowTheShop();
    void columnWidths_data();
    void columnWidths();
    void smallScreenShowsCellsWhole_data();
    void smallScreenShowsCellsWhole();
    void deskWithoutShopsCannotSearch();
    void refusedSettingsSendNoSearch();
    void failedSearchKeepsTheList_data();
    void failedSearchKeepsTheList();
    void shopChangesOnlyWithASearch();
    void n8EntryAsksAboutUnreachableStores_data();
    void n8EntryAsksAboutUnreachableStores();
    void slowSettingsTakeOneSearch_data();
    void slowSettingsTakeOneSearch();
    void failedSearchKeepsItsShop_data();
    void failedSearchKeepsItsShop();
    void lockChangesOneAtATime_data();
    void lockChangesOneAtATime();
    void lostLockAnswerSearchesAgain();
    void orderListTakesOnlyOrders();

private:
    // Shows a fresh maximized desk. The desk reads Config::names/ids and the shop state as it is
    // built, so tests that change those values change them before this call.
    SearchOrder *newDesk();
    // Runs one order-number search on a throwaway desk and returns the body it sent; that body's
    // shop is 101, the first id.
    QByteArray keptSearch();
    // Builds a desk that carries a kept body and has repeatLastQuery set, before it is shown.
    SearchOrder *handedBackDesk(const QByteArray &kept);
    void search(SearchOrder *desk);
    void searchOrderNumber(SearchOrder *desk, const QString &number);
    // The recorded requests whose action is the given one, in the order they arrived, each as its
    // ordered fields.
    QList<Fields> requests(const QString &action) const;
    // The action of every recorded request in arrival order; a record without an "a" item adds an
    // empty string.
    QStringList actions() const;
    // Looks up a descendant of the desk by its object name; the test bodies rely on the names
    // given in the desk's form.
    template <typename T> T *child(SearchOrder *desk, const char *name)
    {
        return desk->findChild<T *>(QLatin1String(name));
    }

    TestSandbox m_sandbox;
    // Held by unique_ptr so each test gets its own process; reset in cleanup.
    std::unique_ptr<StandinProcess> m_server;
    // Filled by the opener that initTestCase installs, one entry per opening; init clears it, so a
    // count of 1 means one opening in this test.
    QList<QList<order>> m_openedLists;
    // The body handed to the opener with each list, kept in step with m_openedLists.
    QList<QByteArray> m_openedBodies;
};

void TestSearchOrder::initTestCase()
{
    // Installed once for the whole run. A double-click that opens orders lands here, so tests can
    // assert that an opening happened or did not.
    OrderWindow::setOpener([this](const QList<order> &orders, const QByteArray &body) {
        m_openedLists.append(orders);
        m_openedBodies.append(body);
    });
}

void TestSearchOrder::init()
{
    // A new process per test, so records and held answers from one test never reach the next.
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    // Points Config at this process, so everything the desk sends is recorded here.
    m_server->useForConfig();
    // The signed-in user; the server answers settings according to this id (1002 gets a narrower
    // set of rights in later tests).
    Config::uid = QStringLiteral("1001");
    // Parallel to Config::ids, one entry per shop. The shop combo's index picks both, so index 3
    // is shop 3169.
    Config::names = QStringList { "旗舰店", "万达店", "江北店", "大图精修店" };
    Config::ids = QStringList { "101", "102", "103", "3169" };
    // Cleared so the desk picks its own shop; settingsPostBeforeEverySearch shows that a new desk
    // sets shop_id to 101, the first id.
    Config::shop_id.clear();
    Config::manager_id.clear();
    Config::super_id.clear();
    // The sandbox share root; the N8 test creates store folders under it.
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    m_openedLists.clear();
    m_openedBodies.clear();
}

void TestSearchOrder::cleanup()
{
    // Desks are closed first, while the server still runs.
    closeDesks();
    m_server.reset();
}

SearchOrder *TestSearchOrder::newDesk()
{
    auto *desk = new SearchOrder(nullptr);
    // With WA_DeleteOnClose, closing frees the desk; openingWritesTheOrder checks this through a
    // QPointer.
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    return desk;
}

QList<Fields> TestSearchOrder::requests(const QString &action) const
{
    QList<Fields> result;
    // Takes a snapshot of everything the server has recorded so far; clearRecords in a test resets
    // it.
    const QList<QJsonObject> records = m_server->records();
    for (const QJsonObject &record : records) {
        // The action sits in the request's query string as item "a"; the form fields travel in the
        // body.
        if (QUrlQuery(record.value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("a"))
            == action)
            result.append(StandinProcess::fields(record));
    }
    return result;
}

QStringList TestSearchOrder::actions() const
{
    QStringList result;
    const QList<QJsonObject> records = m_server->records();
    for (const QJsonObject &record : records)
        result.append(
            QUrlQuery(record.value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("a")));
    return result;
}

// The search a desk kept for the selection window, XP100001 of shop 101.
QByteArray TestSearchOrder::keptSearch()
{
    // Any request this desk sends is still recorded; callers clear the records after the call.
    SearchOrder *first = newDesk();
    searchOrderNumber(first, QStringLiteral("XP100001"));
    const QByteArray kept = first->lastQueryBody;
    // Deleted directly, not closed, so nothing of it stays on screen when the next desk is built.
    delete first;
    return kept;
}

// A desk as the selection window builds it when it closes, before it reloads the kept search.
SearchOrder *TestSearchOrder::handedBackDesk(const QByteArray &kept)
{
    auto *desk = new SearchOrder(nullptr);
    // The kept body and flag are set before show, as the selection window does it. The next
    // reload, or the next press of 检索, sends this body instead of the form.
    desk->lastQueryBody = kept;
    desk->repeatLastQuery = true;
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    return desk;
}

void TestSearchOrder::search(SearchOrder *desk)
{
    // Counts the searches made so far, so that the wait below needs a new one and not one left
    // over from earlier.
    const int before = requests(QStringLiteral("ordermessage")).size();
    auto *button = child<QPushButton>(desk, "searchButton");
    // A press posts the settings (switch_shop) first and sends ordermessage once their answer is
    // in.
    button->click();
    // Timeouts of 10 s cover the two round trips to the server process.
    QTRY_VERIFY_WITH_TIMEOUT(requests(QStringLiteral("ordermessage")).size() > before, 10000);
    // The button is disabled while a search is under way. Its coming back enabled, with the text
    // 检索, marks the whole chain as finished.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    QCOMPARE(button->text(), QStringLiteral("检索"));
}

void TestSearchOrder::searchOrderNumber(SearchOrder *desk, const QString &number)
{
    // Kind 0 is the order-number search, sent as type 1 with the text in orderpayforkey.
    child<QComboBox>(desk, "comboBox")->setCurrentIndex(0);
    child<QLineEdit>(desk, "orderNumber")->setText(number);
    search(desk);
}

void TestSearchOrder::settingsPostBeforeEverySearch()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    // A new desk starts on search kind 2 and takes shop 101 at once; the N8 box stays hidden
    // because shop_id was empty when the desk was built.
    QCOMPARE(child<QComboBox>(desk, "comboBox")->currentIndex(), 2);
    QCOMPARE(Config::shop_id, QStringLiteral("101"));
    QVERIFY(!child<QGroupBox>(desk, "gb_n8")->isVisibleTo(desk));
    search(desk);
    // A second press posts the settings again rather than reusing the first answer.
    search(desk);
    QCOMPARE(actions(), (QStringList { "switch_shop", "ordermessage", "switch_shop", "ordermessage" }));
    const Fields settings = requests(QStringLiteral("switch_shop")).first();
    // The settings post sends the signed-in uid (1001), unlike the search, which sends the manager
    // id that comes back.
    QCOMPARE(names(settings), (QStringList { "token", "uid", "shopid" }));
    QCOMPARE(value(settings, QStringLiteral("uid")), QStringLiteral("1001"));
    QCOMPARE(value(settings, QStringLiteral("shopid")), QStringLiteral("101"));
    // manager_id comes from the switch_shop answer and is the uid the search sends (see
    // searchKindFieldOrder).
    QCOMPARE(Config::manager_id, QStringLiteral("2001"));
    QCOMPARE(Config::photoNumAlertColor, QStringLiteral("#FF4500"));
    QVERIFY(Config::isDelWarn); // "isdelwarn" "0" turns the warning on
    QVERIFY(Config::isPrintDelWarn);
    // Shortcut slots 7, 8 and 10 come from the settings answer as modifier and key pairs.
    QCOMPARE(Config::shotCutKey[8].modifiers, int(Qt::ControlModifier));
    QCOMPARE(Config::shotCutKey[8].key, int(Qt::Key_D));
    QCOMPARE(Config::shotCutKey[7].modifiers, int(Qt::AltModifier));
    QCOMPARE(Config::shotCutKey[7].key, int(Qt::Key_X));
    QCOMPARE(Config::shotCutKey[10].key, int(Qt::Key_Z));
    // Shop 101's search for today's selection date finds five orders, and XP100001 comes first.
    QCOMPARE(desk->orderList.size(), 5);
    QCOMPARE(desk->orderList.first().orderpayforkey, QStringLiteral("XP100001"));
    // A search that succeeds shows no box at all.
    QVERIFY(boxes.shown().isEmpty());
}

void TestSearchOrder::searchKindFieldOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QStringList>("fieldNames");
    QTest::addColumn<QString>("searchedField");
    QTest::addColumn<QString>("searchedValue");
    QTest::addColumn<QString>("firstFound");
    // The field order shared by the text kinds 0, 5 and 6, which all send their text as
    // orderpayforkey.
    const QStringList textKind { "token", "uid", "shopid", "type", "orderpayforkey", "companyid" };
    // The blanks around the number are expected to be trimmed before sending.
    QTest::newRow("0 order number") << 0 << "  XP100001 " << 0 << textKind << "orderpayforkey"
                                    << "XP100001"
                                    << "XP100001";
    // Kind 1 sends the calendar date as photodate; kinds 2 to 4 send it as selectphotodate, each
    // with "type" and "uid" in its own position.
    QTest::newRow("1 shooting date") << 1 << "" << -10
                                     << QStringList { "token", "uid", "shopid", "type", "photodate",
                                            "companyid" }
                                     << "photodate" << today(-10) << "XP100001";
    QTest::newRow("2 selection date")
        << 2 << "" << 0 << QStringList { "token", "shopid", "type", "uid", "selectphotodate", "companyid" }
        << "selectphotodate" << today() << "XP100001";
    QTest::newRow("3 appointment date")
        << 3 << "" << -30 << QStringList { "token", "shopid", "type", "selectphotodate", "uid", "companyid" }
        << "selectphotodate" << today(-30) << "XP100001";
    QTest::newRow("4 delivery date") << 4 << "" << 14
                                     << QStringList { "token", "shopid", "type", "uid", "selectphotodate",
                                            "companyid" }
                                     << "selectphotodate" << today(14) << "XP100001";
    QTest::newRow("5 name") << 5 << "林雨桐" << 0 << textKind << "orderpayforkey"
                            << "林雨桐"
                            << "XP100001";
    QTest::newRow("6 phone") << 6 << "13800007919" << 0 << textKind << "orderpayforkey"
                             << "13800007919"
                             << "XP100001";
}

void TestSearchOrder::searchKindFieldOrder()
{
    // Each row runs with a fresh desk and server, because init and cleanup run around every data
    // row.
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, dayOffset);
    QFETCH(QStringList, fieldNames);
    QFETCH(QString, searchedField);
    QFETCH(QString, searchedValue);
    QFETCH(QString, firstFound);
    SearchOrder *desk = newDesk();
    child<QComboBox>(desk, "comboBox")->setCurrentIndex(kind);
    child<QLineEdit>(desk, "orderNumber")->setText(text);
    // The calendar is set for every row; the text kinds ignore it, and the date kinds ignore the
    // text.
    child<QCalendarWidget>(desk, "calendar")->setSelectedDate(QDate::currentDate().addDays(dayOffset));
    search(desk);
    const Fields sent = requests(QStringLiteral("ordermessage")).first();
    QCOMPARE(names(sent), fieldNames);
    QCOMPARE(value(sent, QStringLiteral("token")), Config::token);
    // The type is the combo index plus one; for example, kind 4 (delivery date) sends "5".
    QCOMPARE(value(sent, QStringLiteral("type")), QString::number(kind + 1));
    // The search's uid is manager_id (2001) from the settings answer, not Config::uid (1001).
    QCOMPARE(value(sent, QStringLiteral("uid")), QStringLiteral("2001"));
    QCOMPARE(value(sent, QStringLiteral("shopid")), QStringLiteral("101"));
    QCOMPARE(value(sent, QStringLiteral("companyid")), QStringLiteral("9"));
    QCOMPARE(value(sent, searchedField), searchedValue);
    QVERIFY(!desk->orderList.isEmpty());
    QCOMPARE(desk->orderList.first().orderpayforkey, firstFound);
    // lastQueryBody keeps the exact body sent, byte for byte; this is what the selection window
    // later hands back.
    QCOMPARE(desk->lastQueryBody,
        m_server->firstRecordFor("order", "ordermessage").value("body").toString().toUtf8());
}

void TestSearchOrder::emptySearchTextWarns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("order number") << 0 << "请输入订单号";
    QTest::newRow("name") << 5 << "请输入姓名";
    QTest::newRow("phone") << 6 << "请输入电话";
}

void TestSearchOrder::emptySearchTextWarns()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    child<QComboBox>(desk, "comboBox")->setCurrentIndex(kind);
    // The press still posts the settings; the empty text stops only the order search.
    child<QPushButton>(desk, "searchButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, message);
    // Gives any stray ordermessage time to arrive before the actions are checked.
    QTest::qWait(100);
    QCOMPARE(actions(), QStringList { "switch_shop" });
    // After a warning the button is enabled again, so the user can type and retry.
    QVERIFY(child<QPushButton>(desk, "searchButton")->isEnabled());
}

void TestSearchOrder::searchTextIsTrimmedAndEncoded()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral(" A+B&C "));
    const QJsonObject record = m_server->firstRecordFor("order", "ordermessage");
    // "+" and "&" are percent-encoded in the form body, so they cannot split the body into other
    // fields; the space at each end is gone.
    QVERIFY(record.value("body").toString().contains(QStringLiteral("orderpayforkey=A%2BB%26C&")));
    QCOMPARE(
        value(StandinProcess::fields(record), QStringLiteral("orderpayforkey")), QStringLiteral("A+B&C"));

    // Blanks alone pass the emptiness test and travel as an empty value.
    searchOrderNumber(desk, QStringLiteral("   "));
    QCOMPARE(
        value(requests(QStringLiteral("ordermessage")).last(), QStringLiteral("orderpayforkey")), QString());
    // The empty reply brings the 提示 box, and the list and table are emptied rather than kept.
    QTRY_VERIFY(!boxes.shown().isEmpty());
    QCOMPARE(boxes.shown().last().title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().last().text, QStringLiteral("没有查询到任何订单"));
    QVERIFY(desk->orderList.isEmpty());
    QCOMPARE(child<QTableView>(desk, "tableView")->model()->rowCount(), 0);
}

void TestSearchOrder::handBackRepeatsTheKeptSearchOnce()
{
    SearchOrder *first = newDesk();
    searchOrderNumber(first, QStringLiteral("XP100001"));
    const QByteArray kept = first->lastQueryBody;
    const QList<order> keptList = first->orderList;
    delete first;
    // Cleared so that actions() below sees only what the handed-back desk sends.
    m_server->clearRecords();

    // What the selection window does when it closes.
    auto *desk = new SearchOrder(nullptr);
    // Fills the list as the selection window hands it back; the table stays empty until the
    // repeated reply arrives (checked two lines down).
    desk->orderList = keptList;
    desk->lastQueryBody = kept;
    desk->repeatLastQuery = true;
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    // The reload sends the kept body at once, with no settings post before it.
    desk->ReloadTableView();
    // The N8 box shows because the first desk's search left Config::shop_id at 101.
    QVERIFY(child<QGroupBox>(desk, "gb_n8")->isVisibleTo(desk));
    QCOMPARE(child<QTableView>(desk, "tableView")->model()->rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(child<QTableView>(desk, "tableView")->model()->rowCount(), 1, 10000);
    QCOMPARE(actions(), QStringList { "ordermessage" });
    QCOMPARE(m_server->lastRecordFor("order", "ordermessage").value("body").toString().toUtf8(), kept);

    // The kind and text chosen here are ignored by the first press after a hand-back: that press
    // repeats the kept body once more, now after a settings post, and then clears repeatLastQuery.
    child<QComboBox>(desk, "comboBox")->setCurrentIndex(5);
    child<QLineEdit>(desk, "orderNumber")->setText(QStringLiteral("王"));
    search(desk);
    QCOMPARE(actions(), (QStringList { "ordermessage", "switch_shop", "ordermessage" }));
    QCOMPARE(m_server->lastRecordFor("order", "ordermessage").value("body").toString().toUtf8(), kept);
    QVERIFY(!desk->repeatLastQuery);

    // With the flag cleared, this press uses the form: kind 5 gives type 6, and the text 王 travels
    // as orderpayforkey.
    search(desk);
    QCOMPARE(
        value(requests(QStringLiteral("ordermessage")).last(), QStringLiteral("type")), QStringLiteral("6"));
    QCOMPARE(value(requests(QStringLiteral("ordermessage")).last(), QStringLiteral("orderpayforkey")),
        QStringLiteral("王"));
}

// On a desk handed back, another shop is chosen before the press that repeats the kept search: the
// settings asked for and put in force are those of the kept search's shop, whose orders are shown.
void TestSearchOrder::keptSearchTakesItsOwnShop()
{
    const QByteArray kept = keptSearch();
    m_server->clearRecords();
    SearchOrder *desk = handedBackDesk(kept);
    auto *shops = child<QComboBox>(desk, "comboBox_shops");
    // Index 3 is shop 3169, but the press that repeats the kept search goes by the kept body's
    // shop.
    shops->setCurrentIndex(3);
    search(desk);
    QCOMPARE(actions(), (QStringList { "switch_shop", "ordermessage" }));
    QCOMPARE(m_server->lastRecordFor("order", "ordermessage").value("body").toString().toUtf8(), kept);
    QCOMPARE(value(requests(QStringLiteral("switch_shop")).first(), QStringLiteral("shopid")),
        QStringLiteral("101"));
    QCOMPARE(Config::shop_id, QStringLiteral("101"));
    QCOMPARE(Config::photoNumAlertColor, QStringLiteral("#FF4500"));
    // The combo is put back to index 0, shop 101, to match the shop whose orders are now listed.
    QCOMPARE(shops->currentIndex(), 0);
    QCOMPARE(desk->orderList.first().orderpayforkey, QStringLiteral("XP100001"));
}

// The kept search reloading on a desk handed back is a search under way: 检索 waits for it.
void TestSearchOrder::reloadIsASearchUnderWay()
{
    const QByteArray kept = keptSearch();
    // The server holds its ordermessage answers for 3000 ms, which keeps the reload's search under
    // way while the press and the second reload arrive.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("ordermessage"), 3000));
    m_server->clearRecords();
    SearchOrder *desk = handedBackDesk(kept);
    desk->ReloadTableView();
    auto *button = child<QPushButton>(desk, "searchButton");
    // The records were cleared above, so this single ordermessage is the reload's.
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("ordermessage")).size(), 1, 10000);
    QVERIFY(!button->isEnabled());
    // Neither this press nor the reload after it sends anything while the first repeat is pending.
    button->click();
    desk->ReloadTableView();
    QTRY_COMPARE_WITH_TIMEOUT(desk->orderList.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    expectNothingMore();
    QCOMPARE(actions(), QStringList { "ordermessage" });
    // The repeat came from a reload, not a press, so the flag is still set and the next press
    // repeats the kept body.
    QVERIFY(desk->repeatLastQuery);
}

void TestSearchOrder::lockBody_data()
{
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<bool>("lockedBefore");
    // XP100001 comes back unlocked and XP100004 locked, so the two rows cover both directions.
    QTest::newRow("unlocked row locks") << "XP100001" << false;
    QTest::newRow("locked row unlocks") << "XP100004" << true;
}

void TestSearchOrder::lockBody()
{
    QFETCH(QString, orderNumber);
    QFETCH(bool, lockedBefore);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, orderNumber);
    QCOMPARE(desk->orderList.size(), 1);
    QCOMPARE(desk->orderList.first().islock, lockedBefore);
    auto *table = child<QTableView>(desk, "tableView");
    // Column 1 is the lock cell; its text gives the current state.
    const QModelIndex lockCell = table->model()->index(0, 1);
    QCOMPARE(lockCell.data().toString(), lockedBefore ? QStringLiteral("已锁定") : QStringLiteral("去锁定"));
    m_server->clearRecords();

    // Captures the log from here on, so the lines found below belong to the lock click.
    const LogCapture log;
    // With no answer scripted, the question goes through and the lock request goes out.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(lockCell).center());
    // The lock request's log: the body first, then the address, the token masked.
    const int bodyLine = LogCapture::find(
        QStringLiteral("postData=token=******&order_photo_id=") + desk->orderList.first().order_photo_id);
    const int urlLine
        = LogCapture::find(QStringLiteral("url_query_orderstorck=") + Config::url_update_orderstorck);
    // The log holds the body before the URL; the dump of the whole capture helps when the order is
    // wrong.
    QVERIFY2(bodyLine >= 0 && urlLine > bodyLine, qPrintable(log.text()));
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("修改锁定状态"));
    QCOMPARE(boxes.shown().first().text,
        lockedBefore ? QStringLiteral("当前订单已锁定，去解锁！")
                     : QStringLiteral("当前订单未锁定，去锁定！"));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.shown().first().defaultButton, QMessageBox::Yes);

    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("ordermessage")).size(), 1, 10000);
    // After a lock change the desk posts the settings and searches again, so the table shows the
    // stored state.
    QCOMPARE(actions(), (QStringList { "lockchange", "switch_shop", "ordermessage" }));
    const Fields lock = requests(QStringLiteral("lockchange")).first();
    QCOMPARE(names(lock), (QStringList { "token", "order_photo_id", "shopid", "superid", "uid", "islock" }));
    QCOMPARE(value(lock, QStringLiteral("order_photo_id")), desk->orderList.first().order_photo_id);
    QCOMPARE(value(lock, QStringLiteral("shopid")), QStringLiteral("101"));
    QCOMPARE(value(lock, QStringLiteral("superid")), QStringLiteral("9"));
    QCOMPARE(value(lock, QStringLiteral("uid")), QStringLiteral("2001"));
    // islock carries the new state: "1" for a row that was unlocked and "0" for one that was
    // locked.
    QCOMPARE(value(lock, QStringLiteral("islock")), lockedBefore ? QStringLiteral("0") : QStringLiteral("1"));
    // The cell is redrawn from the fresh search, not set from the click.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->index(0, 1).data().toString(),
        lockedBefore ? QStringLiteral("去锁定") : QStringLiteral("已锁定"), 10000);
}

void TestSearchOrder::lockQuestionAnsweredNo()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    m_server->clearRecords();
    auto *table = child<QTableView>(desk, "tableView");
    // Other columns do nothing; the lock column asks.
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 6)).center());
    QVERIFY(boxes.shown().isEmpty());
    // Answering No ends the click: the records were cleared above and stay empty.
    boxes.answerNext(QMessageBox::No);
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    QCOMPARE(boxes.shown().size(), 1);
    expectNothingMore();
    QVERIFY(m_server->records().isEmpty());
}

void TestSearchOrder::lockNeedsPermission()
{
    ScriptedMessageBoxes boxes;
    Config::uid = QStringLiteral("1002"); // the viewer's settings say "xuanyangislock" "0"
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    // locked_status "0" is taken from this user's settings answer during the search.
    QCOMPARE(Config::locked_status, QStringLiteral("0"));
    m_server->clearRecords();
    auto *table = child<QTableView>(desk, "tableView");
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    // One box, saying there is no permission; the lock question is never asked.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("暂无操作权限"));
    expectNothingMore();
    QVERIFY(m_server->records().isEmpty());
}

void TestSearchOrder::lockQuestionOutlivesASearchReply()
{
    SearchOrder *desk = newDesk();
    {
        ScriptedMessageBoxes boxes;
        searchOrderNumber(desk, QStringLiteral("XP100004"));
    }
    QCOMPARE(desk->orderList.size(), 1);
    // Copied by value: the list is rebuilt later while the question is open.
    const order clicked = desk->orderList.first();
    QVERIFY(clicked.islock);
    auto *table = child<QTableView>(desk, "tableView");
    // The cell's position is taken now, while row 0 is still XP100004.
    const QPoint lockCell = table->visualRect(table->model()->index(0, 1)).center();

    // 检索 is pressed for today's orders and, before its reply is in, the lock cell is clicked.
    child<QComboBox>(desk, "comboBox")->setCurrentIndex(2);
    const int searches = requests(QStringLiteral("ordermessage")).size();
    child<QPushButton>(desk, "searchButton")->click();
    // The records are cleared after the press, so the lockchange counted below is the only one
    // recorded.
    m_server->clearRecords();
    bool replyCameUnderTheQuestion = false;
    MessageBox::setScript([&](const MessageBox::Request &request) {
        if (request.title != QStringLiteral("修改锁定状态"))
            return request.defaultButton;
        // The question's own event loop runs; the search reply arrives and rebuilds the list.
        replyCameUnderTheQuestion = QTest::qWaitFor([&] { return desk->orderList.size() > 1; }, 10000);
        return QMessageBox::Yes;
    });
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lockCell);
    MessageBox::clearScript();
    QVERIFY(searches >= 1);
    QVERIFY(replyCameUnderTheQuestion);

    // The order that was clicked is the one unlocked.
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("lockchange")).size(), 1, 10000);
    const Fields lock = requests(QStringLiteral("lockchange")).first();
    // The lock goes out for the order that was clicked, not for whatever row 0 holds after the
    // rebuild.
    QCOMPARE(value(lock, QStringLiteral("order_photo_id")), clicked.order_photo_id);
    QCOMPARE(value(lock, QStringLiteral("islock")), QStringLiteral("0"));
}

void TestSearchOrder::qualityCheckBlocksOpening()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100003"));
    // XP100003 has a quality check (ishavepinguan "1") that is not finished (pinguanfinish "0").
    QCOMPARE(desk->orderList.first().ishavepinguan, QStringLiteral("1"));
    QCOMPARE(desk->orderList.first().pinguanfinish, QStringLiteral("0"));
    // Called directly on column 3; the double-click slot is public.
    desk->on_tableView_doubleClicked(child<QTableView>(desk, "tableView")->model()->index(0, 3));
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("未经品管，请联系数码部！"));
    QVERIFY(desk->isVisible());
    // The opener was never called, and the desk stays open.
    QVERIFY(m_openedLists.isEmpty());
}

void TestSearchOrder::openingWritesTheOrder_data()
{
    QTest::addColumn<int>("shopIndex");
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<int>("showMode");
    QTest::newRow("ordinary shop") << 0 << "XP100001" << 4;
    // Shop index 3 (3169) opens with show_mode 1; the ordinary shop opens with 4.
    QTest::newRow("shop 3169") << 3 << "XP100033" << 1;
}

void TestSearchOrder::openingWritesTheOrder()
{
    QFETCH(int, shopIndex);
    QFETCH(QString, orderNumber);
    QFETCH(int, showMode);
    QPointer<SearchOrder> desk = newDesk();
    child<QComboBox>(desk, "comboBox_shops")->setCurrentIndex(shopIndex);
    searchOrderNumber(desk, orderNumber);
    QCOMPARE(desk->orderList.size(), 1);
    const order row = desk->orderList.first();
    // Values left over from an earlier order; opening must clear them, as the checks below show.
    Config::order_otherdate = QStringLiteral("left over");
    Config::chengpin_idx = 7;
    ProductData::localOrderPath = QStringLiteral("/left/over/");
    // Opening closes the desk, which then deletes itself, so the QPointer is read after this call.
    desk->on_tableView_doubleClicked(child<QTableView>(desk, "tableView")->model()->index(0, 4));

    QCOMPARE(m_openedLists.size(), 1);
    QCOMPARE(m_openedLists.first().first().orderpayforkey, orderNumber);
    // The opener gets the desk's lastQueryBody, which the selection window can later hand back
    // through handedBackDesk.
    QCOMPARE(m_openedBodies.first(), desk->lastQueryBody);
    QCOMPARE(Config::isLocked, row.islock);
    QCOMPARE(Config::order_id, row.order_photo_id);
    QCOMPARE(Config::orderOneId, row.orderid);
    QCOMPARE(Config::orderServNum, row.servicetimes);
    QCOMPARE(Config::order_cameraman, row.role1);
    QCOMPARE(Config::order_photodate, row.shotdate);
    // order_otherdate is emptied rather than copied from the row.
    QCOMPARE(Config::order_otherdate, QString());
    QCOMPARE(Config::orderpayforkey, orderNumber);
    QCOMPARE(Config::order_sheji, row.role10);
    QCOMPARE(Config::order_tiaose, row.role7);
    QCOMPARE(Config::order_chuxiu, row.role8);
    QCOMPARE(Config::order_jingxiu, row.role9);
    QCOMPARE(Config::order_dresser, row.role2);
    QCOMPARE(Config::order_selectdate, row.selectphotodate);
    QCOMPARE(Config::user_type, row.phototype);
    QCOMPARE(Config::book_time, row.imagebooktime);
    QCOMPARE(Config::order_sample_infoid, row.order_sample_infoid);
    QCOMPARE(Config::show_mode, showMode);
    QCOMPARE(Config::chengpin_idx, 0);
    QCOMPARE(ProductData::localOrderPath, QString());
    QVERIFY(desk && !desk->isVisible());
    // WA_DeleteOnClose deletes the closed desk on a later event pass, hence QTRY.
    QTRY_VERIFY(desk.isNull()); // it deletes itself once closed
}

void TestSearchOrder::tableColumnsFollowTheShop_data()
{
    QTest::addColumn<int>("shopIndex");
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QStringList>("optional");
    QTest::newRow("both combo columns") << 0 << "XP100001" << QStringList { "套系", "套系金额" };
    QTest::newRow("combo name only") << 1 << "XP100015" << QStringList { "套系" };
    QTest::newRow("no combo columns") << 2 << "XP100025" << QStringList();
    QTest::newRow("combo price only") << 3 << "XP100033" << QStringList { "套系金额" };
}

void TestSearchOrder::tableColumnsFollowTheShop()
{
    QFETCH(int, shopIndex);
    QFETCH(QString, orderNumber);
    QFETCH(QStringList, optional);
    SearchOrder *desk = newDesk();
    child<QComboBox>(desk, "comboBox_shops")->setCurrentIndex(shopIndex);
    // Before any search the header holds all 18 columns; the search then drops the package columns
    // the shop does not use.
    QCOMPARE(child<QTableView>(desk, "tableView")->model()->columnCount(), 18);
    searchOrderNumber(desk, orderNumber);
    const QAbstractItemModel *model = child<QTableView>(desk, "tableView")->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    QStringList expected { "预约单号", "锁定状态", "所属门店", "服务次数", "客人姓名", "电话" };
    expected += optional;
    // Six fixed columns, then zero to two optional ones, then ten more: 16 to 18 columns in total.
    expected += QStringList { "选片日期", "选片时段", "选片完成日期", "选片师", "摄影师", "化妆师",
        "样前对比片", "样后修片", "精修", "设计" };
    QCOMPARE(headers, expected);

    const order row = desk->orderList.first();
    QCOMPARE(model->index(0, 0).data().toString(), row.orderpayforkey);
    // The lock cell is drawn in the color RGB (30, 144, 255).
    QCOMPARE(model->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(30, 144, 255));
    QCOMPARE(model->index(0, 4).data().toString(), row.name);
    // The selection-date column moves right by one for each optional column; with both package
    // columns it is column 8.
    QCOMPARE(model->index(0, 6 + optional.size()).data().toString(), row.sampledate);
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(model->index(0, model->columnCount() - 1).data(Qt::TextAlignmentRole).toInt()
        != int(Qt::AlignCenter));
    // orderMode is 0 for shop indices 0 and 2 and 2 for the others; it is set from the search for
    // the chosen shop.
    QCOMPARE(Config::orderMode, shopIndex == 0 || shopIndex == 2 ? 0 : 2);
    QCOMPARE(Config::showdesign, shopIndex == 2 ? QStringLiteral("0") : QStringLiteral("1"));
}

void TestSearchOrder::columnWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<int>>("expected");
    // Each row gives the table width and the column count, then the width of each column in order.
    QTest::newRow("1084 wide: fractions of the table")
        << 1084 << 18
        << QVector<int> { 130, 54, 86, 54, 54, 130, 86, 81, 81, 81, 81, 81, 81, 81, 81, -1, -1, -1 };
    // At 1083 wide the first column stays at 130 and the rest are computed differently from the
    // 1084 row.
    QTest::newRow("1083 wide: first column fixed")
        << 1083 << 16 << QVector<int> { 130, 47, 76, 47, 114, 85, 76, 80, 80, 80, 80, 80, 80, 80, 80, 80 };
}

void TestSearchOrder::columnWidths()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QVector<int>, expected);
    // Static, so it is checked without any widget or server.
    QCOMPARE(SearchOrder::columnWidths(width, columns), expected);
}

void TestSearchOrder::smallScreenShowsCellsWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1280 x 720") << QSize(1280, 720);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
}

// On a studio laptop the desk keeps the screen's size; its lock cells, names, phones and dates show
// whole (the table scrolls sideways instead of cutting them), and so do its headings and buttons. The
// desktop's usual 9-point font.
void TestSearchOrder::smallScreenShowsCellsWhole()
{
    QFETCH(QSize, screen);
    const QFont testFont = QApplication::font();
    // The usual 9-point font is set first, so the measures match the ones the desk meets in use.
    QApplication::setFont(QFont(testFont.family(), 9));
    auto *desk = new SearchOrder(nullptr);
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->resize(screen);
    desk->show();
    // Waits until the window is on screen, so the column and label geometry is real before it is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(desk));
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    auto *table = child<QTableView>(desk, "tableView");
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("去锁定"));
    QVERIFY(table->model()->index(0, 5).data().toString().contains(QLatin1Char('/')));
    // QTRY gives the table time to settle its columns after the rows arrive.
    QTRY_COMPARE(cutCells(table), QStringList());
    QCOMPARE(cutTexts(desk), QStringList());
    // The desk does not grow past the screen to fit its cells; the table scrolls instead.
    QCOMPARE(desk->size(), screen);
    // Puts back the application font for the tests that follow.
    QApplication::setFont(testFont);
}

void TestSearchOrder::deskWithoutShopsCannotSearch()
{
    Config::names.clear();
    Config::ids.clear();
    // Set beforehand to show that a desk with no shops clears it.
    Config::shop_id = QStringLiteral("101");
    SearchOrder *desk = newDesk();
    QVERIFY(!child<QPushButton>(desk, "searchButton")->isEnabled());
    QVERIFY(!child<QGroupBox>(desk, "gb_n8")->isVisibleTo(desk));
    QVERIFY(Config::shop_id.isEmpty());
    // Called directly because the button is disabled; the call still sends nothing.
    desk->clickSearch();
    expectNothingMore();
    QVERIFY(m_server->records().isEmpty());
}

void TestSearchOrder::refusedSettingsSendNoSearch()
{
    ScriptedMessageBoxes boxes;
    Config::uid = QStringLiteral("1002"); // may use shop 101 only
    SearchOrder *desk = newDesk();
    // Index 1 is shop 102, which user 1002 may not use, so the settings answer refuses.
    child<QComboBox>(desk, "comboBox_shops")->setCurrentIndex(1);
    child<QPushButton>(desk, "searchButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("查询订单错误：没有该门店的权限"));
    QTest::qWait(100);
    // The refusal stops the chain after switch_shop.
    QCOMPARE(actions(), QStringList { "switch_shop" });
    QVERIFY(child<QPushButton>(desk, "searchButton")->isEnabled());
}

void TestSearchOrder::failedSearchKeepsTheList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // Status 0 sends the search to a closed port.
    QTest::newRow("unreachable") << 0 << QByteArray() << "网络请求错误\n无法连接服务器";
    // Status -1: a server that never answers.
    QTest::newRow("silent") << -1 << QByteArray() << "网络请求错误\n服务器 2 秒无应答";
    // The box text is "网络请求错误", a newline, then the detail: the status, or a line about the
    // connection or the timeout.
    QTest::newRow("server error") << 500 << QByteArray("{}") << "网络请求错误\n500";
    // An answer that is not JSON shows no box, yet the list is kept.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "";
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"服务器忙"})")
                             << "查询订单错误：服务器忙";
}

void TestSearchOrder::failedSearchKeepsTheList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    // Shortens the transfer timeout to 2000 ms, which the silent row's message names as 2 秒.
    const ShortTransferTimeout timeout(2000);
    CannedHttpServer canned(status, body);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    // Status 0 uses a closed local port, a negative status uses the silent server, and any other
    // status uses the canned server.
    Config::url_query_order
        = status == 0 ? QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()) : canned.url();
    if (status < 0)
        Config::url_query_order = silent.url();
    auto *button = child<QPushButton>(desk, "searchButton");
    button->click();
    // Each request has a manager of its own that goes once its reply is handled.
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("switch_shop")).size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(desk->findChildren<QNetworkAccessManager *>().isEmpty(), 10000);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("检索"));
    QCOMPARE(boxes.shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(boxes.shown().first().text, message);
    // The earlier result, XP100001, stays in both the list and the table.
    QCOMPARE(desk->orderList.size(), 1);
    QCOMPARE(child<QTableView>(desk, "tableView")->model()->rowCount(), 1);
    if (status < 0)
        QCOMPARE(silent.arrived(), 1);
}

void TestSearchOrder::shopChangesOnlyWithASearch()
{
    SearchOrder *desk = newDesk();
    // Choosing shop index 2 (103) changes nothing in Config until a search.
    child<QComboBox>(desk, "comboBox_shops")->setCurrentIndex(2);
    QCOMPARE(Config::shop_id, QStringLiteral("101"));
    searchOrderNumber(desk, QStringLiteral("XP100025"));
    // The search moved Config to 103 and sent 103 in both requests.
    QCOMPARE(Config::shop_id, QStringLiteral("103"));
    QCOMPARE(value(requests(QStringLiteral("switch_shop")).first(), QStringLiteral("shopid")),
        QStringLiteral("103"));
    QCOMPARE(value(requests(QStringLiteral("ordermessage")).first(), QStringLiteral("shopid")),
        QStringLiteral("103"));
}

void TestSearchOrder::n8EntryAsksAboutUnreachableStores_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("确定同步") << int(QMessageBox::Yes);
    QTest::newRow("取消") << int(QMessageBox::No);
}

void TestSearchOrder::n8EntryAsksAboutUnreachableStores()
{
    QFETCH(int, answer);
    // Folders are made for two of the stores under mountRoot/photos/N8, and the stores without one
    // are reported as unreachable.
    for (const char *store : { "旗舰店", "万达店" })
        QVERIFY(QDir().mkpath(Config::mountRoot + QStringLiteral("/photos/N8/") + QString::fromUtf8(store)));
    ScriptedMessageBoxes boxes;
    // The one box is the unreachable-stores question, answered here by the row's answer.
    boxes.answerNext(QMessageBox::StandardButton(answer));
    // Set before the desk is built, so its N8 box shows.
    Config::shop_id = QStringLiteral("101");
    SearchOrder *desk = newDesk();
    QVERIFY(child<QGroupBox>(desk, "gb_n8")->isVisibleTo(desk));
    auto *sync = child<QPushButton>(desk, "pb_n8sync");
    const LogCapture log;
    sync->click();
    sync->click(); // in flight: ignored
    const int urlLine
        = LogCapture::find(QStringLiteral("获取需要导入N8的员工和产品 url==") + Config::url_storesn8path);
    QVERIFY2(
        urlLine >= 0 && LogCapture::find(QStringLiteral("postData==token=******&shopid=101")) == urlLine + 1,
        qPrintable(log.text()));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(requests(QStringLiteral("getn8set")).size(), 1);
    QCOMPARE(names(requests(QStringLiteral("getn8set")).first()), (QStringList { "token", "shopid", "uid" }));
    QCOMPARE(
        boxes.shown().first().text, QStringLiteral("江北店,城南店 的N8路径和本机不在同一局域网不能同步到N8"));
    QCOMPARE(boxes.shown().first().yesText, QStringLiteral("确定同步"));
    QCOMPARE(boxes.shown().first().noText, QStringLiteral("取消"));
    // The button text is back to its resting text after the request ends, whatever the answer.
    QCOMPARE(sync->text(), QStringLiteral("同步全部员工/产品到N8"));

    N8SyncBaseInfoDialog *dialog = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // The dialog is a top-level window of its own, not a child of the desk, so it is searched
        // for among all windows.
        if (auto *found = qobject_cast<N8SyncBaseInfoDialog *>(window))
            dialog = found;
    }
    // A dialog exists only after Yes.
    QCOMPARE(dialog != nullptr, answer == int(QMessageBox::Yes));
    if (dialog) {
        // The dialog gets two stores, 旗舰店 first, matching the two folders made above.
        QCOMPARE(dialog->stores.size(), 2);
        QCOMPARE(dialog->stores.at(0).toObject().value("name").toString(), QStringLiteral("旗舰店"));
        QCOMPARE(dialog->shopId, QStringLiteral("101"));
        QVERIFY(dialog->isModal());
        // Deleted here, since the desk does not own it and cleanup closes desks only.
        delete dialog;
    }
}

void TestSearchOrder::slowSettingsTakeOneSearch_data()
{
    QTest::addColumn<int>("firstShop");
    QTest::addColumn<int>("secondShop");
    // The first press is for shop index 3 (3169); while its settings are held, index 0 or the same
    // index is chosen.
    QTest::newRow("another shop chosen meanwhile") << 3 << 0;
    QTest::newRow("the same shop again") << 3 << 3;
}

// 检索 pressed again, and a search asked for from within (as after a lock), while the settings
// answer is held: one search goes out, for the shop it was pressed for, and its settings are in force.
void TestSearchOrder::slowSettingsTakeOneSearch()
{
    QFETCH(int, firstShop);
    QFETCH(int, secondShop);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    // Holds the switch_shop answers for 3000 ms, so the second press and the inner request arrive
    // while the first chain waits.
    QVERIFY(m_server->holdAnswers(QStringLiteral("loginnew"), QStringLiteral("switch_shop"), 3000));
    m_server->clearRecords();
    auto *shops = child<QComboBox>(desk, "comboBox_shops");
    auto *button = child<QPushButton>(desk, "searchButton");
    shops->setCurrentIndex(firstShop);
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("switch_shop")).size(), 1, 10000);
    QVERIFY(!button->isEnabled());
    shops->setCurrentIndex(secondShop);
    button->click();
    // The inner request comes the same way a search after a lock comes in.
    desk->clickSearch();
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("ordermessage")).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    expectNothingMore();
    QCOMPARE(actions(), (QStringList { "switch_shop", "ordermessage" }));
    // The single chain is the one for shop 3169, the shop of the first press, even when index 0
    // was chosen meanwhile.
    QCOMPARE(value(requests(QStringLiteral("switch_shop")).first(), QStringLiteral("shopid")),
        QStringLiteral("3169"));
    QCOMPARE(value(requests(QStringLiteral("ordermessage")).first(), QStringLiteral("shopid")),
        QStringLiteral("3169"));
    QCOMPARE(Config::shop_id, QStringLiteral("3169"));
    // Shop 3169's settings are in force: its color, delete_style "2" and isUpOss off.
    QCOMPARE(Config::photoNumAlertColor, QStringLiteral("#FFD700"));
    QCOMPARE(Config::delete_style, QStringLiteral("2"));
    QVERIFY(!Config::isUpOss);
    QCOMPARE(desk->orderList.first().orderpayforkey, QStringLiteral("XP100033"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestSearchOrder::failedSearchKeepsItsShop_data()
{
    // True makes the settings post fail; false makes the order search fail after the settings were
    // accepted.
    QTest::addColumn<bool>("settingsFail"); // else the order search fails
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray refused = R"({"code":"0","message":"服务器忙"})";
    QTest::newRow("search answers 500") << false << 500 << QByteArray("{}") << "网络请求错误\n500";
    QTest::newRow("search refused") << false << 200 << refused << "查询订单错误：服务器忙";
    // An answer that is not JSON shows no box, whichever request received it.
    QTest::newRow("search answer not JSON") << false << 200 << QByteArray("<html>") << "";
    QTest::newRow("settings answer 500") << true << 500 << QByteArray("{}") << "网络请求错误\n500";
    QTest::newRow("settings refused") << true << 200 << refused << "查询订单错误：服务器忙";
    QTest::newRow("settings answer not JSON") << true << 200 << QByteArray("<html>") << "";
}

// A search for another shop fails: the list stays, and so do the shop and settings it was searched
// with; a row of it opens under that shop.
void TestSearchOrder::failedSearchKeepsItsShop()
{
    QFETCH(bool, settingsFail);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    // A first search on shop 101 gives the five-order list that must survive.
    search(desk);
    QCOMPARE(desk->orderList.size(), 5);
    CannedHttpServer canned(status, body);
    (settingsFail ? Config::url_query_person_data : Config::url_query_order) = canned.url();
    // Index 3 is shop 3169; the failed search must leave shop 101 in force.
    child<QComboBox>(desk, "comboBox_shops")->setCurrentIndex(3);
    auto *button = child<QPushButton>(desk, "searchButton");
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(desk->findChildren<QNetworkAccessManager *>().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    QCOMPARE(boxes.shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(boxes.shown().first().text, message);
    QCOMPARE(desk->orderList.size(), 5);
    // Shop 101 and its settings stay, even when shop 3169's settings were accepted before its
    // search failed.
    QCOMPARE(Config::shop_id, QStringLiteral("101"));
    QCOMPARE(Config::photoNumAlertColor, QStringLiteral("#FF4500"));
    QCOMPARE(Config::delete_style, QStringLiteral("1"));
    QVERIFY(Config::isUpOss);

    // Opening a kept row uses shop 101: show_mode 4 as for an ordinary shop, and shop_id left at
    // 101.
    desk->on_tableView_doubleClicked(child<QTableView>(desk, "tableView")->model()->index(0, 0));
    QCOMPARE(m_openedLists.size(), 1);
    QCOMPARE(Config::orderpayforkey, QStringLiteral("XP100001"));
    QCOMPARE(Config::shop_id, QStringLiteral("101"));
    QCOMPARE(Config::show_mode, 4);
}

void TestSearchOrder::lockChangesOneAtATime_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("action");
    // Each row holds the answer of one step of the lock chain: the lock itself, the settings after
    // it or the search after them.
    QTest::newRow("the lock answers late") << "order"
                                           << "lockchange";
    QTest::newRow("the settings after it answer late") << "loginnew"
                                                       << "switch_shop";
    QTest::newRow("the orders after it answer late") << "order"
                                                     << "ordermessage";
}

// A second click on the lock cell while a lock change or the search after it is on its way asks
// nothing and sends nothing; the cell says the change is under way until the list is taken again.
void TestSearchOrder::lockChangesOneAtATime()
{
    QFETCH(QString, module);
    QFETCH(QString, action);
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    // The hold lasts 3000 ms, long enough for the second click below to land while the row's step
    // is pending.
    QVERIFY(m_server->holdAnswers(module, action, 3000));
    m_server->clearRecords();
    auto *table = child<QTableView>(desk, "tableView");
    const QPoint lockCell = table->visualRect(table->model()->index(0, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lockCell);
    QCOMPARE(boxes.shown().size(), 1);
    // Waits until the held request has reached the server, so the chain is known to be under way.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->recordsFor(module, action).size(), 1, 10000);
    // While the change is under way, the cell shows 锁定中... in place of its state.
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("锁定中..."));

    // A second click asks nothing and sends nothing, so the box count stays at 1.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lockCell);
    QCOMPARE(boxes.shown().size(), 1);
    // The cell shows the stored state once the search after the lock is in.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->index(0, 1).data().toString(), QStringLiteral("已锁定"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(desk, "searchButton")->isEnabled(), 10000);
    expectNothingMore();
    // One chain: a lock, a settings post and a search.
    QCOMPARE(actions(), (QStringList { "lockchange", "switch_shop", "ordermessage" }));
    QCOMPARE(boxes.shown().size(), 1);

    // Once the list is taken again the cell takes the next change.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lockCell);
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().last().text, QStringLiteral("当前订单已锁定，去解锁！"));
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("lockchange")).size(), 2, 10000);
    // The next change asks to unlock, and islock goes out as "0".
    QCOMPARE(
        value(requests(QStringLiteral("lockchange")).last(), QStringLiteral("islock")), QStringLiteral("0"));
}

// A lock whose answer was lost may have been stored: the desk takes the list again, so the cell shows
// what the server holds rather than inviting the same change.
void TestSearchOrder::lostLockAnswerSearchesAgain()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    searchOrderNumber(desk, QStringLiteral("XP100001"));
    // The lock's answer is held for 10 s, far longer than the 1 s transfer timeout set below.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("lockchange"), 10000));
    m_server->clearRecords();
    // A 1000 ms transfer timeout, named in the error text as 1 秒.
    const ShortTransferTimeout timeout(1000);
    auto *table = child<QTableView>(desk, "tableView");
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    // Two boxes: the lock question and the timeout error.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(boxes.shown().last().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    // The server stored the lock, so the fresh search shows the row locked.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->index(0, 1).data().toString(), QStringLiteral("已锁定"), 10000);
    // The timeout still leads to a settings post and a search.
    QCOMPARE(actions(), (QStringList { "lockchange", "switch_shop", "ordermessage" }));
}

// Entries of the order array that are not orders make no row; numbers are read as their value.
void TestSearchOrder::orderListTakesOnlyOrders()
{
    ScriptedMessageBoxes boxes;
    SearchOrder *desk = newDesk();
    // The order array holds null, a string, a number, an array, one object and a boolean; only the
    // object has order fields.
    CannedHttpServer canned(200,
        R"({"code":"1","order":[null,"XP100009",7,[],{"order_photo_id":5001,"orderpayforkey":"XP100001",)"
        R"("islock":1,"servicetimes":2},true]})");
    Config::url_query_order = canned.url();
    child<QPushButton>(desk, "searchButton")->click();
    auto *table = child<QTableView>(desk, "tableView");
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, 10000);
    // One row, from the one object.
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(desk->orderList.size(), 1);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("XP100001"));
    // islock given as the number 1 reads as locked.
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("已锁定"));
    // servicetimes given as the number 2 shows as "2" in column 3.
    QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("2"));
    QVERIFY(boxes.shown().isEmpty());
    desk->on_tableView_doubleClicked(table->model()->index(0, 0));
    // order_photo_id given as the number 5001 becomes the string "5001" once the row is opened.
    QCOMPARE(Config::order_id, QStringLiteral("5001"));
    QVERIFY(Config::isLocked);
}

// Runs the private slots in the order they are declared, calling init and cleanup around each test
// and around each data row.
QTEST_MAIN(TestSearchOrder)
#include "tst_searchorder.moc"
