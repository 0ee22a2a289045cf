#include "changes/Calendar/schedulewidget.h"
#include "changes/seturgency.h"
#include "changestest.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTcpServer>
#include <QtTest>

class TestSetUrgency : public QObject
{
    Q_OBJECT
private slots:
    void dateFieldShowsAWholeSlot();
    void init();
    void cleanup();
    void opensOverEverythingWithThePackage();
    void urgencyBody_data();
    void urgencyBody();
    void refusals_data();
    void refusals();
    void returnDoesNothingWhilePosting();
    void silentPostGivesTheWindowBack();
    void lateUrgencyAnswerShowsWhatTheServerHolds_data();
    void lateUrgencyAnswerShowsWhatTheServerHolds();
    void goodsThatCannotTellKeepTheUrgencyClosed_data();
    void goodsThatCannotTellKeepTheUrgencyClosed();
    void windowOpenedAgainLooksUpBeforeTheUrgencyGoes();
    void sendingAnywayIsTheEmployeesChoice();
    void pickedSlotStandsOverALateOrderDetail_data();
    void pickedSlotStandsOverALateOrderDetail();
    void closingWhileTheUrgencyIsOnItsWay();
    void sentLineKeepsItsMark();
    void clearingTheSlotUnmarksEveryLine();
    void pickerOpensOnTheUrgentCalendar();

private:
    SetUrgency *openWindow(const QString &orderId = QStringLiteral("5001"));
    QTableWidget *table() const { return m_window->findChild<QTableWidget *>("tableWidget"); }
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    void tick(int row, bool urgent);
    void confirmWithTheAnswerLost(const QString &goodsUrl);
    static QString cannotTell()
    {
        return "提示|" + UnconfirmedChanges::cannotTellText(QStringLiteral("加急信息"));
    }
    QStringList marks() const;
    QString slotDay() const { return QDate::currentDate().addDays(3).toString("yyyy-MM-dd"); }
    // The urgent pick-up slot the demo order holds.
    QString heldDay() const { return QDate::currentDate().addDays(5).toString("yyyy-MM-dd"); }

    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    QPointer<SetUrgency> m_window;
    int m_refreshes = 0;
};

void TestSetUrgency::init()
{
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_refreshes = 0;
    // What the product panel left in the shared list.
    Product panelLine;
    panelLine.id = QStringLiteral("panel");
    panelLine.isurgent = QStringLiteral("1");
    ProductData::m_products = { panelLine };
    ProductData::product_urgentdate.clear();
    UnconfirmedChanges::clear();
}

void TestSetUrgency::cleanup()
{
    deleteTopLevels<ScheduleDialog>();
    delete m_window.data();
    m_boxes.reset();
    m_server.reset();
}

SetUrgency *TestSetUrgency::openWindow(const QString &orderId)
{
    openDemoOrder(orderId);
    m_window = new SetUrgency(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_window, &SetUrgency::refreshOriTable, this, [this] { ++m_refreshes; });
    m_window->show();
    if (!QTest::qWaitFor([this] { return button("confirmButton")->isEnabled(); }))
        qWarning("the goods reply did not arrive");
    // The order detail puts the held slot into the field, over whatever a test chose before it came.
    auto *slot = m_window->findChild<QLineEdit *>("lineEdit");
    if (!QTest::qWaitFor([slot] { return !slot->text().isEmpty(); }))
        qWarning("the order detail did not arrive");
    return m_window;
}

void TestSetUrgency::tick(int row, bool urgent)
{
    QTableWidgetItem *check = table()->item(row, 0);
    check->setCheckState(urgent ? Qt::Checked : Qt::Unchecked);
    emit table()->itemClicked(check);
}

// Marks the first line, picks a slot and confirms; the stand-in stores the urgency and answers
// after the client's limit. The goods are read from `goodsUrl` from then on.
void TestSetUrgency::confirmWithTheAnswerLost(const QString &goodsUrl)
{
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 2500));
    tick(0, true);
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    Config::url_query_change_product = goodsUrl;
    button("confirmButton")->click();
    // The post on its way keeps its delay; later ones are answered at once.
    QTRY_COMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 0));
}

