/*
 * Drives SettingEMSDialog, an address editor, through its network exchanges with the test's order
 * server, reached directly or through a proxy that can hold, reorder, replace or release answers.
 * Each slot opens one editor with openDialog, either empty for a new address or preloaded with an
 * id and region ids for an edit. It waits for the province, city and district lists, types into
 * the fields and presses the confirm button. It then compares what the server recorded and the
 * message boxes the dialog asked for with what is expected. The later slots cover answers that
 * come too late: the editor rereads the order's addresses to learn whether a post was stored, and
 * UnconfirmedChanges carries that unknown state from one editor to the next so an address is not
 * stored twice.
 */
#include "core/config.h"
#include "core/httprequest.h"
#include "core/unconfirmedchanges.h"
#include "delivery/settingemsdialog.h"
#include "deliverytestutils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace
{
// The fields, in this order, that every recorded order request is expected to begin with. Queries,
// lookups and posts are checked against this list, and posts append their own fields after it.
const QStringList orderFieldNames { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" };
// Holds "&", "+", "%" and non-ASCII text, so a post that does not percent-encode its values would
// split or alter it. The "ids and numbers" lookup reply below repeats it so that the reply matches
// what fillReceiver typed.
const QString street = QStringLiteral("文三路90号 A&B座 3+1室 50%");
} // namespace

// Each private slot is one test case, and each *_data slot feeds rows to the slot of the same
// name. init and cleanup bracket every case, so each case gets a fresh server and its own editor.
class TestSettingEMSDialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each case; a server that fails to start fails the case at once.
    void init();
    // Runs after each case, including cases that returned early or failed.
    void cleanup();
    void formAndFirstQuery();
    void postBodies_data();
    void postBodies();
    void checksInOrder();
    void duplicateProvinceName_data();
    void duplicateProvinceName();
    void placeholderBringsBackTheChoice();
    void editModeListsInAnyOrder_data();
    void editModeListsInAnyOrder();
    void cityListOfAnEarlierProvinceIsDropped();
    void failedDistrictList();
    void phoneLookup_data();
    void phoneLookup();
    void confirmWaitsForTheAnswer_data();
    void confirmWaitsForTheAnswer();
    void closingWhileTheAddressIsOnItsWay();
    void lostAnswerLooksUpTheAddressBook_data();
    void lostAnswerLooksUpTheAddressBook();
    void lookupThatCannotTellNeverStoresTwice_data();
    void lookupThatCannotTellNeverStoresTwice();
    void editorOpenedAgainLooksUpFirst_data();
    void editorOpenedAgainLooksUpFirst();
    void sendingAnywayIsTheEmployeesChoice();
    void earlierAddressStoredIsNotThisEditors_data();
    void earlierAddressStoredIsNotThisEditors();
    void sendingAnywayKeepsTheChecks();
    void anotherAddressSentAnywayLeavesTheFirstUnknown();

private:
    // Opens a new editor when id is empty. Otherwise it preloads the editor as the existing
    // address id, with up to three region ids; any id missing from regionIds becomes an empty
    // string through QStringList::value.
    SettingEMSDialog *openDialog(const QString &id = QString(), const QStringList &regionIds = QStringList());
    // Finds a child widget by object name; findChild returns null when no child has that name and
    // type.
    template <class T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }
    // Waits until the province combo holds more than its single placeholder entry, which shows
    // that the province list has arrived.
    void waitForProvinces();
    // Waits for the shown texts, because in edit mode the editor fills province, city and district
    // from lists that arrive asynchronously.
    void waitForRegion(const QStringList &names);
    // Chooses a province, a city and a district as a user does, each once its list has come.
    void chooseRegion(const QStringList &names);
    // Types the same receiver, phone, postcode and street each time, so a later editor can send an
    // address identical to an earlier one.
    void fillReceiver();
    // A new editor with the address fillReceiver() types, in 广东省 广州市 天河区.
    void openWithTheSameAddress();
    // Such an editor presses 确定; the answer is lost, the addresses read to find out are answered by
    // `lookup`, and the question 稍后 (as `boxes` answers it unless told otherwise). The editor is then
    // closed, and Config's address list is the stand-in's again.
    void closeWithTheAddressUnknown(const QString &lookup, CannotTellAnswers &boxes);
    // Returns the last recorded post body for an Order action, or an empty object if there is none
    // yet. Polling with QTRY on !isEmpty() therefore waits for the post to arrive.
    QJsonObject lastPost(const QString &action);
    // Counts the recorded posts for one Order action.
    int posts(const QString &action) const
    {
        return m_standin.server->recordsFor(QStringLiteral("Order"), action).size();
    }
    // Counts the new-address posts the server has recorded; the lost-answer cases use it to prove
    // an address was stored once, or twice when the employee chose to send anyway.
    int adds() const
    {
        return m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"))
            .size();
    }
    // The dialog's own word when a lookup cannot tell whether a post was stored.
    // UnconfirmedChanges builds it from the dialog title, so the expected text follows any change
    // to that wording.
    static QString cannotTell() { return UnconfirmedChanges::cannotTellText(QStringLiteral("快递信息")); }

    // Lives for the whole test run.
    TestSandbox m_sandbox;
    // Gives access to the order server (records and held answers) and to the proxy that can hold
    // and reorder answers.
    StandinWithProxy m_standin;
    // A QPointer turns null when the editor is deleted. Because openDialog sets WA_DeleteOnClose,
    // isNull() is how the cases tell that the editor has closed.
    QPointer<SettingEMSDialog> m_dialog;
};

void TestSettingEMSDialog::init()
{
    // A server that does not start fails the case before any dialog is opened.
    QVERIFY(m_standin.start());
}

void TestSettingEMSDialog::cleanup()
{
    // Deletes an editor that is still open. It is a no-op when the editor has already closed
    // itself, because the QPointer is null by then.
    delete m_dialog;
    m_standin.stop();
}

SettingEMSDialog *TestSettingEMSDialog::openDialog(const QString &id, const QStringList &regionIds)
{
    m_dialog = new SettingEMSDialog;
    // Closing deletes the editor, so m_dialog turns null; closeWithTheAddressUnknown and many
    // cases wait on that.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A non-empty id makes the editor an edit of that address. The fixed name, phone, postcode and
    // street are what the edit cases later read back, such as the receiver "张浩然".
    if (!id.isEmpty()) {
        m_dialog->id = id;
        m_dialog->name = QStringLiteral("张浩然");
        m_dialog->phone = QStringLiteral("13900104729");
        m_dialog->postcode = QStringLiteral("310012");
        m_dialog->address = QStringLiteral("文三路90号");
        m_dialog->provinceid = regionIds.value(0);
        m_dialog->cityid = regionIds.value(1);
        m_dialog->countyid = regionIds.value(2);
    }
    // Shown before setData, so the focus-driven phone lookup and the visibility checks work on a
    // real window.
    m_dialog->show();
    // Starts the editor's requests: the order's address query, and region lists when region ids
    // were preloaded.
    m_dialog->setData();
    return m_dialog;
}

