/*
 * Exercises the album panel's two N8 buttons inside a SelectPhotoView, against a StandinProcess
 * server that records every request by module and action. A per-test sandbox holds the N8 share
 * folder of order XP100001 with twelve photos. The program at N8_STANDIN is launched with its
 * delay, crash and argument log set through environment variables. Outcomes are read from three
 * places: the server's records, the message boxes ScriptedMessageBoxes captured, and a spy on
 * PhotoOperation::sumbitSampleReslut. init rebuilds the sandbox, order, settings file and Config
 * before each test, and cleanup undoes them.
 */
#include "albumorder.h"
#include "core/config.h"
#include "core/fullscreenloading.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/n8exchange.h"
#include "selection/photooperation.h"
#include "selection/selectphotoview.h"
#include "testutils.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace
{
// Field names every syncgoods request must carry; QCOMPARE against fieldNames compares
// QStringLists, so both the names and their order are checked.
const QStringList SyncFields = { "token", "order_photo_id", "shopid", "superid", "uid", "comments",
    "yqnumber", "remark", "n8resultdata" };
// Overlay message expected while the N8 program is running; repliesOfTheWrongShape also raises it
// by hand.
const QString WaitingText = QStringLiteral("等待N8回传数据...");
// Success notice text; confirmations() counts boxes carrying exactly this text.
const QString Confirmation = QStringLiteral("N8数据成功同步到选片系统");

// Reads one named field of a recorded request, so checks on the sync request stay short.
QString sent(const QJsonObject &record, const char *field)
{
    return StandinProcess::fieldValue(record, QLatin1String(field));
}

// Counts only boxes whose text equals Confirmation and ignores all others, so a test can demand
// exactly one success notice whatever else was shown.
int confirmations(const ScriptedMessageBoxes &boxes)
{
    int count = 0;
    for (const MessageBox::Request &box : boxes.shown())
        count += box.text == Confirmation ? 1 : 0;
    return count;
}
} // namespace

// The album panel's N8选版 and 同步N8选版 with the stand-in N8 program, through the selection
// window, whose product panel takes the hand-off.
class TestPhotoOperationN8 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runEndsInOneFetchAfterTwoLaunches();
    void syncButtonSendsResultJson();
    void syncRefusals_data();
    void syncRefusals();
    void repliesOfTheWrongShape_data();
    void repliesOfTheWrongShape();
    void programThatCannotStartLeavesNoOverlay();
    void closingWhileN8RunsFetchesNothing();
    void programThatCrashesStartsNoSync();

private:
    // The order's N8 folder before any selection run, under the mountRoot that init points into
    // the sandbox.
    QString n8Folder() const
    {
        return m_sandbox->filePath(QStringLiteral("share/photos/N8/旗舰店/XP100001"));
    }
    // The same folder with the [已选] prefix; the tests expect this name once a run has marked the
    // order finished, and both N8 paths look there for results.
    QString finishedFolder() const
    {
        return m_sandbox->filePath(QStringLiteral("share/photos/N8/旗舰店/[已选]XP100001"));
    }
    // One entry per non-empty line of the argument log the program writes, so each entry stands
    // for one launch of the program.
    QStringList startedArguments() const;
    void openWindow();
    PhotoOperation *panel() const { return m_window->albumPanel(); }
    QPushButton *button(const char *name) const
    {
        return panel()->findChild<QPushButton *>(QLatin1String(name));
    }
    // The loading overlay attached to the album panel; the tests treat a null result as no overlay
    // being up.
    FullScreenLoading *overlay() const { return FullScreenLoading::getInstance(panel()); }

    // Lives for the whole run (initTestCase checks it is up); its records are cleared in init, so
    // the request counts in every test start from zero.
    StandinProcess m_server;
    // Rebuilt in init and destroyed in cleanup, so each test gets fresh folders.
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<SelectPhotoView> m_window;
    // Path of the file where the program writes its launch arguments, handed to it through
    // N8STANDIN_ARGS_LOG.
    QString m_argsLog;
};