QStringList TestSetUrgency::marks() const
{
    QStringList result;
    for (const Product &line : qAsConst(ProductData::m_products))
        result.append(line.id + QLatin1Char('=') + line.isurgent);
    return result;
}

void TestSetUrgency::opensOverEverythingWithThePackage()
{
    openDemoOrder();
    m_window = new SetUrgency(nullptr);
    QCOMPARE(m_window->windowModality(), Qt::ApplicationModal);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置加急"));
    // Until its own goods are in, the window does not act on the panel's list.
    QVERIFY(!button("confirmButton")->isEnabled());
    QVERIFY(!button("allUrgencyButton")->isEnabled());
    QCOMPARE(button("allUrgencyButton")->text(), QStringLiteral("取消加急"));
    m_window->show();
    QTRY_VERIFY(button("confirmButton")->isEnabled());
    QCOMPARE(marks(), QStringList({ "7001=0", "7002=1", "7003=0", "7005=0" }));
    QCOMPARE(button("allUrgencyButton")->text(), QStringLiteral("全套加急"));
    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(table()->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(table()->item(0, 4)->text(), QStringLiteral("1"));
    QCOMPARE(table()->item(0, 5)->text(), QStringLiteral("30"));
    QCOMPARE(table()->item(0, 6)->text(), QStringLiteral("封面烫金，内页哑光"));
    QVERIFY(!(table()->item(2, 0)->flags() & Qt::ItemIsUserCheckable));
    QVERIFY(table()->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    QTRY_COMPARE(
        m_window->findChild<QLineEdit *>("lineEdit")->text(), heldDay() + QStringLiteral(" 13:00-17:00"));

    QCOMPARE(StandinProcess::fieldNames(m_server->firstRecordFor("order", "ordergoods")),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldNames(m_server->firstRecordFor("order", "orderdetail")),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "uid", "order_sample_infoid" }));
}

void TestSetUrgency::urgencyBody_data()
{
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<bool>("allButton");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("isall");
    QTest::newRow("one line more") << "5001" << false << "7001,7002"
                                   << "0";
    // The sent line cannot be marked, so the order is never all urgent.
    QTest::newRow("all but the sent line") << "5001" << true << "7001,7002,7005"
                                           << "0";
    QTest::newRow("every line") << "5003" << true << "7301,7302,7303"
                                << "1";
}

void TestSetUrgency::urgencyBody()
{
    QFETCH(QString, orderId);
    QFETCH(bool, allButton);
    QFETCH(QString, ids);
    QFETCH(QString, isall);
    openWindow(orderId);
    if (allButton)
        button("allUrgencyButton")->click();
    else
        tick(0, true);
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    QCOMPARE(
        m_window->findChild<QLineEdit *>("lineEdit")->text(), slotDay() + QStringLiteral(" 09:00-12:00"));
    button("confirmButton")->click();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("正在上传..."));
    QCOMPARE(ProductData::product_urgentdate, slotDay());
    QTRY_VERIFY(!m_window);
    QCOMPARE(m_refreshes, 1);

    const QJsonObject post = m_server->firstRecordFor("order", "updategoodstatus2");
    QCOMPARE(StandinProcess::fieldNames(post),
        QStringList({ "token", "isall", "order_photo_id", "shopid", "urgentdate", "ids", "companyid", "uid",
            "order_sample_infoid", "urgentdateareaid" }));
    QCOMPARE(StandinProcess::fieldValue(post, "ids"), ids);
    QCOMPARE(StandinProcess::fieldValue(post, "isall"), isall);
    QCOMPARE(StandinProcess::fieldValue(post, "urgentdateareaid"), QStringLiteral("31"));
    QVERIFY(!post.value("body").toString().contains(QLatin1Char(',')));
    QVERIFY(m_boxes->shown().isEmpty());

    // The server keeps it: the window opened again shows the stored slot and marks.
    openWindow(orderId);
    QTRY_COMPARE(
        m_window->findChild<QLineEdit *>("lineEdit")->text(), slotDay() + QStringLiteral(" 09:00-12:00"));
    QCOMPARE(table()->item(0, 0)->checkState(), Qt::Checked);
}