void TestSettingEMSDialog::waitForProvinces()
{
    // count() > 1 means entries beyond the 请选择 placeholder have come.
    QTRY_VERIFY(child<QComboBox>("combProv")->count() > 1);
}

void TestSettingEMSDialog::waitForRegion(const QStringList &names)
{
    // Each check polls on its own, because the three lists can arrive in any order.
    QTRY_COMPARE(child<QComboBox>("combProv")->currentText(), names.at(0));
    QTRY_COMPARE(child<QComboBox>("combCity")->currentText(), names.at(1));
    QTRY_COMPARE(child<QComboBox>("combRegi")->currentText(), names.at(2));
}

void TestSettingEMSDialog::chooseRegion(const QStringList &names)
{
    // Each later combo is chosen only once its list has come; choosing earlier would find only the
    // placeholder.
    QVERIFY(choose(child<QComboBox>("combProv"), names.at(0)));
    QTRY_VERIFY(child<QComboBox>("combCity")->count() > 1);
    QVERIFY(choose(child<QComboBox>("combCity"), names.at(1)));
    QTRY_VERIFY(child<QComboBox>("combRegi")->count() > 1);
    QVERIFY(choose(child<QComboBox>("combRegi"), names.at(2)));
}

void TestSettingEMSDialog::fillReceiver()
{
    // "&" and "+" in the name check that the post body is percent-encoded.
    child<QLineEdit>("lineEdit_receiver")->setText(QStringLiteral("王&女士+"));
    child<QLineEdit>("lineEdit_photonumber")->setText(QStringLiteral("13512345678"));
    child<QLineEdit>("lineEdit_postcode")->setText(QStringLiteral("310000"));
    child<QLineEdit>("lineEdit_address")->setText(street);
}

void TestSettingEMSDialog::openWithTheSameAddress()
{
    openDialog();
    waitForProvinces();
    chooseRegion({ "广东省", "广州市", "天河区" });
    fillReceiver();
}

void TestSettingEMSDialog::closeWithTheAddressUnknown(const QString &lookup, CannotTellAnswers &boxes)
{
    // Saves the addresses URL so it can be restored before the editor closes.
    const QString addressesUrl = Config::url_query_emsinfo;
    // Opens the editor before redirecting the lookup, so the editor's own first address query
    // still reaches the normal server.
    openWithTheSameAddress();
    Config::url_query_emsinfo = lookup;
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    // Three boxes are waited for: the network error for the late answer, the lookup's own message,
    // and the cannot-tell question that `boxes` answers. The 10-second limit covers the post's
    // time limit plus the lookup.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    // Confirm is enabled again once the question has been answered, so the editor can now be
    // closed.
    QTRY_VERIFY(child<QPushButton>("confirmButton")->isEnabled());
    Config::url_query_emsinfo = addressesUrl;
    // close() returns true here, unlike while a post is on its way.
    QVERIFY(m_dialog->close());
    QTRY_VERIFY(m_dialog.isNull());
    // Clears the boxes so the caller counts only what the next editor shows.
    boxes.clear();
}

QJsonObject TestSettingEMSDialog::lastPost(const QString &action)
{
    const QList<QJsonObject> posts = m_standin.server->recordsFor(QStringLiteral("Order"), action);
    // Taking last() makes a second post by the same action the one inspected.
    return posts.isEmpty() ? QJsonObject() : posts.last();
}

void TestSettingEMSDialog::formAndFirstQuery()
{
    openDialog();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("快递信息"));
    // The editor blocks the whole application while it is open.
    QCOMPARE(m_dialog->windowModality(), Qt::ApplicationModal);
    // No minimize or maximize buttons, only a close button.
    QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_dialog->windowFlags() & Qt::WindowCloseButtonHint);
    // These extra labels and fields stay hidden in this form.
    for (const char *hidden : { "label_6", "label_7" })
        QVERIFY(child<QLabel>(hidden)->isHidden());
    for (const char *hidden : { "lineEdit_photonumber_2", "lineEdit_photonumber_3" })
        QVERIFY(child<QLineEdit>(hidden)->isHidden());
    // Before the province list arrives, the city and district combos hold only the placeholder.
    for (const char *combo : { "combCity", "combRegi" }) {
        QCOMPARE(child<QComboBox>(combo)->count(), 1);
        QCOMPARE(child<QComboBox>(combo)->itemText(0), QStringLiteral("请选择"));
    }
    waitForProvinces();
    QCOMPARE(child<QComboBox>("combProv")->itemText(0), QStringLiteral("请选择"));
    // The first real province follows the placeholder at index 1.
    QCOMPARE(child<QComboBox>("combProv")->itemText(1), QStringLiteral("北京市"));

    // The stand-in records a request about the time it answers: waited for, not taken for granted.
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress")).size(), 1);
    // Read again after the wait, so the single recorded query can be inspected.
    const QList<QJsonObject> queries
        = m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress"));
    QCOMPARE(queries.size(), 1);
    // The address query carries only the common order fields.
    QCOMPARE(StandinProcess::fieldNames(queries.first()), orderFieldNames);
    QCOMPARE(StandinProcess::fieldValue(queries.first(), QStringLiteral("order_sample_infoid")),
        QStringLiteral("8001"));
    // A new address asks for no region lists.
    QVERIFY(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("get_citys")).isEmpty());
}

void TestSettingEMSDialog::postBodies_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("remembered");
    QTest::addColumn<QString>("district");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("postedRegion");
    QTest::addColumn<QString>("aboutText");

    // An empty region list means no ids are preloaded and the case chooses the region by hand.
    const QStringList none;
    QTest::newRow("new address") << QString() << none << "天河区"
                                 << "add_orderaddress_post" << QStringList { "44", "4401", "440106" }
                                 << "添加成功";
    // An id of "0" is treated like no id: the editor adds rather than edits.
    QTest::newRow("id 0 is a new address")
        << "0" << none << "天河区"
        << "add_orderaddress_post" << QStringList { "44", "4401", "440106" } << "添加成功";
    // With no district chosen, the post carries an empty countyid instead of refusing.
    QTest::newRow("no district chosen") << QString() << none << QString() << "add_orderaddress_post"
                                        << QStringList { "44", "4401", "" } << "添加成功";
    // An edit keeps the preloaded ids 33/3301/330106 without any choice being made, and posts them
    // together with its id.
    QTest::newRow("edit keeps its region")
        << "9002" << QStringList { "33", "3301", "330106" } << QString() << "edit_orderaddress_post"
        << QStringList { "33", "3301", "330106" } << "修改成功";
}