void TestPhotoOperationN8::initTestCase()
{
    // Without the server, every request count below would fail, so the run stops here at once.
    QVERIFY(m_server.isRunning());
}

void TestPhotoOperationN8::init()
{
    m_sandbox = std::make_unique<TestSandbox>();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    // Points Config's request URLs at the local server before anything can send.
    m_server.useForConfig();
    m_server.clearRecords();
    useDemoOrder();
    // The sync request is expected to send this id as uid.
    Config::manager_id = QStringLiteral("3009");
    Config::isOpenN8 = true;
    Config::mountRoot = m_sandbox->filePath(QStringLiteral("share"));
    // N8_STANDIN is a build-time path; the launch test replaces it with a missing file.
    Config::n8ProgramPath = QStringLiteral(N8_STANDIN);

    // The local order holds one 成品 photo, IMG_1001.jpg.
    AlbumOrder order(m_sandbox->filePath(QStringLiteral("orders/XP100001")));
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1001.jpg"), Qt::red);
    ProductData::localOrderPath = order.folder();
    // Twelve N8 photos, IMG_1001 to IMG_1012; the sync after a run reports this count as yqnumber
    // "12".
    for (int i = 1001; i <= 1012; ++i)
        QVERIFY(writeTestFile(n8Folder() + QStringLiteral("/照片/IMG_%1.jpg").arg(i), "jpeg"));

    // The ini is written in an inner scope so QSettings is destroyed, and its values written out,
    // before the path is exported.
    const QString settings = m_sandbox->filePath(QStringLiteral("xuanpian.ini"));
    {
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("share/mountRoot"), Config::mountRoot);
    }
    qputenv("XUANPIAN_SETTINGS", settings.toLocal8Bit());
    m_argsLog = m_sandbox->filePath(QStringLiteral("n8-arguments.txt"));
    qputenv("N8STANDIN_ARGS_LOG", m_argsLog.toLocal8Bit());
    // One second lets the test see the waiting overlay and press 选版 a second time while the first
    // launch still runs.
    qputenv("N8STANDIN_DELAY_MS", "1000");
    // Cleared so that a result file or crash request from an earlier test cannot carry over.
    qunsetenv("N8STANDIN_RESULT_JSON");
    qunsetenv("N8STANDIN_CRASH");
}

void TestPhotoOperationN8::cleanup()
{
    // Reset in reverse order of creation: window first, then the box script, then the sandbox
    // holding the files.
    m_window.reset();
    m_boxes.reset();
    m_sandbox.reset();
    ImageData::getInstance()->clearImages();
    Config::n8ProgramPath.clear();
    // mountRoot and the program path go back to values that point nowhere into this run's sandbox.
    Config::mountRoot = QStringLiteral("/Volumes");
    m_server.useForConfig();
}