void TestSetUrgency::refusals_data()
{
    QTest::addColumn<bool>("untickAll");
    QTest::addColumn<bool>("holdPeriod");
    QTest::addColumn<QString>("text");
    QTest::newRow("period without goods") << true << true << "警告|请选择要加急的产品";
    QTest::newRow("goods without period") << false << false << "警告|请选择加急日期和时间段";
}

void TestSetUrgency::refusals()
{
    QFETCH(bool, untickAll);
    QFETCH(bool, holdPeriod);
    QFETCH(QString, text);
    openWindow();
    if (untickAll)
        tick(1, false);
    // Without a period: a day chosen over the order's held slot, and no period with it.
    if (holdPeriod)
        m_window->selJiajiSchedule({ slotDay(), QStringLiteral("13:00-17:00"), QStringLiteral("32") });
    else
        m_window->selJiajiSchedule({ slotDay(), QString(), QString() });
    QTest::keyClick(m_window, Qt::Key_Return);
    button("confirmButton")->click();
    QVERIFY(shownTexts(m_boxes->shown()).contains(text));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置加急"));
    expectNothingMore(100);
    QVERIFY(m_server->recordsFor("order", "updategoodstatus2").isEmpty());
}

void TestSetUrgency::returnDoesNothingWhilePosting()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    openWindow();
    Config::url_post_urgency_2
        = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=updategoodstatus2")
              .arg(silent.serverPort());
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    button("confirmButton")->click();
    QVERIFY(!button("confirmButton")->isEnabled());
    auto *returnKey = m_window->findChild<QShortcut *>();
    QVERIFY(returnKey);
    emit returnKey->activated();
    emit returnKey->activated();
    QTest::qWait(300);
    int connections = 0;
    while (silent.hasPendingConnections()) {
        silent.nextPendingConnection()->readAll();
        ++connections;
    }
    QCOMPARE(connections, 1);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("正在上传..."));
}

void TestSetUrgency::silentPostGivesTheWindowBack()
{
    const ShortTransferTimeout timeout(2000);
    openWindow();
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 10000));
    tick(0, true);
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    button("confirmButton")->click();
    button("confirmButton")->click();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("正在上传..."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window || m_window->windowTitle() == QStringLiteral("设置加急"), 10000);
    QVERIFY(m_window);
    QVERIFY(button("confirmButton")->isEnabled());
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("网络请求错误\n服务器 2 秒无应答"));
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);

    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 0));
    button("confirmButton")->click();
    QTRY_VERIFY(!m_window);
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 2);
}

void TestSetUrgency::lateUrgencyAnswerShowsWhatTheServerHolds_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored, answered late") << true;
    QTest::newRow("never answered, not stored") << false;
}

// After an urgency post whose answer was lost the window reads the goods and the slot again: it shows
// what the server holds before the urgency can be sent again.
void TestSetUrgency::lateUrgencyAnswerShowsWhatTheServerHolds()
{
    QFETCH(bool, stored);
    const ShortTransferTimeout timeout(2000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    openWindow();
    if (stored)
        QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 10000));
    else
        Config::url_post_urgency_2 = silent.url();
    tick(0, true);
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    button("confirmButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        shownTexts(m_boxes->shown()), QStringList({ "警告|网络请求错误\n服务器 2 秒无应答" }), 10000);
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 2);
    QTRY_COMPARE(m_server->recordsFor("order", "orderdetail").size(), 2);
    QTRY_VERIFY(button("confirmButton")->isEnabled());
    QTRY_VERIFY(m_window->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置加急"));
    auto *field = m_window->findChild<QLineEdit *>("lineEdit");
    if (stored) {
        QCOMPARE(marks(), QStringList({ "7001=1", "7002=1", "7003=0", "7005=0" }));
        QCOMPARE(field->text(), slotDay() + QStringLiteral(" 09:00-12:00"));
    } else {
        QCOMPARE(marks(), QStringList({ "7001=0", "7002=1", "7003=0", "7005=0" }));
        QCOMPARE(table()->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(field->text(), heldDay() + QStringLiteral(" 13:00-17:00"));
    }
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 0));
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), stored ? 1 : 0);
    QCOMPARE(m_boxes->shown().size(), 1);
}