void TestSettingEMSDialog::postBodies()
{
    QFETCH(QString, id);
    QFETCH(QStringList, remembered);
    QFETCH(QString, district);
    QFETCH(QString, action);
    QFETCH(QStringList, postedRegion);
    QFETCH(QString, aboutText);

    openDialog(id, remembered);
    waitForProvinces();
    auto *province = child<QComboBox>("combProv");
    auto *city = child<QComboBox>("combCity");
    auto *region = child<QComboBox>("combRegi");
    // New addresses choose 广东省/广州市 and, when the row gives one, a district. An edit only waits for
    // its preloaded region to appear.
    if (remembered.isEmpty()) {
        QVERIFY(choose(province, QStringLiteral("广东省")));
        QTRY_VERIFY(city->count() > 1);
        QVERIFY(choose(city, QStringLiteral("广州市")));
        QTRY_VERIFY(region->count() > 1);
        if (!district.isEmpty())
            QVERIFY(choose(region, district));
    } else {
        waitForRegion({ "浙江省", "杭州市", "西湖区" });
        // The preloaded receiver appears before fillReceiver overwrites it.
        QCOMPARE(child<QLineEdit>("lineEdit_receiver")->text(), QStringLiteral("张浩然"));
    }
    fillReceiver();

    // Counts submitsuccess, which tells the code that opened the editor that the address has been
    // stored.
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    QList<MessageBox::Request> boxes;
    int successesAtBox = -1;
    // Records each box and how many successes had been signalled when it appeared, then answers
    // with the box's default button as a user pressing Enter would.
    MessageBox::setScript([&](const MessageBox::Request &request) {
        boxes.append(request);
        successesAtBox = success.count();
        return request.defaultButton;
    });
    child<QPushButton>("confirmButton")->click();
    // The editor closes itself after the success box.
    QTRY_VERIFY(m_dialog.isNull());
    // Removed so later cases do not reuse a script that writes into this case's locals.
    MessageBox::clearScript();

    const QList<QJsonObject> adds
        = m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"));
    const QList<QJsonObject> edits
        = m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("edit_orderaddress_post"));
    // Exactly one post is sent, whichever action the row expects.
    QCOMPARE(adds.size() + edits.size(), 1);
    const QJsonObject post = lastPost(action);
    QStringList expectedNames = orderFieldNames;
    expectedNames << "name"
                  << "phone"
                  << "postcode"
                  << "address"
                  << "mmail"
                  << "wmail"
                  << "provinceid"
                  << "cityid"
                  << "countyid"
                  << "uid";
    // Edits append their id and a datatype after the common fields.
    if (action.startsWith(QLatin1String("edit")))
        expectedNames << "id"
                      << "datatype";
    QCOMPARE(StandinProcess::fieldNames(post), expectedNames);
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("name")), QStringLiteral("王&女士+"));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("address")), street);
    // mmail and wmail are sent but left empty.
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("mmail")), QString());
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("wmail")), QString());
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("provinceid")), postedRegion.at(0));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("cityid")), postedRegion.at(1));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("countyid")), postedRegion.at(2));
    // The uid sent is "77".
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("uid")), QStringLiteral("77"));
    if (action.startsWith(QLatin1String("edit"))) {
        QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("id")), id);
        QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("datatype")), QStringLiteral("1"));
    }
    // Every value travels percent-encoded: "&" and "+" do not split or turn into blanks.
    const QString raw = post.value(QStringLiteral("body")).toString();
    // "%26" and "%2B" are the encodings of "&" and "+" found in the raw body.
    QVERIFY(raw.contains(QLatin1String("%26")));
    QVERIFY(raw.contains(QLatin1String("%2B")));

    // One success, one box, and successesAtBox == 1 shows that submitsuccess was emitted before
    // the success box was shown.
    QCOMPARE(success.count(), 1);
    QCOMPARE(boxes.size(), 1);
    // The success box is an "about" box with an empty title and the row's text (添加成功 or 修改成功).
    QVERIFY(boxes.first().about);
    QCOMPARE(boxes.first().title, QString());
    QCOMPARE(boxes.first().text, aboutText);
    QCOMPARE(successesAtBox, 1);
}

void TestSettingEMSDialog::checksInOrder()
{
    ScriptedMessageBoxes boxes;
    openDialog();
    waitForProvinces();
    auto *confirm = child<QPushButton>("confirmButton");

    // Each click fails a different check in turn: empty name, then empty phone, then no province.
    confirm->click();
    // Blanks are a name as far as the check goes.
    child<QLineEdit>("lineEdit_receiver")->setText(QStringLiteral("  "));
    // The name is only blanks and passes, so this click stops at the phone check.
    confirm->click();
    child<QLineEdit>("lineEdit_photonumber")->setText(QStringLiteral("13512345678"));
    confirm->click();
    QVERIFY(choose(child<QComboBox>("combProv"), QStringLiteral("广东省")));
    // The cities are on their way: the city combo shows the placeholder only.
    QCOMPARE(child<QComboBox>("combCity")->count(), 1);
    // A province is chosen but no city can be yet, so this fourth click stops at the city check.
    confirm->click();

    // Every box is a 警告 with only a Yes button. The texts come exactly as the dialog sends them,
    // leading spaces included.
    QStringList texts;
    for (const MessageBox::Request &box : boxes.shown()) {
        QCOMPARE(box.title, QStringLiteral("警告"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        texts << box.text;
    }
    QCOMPARE(
        texts, QStringList({ "请填写收件人姓名!", " 请填写收件人联系方式！", " 请选择省！", " 请选择市！" }));
    // Choosing the province fetched one city list; no address was posted and the editor stays
    // open.
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("get_citys")).size(), 1);
    QVERIFY(m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"))
                .isEmpty());
    QVERIFY(m_dialog->isVisible());
}

void TestSettingEMSDialog::duplicateProvinceName_data()
{
    QTest::addColumn<int>("occurrence");
    QTest::newRow("first of the two") << 0;
    QTest::newRow("second of the two") << 1;
}

void TestSettingEMSDialog::duplicateProvinceName()
{
    QFETCH(int, occurrence);
    openDialog();
    waitForProvinces();
    auto *province = child<QComboBox>("combProv");
    // The province list holds two entries with the same name 吉林省.
    int shown = 0;
    for (int i = 0; i < province->count(); ++i)
        shown += province->itemText(i) == QStringLiteral("吉林省") ? 1 : 0;
    QCOMPARE(shown, 2);

    // Picking either occurrence of the duplicated name must resolve to the same id.
    QVERIFY(choose(province, QStringLiteral("吉林省"), occurrence));
    // Ids 22 and 122 share the name: the smaller as text is "122".
    QCOMPARE(m_dialog->provinceid, QStringLiteral("122"));
    QTRY_VERIFY(child<QComboBox>("combCity")->count() > 1);
    // The stand-in records a request about the time it answers: waited for, not taken for granted.
    const QJsonObject cities
        = m_standin.server->lastRecordFor(QStringLiteral("order"), QStringLiteral("get_citys"));
    // The city request sends only provinceid in its body; the token travels in the query string.
    QCOMPARE(StandinProcess::fieldNames(cities), QStringList { "provinceid" });
    QCOMPARE(StandinProcess::fieldValue(cities, QStringLiteral("provinceid")), QStringLiteral("122"));
    QVERIFY(
        cities.value(QStringLiteral("query")).toString().contains(QLatin1String("token=") + Config::token));

    QVERIFY(choose(child<QComboBox>("combCity"), QStringLiteral("长春市")));
    fillReceiver();
    ScriptedMessageBoxes boxes;
    child<QPushButton>("confirmButton")->click();
    QTRY_VERIFY(!lastPost(QStringLiteral("add_orderaddress_post")).isEmpty());
    const QJsonObject post = lastPost(QStringLiteral("add_orderaddress_post"));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("provinceid")), QStringLiteral("122"));
    // 长春市 of province 122 carries id 12201 into the post.
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("cityid")), QStringLiteral("12201"));
}

