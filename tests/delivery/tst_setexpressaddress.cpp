#include "core/config.h"
#include "core/httprequest.h"
#include "core/unconfirmedchanges.h"
#include "delivery/setexpressaddress.h"
#include "delivery/settingemsdialog.h"
#include "deliverytestutils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace
{
// Every box shown so far as "title|text".
QStringList boxTexts(const ScriptedMessageBoxes &boxes)
{
    QStringList texts;
    for (const MessageBox::Request &box : boxes.shown())
        texts << box.title + QLatin1Char('|') + box.text;
    return texts;
}

enum Column { Pick, Default, Name, Phone, Postcode, Address, Edit, Delete };
} // namespace

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestSetExpressAddress : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadShowsTheAddresses();
    void everyColumnShowsWithoutScrolling();
    void headingShowsNamesAsText();
    void orderWithoutAddresses();
    void editAndDeleteOnlyWhenNotInUse();
    void defaultPostAndBusyMessages();
    void busyEndsWithEveryAnswer_data();
    void busyEndsWithEveryAnswer();
    void assignment();
    void pickedAddressSurvivesReloads();
    void editorSuccessReloads();
    void closingWhileAPostIsUnderWay_data();
    void closingWhileAPostIsUnderWay();
    void lostAnswerReadsTheServerAgain_data();
    void lostAnswerReadsTheServerAgain();
    void addressesThatCannotTellKeepTheList_data();
    void addressesThatCannotTellKeepTheList();
    void bookOpenedAgainKnowsIt_data();
    void bookOpenedAgainKnowsIt();
    void assignmentOpenedAgainLooksUpFirst_data();
    void assignmentOpenedAgainLooksUpFirst();
    void sendingTheAssignmentAnywayIsTheEmployeesChoice();
    void sendingTheAssignmentAnywayKeepsTheChecks();
    void assignmentWaitsForADeletionOnItsWay();
    void assignmentClosingTheBookWaitsForItsQuestion_data();
    void assignmentClosingTheBookWaitsForItsQuestion();
    void defaultSentAnywayLeavesALostDeletionUnknown();
    void noEditorWhileTheAssignmentIsOnItsWay();
    void assignmentClosingTheBookWaitsForItsEditorsPost();

private:
    void openBook(const QStringList &ids = { "7002", "7005" });
    // The address book open, its "设为默认" post for the second address on its way and held.
    void setSecondAddressAsDefaultHeld();
    void click(int row, int column);
    // Presses what sends the post `action`: 设为默认 on the second address, 删除 on the third,
    // or 确定 to assign the picked address.
    void send(const QString &action);
    QStandardItemModel *model() const;
    Qt::CheckState mark(int row, int column) const;
    QList<int> checkedRows(int column) const;
    QJsonObject lastPost(const QString &action) const;
    int posts(const QString &action) const
    {
        return m_standin.server->recordsFor(QStringLiteral("Order"), action).size();
    }
    // The post of `action` stored by the server and its answer lost; the read that should tell
    // what became of it answered by `lookup` instead, and the question answered 稍后.
    void loseAnswerWithLookup(const QString &action, CannedHttpServer &lookup, CannotTellAnswers &boxes);
    static QString cannotTell(const char *what)
    {
        return UnconfirmedChanges::cannotTellText(QString::fromUtf8(what));
    }

    TestSandbox m_sandbox;
    StandinWithProxy m_standin;
    QPointer<SetExpressAddress> m_book;
};

void TestSetExpressAddress::init()
{
    QVERIFY(m_standin.start());
}

void TestSetExpressAddress::cleanup()
{
    delete m_book;
    m_standin.stop();
}

void TestSetExpressAddress::openBook(const QStringList &ids)
{
    m_book = new SetExpressAddress(nullptr);
    m_book->setAttribute(Qt::WA_DeleteOnClose);
    m_book->goodsNames = QStringList { "全家福套餐", "电子相册U盘" }.mid(0, ids.size());
    m_book->goodsIds = ids;
    m_book->show();
    m_book->setData();
}

QStandardItemModel *TestSetExpressAddress::model() const
{
    return tableModel(m_book);
}

void TestSetExpressAddress::click(int row, int column)
{
    QVERIFY(clickCell(m_book, row, column));
}

void TestSetExpressAddress::send(const QString &action)
{
    if (action == QLatin1String("set_orderaddress_ison"))
        click(1, Default);
    else if (action == QLatin1String("del_orderaddress"))
        click(2, Delete);
    else
        m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
}

Qt::CheckState TestSetExpressAddress::mark(int row, int column) const
{
    return Qt::CheckState(model()->index(row, column).data(Qt::CheckStateRole).toInt());
}

QList<int> TestSetExpressAddress::checkedRows(int column) const
{
    QList<int> rows;
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (mark(row, column) == Qt::Checked)
            rows << row;
    }
    return rows;
}