void TestSetUrgency::goodsThatCannotTellKeepTheUrgencyClosed_data()
{
    QTest::addColumn<bool>("untick"); // every line unticked before the next 确定
    QTest::addColumn<int>("choice"); // the answer to that 确定's question
    QTest::addColumn<QStringList>("shown"); // the boxes that 确定 shows
    QTest::newRow("not now") << false << int(QMessageBox::No) << QStringList { cannotTell() };
    QTest::newRow("sent anyway, refused by the window's check")
        << true << int(QMessageBox::Ignore) << QStringList { cannotTell(), "警告|请选择要加急的产品" };
}

// The server stores the urgency and its answer is lost; the goods and the detail read to show what
// it holds come without them. The window says it could not confirm and asks how to go on; it keeps
// the marks and the slot it shows, and after "稍后" 确定 looks the goods up again instead of sending.
// Sent anyway, but refused by the window's own check, nothing goes out either. Either way the
// urgency stays unknown, the window stays usable, the next 确定 looks it up again, and the urgency is
// stored once.
void TestSetUrgency::goodsThatCannotTellKeepTheUrgencyClosed()
{
    QFETCH(bool, untick);
    QFETCH(int, choice);
    QFETCH(QStringList, shown);
    const ShortTransferTimeout timeout(1000);
    openWindow();
    CannedHttpServer emptyHanded(200, QByteArray(R"({"code":"1"})"));
    Config::url_query_printinfo = emptyHanded.url();
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    confirmWithTheAnswerLost(emptyHanded.url());
    const QString question = cannotTell();
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(m_boxes->shown()),
        QStringList({ "警告|网络请求错误\n服务器 1 秒无应答", question }), 10000);
    QTRY_VERIFY(m_window->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(marks(), QStringList({ "7001=1", "7002=1", "7003=0", "7005=0" }));
    QCOMPARE(
        m_window->findChild<QLineEdit *>("lineEdit")->text(), slotDay() + QStringLiteral(" 09:00-12:00"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置加急"));
    QVERIFY(button("confirmButton")->isEnabled());
    if (untick) {
        tick(0, false);
        tick(1, false);
    }
    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::StandardButton(choice));
    button("confirmButton")->click();
    QTRY_COMPARE(shownTexts(m_boxes->shown()), shown);
    QTRY_VERIFY(m_window->findChildren<QNetworkReply *>().isEmpty());
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Urgency));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("设置加急"));
    QVERIFY(button("confirmButton")->isEnabled());
    QVERIFY(button("allUrgencyButton")->isEnabled());

    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::No);
    button("confirmButton")->click();
    QTRY_COMPARE(shownTexts(m_boxes->shown()), QStringList({ question }));
    expectNothingMore(200);
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
}

// The server stores the urgency and its answer is lost; the goods read to tell come without them,
// and the employee says "稍后" and closes the window. Opened again, the window's goods still come
// without the list: 确定 looks them up and asks again, it does not send the urgency a second time.
void TestSetUrgency::windowOpenedAgainLooksUpBeforeTheUrgencyGoes()
{
    const ShortTransferTimeout timeout(1000);
    openWindow();
    CannedHttpServer emptyHanded(200, QByteArray(R"({"code":"1"})"));
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    confirmWithTheAnswerLost(emptyHanded.url());
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes->shown().size() >= 2, 10000);
    QTRY_VERIFY(m_window->findChildren<QNetworkReply *>().isEmpty());
    QVERIFY(m_window->close());
    QTRY_VERIFY(!m_window);

    m_boxes->clear();
    m_boxes->answerNext(QMessageBox::No);
    m_boxes->answerNext(QMessageBox::No);
    openWindow();
    button("confirmButton")->click();
    expectNothingMore(500);
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
    QCOMPARE(shownTexts(m_boxes->shown()), QStringList({ cannotTell(), cannotTell() }));
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Urgency));
}