void TestSettingEMSDialog::placeholderBringsBackTheChoice()
{
    openDialog();
    waitForProvinces();
    auto *province = child<QComboBox>("combProv");
    auto *city = child<QComboBox>("combCity");
    QVERIFY(choose(province, QStringLiteral("广东省")));
    QTRY_VERIFY(city->count() > 1);
    QVERIFY(choose(city, QStringLiteral("广州市")));
    QTRY_VERIFY(child<QComboBox>("combRegi")->count() > 1);

    // Choosing the placeholder puts the previous choice back rather than clearing it.
    QVERIFY(choose(province, QStringLiteral("请选择")));
    QCOMPARE(province->currentText(), QStringLiteral("广东省"));
    QVERIFY(choose(province, QStringLiteral("广东省")));
    // The same holds for the city: 广州市 comes back, cityid stays 4401 and the district list keeps
    // its 5 entries.
    QVERIFY(choose(city, QStringLiteral("请选择")));
    QCOMPARE(city->currentText(), QStringLiteral("广州市"));
    QCOMPARE(m_dialog->cityid, QStringLiteral("4401"));
    QCOMPARE(child<QComboBox>("combRegi")->count(), 5);

    // Nothing new was asked for: one city list, one district list.
    QTest::qWait(100);
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("get_citys")).size(), 1);
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("get_citys2")).size(), 1);
}

void TestSettingEMSDialog::editModeListsInAnyOrder_data()
{
    QTest::addColumn<QStringList>("answerOrder");
    // Four orders in which the three edit-mode answers may arrive; the preloaded region must come
    // out the same in each.
    QTest::newRow("districts, cities, provinces")
        << QStringList { "get_citys2", "get_citys", "getorderaddress" };
    QTest::newRow("districts, provinces, cities")
        << QStringList { "get_citys2", "getorderaddress", "get_citys" };
    QTest::newRow("cities, districts, provinces")
        << QStringList { "get_citys", "get_citys2", "getorderaddress" };
    QTest::newRow("provinces, cities, districts")
        << QStringList { "getorderaddress", "get_citys", "get_citys2" };
}

void TestSettingEMSDialog::editModeListsInAnyOrder()
{
    QFETCH(QStringList, answerOrder);
    // Holds each of the three actions at the proxy and routes the three query URLs through it, so
    // the case decides when each answer arrives.
    for (const QString &action : answerOrder)
        m_standin.proxy->hold(action);
    Config::url_query_emsinfo = m_standin.proxy->through(Config::url_query_emsinfo);
    Config::url_query_addrCity = m_standin.proxy->through(Config::url_query_addrCity);
    Config::url_query_addrRegion = m_standin.proxy->through(Config::url_query_addrRegion);

    openDialog(QStringLiteral("9002"), { "33", "3301", "330106" });
    // All three requests must be held before any is released.
    for (const QString &action : answerOrder)
        QTRY_COMPARE(m_standin.proxy->waiting(action), 1);
    for (const QString &action : answerOrder) {
        // Counts the dialog's pending requests, taken as HttpRequest children plus directly owned
        // network managers.
        const int pending = m_dialog->findChildren<HttpRequest *>().size()
            + m_dialog->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly).size();
        // Releases one answer; the count dropping by one shows that this answer was handled before
        // the next is released.
        QVERIFY(m_standin.proxy->release(action));
        // Wait until the dialog has handled this answer before the next one comes.
        QTRY_COMPARE(m_dialog->findChildren<HttpRequest *>().size()
                + m_dialog->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly)
                      .size(),
            pending - 1);
    }
    // Whichever list came first, the preloaded ids end up shown as 浙江省/杭州市/西湖区.
    QCOMPARE(child<QComboBox>("combProv")->currentText(), QStringLiteral("浙江省"));
    QCOMPARE(child<QComboBox>("combCity")->currentText(), QStringLiteral("杭州市"));
    QCOMPARE(child<QComboBox>("combRegi")->currentText(), QStringLiteral("西湖区"));

    ScriptedMessageBoxes boxes;
    child<QPushButton>("confirmButton")->click();
    QTRY_VERIFY(!lastPost(QStringLiteral("edit_orderaddress_post")).isEmpty());
    // The edit posts the preloaded district id 330106.
    QCOMPARE(StandinProcess::fieldValue(
                 lastPost(QStringLiteral("edit_orderaddress_post")), QStringLiteral("countyid")),
        QStringLiteral("330106"));
}

void TestSettingEMSDialog::cityListOfAnEarlierProvinceIsDropped()
{
    // Holds city lists so that two can be waiting at once.
    m_standin.proxy->hold(QStringLiteral("get_citys"));
    Config::url_query_addrCity = m_standin.proxy->through(Config::url_query_addrCity);
    openDialog();
    waitForProvinces();
    auto *province = child<QComboBox>("combProv");
    // Choosing 广东省 then 浙江省 sends two city requests, one per province.
    QVERIFY(choose(province, QStringLiteral("广东省")));
    QVERIFY(choose(province, QStringLiteral("浙江省")));
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("get_citys")), 2);

    // Guangdong's cities come back while Zhejiang is chosen: they must not be offered.
    QVERIFY(m_standin.proxy->releaseFor(QStringLiteral("get_citys"), "provinceid=44"));
    // One request is still pending, Zhejiang's, and the combo is still only the placeholder, so
    // Guangdong's list was dropped.
    QTRY_COMPARE(m_dialog->findChildren<HttpRequest *>().size(), 1);
    QCOMPARE(child<QComboBox>("combCity")->count(), 1);
    // Zhejiang's list then arrives and is shown, starting with 杭州市.
    QVERIFY(m_standin.proxy->release(QStringLiteral("get_citys")));
    QTRY_VERIFY(child<QComboBox>("combCity")->count() > 1);
    QCOMPARE(child<QComboBox>("combCity")->itemText(1), QStringLiteral("杭州市"));
}

void TestSettingEMSDialog::failedDistrictList()
{
    // The district list answers with code "0" and a message, a failed reply.
    m_standin.proxy->replaceAnswer(QStringLiteral("get_citys2"), R"({"code":"0","message":"城市不存在"})");
    Config::url_query_addrRegion = m_standin.proxy->through(Config::url_query_addrRegion);
    ScriptedMessageBoxes boxes;
    openDialog();
    waitForProvinces();
    QVERIFY(choose(child<QComboBox>("combProv"), QStringLiteral("广东省")));
    QTRY_VERIFY(child<QComboBox>("combCity")->count() > 1);
    QVERIFY(choose(child<QComboBox>("combCity"), QStringLiteral("广州市")));
    // One box reports the failure, the district combo keeps only its placeholder, and the chosen
    // city stays.
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("获取城市信息失败"));
    QCOMPARE(child<QComboBox>("combRegi")->count(), 1);
    QCOMPARE(child<QComboBox>("combCity")->currentText(), QStringLiteral("广州市"));
}

