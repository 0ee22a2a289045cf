/*
 * Tests the ReplaceOldProduct dialog by driving it the way a user would: each test opens it for an
 * order line through openDialog, reaches its line edit, buttons and table by object name, and
 * checks what the StandinProcess recorded, which boxes ScriptedMessageBoxes saw, how often
 * refreshNewProducts fired and what UnconfirmedChanges holds for the line. init gives every test a
 * fresh server, message-box script and demo order, with no unconfirmed changes, and cleanup tears
 * them down again. ProductData::oid is shared state that openDialog sets before constructing the
 * dialog.
 */
#include "changes/replaceoldproduct.h"
#include "changestest.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

class TestReplaceOldProduct : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingPostsNothing();
    void searchNeedsAKeyword();
    void searchBodyAndRows();
    void submitNeedsASelectedRow();
    void replacesTheLineItWasOpenedFor();
    void refusalKeepsTheDialog();
    void emptyResultKeepsTheSelection();
    void oneReplacementAtATime_data();
    void oneReplacementAtATime();
    void lateAnswerShowsWhatTheServerHolds();
    void dialogOpenedAgainLooksUpBeforeReplacing_data();
    void dialogOpenedAgainLooksUpBeforeReplacing();

private:
    ReplaceOldProduct *openDialog(const QString &lineId);
    void search(const QString &keyword);
    void chooseFrame();
    // Looked up again on each call, so after a second openDialog it reads the new dialog's table.
    QTableWidget *table() const { return m_dialog->findChild<QTableWidget *>("tableWidget"); }

    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    // A QPointer clears itself when the dialog deletes itself on close, so tests use !m_dialog to
    // see that it went away.
    QPointer<ReplaceOldProduct> m_dialog;
};

void TestReplaceOldProduct::init()
{
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    // Called only after isRunning is verified, so the dialog's requests go to this process.
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    openDemoOrder();
    // Cleared because isOpen checks in one test must not see a line left open by an earlier test.
    UnconfirmedChanges::clear();
}

void TestReplaceOldProduct::cleanup()
{
    // Deleting a null pointer does nothing, so this also covers tests whose dialog already closed
    // itself.
    delete m_dialog.data();
    m_boxes.reset();
    m_server.reset();
}

ReplaceOldProduct *TestReplaceOldProduct::openDialog(const QString &lineId)
{
    // The dialog reads the line from this shared value when it is built;
    // replacesTheLineItWasOpenedFor changes it afterwards and expects the original line to be
    // posted.
    ProductData::oid = lineId;
    m_dialog = new ReplaceOldProduct(nullptr);
    // Closing then deletes the dialog, which is what clears m_dialog.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
    return m_dialog;
}

void TestReplaceOldProduct::search(const QString &keyword)
{
    m_dialog->findChild<QLineEdit *>("lineEdit")->setText(keyword);
    m_dialog->findChild<QPushButton *>("searchButton")->click();
}

void TestReplaceOldProduct::openingPostsNothing()
{
    openDialog(QStringLiteral("7001"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("替换产品"));
    QCOMPARE(table()->columnCount(), 5);
    QCOMPARE(table()->horizontalHeaderItem(3)->text(), QStringLiteral("后期工厂"));
    expectNothingMore();
    QVERIFY(m_server->records().isEmpty());
}

void TestReplaceOldProduct::searchNeedsAKeyword()
{
    openDialog(QStringLiteral("7001"));
    // The window must be active for the Return key to reach the line edit.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    QTest::keyClick(m_dialog->findChild<QLineEdit *>("lineEdit"), Qt::Key_Return);
    m_dialog->findChild<QPushButton *>("searchButton")->click();
    // Return in the empty field and the click each raise the same warning, hence two identical
    // entries.
    QCOMPARE(shownTexts(m_boxes->shown()), QStringList({ "警告|请输入搜索条件", "警告|请输入搜索条件" }));
    expectNothingMore();
    QVERIFY(m_server->records().isEmpty());
}

void TestReplaceOldProduct::searchBodyAndRows()
{
    openDialog(QStringLiteral("7001"));
    search(QStringLiteral("套装"));
    // The search request is asynchronous, so the test waits for exactly one searchgood record
    // before checking its fields in order.
    QTRY_COMPARE(m_server->recordsFor("order", "searchgood").size(), 1);
    QCOMPARE(StandinProcess::fieldNames(m_server->firstRecordFor("order", "searchgood")),
        QStringList(
            { "token", "shopid", "companyid", "order_photo_id", "orderid", "searchtype", "keyword" }));
    // Packages come as one row each: their sub-items are not listed.
    QTRY_COMPARE(table()->rowCount(), 3);
    // Column 1 holds the name and column 4 the unit.
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("放大摆台套装"));
    QCOMPARE(table()->item(0, 4)->text(), QStringLiteral("套"));
}