QJsonObject TestSetExpressAddress::lastPost(const QString &action) const
{
    const QList<QJsonObject> posts = m_standin.server->recordsFor(QStringLiteral("Order"), action);
    return posts.isEmpty() ? QJsonObject() : posts.last();
}

void TestSetExpressAddress::loadShowsTheAddresses()
{
    openBook();
    QCOMPARE(m_book->windowTitle(), QStringLiteral("选择快递"));
    QCOMPARE(m_book->windowModality(), Qt::ApplicationModal);
    QTRY_COMPARE(model()->rowCount(), 3);
    // The stand-in records a request about the time it answers: waited for, not taken for granted.
    const QJsonObject load
        = m_standin.server->firstRecordFor(QStringLiteral("order"), QStringLiteral("getorderaddress"));
    QCOMPARE(StandinProcess::fieldNames(load),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));

    QStringList titles;
    for (int column = 0; column < model()->columnCount(); ++column)
        titles << model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles,
        QStringList({ "选择", "设为默认", "收件人姓名", "收件人电话", "邮编", "地址", "编辑", "删除" }));

    // The default address is picked in advance.
    QCOMPARE(checkedRows(Pick), QList<int> { 0 });
    QCOMPARE(checkedRows(Default), QList<int> { 0 });
    QCOMPARE(model()->index(1, Name).data().toString(), QStringLiteral("张浩然"));
    QCOMPARE(model()->index(1, Phone).data().toString(), QStringLiteral("13900104729"));
    QCOMPARE(model()->index(1, Postcode).data().toString(), QStringLiteral("310012"));
    QCOMPARE(model()->index(1, Address).data().toString(),
        QStringLiteral("浙江省杭州市西湖区文三路90号东部软件园3号楼"));
    // Address 9001 goes with an express goods line: it is in use.
    QCOMPARE(model()->index(0, Edit).data().toString(), QString());
    QCOMPARE(model()->index(0, Delete).data().toString(), QString());
    QCOMPARE(model()->index(1, Edit).data().toString(), QStringLiteral("编辑"));
    QCOMPARE(model()->index(1, Delete).data().toString(), QStringLiteral("删除"));
    QCOMPARE(model()->index(1, Edit).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(30, 144, 255));
    QVERIFY(!(model()->item(1, Pick)->flags() & Qt::ItemIsUserCheckable));
}

// 删除 and 编辑 with the rest: every column of the loaded addresses lies inside what the table shows.
void TestSetExpressAddress::everyColumnShowsWithoutScrolling()
{
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), 9));
    openBook();
    QVERIFY(QTest::qWaitForWindowExposed(m_book));
    QTRY_COMPARE(model()->rowCount(), 3);
    // The table sizes its columns to the rows a turn of the event loop after they arrive, and the
    // window grows to the table a turn after that: both hold together once the book has settled.
    auto *table = m_book->findChild<QTableView *>(QStringLiteral("tableView"));
    QTRY_COMPARE(outOfSight(m_book) + cutCells(table), QStringList());
    QApplication::setFont(testFont);
}

void TestSetExpressAddress::headingShowsNamesAsText()
{
    m_book = new SetExpressAddress(nullptr);
    m_book->goodsNames = QStringList { "<b>全家福</b>", "A&B相册" };
    m_book->goodsIds = QStringList { "7002", "7005" };
    m_book->show();
    m_book->setData();
    auto *heading = m_book->findChild<QLabel *>(QStringLiteral("lb_title"));
    QVERIFY(heading->wordWrap());
    QCOMPARE(heading->textFormat(), Qt::RichText);
    QCOMPARE(heading->text(),
        QStringLiteral(
            "<html><head/><body><p>为 <span style=\" color:#ff0000;\">&lt;b&gt;全家福&lt;/b&gt;,A&amp;B相册"
            "</span>，选择快递信息。</p></body></html>"));
}

void TestSetExpressAddress::orderWithoutAddresses()
{
    Config::order_id = QStringLiteral("5002");
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress")).size(), 1);
    QTest::qWait(100);
    QCOMPARE(model()->rowCount(), 0);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("请选择快递信息"));
    expectNothingMore(100);
    QVERIFY(lastPost(QStringLiteral("add_ordergoods_address")).isEmpty());
}