void TestSettingEMSDialog::phoneLookup_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("address");

    // The address typed by hand before the lookup; rows that expect no change expect it back.
    const QString typed = QStringLiteral("手写地址");
    // A known phone fills province, city, district and street.
    QTest::newRow("known customer") << "13800007919"
                                    << "nothing chosen" << true
                                    << QStringList { "广东省", "广州市", "天河区" }
                                    << "天河路385号太古汇二座1201";
    // A phone known without a region leaves the placeholders and empties the street.
    QTest::newRow("customer without region")
        << "13700000000"
        << "nothing chosen" << true << QStringList { "请选择", "请选择", "请选择" } << QString();
    // An unknown phone still asks, but changes nothing.
    QTest::newRow("unknown phone changes nothing")
        << "13511112222"
        << "nothing chosen" << true << QStringList { "请选择", "请选择", "请选择" } << typed;
    // A province chosen before the phone is typed stops the lookup.
    QTest::newRow("province chosen first")
        << "13800007919"
        << "province chosen" << false << QStringList { "浙江省", "请选择", "请选择" } << typed;
    // An edit already has a province, so no lookup is made.
    QTest::newRow("edit mode has a province")
        << "13800007919"
        << "edit mode" << false << QStringList { "浙江省", "杭州市", "西湖区" } << typed;
}

void TestSettingEMSDialog::phoneLookup()
{
    QFETCH(QString, phone);
    QFETCH(QString, before);
    QFETCH(bool, asks);
    QFETCH(QStringList, shown);
    QFETCH(QString, address);

    ScriptedMessageBoxes boxes;
    // In edit mode the preloaded region is waited for before anything is typed.
    if (before == QLatin1String("edit mode")) {
        openDialog(QStringLiteral("9002"), { "33", "3301", "330106" });
        waitForRegion({ "浙江省", "杭州市", "西湖区" });
    } else {
        openDialog();
    }
    waitForProvinces();
    if (before == QLatin1String("province chosen"))
        QVERIFY(choose(child<QComboBox>("combProv"), QStringLiteral("浙江省")));
    child<QLineEdit>("lineEdit_receiver")->setText(QStringLiteral("王女士"));
    child<QLineEdit>("lineEdit_postcode")->setText(QStringLiteral("000000"));
    child<QLineEdit>("lineEdit_address")->setText(QStringLiteral("手写地址"));

    auto *phoneEdit = child<QLineEdit>("lineEdit_photonumber");
    phoneEdit->setText(phone);
    // A lookup shows up as one more network manager owned directly by the dialog.
    const auto managers = [this] {
        return m_dialog->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    const int managersBefore = managers();
    // Leaving the field finishes its editing.
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    phoneEdit->setFocus();
    child<QLineEdit>("lineEdit_postcode")->setFocus();
    // Checked at once, because the lookup is expected to start synchronously when the field loses
    // focus.
    QCOMPARE(managers() > managersBefore, asks);
    if (asks) {
        QTRY_COMPARE(
            m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("xpselect_member")).size(),
            1);
        const QJsonObject lookup
            = m_standin.server->firstRecordFor(QStringLiteral("order"), QStringLiteral("xpselect_member"));
        // The lookup carries the common fields followed by the phone.
        QCOMPARE(StandinProcess::fieldNames(lookup), QStringList(orderFieldNames) << "phone");
        QCOMPARE(StandinProcess::fieldValue(lookup, QStringLiteral("phone")), phone);
        // The manager goes away once its answer is handled.
        QTRY_COMPARE(managers(), managersBefore);
    }
    // Polls on the district, the last field a lookup fills.
    QTRY_COMPARE(child<QComboBox>("combRegi")->currentText(), shown.at(2));
    QCOMPARE(child<QComboBox>("combProv")->currentText(), shown.at(0));
    QCOMPARE(child<QComboBox>("combCity")->currentText(), shown.at(1));
    QCOMPARE(child<QLineEdit>("lineEdit_address")->text(), address);
    // The receiver and postcode are never touched by the lookup, and no box is shown in any row.
    QCOMPARE(child<QLineEdit>("lineEdit_receiver")->text(), QStringLiteral("王女士"));
    QCOMPARE(child<QLineEdit>("lineEdit_postcode")->text(), QStringLiteral("000000"));
    QVERIFY(boxes.shown().isEmpty());
    // Rows that must not ask also record no lookup on the server.
    if (!asks)
        QVERIFY(m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("xpselect_member"))
                    .isEmpty());
}

void TestSettingEMSDialog::confirmWaitsForTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("boxTexts");
    // Address 9001 goes by express with a goods line: the stand-in refuses to change it.
    QTest::newRow("refused") << QByteArray()
                             << QStringList { "提交快递信息错误：该地址已有产品使用，不能修改" };
    // An answer that is not JSON, or JSON that is not an object, ends with no box at all.
    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << QStringList();
    QTest::newRow("JSON but no object") << QByteArray("[1]") << QStringList();
    // Never answered: the post ends with its time limit, and the addresses read again show that
    // the server did not take it.
    QTest::newRow("silent") << QByteArray("silent")
                            << QStringList { "网络请求错误\n服务器 2 秒无应答",
                                   "快递信息未保存到服务器，请重新提交。" };
}

void TestSettingEMSDialog::confirmWaitsForTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, boxTexts);
    // Shortens the transfer limit to 2000 ms, which the silent row's message reports as 2 秒.
    const ShortTransferTimeout timeout(2000);
    const bool silent = answer == "silent";
    // Holds the edit post so the case controls when, or whether, its answer comes.
    m_standin.proxy->hold(QStringLiteral("edit_orderaddress_post"));
    // Rows with real content replace the server's answer; "refused" keeps the server's own answer.
    if (!answer.isEmpty() && !silent)
        m_standin.proxy->replaceAnswer(QStringLiteral("edit_orderaddress_post"), answer);
    Config::url_exp_editpost = m_standin.proxy->through(Config::url_exp_editpost);
    ScriptedMessageBoxes boxes;

    openDialog(QStringLiteral("9001"), { "44", "4401", "440106" });
    waitForRegion({ "广东省", "广州市", "天河区" });
    auto *confirm = child<QPushButton>("confirmButton");
    // The first click disables confirm, so the second click sends nothing: only one post is held
    // and recorded.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QVERIFY(!confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("edit_orderaddress_post")), 1);
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("edit_orderaddress_post"))
                 .size(),
        1);

    // The silent row never releases the post, which then ends by its time limit.
    if (!silent)
        QVERIFY(m_standin.proxy->release(QStringLiteral("edit_orderaddress_post")));
    // Confirm comes back once the answer, or the time limit, has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(confirm->isEnabled(), 10000);
    // The short wait lets a late box appear before the texts are read.
    QTest::qWait(50);
    QStringList texts;
    for (const MessageBox::Request &box : boxes.shown())
        texts << box.text;
    QCOMPARE(texts, boxTexts);
    // The editor stays open with its fields intact in every row.
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>("lineEdit_receiver")->text(), QStringLiteral("张浩然"));

    // The user may try again.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("edit_orderaddress_post"))
            .size(),
        2);
}