// The goods read after a lost urgency cannot tell; the employee, having checked the order in the
// studio's own system, sends anyway: the question says plainly the urgency may then be stored
// twice, and it goes again.
void TestSetUrgency::sendingAnywayIsTheEmployeesChoice()
{
    const ShortTransferTimeout timeout(1000);
    openWindow();
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"系统繁忙"})"));
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ignore);
    confirmWithTheAnswerLost(refused.url());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window, 10000);
    QCOMPARE(shownTexts(m_boxes->shown()),
        QStringList(
            { "警告|网络请求错误\n服务器 1 秒无应答", "警告|查询产品信息错误：系统繁忙", cannotTell() }));
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 2);
    const QJsonObject again = m_server->lastRecordFor("order", "updategoodstatus2");
    QCOMPARE(StandinProcess::fieldValue(again, "ids"), QStringLiteral("7001,7002"));
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Urgency));
}

void TestSetUrgency::pickedSlotStandsOverALateOrderDetail_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("periodId");
    QTest::newRow("a slot picked") << QStringLiteral("pick") << QStringLiteral("09:00-12:00")
                                   << QStringLiteral("31");
    QTest::newRow("the slot cleared") << QString() << QString() << QString();
}

// The order's stored slot is only a preset: a slot the employee picked while the order detail was on
// its way stands, and is what 确定 posts.
void TestSetUrgency::pickedSlotStandsOverALateOrderDetail()
{
    QFETCH(QString, day);
    QFETCH(QString, period);
    QFETCH(QString, periodId);
    if (day == QLatin1String("pick"))
        day = slotDay();
    openDemoOrder();
    QVERIFY(m_server->holdAnswers(Config::url_query_printinfo, 1500));
    m_window = new SetUrgency(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
    QTRY_VERIFY(button("confirmButton")->isEnabled());
    m_window->selJiajiSchedule({ day, period, periodId });
    auto *field = m_window->findChild<QLineEdit *>("lineEdit");
    const QString picked = day + QLatin1Char(' ') + period;
    QCOMPARE(field->text(), picked);
    QCOMPARE(m_server->recordsFor("order", "orderdetail").size(), 1);
    // Every answer the window waited for is in.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChildren<QNetworkReply *>().isEmpty(), 10000);
    QCOMPARE(field->text(), picked);
    QVERIFY(m_server->holdAnswers(Config::url_query_printinfo, 0));
    if (day.isEmpty())
        tick(1, false);
    else
        tick(0, true);
    button("confirmButton")->click();
    QTRY_VERIFY(!m_window);
    const QJsonObject post = m_server->firstRecordFor("order", "updategoodstatus2");
    QCOMPARE(StandinProcess::fieldValue(post, "urgentdate"), day);
    QCOMPARE(StandinProcess::fieldValue(post, "urgentdateareaid"), periodId);
    QVERIFY(m_boxes->shown().isEmpty());
}

// Closed while its post is on its way, the window stays until the answer is in: the panel reads the
// goods only once the server has stored the urgency.
void TestSetUrgency::closingWhileTheUrgencyIsOnItsWay()
{
    openWindow();
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 1500));
    tick(0, true);
    m_window->selJiajiSchedule({ slotDay(), QStringLiteral("09:00-12:00"), QStringLiteral("31") });
    button("confirmButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_refreshes, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!m_window, 10000);
    QCOMPARE(m_refreshes, 1);
    QVERIFY(m_boxes->shown().isEmpty());
    QVERIFY(m_server->holdAnswers(Config::url_post_urgency_2, 0));
    QCOMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
}