void TestSetExpressAddress::editAndDeleteOnlyWhenNotInUse()
{
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);

    click(0, Edit);
    click(0, Delete);
    QVERIFY(m_book->findChildren<SettingEMSDialog *>().isEmpty());

    click(1, Edit);
    QList<SettingEMSDialog *> editors = m_book->findChildren<SettingEMSDialog *>();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first()->id, QStringLiteral("9002"));
    QCOMPARE(editors.first()->name, QStringLiteral("张浩然"));
    QCOMPARE(editors.first()->provinceid, QStringLiteral("33"));
    QCOMPARE(editors.first()->countyid, QStringLiteral("330106"));
    QVERIFY(editors.first()->isVisible());
    editors.first()->close();
    QTRY_VERIFY(m_book->findChildren<SettingEMSDialog *>().isEmpty());

    m_book->findChild<QPushButton *>(QStringLiteral("pb_addexp"))->click();
    editors = m_book->findChildren<SettingEMSDialog *>();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first()->id, QString());
    editors.first()->close();

    click(2, Delete);
    QTRY_COMPARE(
        m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("del_orderaddress")).size(), 1);
    const QJsonObject removal = lastPost(QStringLiteral("del_orderaddress"));
    QCOMPARE(StandinProcess::fieldNames(removal),
        QStringList({ "token", "id", "order_photo_id", "shopid", "companyid", "uid" }));
    QCOMPARE(StandinProcess::fieldValue(removal, QStringLiteral("id")), QStringLiteral("9003"));
    QTRY_COMPARE(model()->rowCount(), 2);
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("温馨提示"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("删除成功"));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestSetExpressAddress::setSecondAddressAsDefaultHeld()
{
    m_standin.proxy->hold(QStringLiteral("set_orderaddress_ison"));
    Config::url_exp_defaultpost = m_standin.proxy->through(Config::url_exp_defaultpost);
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    click(1, Default);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("set_orderaddress_ison")), 1);
}

void TestSetExpressAddress::defaultPostAndBusyMessages()
{
    ScriptedMessageBoxes boxes;
    setSecondAddressAsDefaultHeld();
    const QJsonObject post = lastPost(QStringLiteral("set_orderaddress_ison"));
    QCOMPARE(StandinProcess::fieldNames(post),
        QStringList({ "token", "shopid", "companyid", "order_photo_id", "orderid", "id", "uid" }));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("orderid")), QStringLiteral("O20240001"));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("id")), QStringLiteral("9002"));

    click(2, Name);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("温馨提示"));
    QCOMPARE(boxes.shown().at(0).text, QStringLiteral("正在提交数据，请稍后..."));
    QCOMPARE(boxes.shown().at(1).title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("提交中，请勿重复提交..."));
    // The click while busy changed nothing.
    QCOMPARE(checkedRows(Pick), QList<int> { 0 });

    QVERIFY(m_standin.proxy->release(QStringLiteral("set_orderaddress_ison")));
    QTRY_COMPARE(checkedRows(Default), QList<int> { 1 });
    QCOMPARE(checkedRows(Pick), QList<int> { 0 });
    QCOMPARE(boxes.shown().size(), 3);
    QCOMPARE(boxes.shown().at(2).title, QStringLiteral("温馨提示"));
    QCOMPARE(boxes.shown().at(2).text, QStringLiteral("设置默认地址成功"));
    QCOMPARE(boxes.shown().at(2).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // No reload for a new default.
    QCOMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress")).size(), 1);
}

void TestSetExpressAddress::busyEndsWithEveryAnswer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("texts");

    const QByteArray refusal = R"({"code":"0","message":"地址已停用"})";
    for (const char *action : { "set_orderaddress_ison", "add_ordergoods_address" }) {
        QTest::addRow("%s refused", action) << action << refusal << QStringList { "地址已停用" };
        QTest::addRow("%s not JSON", action) << action << QByteArray("<html>502</html>") << QStringList();
        QTest::addRow("%s JSON but no object", action) << action << QByteArray("[\"ok\"]") << QStringList();
        QTest::addRow("%s numeric code", action)
            << action << QByteArray(R"({"code":1,"message":"?"})") << QStringList { "?" };
        // No answer at all: the post ends with its time limit (lostAnswerReadsTheServerAgain).
    }
}

void TestSetExpressAddress::busyEndsWithEveryAnswer()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, texts);
    m_standin.proxy->replaceAnswer(action, answer);
    Config::url_exp_defaultpost = m_standin.proxy->through(Config::url_exp_defaultpost);
    Config::url_exp_proaddexppost = m_standin.proxy->through(Config::url_exp_proaddexppost);
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);

    send(action);
    QTRY_COMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), action).size(), 1);
    // Once the answer is in, whatever it was, the window takes the next click.
    QTRY_VERIFY_WITH_TIMEOUT(m_book->findChildren<HttpRequest *>().isEmpty(), 10000);
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), action).size(), 1);
    QStringList shown;
    for (const MessageBox::Request &box : boxes.shown())
        shown << box.text;
    QCOMPARE(shown, texts);
    boxes.clear();
    click(2, Name);
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(checkedRows(Pick), QList<int> { 2 });
    QVERIFY(m_book->isVisible());
    QCOMPARE(checkedRows(Default), QList<int> { 0 });
}