QStringList TestPhotoOperationN8::startedArguments() const
{
    // A missing log reads as empty, so no launch gives an empty list, as syncButtonSendsResultJson
    // expects.
    return QString::fromUtf8(readTestFile(m_argsLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestPhotoOperationN8::openWindow()
{
    m_window = std::make_unique<SelectPhotoView>(nullptr);
    m_window->show();
    // Both buttons are expected only because init sets Config::isOpenN8.
    QVERIFY(button("n8Button")->isVisible());
    QVERIFY(button("n8SyncButton")->isVisible());
    // The order's goods are in before the exchange starts, so a later goods query is the hand-off's.
    QTRY_VERIFY(m_server.recordsFor("order", "ordergoods").size() == 1);
}

void TestPhotoOperationN8::runEndsInOneFetchAfterTwoLaunches()
{
    openWindow();
    // The signal's first argument tells the paths apart: 1 after a program run ends, 2 after
    // 同步N8选版.
    QSignalSpy handOff(panel(), &PhotoOperation::sumbitSampleReslut);
    button("n8Button")->click();
    button("n8Button")->click();
    // Each click asks for the folder path once, so two clicks give two getpath records before any
    // fetch.
    QTRY_VERIFY(m_server.recordsFor("order", "getpath").size() == 2);
    QTRY_VERIFY(overlay() && overlay()->message() == WaitingText);

    // Fifteen seconds covers the program's one-second delay plus the fetch and the posting.
    QTRY_VERIFY_WITH_TIMEOUT(handOff.size() == 1, 15000);
    QCOMPARE(handOff.first().first().toInt(), 1);
    QCOMPARE(confirmations(*m_boxes), 1);
    QTRY_VERIFY(!overlay());
    // Two launches, one program, one end, one fetch.
    QCOMPARE(
        startedArguments(), QStringList { QStringLiteral("n8vg://\\\\nas\\photos\\N8\\旗舰店\\XP100001") });
    // Three getpath requests: the two launches plus one made when the single run ended.
    QCOMPARE(m_server.recordsFor("order", "getpath").size(), 3);
    const QList<QJsonObject> syncs = m_server.recordsFor("order", "syncgoods");
    QCOMPARE(syncs.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(syncs.first()), SyncFields);
    QCOMPARE(sent(syncs.first(), "order_photo_id"), QStringLiteral("5001"));
    QCOMPARE(sent(syncs.first(), "uid"), QStringLiteral("3009"));
    // The twelve photos init wrote into the N8 folder.
    QCOMPARE(sent(syncs.first(), "yqnumber"), QStringLiteral("12"));
    // Three products and fourteen photos is the expected summary of the layout the program wrote.
    QCOMPARE(sent(syncs.first(), "remark"), QStringLiteral("N8选版完成：3个产品，14张照片"));
    // After a program run the result JSON is left empty; only the sync button fills it.
    QCOMPARE(sent(syncs.first(), "n8resultdata"), QString());
    const QJsonArray comments = QJsonDocument::fromJson(sent(syncs.first(), "comments").toUtf8()).array();
    QCOMPARE(comments.size(), 3);
    QCOMPARE(comments.at(0).toObject().value("ordergoodid").toString(), QStringLiteral("70001"));
    QCOMPARE(comments.at(0).toObject().value("picnames").toArray().size(), 10);
    // The hand-off reached the product panel through the window: the goods are asked for again.
    QTRY_COMPARE(m_server.recordsFor("order", "ordergoods").size(), 2);
    QVERIFY(m_boxes->shown().size() == 1);

    // The next end of the program starts the next fetch; the order is laid out now.
    button("n8Button")->click();
    // A launch plus a fetch each add one getpath, so the count goes from 3 to 5, and the program
    // is now started on the [已选] folder.
    QTRY_VERIFY_WITH_TIMEOUT(handOff.size() == 2, 15000);
    QCOMPARE(startedArguments().last(), QStringLiteral("n8vg://\\\\nas\\photos\\N8\\旗舰店\\[已选]XP100001"));
    QCOMPARE(m_server.recordsFor("order", "syncgoods").size(), 2);
    QCOMPARE(m_server.recordsFor("order", "getpath").size(), 5);
}

// 同步N8选版 on a finished folder posts result.json verbatim as n8resultdata, with empty comments
// "[]", yqnumber "0" and an empty remark, launches nothing, and hands off with argument 2.
// VgProduct.data holds text that is not a product list, yet no refusal box is checked for here.
void TestPhotoOperationN8::syncButtonSendsResultJson()
{
    const QByteArray json = R"([{"ordergoodid":"70005","picnames":["IMG_1003.jpg"]}])";
    QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/result.json"), json));
    QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/VgProduct.data"), "not read"));
    openWindow();
    QSignalSpy handOff(panel(), &PhotoOperation::sumbitSampleReslut);
    button("n8SyncButton")->click();
    QTRY_COMPARE(handOff.size(), 1);
    QCOMPARE(handOff.first().first().toInt(), 2);
    const QList<QJsonObject> syncs = m_server.recordsFor("order", "syncgoods");
    QCOMPARE(syncs.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(syncs.first()), SyncFields);
    QCOMPARE(sent(syncs.first(), "comments"), QStringLiteral("[]"));
    QCOMPARE(sent(syncs.first(), "yqnumber"), QStringLiteral("0"));
    QCOMPARE(sent(syncs.first(), "remark"), QString());
    QCOMPARE(sent(syncs.first(), "n8resultdata"), QString::fromUtf8(json));
    QVERIFY(!overlay());
    QVERIFY(startedArguments().isEmpty());
}

// Each layout of the result folder maps to the one refusal box 同步N8选版 must show.
void TestPhotoOperationN8::syncRefusals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("message");
    QTest::newRow("not laid out") << "none" << QStringLiteral("选版未完成，无法同步选版信息");
    QTest::newRow("result folder without a mark")
        << "unmarked" << QStringLiteral("选版未完成，无法同步选版信息");
    QTest::newRow("malformed product list")
        << "malformed" << QStringLiteral("N8选版结果文件VgProduct.data读取失败");
    QTest::newRow("finished folder holding only the product list as sent")
        << "finished unfilled" << QStringLiteral("选版未完成，无法同步选版信息");
}

// Each layout is refused with a single 提醒 box, posts no syncgoods, hands nothing off and leaves no
// overlay.
void TestPhotoOperationN8::syncRefusals()
{
    QFETCH(QString, layout);
    QFETCH(QString, message);
    const QString results = n8Folder() + QStringLiteral("/选版结果/");
    // A product list but no XP100001.ok mark beside it.
    if (layout == QLatin1String("unmarked"))
        QVERIFY(writeTestFile(results + QStringLiteral("VgProduct.data"), "<n8vg_prdlist/>"));
    // The mark is present, but the product list is cut off mid-element, so it cannot be parsed.
    if (layout == QLatin1String("malformed")) {
        QVERIFY(writeTestFile(results + QStringLiteral("XP100001.ok"), ""));
        QVERIFY(writeTestFile(results + QStringLiteral("VgProduct.data"), "<n8vg_prdlist><n8vg_product>"));
    }
    // The folder carries the finished name, but its one product has no items.
    if (layout == QLatin1String("finished unfilled")) {
        QVERIFY(QDir().rename(n8Folder(), finishedFolder()));
        QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/VgProduct.data"),
            "<n8vg_prdlist><n8vg_product><id>70001</id><items/></n8vg_product></n8vg_prdlist>"));
    }
    openWindow();
    QSignalSpy handOff(panel(), &PhotoOperation::sumbitSampleReslut);
    button("n8SyncButton")->click();
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("提醒"));
    QCOMPARE(m_boxes->shown().first().text, message);
    expectNothingMore(100);
    QVERIFY(m_server.recordsFor("order", "syncgoods").isEmpty());
    QCOMPARE(handOff.size(), 0);
    QVERIFY(!overlay());
}