// Closed while its address is on its way, the editor stays until the answer is in and handled:
// the book hears of the new address, which is posted once.
void TestSettingEMSDialog::closingWhileTheAddressIsOnItsWay()
{
    // The edit post is held at the proxy.
    m_standin.proxy->hold(QStringLiteral("edit_orderaddress_post"));
    Config::url_exp_editpost = m_standin.proxy->through(Config::url_exp_editpost);
    ScriptedMessageBoxes boxes;
    openDialog(QStringLiteral("9002"), { "33", "3301", "330106" });
    waitForRegion({ "浙江省", "杭州市", "西湖区" });
    QSignalSpy stored(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("edit_orderaddress_post")), 1);

    // Neither close() nor Escape closes the editor while the post is on its way.
    QVERIFY(!m_dialog->close());
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(m_dialog && m_dialog->isVisible());

    // Once the answer is released, the editor shows one success box, emits submitsuccess once and
    // deletes itself.
    QVERIFY(m_standin.proxy->release(QStringLiteral("edit_orderaddress_post")));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), 10000);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("edit_orderaddress_post"))
                 .size(),
        1);
}

void TestSettingEMSDialog::lostAnswerLooksUpTheAddressBook_data()
{
    QTest::addColumn<QString>("id"); // empty: a new address
    QTest::addColumn<bool>("reachesServer"); // false: the post goes to a server that never answers
    QTest::addColumn<bool>("likeAddress9002"); // the values typed are those of address 9002
    // The dialog's second box, which tells whether the address was stored.
    QTest::addColumn<QString>("word");
    const QString stored = QStringLiteral("服务器未及时应答，但快递信息已保存。");
    const QString notStored = QStringLiteral("快递信息未保存到服务器，请重新提交。");
    // Stored rows delay the server's answer past the limit; not-stored rows send the post to a
    // server that never answers.
    QTest::newRow("new address, stored") << QString() << true << false << stored;
    QTest::newRow("edited address, stored") << "9002" << true << false << stored;
    QTest::newRow("new address, not stored") << QString() << false << false << notStored;
    // The book already holds an address with these values: it is not the one just sent.
    QTest::newRow("new address like one before, not stored") << QString() << false << true << notStored;
    QTest::newRow("new address like one before, stored") << QString() << true << true << stored;
}

// The answer to 确定 comes after the client's limit. The editor reads the order's addresses again:
// an address the server stored is announced as stored and the editor closes; otherwise the
// employee may send it again. No address is stored twice.
void TestSettingEMSDialog::lostAnswerLooksUpTheAddressBook()
{
    QFETCH(QString, id);
    QFETCH(bool, reachesServer);
    QFETCH(bool, likeAddress9002);
    QFETCH(QString, word);
    // A 1000 ms limit, reported below as "1 秒"; it is shorter than the server's held answer of
    // 2500.
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString action
        = id.isEmpty() ? QStringLiteral("add_orderaddress_post") : QStringLiteral("edit_orderaddress_post");
    // reachesServer holds the server's answer; otherwise the post URL for this action is pointed
    // at the silent server.
    if (reachesServer)
        QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    else
        (id.isEmpty() ? Config::url_exp_addpost : Config::url_exp_editpost) = silent.url();
    ScriptedMessageBoxes boxes;

    if (id.isEmpty()) {
        openDialog();
        waitForProvinces();
        // The like-9002 rows choose 9002's region, 浙江省/杭州市/西湖区, so the values sent match that
        // address.
        chooseRegion(likeAddress9002 ? QStringList { "浙江省", "杭州市", "西湖区" }
                                     : QStringList { "广东省", "广州市", "天河区" });
    } else {
        openDialog(id, { "33", "3301", "330106" });
        waitForRegion({ "浙江省", "杭州市", "西湖区" });
    }
    // These values match address 9002, which existed before the post. A lookup that found it must
    // not take it for the address just sent.
    if (likeAddress9002) {
        child<QLineEdit>("lineEdit_receiver")->setText(QStringLiteral("张浩然"));
        child<QLineEdit>("lineEdit_photonumber")->setText(QStringLiteral("13900104729"));
        child<QLineEdit>("lineEdit_postcode")->setText(QStringLiteral("310012"));
        child<QLineEdit>("lineEdit_address")->setText(QStringLiteral("文三路90号东部软件园3号楼"));
    } else {
        fillReceiver();
    }
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    auto *confirm = child<QPushButton>("confirmButton");
    QTest::mouseClick(confirm, Qt::LeftButton);

    // Two boxes: the time-limit error, then the row's word.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(boxes.shown().at(0).text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    QCOMPARE(boxes.shown().at(1).text, word);
    // The stored word is the one beginning with 服务器.
    const bool stored = word.startsWith(QStringLiteral("服务器"));
    if (stored) {
        QTRY_VERIFY(m_dialog.isNull());
        QCOMPARE(success.size(), 1);
        QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), action).size(), 1);
        // Sets the hold back to 0 so the server's answers are not delayed after this case.
        QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));
        return;
    }
    QTRY_VERIFY(confirm->isEnabled());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(success.size(), 0);
    // The silent server received the one post, and a new click sends it a second time.
    QCOMPARE(silent.arrived(), 1);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE(silent.arrived(), 2);
}

void TestSettingEMSDialog::lookupThatCannotTellNeverStoresTwice_data()
{
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QString>("firstBox"); // shown before the dialog's own word, if anything
    QTest::addColumn<bool>("stored"); // the reply tells that the address is stored
    // A refusal shows its own message first; the other rows show only the dialog's word.
    QTest::newRow("refused") << QByteArray(R"({"code":"0","message":"系统繁忙"})")
                             << "查询快递信息错误：系统繁忙" << false;
    QTest::newRow("garbled") << QByteArray("<html>busy</html>") << "" << false;
    QTest::newRow("success without addresses") << QByteArray(R"({"code":"1"})") << "" << false;
    QTest::newRow("addresses not a list")
        << QByteArray(R"({"code":"1","orderaddress_list":{}})") << "" << false;
    // An entry that has an id but lacks the address values cannot prove a match.
    QTest::newRow("a new address without its values")
        << QByteArray(R"({"code":"1","orderaddress_list":[{"id":"9999","name":"王&女士+"}]})") << "" << false;
    // Ids and numeric values come as JSON numbers; they must still match the typed strings, so
    // this row counts as stored.
    const QByteArray numbers = R"({"code":"1","orderaddress_list":[{"id":9999,"name":"王&女士+",)"
                               R"("phone":13512345678,"postcode":310000,"address":")"
        + street.toUtf8() + R"(","provinceid":44,"cityid":4401,"countyid":440106,"is_use":0}]})";
    QTest::newRow("ids and numbers as numbers") << numbers << "" << true;
}