void TestReplaceOldProduct::submitNeedsASelectedRow()
{
    openDialog(QStringLiteral("7001"));
    // One click before any search and one with rows shown but none selected give two warnings and
    // no replacegood post.
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    search(QStringLiteral("相框"));
    QTRY_VERIFY(table()->rowCount() > 0);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QCOMPARE(shownTexts(m_boxes->shown()),
        QStringList({ "警告|请选择要替换的产品！", "警告|请选择要替换的产品！" }));
    QVERIFY(m_server->recordsFor("order", "replacegood").isEmpty());
}

void TestReplaceOldProduct::replacesTheLineItWasOpenedFor()
{
    openDialog(QStringLiteral("7005"));
    QSignalSpy refreshed(m_dialog.data(), &ReplaceOldProduct::refreshNewProducts);
    // Another window names another line in the shared value meanwhile.
    ProductData::oid = QStringLiteral("7004");
    search(QStringLiteral("相框"));
    QTRY_VERIFY(table()->rowCount() > 2);
    // Row 2 of the 相框 results is the item whose goodid is 616, as checked below.
    table()->selectRow(2);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(refreshed.size(), 1);
    const QJsonObject replace = m_server->firstRecordFor("order", "replacegood");
    QCOMPARE(StandinProcess::fieldNames(replace),
        QStringList({ "token", "order_photo_id", "shopid", "goodid", "oid", "uid", "companyid",
            "order_sample_infoid" }));
    // 7005, the line at opening time, not the 7004 written into the shared value afterwards.
    QCOMPARE(StandinProcess::fieldValue(replace, "oid"), QStringLiteral("7005"));
    QCOMPARE(StandinProcess::fieldValue(replace, "goodid"), QStringLiteral("616"));
    // On success the dialog closes itself without any box.
    QTRY_VERIFY(!m_dialog);
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestReplaceOldProduct::refusalKeepsTheDialog()
{
    openDialog(QStringLiteral("7003"));
    search(QStringLiteral("视频"));
    QTRY_VERIFY(table()->rowCount() > 0);
    table()->selectRow(0);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(
        shownTexts(m_boxes->shown()), QStringList({ "警告|提交替换产品错误：该产品已发往工厂，不能替换" }));
    // A server refusal is shown as a warning, and both the dialog and its selected row stay, so
    // the user can choose again.
    QVERIFY(m_dialog && m_dialog->isVisible());
    QVERIFY(table()->item(0, 0)->isSelected());
}

void TestReplaceOldProduct::emptyResultKeepsTheSelection()
{
    openDialog(QStringLiteral("7001"));
    search(QStringLiteral("相册"));
    QTRY_VERIFY(table()->rowCount() > 1);
    table()->selectRow(1);
    // Row 1 of the 相册 results is later posted as goodid 602.
    const QString chosen = table()->item(1, 1)->text();
    search(QStringLiteral("没有这种产品"));
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ "提示|没有查询到任何产品" }));
    // A search with no results shows a hint but leaves the earlier rows and selection in place, so
    // the next submit still sends row 1.
    QCOMPARE(table()->item(1, 1)->text(), chosen);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "replacegood"), "goodid"),
        QStringLiteral("602"));
}

void TestReplaceOldProduct::oneReplacementAtATime_data()
{
    QTest::addColumn<int>("secondRow"); // the row chosen before the second 提交
    QTest::newRow("the same item again") << 2;
    QTest::newRow("another item chosen in between") << 1;
}

// 提交 while the replacement is on its way posts nothing: the line becomes the item sent first.
void TestReplaceOldProduct::oneReplacementAtATime()
{
    QFETCH(int, secondRow);
    openDialog(QStringLiteral("7005"));
    QSignalSpy refreshed(m_dialog.data(), &ReplaceOldProduct::refreshNewProducts);
    search(QStringLiteral("相框"));
    QTRY_VERIFY(table()->rowCount() > 2);
    // Holding the answer keeps the first replacement in flight while the second click happens.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 1000));
    table()->selectRow(2);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
    table()->selectRow(secondRow);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    // The dialog closes once, when the held answer arrives, and the spy shows it refreshed only
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 10000);
    QCOMPARE(refreshed.size(), 1);
    // The hold is lifted so later requests are answered at once.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 0));
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "replacegood"), "goodid"),
        QStringLiteral("616"));
    QVERIFY(m_boxes->shown().isEmpty());
    // An answer within the limit confirms the change, so nothing is left open for the line.
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7005")));
}