// The post column picks which URL the canned reply replaces: false for the selection-info query,
// true for the syncgoods post. Each row pairs a body with the box title and text it must produce.
void TestPhotoOperationN8::repliesOfTheWrongShape_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder reply not JSON") << false << QByteArray("<html>") << "提醒"
                                           << "数据格式错误";
    QTest::newRow("folder reply refused")
        << false << QByteArray(R"({"code":"0","message":"无权限"})") << "警告"
        << "查询选版信息错误：无权限";
    QTest::newRow("post reply not an object") << true << QByteArray("[1]") << "警告"
                                              << "返回数据格式错误";
    QTest::newRow("post reply refused")
        << true << QByteArray(R"({"code":"0","message":"商品不存在"})") << "警告"
        << "查询选版信息错误：商品不存在";
}

// A result.json of "[]" lets the chain reach the replaced request; every wrong reply must end in
// one box, no hand-off, and no overlay.
void TestPhotoOperationN8::repliesOfTheWrongShape()
{
    QFETCH(bool, post);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/result.json"), "[]"));
    CannedHttpServer canned(200, body);
    openWindow();
    (post ? Config::url_query_n8syncgoods : Config::url_query_n8info) = canned.url();
    QSignalSpy handOff(panel(), &PhotoOperation::sumbitSampleReslut);
    // While N8 is still running an overlay is up; every end of the chain takes it down.
    FullScreenLoading::showCancellable(panel(), WaitingText, QStringLiteral("关闭"));
    // The overlay was raised just above, so the check below shows an error ending takes it down.
    button("n8SyncButton")->click();
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, title);
    QCOMPARE(m_boxes->shown().first().text, text);
    QTRY_VERIFY(!overlay());
    QCOMPARE(handOff.size(), 0);
}