// The server stores the new address and its answer is lost; the addresses read to find out answer
// in a way that cannot tell. The editor says it could not confirm, never that the address is not
// stored, and each later 确定 reads the addresses again instead of posting: one address is stored.
void TestSettingEMSDialog::lookupThatCannotTellNeverStoresTwice()
{
    QFETCH(QByteArray, addresses);
    QFETCH(QString, firstBox);
    QFETCH(bool, stored);
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    // Opened before the lookup is redirected, so the editor's first query reaches the normal
    // server.
    openWithTheSameAddress();
    const QString action = QStringLiteral("add_orderaddress_post");
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    CannedHttpServer shaped(200, addresses);
    const QString addressesUrl = Config::url_query_emsinfo;
    // Every lookup now gets the row's canned reply.
    Config::url_query_emsinfo = shaped.url();
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    auto *confirm = child<QPushButton>("confirmButton");
    QTest::mouseClick(confirm, Qt::LeftButton);

    const QString saved = QStringLiteral("服务器未及时应答，但快递信息已保存。");
    // Expected: time-limit error, the optional refusal, then saved or the cannot-tell question.
    QStringList expected { QStringLiteral("网络请求错误\n服务器 1 秒无应答") };
    if (!firstBox.isEmpty())
        expected << firstBox;
    expected << (stored ? saved : cannotTell());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), expected, 10000);
    if (stored) {
        QTRY_VERIFY(m_dialog.isNull());
        QCOMPARE(success.size(), 1);
        QCOMPARE(adds(), 1);
        return;
    }
    // The cannot-tell question defaults to Yes.
    QCOMPARE(boxes.shown().last().defaultButton, QMessageBox::Yes);
    QTRY_VERIFY(confirm->isEnabled());
    QCOMPARE(success.size(), 0);

    // Still unknown: 确定 asks again and posts nothing.
    boxes.clear();
    QTest::mouseClick(confirm, Qt::LeftButton);
    expected.removeFirst();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), expected, 10000);
    QTRY_VERIFY(confirm->isEnabled());

    // The server's list comes back: the address is there, once.
    boxes.clear();
    // With the real addresses back, the next reread finds the address, stored once, and the editor
    // closes.
    Config::url_query_emsinfo = addressesUrl;
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList { saved }, 10000);
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(success.size(), 1);
    QCOMPARE(adds(), 1);
    // Finding the address closes the open unconfirmed Address change.
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));
}

void TestSettingEMSDialog::editorOpenedAgainLooksUpFirst_data()
{
    // stored: the first editor's post reached the server; lookupTells: the second editor's reread
    // succeeds.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("lookupTells");
    QTest::newRow("stored, the lookup tells") << true << true;
    QTest::newRow("stored, the lookup still cannot tell") << true << false;
    QTest::newRow("not stored, the lookup tells") << false << true;
}

// The new address's answer is lost and the addresses read to find out are refused; the employee
// says 稍后 and closes the editor. A new editor, the same address typed again: its 确定 reads the
// addresses before it sends anything, and what the first editor had seen tells the address it sent
// from those that were there before. The server holds the address once.
void TestSettingEMSDialog::editorOpenedAgainLooksUpFirst()
{
    QFETCH(bool, stored);
    QFETCH(bool, lookupTells);
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString addUrl = Config::url_exp_addpost;
    const QString action = QStringLiteral("add_orderaddress_post");
    // When not stored, the first post goes to the silent server.
    if (stored)
        QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    else
        Config::url_exp_addpost = silent.url();
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    CannotTellAnswers boxes;
    // The first editor ends with the question answered 稍后 and is closed.
    closeWithTheAddressUnknown(refused.url(), boxes);
    // Nothing after this holds if the helper failed.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(adds(), stored ? 1 : 0);
    // Restored so the second editor posts to the real server.
    Config::url_exp_addpost = addUrl;

    openWithTheSameAddress();
    // In the cannot-tell row the second editor's reread is refused again.
    if (!lookupTells)
        Config::url_query_emsinfo = refused.url();
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    auto *confirm = child<QPushButton>("confirmButton");
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 10000);
    expectNothingMore();
    // The second editor's click posts nothing before it has read the addresses.
    QCOMPARE(adds(), stored ? 1 : 0);
    // Still unknown: refusal, then the question; the editor stays open and confirm usable.
    if (!lookupTells) {
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes.texts(), (QStringList { "查询快递信息错误：系统繁忙", cannotTell() }), 10000);
        QTRY_VERIFY(confirm->isEnabled());
        QCOMPARE(success.size(), 0);
        QVERIFY(m_dialog->isVisible());
        return;
    }
    // The address sent before is found, so the second editor closes as stored with no new post.
    if (stored) {
        QTRY_VERIFY(m_dialog.isNull());
        QCOMPARE(boxes.texts(), QStringList { "服务器未及时应答，但快递信息已保存。" });
        QCOMPARE(success.size(), 1);
        QCOMPARE(adds(), 1);
        return;
    }
    // Not stored: the editor says so, and its next click adds the address.
    QCOMPARE(boxes.texts(), QStringList { "快递信息未保存到服务器，请重新提交。" });
    // Told that it is not stored, the next 确定 sends it.
    QTRY_VERIFY(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(adds(), 1);
    QCOMPARE(success.size(), 1);
}

// The lookup cannot tell; the employee, having checked the order in the studio's own system, sends
// anyway. The question says plainly that the address may then be stored twice, and it goes again.
void TestSettingEMSDialog::sendingAnywayIsTheEmployeesChoice()
{
    // The server holds its answer past the 1000 ms limit, so the first add is stored but its
    // answer lost.
    const ShortTransferTimeout timeout(1000);
    const QString action = QStringLiteral("add_orderaddress_post");
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    CannotTellAnswers boxes;
    // Ignore answers the cannot-tell question, that is, 仍然提交.
    boxes.answer(QMessageBox::Ignore);
    openWithTheSameAddress();
    // The lookup gets garbled HTML and cannot tell.
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    Config::url_query_emsinfo = garbled.url();
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    // Resets the hold after the first add, so the second add's answer arrives in time.
    QTRY_COMPARE(adds(), 1);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));

    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), 10000);
    // The boxes are the time-limit error, the question, then the success of the second add.
    QCOMPARE(boxes.texts(), (QStringList { "网络请求错误\n服务器 1 秒无应答", cannotTell(), "添加成功" }));
    const MessageBox::Request question = boxes.shown().at(1);
    // The question warns of a duplicate save and labels its Yes and Ignore buttons.
    QVERIFY(question.text.contains(QStringLiteral("将重复保存")));
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    QCOMPARE(question.yesText, QStringLiteral("重新查询"));
    QCOMPARE(question.ignoreText, QStringLiteral("仍然提交"));
    // Two adds: the employee's choice stores the address twice, and the unconfirmed change is
    // closed.
    QCOMPARE(adds(), 2);
    QCOMPARE(success.size(), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));
}