void TestSetExpressAddress::assignment()
{
    openBook({ "7002", "7005" });
    QTRY_COMPARE(model()->rowCount(), 3);
    click(1, Phone);
    QCOMPARE(checkedRows(Pick), QList<int> { 1 });
    QCOMPARE(checkedRows(Default), QList<int> { 0 });

    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    QList<MessageBox::Request> boxes;
    int reloadsAtBox = -1;
    MessageBox::setScript([&](const MessageBox::Request &request) {
        boxes.append(request);
        reloadsAtBox = reload.count();
        return request.defaultButton;
    });
    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_VERIFY(m_book.isNull());
    MessageBox::clearScript();

    const QJsonObject post = lastPost(QStringLiteral("add_ordergoods_address"));
    QCOMPARE(StandinProcess::fieldNames(post),
        QStringList({ "token", "shopid", "companyid", "order_photo_id", "orderid", "order_address_id",
            "ordergoodsids" }));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("order_address_id")), QStringLiteral("9002"));
    QCOMPARE(StandinProcess::fieldValue(post, QStringLiteral("ordergoodsids")), QStringLiteral("7002,7005"));
    QCOMPARE(reload.count(), 1);
    QCOMPARE(reloadsAtBox, 1);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("温馨提示"));
    QCOMPARE(boxes.first().text, QStringLiteral("设置快递地址成功"));
}

void TestSetExpressAddress::pickedAddressSurvivesReloads()
{
    ScriptedMessageBoxes boxes;
    openBook({ "7005" });
    QTRY_COMPARE(model()->rowCount(), 3);

    // Pick 9003, delete 9002 above it: 9003 moves up a row and stays picked.
    click(2, Address);
    click(1, Delete);
    QTRY_COMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->index(1, Name).data().toString(), QStringLiteral("林母 王秀英"));
    QCOMPARE(checkedRows(Pick), QList<int> { 1 });

    // Delete the picked address itself: the default is picked again, never a row past the end.
    click(1, Delete);
    QTRY_COMPARE(model()->rowCount(), 1);
    QCOMPARE(checkedRows(Pick), QList<int> { 0 });

    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_VERIFY(m_book.isNull());
    QCOMPARE(StandinProcess::fieldValue(
                 lastPost(QStringLiteral("add_ordergoods_address")), QStringLiteral("order_address_id")),
        QStringLiteral("9001"));
}

void TestSetExpressAddress::editorSuccessReloads()
{
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    click(1, Edit);
    SettingEMSDialog *editor = m_book->findChild<SettingEMSDialog *>();
    QVERIFY(editor);
    QTRY_COMPARE(
        editor->findChild<QComboBox *>(QStringLiteral("combRegi"))->currentText(), QStringLiteral("西湖区"));
    QTRY_COMPARE(
        editor->findChild<QComboBox *>(QStringLiteral("combProv"))->currentText(), QStringLiteral("浙江省"));
    QTRY_COMPARE(
        editor->findChild<QComboBox *>(QStringLiteral("combCity"))->currentText(), QStringLiteral("杭州市"));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_receiver"))->setText(QStringLiteral("张先生"));
    editor->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    QTRY_COMPARE(model()->index(1, Name).data().toString(), QStringLiteral("张先生"));
    QTRY_VERIFY(m_book->findChildren<SettingEMSDialog *>().isEmpty());
    QCOMPARE(
        m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress")).size(), 3);
}

void TestSetExpressAddress::closingWhileAPostIsUnderWay_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("texts"); // what the answer shows once it is in
    QTest::newRow("default") << "set_orderaddress_ison" << QStringList { "设置默认地址成功" };
    QTest::newRow("assignment") << "add_ordergoods_address" << QStringList { "设置快递地址成功" };
    QTest::newRow("deletion") << "del_orderaddress" << QStringList { "删除成功" };
}

// Closed while one of its posts is under way, the book stays until the answer is in and handled.
void TestSetExpressAddress::closingWhileAPostIsUnderWay()
{
    QFETCH(QString, action);
    QFETCH(QStringList, texts);
    ScriptedMessageBoxes boxes;
    m_standin.proxy->hold(action);
    for (QString *endpoint :
        { &Config::url_exp_defaultpost, &Config::url_exp_proaddexppost, &Config::url_exp_deletepost })
        *endpoint = m_standin.proxy->through(*endpoint);
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    send(action);
    QTRY_COMPARE(m_standin.proxy->waiting(action), 1);

    QVERIFY(!m_book->close());
    QTest::keyClick(m_book, Qt::Key_Escape);
    QVERIFY(m_book && m_book->isVisible());
    QVERIFY(boxes.shown().isEmpty());

    QVERIFY(m_standin.proxy->release(action));
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, texts.first());
    const bool assignment = action == QLatin1String("add_ordergoods_address");
    QCOMPARE(reload.count(), assignment ? 1 : 0);
    // An assignment closes the book by itself; otherwise it may be closed now.
    if (!assignment)
        QVERIFY(m_book->close());
    QTRY_VERIFY(m_book.isNull());
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), action).size(), 1);
}

void TestSetExpressAddress::lostAnswerReadsTheServerAgain_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("default") << "set_orderaddress_ison";
    QTest::newRow("deletion") << "del_orderaddress";
    QTest::newRow("assignment") << "add_ordergoods_address";
}