void TestPhotoOperationN8::programThatCannotStartLeavesNoOverlay()
{
    // A program path that does not exist makes the launch fail at once.
    Config::n8ProgramPath = m_sandbox->filePath(QStringLiteral("no/such/ViewGo.exe"));
    openWindow();
    button("n8Button")->click();
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QVERIFY(m_boxes->shown().first().text.startsWith(QStringLiteral("N8选版程序无法启动：")));
    QVERIFY(!overlay());
    // Gives a stray fetch time to appear; only the launch's own getpath may be recorded.
    QTest::qWait(200);
    QCOMPARE(m_server.recordsFor("order", "getpath").size(), 1);
    // The product list is ready for the next run, whole.
    QCOMPARE(
        readTestFile(n8Folder() + QStringLiteral("/选版结果/VgProduct.data")).count("<n8vg_product>"), 3);
}

void TestPhotoOperationN8::closingWhileN8RunsFetchesNothing()
{
    // Five seconds keeps the program running while the window is destroyed.
    qputenv("N8STANDIN_DELAY_MS", "5000");
    openWindow();
    button("n8Button")->click();
    QTRY_VERIFY(overlay());
    m_window.reset();
    QTest::qWait(300);
    // Only the launch's getpath: no fetch starts after the window is gone.
    QCOMPARE(m_server.recordsFor("order", "getpath").size(), 1);
    QVERIFY(m_boxes->shown().isEmpty());
    // The program was ended before it laid anything out.
    QVERIFY(!QFileInfo::exists(finishedFolder()));
}

void TestPhotoOperationN8::programThatCrashesStartsNoSync()
{
    // The program is asked to exit abnormally after marking the folder finished.
    qputenv("N8STANDIN_CRASH", "1");
    openWindow();
    QSignalSpy handOff(panel(), &PhotoOperation::sumbitSampleReslut);
    button("n8Button")->click();
    QTRY_VERIFY(overlay() && overlay()->message() == WaitingText);
    // The failure notice can come only after the program's one-second delay.
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes->shown().isEmpty(), 15000);
    // It had marked the folder finished before it died, with nothing laid out.
    QVERIFY(QFileInfo(finishedFolder()).isDir());
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("提醒"));
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("N8选版程序异常退出，选版未完成"));
    QVERIFY(!overlay());
    expectNothingMore(100);
    // No fetch follows a crashed run: only the launch's getpath.
    QCOMPARE(m_server.recordsFor("order", "getpath").size(), 1);

    // 同步N8选版 finds the folder marked finished but no layout in it, and posts nothing.
    button("n8SyncButton")->click();
    // The second box is the refusal of 同步N8选版; the first was the crash notice.
    QTRY_COMPARE(m_boxes->shown().size(), 2);
    QCOMPARE(m_boxes->shown().last().text, QStringLiteral("选版未完成，无法同步选版信息"));
    expectNothingMore(100);
    QVERIFY(m_server.recordsFor("order", "syncgoods").isEmpty());
    QCOMPARE(handOff.size(), 0);
}

QTEST_MAIN(TestPhotoOperationN8)
#include "tst_photooperationn8.moc"