void TestSetUrgency::sentLineKeepsItsMark()
{
    openWindow();
    tick(2, true);
    QCOMPARE(ProductData::m_products.at(2).isurgent, QStringLiteral("0"));
    button("allUrgencyButton")->click();
    QCOMPARE(marks(), QStringList({ "7001=1", "7002=1", "7003=0", "7005=1" }));
    // Still only some lines urgent, so the button only ever marks.
    QCOMPARE(button("allUrgencyButton")->text(), QStringLiteral("取消加急"));
    button("allUrgencyButton")->click();
    QCOMPARE(marks(), QStringList({ "7001=1", "7002=1", "7003=0", "7005=1" }));
}

void TestSetUrgency::clearingTheSlotUnmarksEveryLine()
{
    openWindow();
    ProductData::m_products[2].isurgent = QStringLiteral("1");
    m_window->selJiajiSchedule(TimeSchedule());
    QCOMPARE(marks(), QStringList({ "7001=0", "7002=0", "7003=0", "7005=0" }));
    QCOMPARE(table()->item(1, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(button("allUrgencyButton")->text(), QStringLiteral("全套加急"));
    QCOMPARE(m_window->findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral(" "));
    // Withdrawing every line's urgency is a post of its own.
    button("confirmButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
    const QJsonObject post = m_server->firstRecordFor("order", "updategoodstatus2");
    QCOMPARE(StandinProcess::fieldValue(post, "ids"), QString());
    QCOMPARE(StandinProcess::fieldValue(post, "isall"), QStringLiteral("0"));
}

void TestSetUrgency::pickerOpensOnTheUrgentCalendar()
{
    // Today open, whatever day the test runs.
    QTemporaryDir data;
    const int tomorrow = QDate::currentDate().addDays(1).dayOfWeek();
    m_server = std::make_unique<StandinProcess>(demoDataWith(data, "schedules", "closedWeekday", tomorrow));
    m_server->useForConfig();
    openWindow();
    button("pushButton")->click();
    QCOMPARE(topLevels<ScheduleDialog>().size(), 1);
    QPointer<ScheduleDialog> picker = topLevels<ScheduleDialog>().first();
    QVERIFY(picker->isModal());
    auto *periods = picker->findChild<QTableWidget *>("timeTable");
    QCOMPARE(periods->horizontalHeaderItem(3)->text(), QStringLiteral("最大取件量"));
    QTRY_COMPARE(periods->rowCount(), 3);
    QCOMPARE(m_server->recordsFor("Getphoto", "getDateDutyGetPhoto").size(), 1);
    picker->findChild<QPushButton *>("okButton")->click();
    QTRY_VERIFY(!picker);
    // The picker opened on the order's held slot, which its OK keeps.
    const QString held = heldDay();
    QCOMPARE(m_window->findChild<QLineEdit *>("lineEdit")->text(), held + QStringLiteral(" 13:00-17:00"));
    button("confirmButton")->click();
    QTRY_COMPARE(m_server->recordsFor("order", "updategoodstatus2").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("order", "updategoodstatus2"), "urgentdate"),
        held);
}

// The pick-up slot ("2026-12-16 09:00-12:00") shows whole in the date field, and its label too.
void TestSetUrgency::dateFieldShowsAWholeSlot()
{
    openWindow();
    TimeSchedule slot;
    slot.date = QStringLiteral("2026-12-16");
    slot.timeTxt = QStringLiteral("09:00-12:00");
    slot.timeId = QStringLiteral("31");
    m_window->selJiajiSchedule(slot);
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QCOMPARE(field->text(), QStringLiteral("2026-12-16 09:00-12:00"));
    // The field's frame and text margins take about 8 pixels.
    QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) + 8 <= field->width());
    auto *label = m_window->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QVERIFY(label->geometry().right() < field->x());
}

QTEST_MAIN(TestSetUrgency)
#include "tst_seturgency.moc"