void TestSettingEMSDialog::earlierAddressStoredIsNotThisEditors_data()
{
    QTest::addColumn<QString>("id"); // this editor's address: empty for a new one
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("action"); // what its own 确定 then sends
    // A new editor with a different receiver.
    QTest::newRow("another receiver") << QString() << "李先生"
                                      << "add_orderaddress_post";
    // An edit of 9002 whose values equal those sent by the first editor.
    QTest::newRow("the same values for another address") << "9002"
                                                         << "王&女士+"
                                                         << "edit_orderaddress_post";
}

// A new address is stored, its answer lost, the addresses read to find out refused; 稍后, and the
// editor is closed. Another editor, whose own address differs from the one sent in its fields or in
// the address it changes, presses 确定: the earlier address is found stored, and the editor says so
// without taking it for its own. Its own address is sent by its next 确定, once.
void TestSettingEMSDialog::earlierAddressStoredIsNotThisEditors()
{
    QFETCH(QString, id);
    QFETCH(QString, receiver);
    QFETCH(QString, action);
    const ShortTransferTimeout timeout(1000);
    // The first editor's add is held past the limit, so it is stored but its answer lost.
    QVERIFY(m_standin.server->holdAnswers(
        QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"), 2500));
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    CannotTellAnswers boxes;
    closeWithTheAddressUnknown(refused.url(), boxes);
    if (QTest::currentTestFailed())
        return;
    // The first add is on the server; the hold is then reset.
    QCOMPARE(adds(), 1);
    QVERIFY(
        m_standin.server->holdAnswers(QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"), 0));

    if (id.isEmpty()) {
        openWithTheSameAddress();
    } else {
        // The edit of 9002 is preloaded with the region of the first address and given its values.
        openDialog(id, { "44", "4401", "440106" });
        waitForRegion({ "广东省", "广州市", "天河区" });
        fillReceiver();
    }
    // Sets the row's receiver; in the second row it equals the one already sent.
    child<QLineEdit>("lineEdit_receiver")->setText(receiver);
    QSignalSpy success(m_dialog.data(), &SettingEMSDialog::submitsuccess);
    auto *confirm = child<QPushButton>("confirmButton");
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 10000);
    expectNothingMore();
    // The single 提示 box says the earlier address is stored and this editor's is not yet.
    QCOMPARE(boxes.texts(),
        QStringList { "之前提交的快递信息已保存到服务器，本窗口的快递信息尚未保存，请核对后按确定提交。" });
    QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
    QVERIFY(m_dialog && m_dialog->isVisible());
    QVERIFY(confirm->isEnabled());
    // The earlier address is in the book now: a book that opened this editor reads it.
    QCOMPARE(success.size(), 1);
    QCOMPARE(adds() + posts(QStringLiteral("edit_orderaddress_post")), 1);
    // The earlier unconfirmed change is closed.
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));

    boxes.clear();
    // The next click sends this editor's own address, by the row's action, with its receiver.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(adds() + posts(QStringLiteral("edit_orderaddress_post")), 2);
    QCOMPARE(StandinProcess::fieldValue(lastPost(action), QStringLiteral("name")), receiver);
    QCOMPARE(success.size(), 2);
}

// The new address's answer is lost and the addresses read to find out cannot tell; meanwhile the
// receiver has been emptied. 仍然提交 runs the editor's checks, which refuse it: nothing goes out, so
// the address stays unknown and a new editor reads the addresses before it sends; 确定 stays usable.
void TestSettingEMSDialog::sendingAnywayKeepsTheChecks()
{
    // The reread is held with a garbled answer, and the post goes to a silent server.
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    openWithTheSameAddress();
    const QString addressesUrl = Config::url_query_emsinfo;
    m_standin.proxy->hold(QStringLiteral("getorderaddress"));
    m_standin.proxy->replaceAnswer(QStringLiteral("getorderaddress"), "<html>busy</html>");
    Config::url_query_emsinfo = m_standin.proxy->through(addressesUrl);
    Config::url_exp_addpost = silent.url();
    auto *confirm = child<QPushButton>("confirmButton");
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_standin.proxy->waiting(QStringLiteral("getorderaddress")), 1, 10000);

    // The receiver is emptied while the reread is held.
    child<QLineEdit>("lineEdit_receiver")->clear();
    QVERIFY(m_standin.proxy->release(QStringLiteral("getorderaddress")));
    // 仍然提交 runs the checks, which refuse the empty name: nothing more reaches the silent server.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(),
        (QStringList { "网络请求错误\n服务器 1 秒无应答", cannotTell(), "请填写收件人姓名!" }), 10000);
    expectNothingMore();
    QCOMPARE(silent.arrived(), 1);
    // The change stays unconfirmed, confirm stays usable and the editor can be closed.
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));
    QVERIFY(confirm->isEnabled());
    QVERIFY(m_dialog->close());
    QTRY_VERIFY(m_dialog.isNull());

    boxes.clear();
    // A new editor with the real addresses URL rereads first, finds nothing and says so without
    // posting.
    Config::url_query_emsinfo = addressesUrl;
    openWithTheSameAddress();
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList { "快递信息未保存到服务器，请重新提交。" }, 10000);
    expectNothingMore();
    QCOMPARE(silent.arrived(), 1);
}

// A new address is stored, its answer lost, the addresses read to find out refused; 稍后, and the
// editor is closed. Another editor sends another receiver's address anyway while the read still
// cannot tell: only that address goes out, the first stays unknown, and an editor that sends the
// first again finds it stored instead of storing it twice.
void TestSettingEMSDialog::anotherAddressSentAnywayLeavesTheFirstUnknown()
{
    const ShortTransferTimeout timeout(1000);
    const QString action = QStringLiteral("add_orderaddress_post");
    // The first add is stored with its answer lost; the helper then closes its editor.
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    CannotTellAnswers boxes;
    closeWithTheAddressUnknown(refused.url(), boxes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));

    const QString addressesUrl = Config::url_query_emsinfo;
    openWithTheSameAddress();
    // A different receiver, sent anyway while the reread is refused.
    child<QLineEdit>("lineEdit_receiver")->setText(QStringLiteral("李先生"));
    Config::url_query_emsinfo = refused.url();
    boxes.answer(QMessageBox::Ignore);
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), 10000);
    // Only 李先生's add goes out, and the first change stays unconfirmed.
    QCOMPARE(boxes.texts(), (QStringList { "查询快递信息错误：系统繁忙", cannotTell(), "添加成功" }));
    QCOMPARE(adds(), 2);
    QCOMPARE(StandinProcess::fieldValue(lastPost(action), QStringLiteral("name")), QStringLiteral("李先生"));
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));

    Config::url_query_emsinfo = addressesUrl;
    boxes.clear();
    // Sending the first address again finds it stored: no third add, and the change is closed.
    openWithTheSameAddress();
    QTest::mouseClick(child<QPushButton>("confirmButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), 10000);
    QCOMPARE(boxes.texts(), QStringList { "服务器未及时应答，但快递信息已保存。" });
    QCOMPARE(adds(), 2);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address));
}

// Creates the application object and runs every private slot, with init and cleanup around each
// case.
QTEST_MAIN(TestSettingEMSDialog)
#include "tst_settingemsdialog.moc"