// The server stores the post and answers after the client's limit. The book does not take the
// ending for a refusal: it shows what the server holds, and the same change is not sent blind.
void TestSetExpressAddress::lostAnswerReadsTheServerAgain()
{
    QFETCH(QString, action);
    const ShortTransferTimeout timeout(1000);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    send(action);

    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    if (action == QLatin1String("add_ordergoods_address")) {
        // The opener reads the goods again; the book goes.
        QTRY_VERIFY(m_book.isNull());
        QCOMPARE(reload.count(), 1);
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(
            boxes.shown().at(1).text, QStringLiteral("服务器未及时应答，已重新读取产品的快递信息，请核对。"));
    } else if (action == QLatin1String("set_orderaddress_ison")) {
        QTRY_COMPARE(checkedRows(Default), QList<int> { 1 });
        // No longer busy.
        click(2, Name);
        QCOMPARE(checkedRows(Pick), QList<int> { 2 });
    } else {
        QTRY_COMPARE(model()->rowCount(), 2);
    }
    if (m_book) {
        QCOMPARE(reload.count(), 0);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(
            m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress")).size(),
            2);
    }
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), action).size(), 1);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));
}

void TestSetExpressAddress::loseAnswerWithLookup(
    const QString &action, CannedHttpServer &lookup, CannotTellAnswers &boxes)
{
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    const bool assignment = action == QLatin1String("add_ordergoods_address");
    (assignment ? Config::url_query_change_product : Config::url_query_emsinfo) = lookup.url();
    send(action);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty() && !boxes.shown().last().ignoreText.isEmpty(), 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1 秒无应答"));
    QCOMPARE(posts(action), 1);
}

void TestSetExpressAddress::addressesThatCannotTellKeepTheList_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QStringList>("errorBoxes"); // shown before the question, after the transfer error
    for (const char *action : { "del_orderaddress", "set_orderaddress_ison" }) {
        QTest::addRow("%s, success without the list", action)
            << action << QByteArray(R"({"code":"1"})") << QStringList();
        QTest::addRow("%s, refused", action) << action << QByteArray(R"({"code":"0","message":"系统繁忙"})")
                                             << QStringList { "查询快递信息错误：系统繁忙" };
        QTest::addRow("%s, garbled", action) << action << QByteArray("<html>busy</html>") << QStringList();
    }
}

// The change is stored and its answer lost; the addresses read to show what the server holds cannot
// tell (no list, refused, garbled). The book keeps the addresses it shows and says it could not
// confirm, after the error if there was one; the same press then reads the addresses again instead
// of sending, until a read tells.
void TestSetExpressAddress::addressesThatCannotTellKeepTheList()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, addresses);
    QFETCH(QStringList, errorBoxes);
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    CannedHttpServer cannotTellServer(200, addresses);
    const QString addressesUrl = Config::url_query_emsinfo;
    loseAnswerWithLookup(action, cannotTellServer, boxes);
    if (QTest::currentTestFailed())
        return;
    const QStringList asked = QStringList(errorBoxes) << cannotTell("快递地址");
    QCOMPARE(boxes.texts().mid(1), asked);
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(checkedRows(Default), QList<int> { 0 });

    boxes.clear();
    send(action);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), asked, 10000);
    expectNothingMore();
    QCOMPARE(posts(action), 1);

    boxes.clear();
    Config::url_query_emsinfo = addressesUrl;
    send(action);
    if (action == QLatin1String("del_orderaddress"))
        QTRY_COMPARE(model()->rowCount(), 2);
    else
        QTRY_COMPARE(checkedRows(Default), QList<int> { 1 });
    expectNothingMore();
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(posts(action), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));
}

void TestSetExpressAddress::bookOpenedAgainKnowsIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("lookupTells");
    QTest::addColumn<bool>("sendAnyway"); // the answer to the question the new book asks
    for (const char *action : { "del_orderaddress", "set_orderaddress_ison" }) {
        QTest::addRow("%s, the read tells", action) << action << true << false;
        QTest::addRow("%s, the read still cannot tell", action) << action << false << false;
        QTest::addRow("%s, the read still cannot tell, sent anyway", action) << action << false << true;
    }
}