// The server stores the replacement and answers after the client's limit: the dialog hands over to
// the change window, which reads the goods again, rather than invite a second replacement.
void TestReplaceOldProduct::lateAnswerShowsWhatTheServerHolds()
{
    // The client's limit is shortened so that the 10000 hold below outlasts it and the request
    // times out.
    const ShortTransferTimeout timeout(2000);
    openDialog(QStringLiteral("7005"));
    QSignalSpy refreshed(m_dialog.data(), &ReplaceOldProduct::refreshNewProducts);
    search(QStringLiteral("相框"));
    QTRY_VERIFY(table()->rowCount() > 2);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 10000));
    table()->selectRow(2);
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    // After the timeout warning the dialog still closes and emits refreshNewProducts once, which
    // hands the line over to the change window.
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(refreshed.size(), 1);
    // The line's change is kept with the order until a goods read sent after it tells.
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7005")));
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 0));
    // The late answer does not lead to a second post.
    QCOMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
}

// The third frame the catalogue lists for "相框".
void TestReplaceOldProduct::chooseFrame()
{
    search(QStringLiteral("相框"));
    QTRY_VERIFY(table()->rowCount() > 2);
    table()->selectRow(2);
}

void TestReplaceOldProduct::dialogOpenedAgainLooksUpBeforeReplacing_data()
{
    QTest::addColumn<QByteArray>("goods"); // the order's goods as the lookup gets them; empty: the stand-in's
    QTest::addColumn<int>("choice"); // the answer to the question, if it is asked
    QTest::addColumn<int>("posts");
    // Code 0 is a refusal, so an extra box appears before the question; answering No sends nothing
    // more.
    QTest::newRow("lookup refused, not now")
        << QByteArray(R"({"code":"0","message":"系统繁忙"})") << int(QMessageBox::No) << 1;
    // Code 1 without goods cannot confirm the line; Ignore sends the replacement again, which
    // gives two posts.
    QTest::newRow("lookup without the goods, replaced anyway")
        << QByteArray(R"({"code":"1"})") << int(QMessageBox::Ignore) << 2;
    // An empty value keeps the usual goods query, whose answer settles the line.
    QTest::newRow("lookup tells") << QByteArray() << int(QMessageBox::No) << 1;
}

// The replacement's answer is lost and its dialog hands over to the change window, whose goods read
// cannot tell. A replace dialog opened again for the same line looks the order's goods up before
// it replaces: only the employee's own choice sends the replacement again.
void TestReplaceOldProduct::dialogOpenedAgainLooksUpBeforeReplacing()
{
    QFETCH(QByteArray, goods);
    QFETCH(int, choice);
    QFETCH(int, posts);
    // With a 1000 limit and a 2500 hold, the first replacement times out while the server still
    // stores it.
    const ShortTransferTimeout timeout(1000);
    openDialog(QStringLiteral("7005"));
    chooseFrame();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 2500));
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "replacegood").size(), 1);
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("replacegood"), 0));
    // The first dialog has to be gone before the line's lookup path can be tried from a fresh one.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 10000);

    // Answers every request with status 200 and the row's body; its URL replaces the goods query
    // only when a body is given.
    CannedHttpServer shaped(200, goods);
    if (!goods.isEmpty())
        Config::url_query_order_allproduct = shaped.url();
    // Cleared so the checks below see only the second dialog's boxes.
    m_boxes->clear();
    // A refusal shows its box before the question.
    if (goods.contains(R"("code":"0")"))
        m_boxes->answerNext(QMessageBox::Yes);
    // Queued after any refusal answer, so it answers the question.
    m_boxes->answerNext(QMessageBox::StandardButton(choice));
    openDialog(QStringLiteral("7005"));
    QSignalSpy refreshed(m_dialog.data(), &ReplaceOldProduct::refreshNewProducts);
    chooseFrame();
    m_dialog->findChild<QPushButton *>("submitButton")->click();
    // The second post is awaited only when the row expects one; expectNothingMore then guards
    // against any extra.
    if (posts == 2)
        QTRY_COMPARE_WITH_TIMEOUT(m_server->recordsFor("order", "replacegood").size(), 2, 10000);
    expectNothingMore(500);
    QCOMPARE(m_server->recordsFor("order", "replacegood").size(), posts);
    // When the lookup settles the line, no question is asked.
    if (goods.isEmpty()) {
        // Told: the dialog says so and goes, and the change window shows the line as the server
        // holds it.
        QCOMPARE(shownTexts(m_boxes->shown()),
            QStringList { "提示|服务器未及时应答，已重新读取订单产品，请核对。" });
        QVERIFY(!m_dialog);
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7005")));
        return;
    }
    // The question is built from cannotTellText, so it is compared as the last box shown, after
    // any refusal box.
    const QString question = "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("产品修改"));
    QVERIFY(!m_boxes->shown().isEmpty());
    QCOMPARE(shownTexts(m_boxes->shown()).last(), question);
    // The change stays open only when the employee declined to resend; a resent replacement that
    // is answered in time closes it.
    QCOMPARE(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, QStringLiteral("7005")), posts == 1);
}

QTEST_MAIN(TestReplaceOldProduct)
#include "tst_replaceoldproduct.moc"