// A default or a deletion whose answer is lost and whose read cannot tell; the employee says 稍后 and
// closes the book. The book opened again reads the addresses as its first load: it shows what the
// server holds when that read tells, and asks again when it cannot. No press asked that book for a
// change, so 仍然提交 has nothing to send, and the change stays unknown.
void TestSetExpressAddress::bookOpenedAgainKnowsIt()
{
    QFETCH(QString, action);
    QFETCH(bool, lookupTells);
    QFETCH(bool, sendAnyway);
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const QString addressesUrl = Config::url_query_emsinfo;
    loseAnswerWithLookup(action, refused, boxes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_book->close());
    QTRY_VERIFY(m_book.isNull());

    boxes.clear();
    boxes.answer(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    if (lookupTells)
        Config::url_query_emsinfo = addressesUrl;
    openBook();
    if (!lookupTells) {
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes.texts(), (QStringList { "查询快递信息错误：系统繁忙", cannotTell("快递地址") }), 10000);
        expectNothingMore();
        QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));
        QCOMPARE(posts(action), 1);
        return;
    }
    if (action == QLatin1String("del_orderaddress")) {
        QTRY_COMPARE(model()->rowCount(), 2);
    } else {
        QTRY_COMPARE(model()->rowCount(), 3);
        QCOMPARE(checkedRows(Default), QList<int> { 1 });
    }
    expectNothingMore();
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));
    QCOMPARE(posts(action), 1);
}

void TestSetExpressAddress::assignmentOpenedAgainLooksUpFirst_data()
{
    QTest::addColumn<bool>("lookupTells");
    QTest::newRow("the goods read tells") << true;
    QTest::newRow("the goods read still cannot tell") << false;
}

// The assignment is stored and its answer lost; the goods read to find out are refused and the
// employee says 稍后. The book stays with its 确定, which reads the goods first; closed and opened
// again, the new book's 确定 does the same. Told, the opener reads its goods again and the book goes;
// the server holds one assignment.
void TestSetExpressAddress::assignmentOpenedAgainLooksUpFirst()
{
    QFETCH(bool, lookupTells);
    const ShortTransferTimeout timeout(1000);
    const QString action = QStringLiteral("add_ordergoods_address");
    CannotTellAnswers boxes;
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const QString goodsUrl = Config::url_query_change_product;
    loseAnswerWithLookup(action, refused, boxes);
    if (QTest::currentTestFailed())
        return;
    const QStringList asked { "查询产品信息错误：系统繁忙", cannotTell("产品的快递地址") };
    QCOMPARE(boxes.texts().mid(1), asked);
    QVERIFY(m_book);
    boxes.clear();
    send(action);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), asked, 10000);
    QCOMPARE(posts(action), 1);
    QVERIFY(m_book->close());
    QTRY_VERIFY(m_book.isNull());

    boxes.clear();
    if (lookupTells)
        Config::url_query_change_product = goodsUrl;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    send(action);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 10000);
    expectNothingMore();
    QCOMPARE(posts(action), 1);
    if (!lookupTells) {
        QCOMPARE(boxes.texts(), asked);
        QVERIFY(m_book);
        QCOMPARE(reload.count(), 0);
        return;
    }
    QCOMPARE(boxes.texts(), QStringList { "服务器未及时应答，已重新读取产品的快递信息，请核对。" });
    QTRY_VERIFY(m_book.isNull());
    QCOMPARE(reload.count(), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
}

// The goods read after a lost assignment cannot tell; the employee, having checked the order, sends
// anyway: the assignment goes again and the book goes as after any accepted assignment.
void TestSetExpressAddress::sendingTheAssignmentAnywayIsTheEmployeesChoice()
{
    const ShortTransferTimeout timeout(1000);
    const QString action = QStringLiteral("add_ordergoods_address");
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 2500));
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    CannedHttpServer garbled(200, QByteArray("<html>busy</html>"));
    Config::url_query_change_product = garbled.url();
    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    send(action);
    QTRY_COMPARE(posts(action), 1);
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), action, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_book.isNull(), 10000);
    QCOMPARE(boxes.texts(),
        (QStringList {
            "网络请求错误\n服务器 1 秒无应答", cannotTell("产品的快递地址"), "设置快递地址成功" }));
    QCOMPARE(posts(action), 2);
    QCOMPARE(reload.count(), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
}

// An assignment of an earlier book whose answer was lost. This book's 确定 reads the goods first;
// meanwhile a deletion's answer reloads the addresses, which come back without the picked one and
// without a default. The read cannot tell, and 仍然提交 runs 确定's own check, which refuses:
// nothing goes out, so the assignment stays unknown, and the next 确定 reads the goods again.
void TestSetExpressAddress::sendingTheAssignmentAnywayKeepsTheChecks()
{
    const QString action = QStringLiteral("add_ordergoods_address");
    UnconfirmedChanges::lost(UnconfirmedChanges::Kind::AddressAssignment,
        "order_address_id=9001&ordergoodsids=7002,7005", QStringLiteral("7002,7005"));
    CannotTellAnswers boxes;
    boxes.answer(QMessageBox::Ignore);
    m_standin.proxy->hold(QStringLiteral("del_orderaddress"));
    Config::url_exp_deletepost = m_standin.proxy->through(Config::url_exp_deletepost);
    m_standin.proxy->hold(QStringLiteral("ordergoods"));
    m_standin.proxy->replaceAnswer(QStringLiteral("ordergoods"), "<html>busy</html>");
    const QString goodsUrl = Config::url_query_change_product;
    Config::url_query_change_product = m_standin.proxy->through(goodsUrl);
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    click(2, Delete);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("del_orderaddress")), 1);
    send(action);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("ordergoods")), 1);

    CannedHttpServer withoutThePick(200,
        QByteArray(
            R"({"code":"1","orderaddress_list":[{"id":"9002","name":"张浩然","ison":"0","is_use":0}]})"));
    Config::url_query_emsinfo = withoutThePick.url();
    QVERIFY(m_standin.proxy->release(QStringLiteral("del_orderaddress")));
    QTRY_COMPARE(model()->rowCount(), 1);
    QCOMPARE(checkedRows(Pick), QList<int>());
    QVERIFY(m_standin.proxy->release(QStringLiteral("ordergoods")));
    QTRY_COMPARE_WITH_TIMEOUT(
        boxes.texts(), (QStringList { "删除成功", cannotTell("产品的快递地址"), "请选择快递信息" }), 10000);
    expectNothingMore();
    QCOMPARE(posts(action), 0);
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));

    // Not left busy: a row can be picked, and 确定 reads the goods before anything is sent.
    boxes.clear();
    click(0, Name);
    QCOMPARE(checkedRows(Pick), QList<int> { 0 });
    Config::url_query_change_product = goodsUrl;
    send(action);
    QTRY_VERIFY(m_book.isNull());
    QCOMPARE(boxes.texts(), QStringList { "服务器未及时应答，已重新读取产品的快递信息，请核对。" });
    QCOMPARE(posts(action), 0);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment));
}

// The assignment succeeds while a deletion is still on its way: the book goes only once the
// deletion's answer is in and handled.
void TestSetExpressAddress::assignmentWaitsForADeletionOnItsWay()
{
    ScriptedMessageBoxes boxes;
    m_standin.proxy->hold(QStringLiteral("del_orderaddress"));
    Config::url_exp_deletepost = m_standin.proxy->through(Config::url_exp_deletepost);
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    click(2, Delete);
    QTRY_COMPARE(m_standin.proxy->waiting(QStringLiteral("del_orderaddress")), 1);
    QSignalSpy reload(m_book.data(), &SetExpressAddress::emit_reloadpro);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("设置快递地址成功"));
    QCOMPARE(reload.count(), 1);
    expectNothingMore();
    QVERIFY(m_book);

    QVERIFY(m_standin.proxy->release(QStringLiteral("del_orderaddress")));
    QTRY_COMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("删除成功"));
    QTRY_VERIFY(m_book.isNull());
    QCOMPARE(m_standin.server->recordsFor(QStringLiteral("Order"), QStringLiteral("add_ordergoods_address"))
                 .size(),
        1);
}

void TestSetExpressAddress::assignmentClosingTheBookWaitsForItsQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("稍后") << QMessageBox::No;
    QTest::newRow("仍然提交") << QMessageBox::Ignore;
    QTest::newRow("重新查询") << QMessageBox::Yes;
}

// A deletion's answer is lost and the read that should tell is refused, so the book asks what became
// of it; meanwhile the assignment sent after the deletion succeeds and closes the book. The book goes
// once its question has returned: deleted under the question, it would free the box. Closed, it does
// nothing on the employee's answer: no deletion is sent again, no read, and the deletion stays
// unknown for the next book.
void TestSetExpressAddress::assignmentClosingTheBookWaitsForItsQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    const QString deletion = QStringLiteral("del_orderaddress");
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), deletion, 2500));
    const QString assignment = QStringLiteral("add_ordergoods_address");
    m_standin.proxy->hold(assignment);
    Config::url_exp_proaddexppost = m_standin.proxy->through(Config::url_exp_proaddexppost);
    m_standin.proxy->replaceAnswer(
        QStringLiteral("getorderaddress"), QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const auto reads = [this] {
        return m_standin.server->recordsFor(QStringLiteral("order"), QStringLiteral("getorderaddress"))
            .size();
    };
    QStringList texts;
    bool thereAsTheQuestionReturned = false;
    int readsAsked = -1;
    MessageBox::setScript([&](const MessageBox::Request &request) {
        texts << request.text;
        if (request.ignoreText.isEmpty())
            return request.defaultButton;
        readsAsked = reads();
        m_standin.proxy->release(assignment);
        const bool closed = runAsABoxUntil([this] { return !m_book || !m_book->isVisible(); });
        // The deletion would come within the question's own loop.
        runAsABoxUntil([this] { return !m_book; }, 200);
        thereAsTheQuestionReturned = closed && m_book;
        return answer;
    });
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    {
        const ShortTransferTimeout timeout(1000);
        click(2, Delete);
    }
    Config::url_query_emsinfo = m_standin.proxy->through(Config::url_query_emsinfo);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_COMPARE(m_standin.proxy->waiting(assignment), 1);

    QTRY_VERIFY_WITH_TIMEOUT(texts.contains(cannotTell("快递地址")), 10000);
    QVERIFY(thereAsTheQuestionReturned);
    QVERIFY(texts.contains(QStringLiteral("设置快递地址成功")));
    QTRY_VERIFY(m_book.isNull());
    expectNothingMore(300);
    MessageBox::clearScript();
    QCOMPARE(posts(assignment), 1);
    QCOMPARE(posts(deletion), 1);
    QCOMPARE(reads(), readsAsked);
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));
}

// A deletion is stored and its answer lost; the addresses read to find out are refused, 稍后. 设为默认
// of another address reads them again, still refused, and the employee sends it anyway: only the
// default goes out. The deletion stays unknown, so the next 删除 reads the addresses first and, the
// address gone, deletes nothing twice.
void TestSetExpressAddress::defaultSentAnywayLeavesALostDeletionUnknown()
{
    const ShortTransferTimeout timeout(1000);
    CannotTellAnswers boxes;
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    const QString addressesUrl = Config::url_query_emsinfo;
    const QString deletion = QStringLiteral("del_orderaddress");
    loseAnswerWithLookup(deletion, refused, boxes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_standin.server->holdAnswers(QStringLiteral("Order"), deletion, 0));

    boxes.clear();
    boxes.answer(QMessageBox::Ignore);
    send(QStringLiteral("set_orderaddress_ison"));
    QTRY_COMPARE_WITH_TIMEOUT(posts(QStringLiteral("set_orderaddress_ison")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 3, 10000);
    QCOMPARE(boxes.texts().mid(0, 2), (QStringList { "查询快递信息错误：系统繁忙", cannotTell("快递地址") }));
    QVERIFY(UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));

    boxes.clear();
    boxes.answer(QMessageBox::No);
    Config::url_query_emsinfo = addressesUrl;
    send(deletion);
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(), 2, 10000);
    expectNothingMore();
    QCOMPARE(posts(deletion), 1);
    QVERIFY(!UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook));
}

// The assignment, whose success closes the book, is on its way: 新增快递信息 opens no editor, as 编辑
// opens none, for an address typed meanwhile would go with the book.
void TestSetExpressAddress::noEditorWhileTheAssignmentIsOnItsWay()
{
    const QString assignment = QStringLiteral("add_ordergoods_address");
    m_standin.proxy->hold(assignment);
    Config::url_exp_proaddexppost = m_standin.proxy->through(Config::url_exp_proaddexppost);
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    send(assignment);
    QTRY_COMPARE(m_standin.proxy->waiting(assignment), 1);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_addexp"))->click();
    QCOMPARE(boxTexts(boxes), QStringList { "温馨提示|正在提交数据，请稍后..." });
    QVERIFY(!m_book->findChild<SettingEMSDialog *>());
    QVERIFY(m_standin.proxy->release(assignment));
    QTRY_VERIFY(m_book.isNull());
}

// An editor of the book sends a new address, whose answer is slow; the book's 确定 goes meanwhile and
// succeeds. The book, and the editor with it, go only once the editor's post is answered: the address
// is stored and the employee told so.
void TestSetExpressAddress::assignmentClosingTheBookWaitsForItsEditorsPost()
{
    const QString add = QStringLiteral("add_orderaddress_post");
    m_standin.proxy->hold(add);
    Config::url_exp_addpost = m_standin.proxy->through(Config::url_exp_addpost);
    ScriptedMessageBoxes boxes;
    openBook();
    QTRY_COMPARE(model()->rowCount(), 3);
    m_book->findChild<QPushButton *>(QStringLiteral("pb_addexp"))->click();
    const QPointer<SettingEMSDialog> editor = m_book->findChild<SettingEMSDialog *>();
    QVERIFY(editor);
    auto *province = editor->findChild<QComboBox *>(QStringLiteral("combProv"));
    QTRY_VERIFY(province->count() > 1);
    QVERIFY(choose(province, QStringLiteral("广东省")));
    auto *city = editor->findChild<QComboBox *>(QStringLiteral("combCity"));
    QTRY_VERIFY(city->count() > 1);
    QVERIFY(choose(city, QStringLiteral("广州市")));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_receiver"))->setText(QStringLiteral("李先生"));
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_photonumber"))
        ->setText(QStringLiteral("13512345678"));
    editor->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    QTRY_COMPARE(m_standin.proxy->waiting(add), 1);

    send(QStringLiteral("add_ordergoods_address"));
    QTRY_VERIFY(boxTexts(boxes).contains(QStringLiteral("温馨提示|设置快递地址成功")));
    expectNothingMore(300);
    QVERIFY(m_book && editor);
    QVERIFY(m_standin.proxy->release(add));
    QTRY_VERIFY(m_book.isNull());
    QVERIFY(boxTexts(boxes).contains(QStringLiteral("|添加成功")));
    QCOMPARE(posts(add), 1);
}

QTEST_MAIN(TestSetExpressAddress)
#include "tst_setexpressaddress.moc"
