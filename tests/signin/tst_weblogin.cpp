#include "core/config.h"
#include "deskfinder.h"
#include "signin/weblogin.h"
#include "testutils.h"

#include <QLabel>
#include <QtTest>

class TestWebLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleThatIsNoSuccess_data();
    void titleThatIsNoSuccess();
    void successOpensTheDesk();
    void versionCheckSendsNoSystemType();
    void updaterTakesOnlyBareFileNames_data();
    void updaterTakesOnlyBareFileNames();
    void versionLabelAfterTenPercent();

private:
    // Members are built in declaration order, so the sandbox exists before the server process
    // starts and outlives it on destruction.
    TestSandbox m_sandbox;
    StandinProcess m_server;
};

void TestWebLogin::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestWebLogin::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    // One known shop, so that a successful login can be seen to append its shop after "101" rather
    // than replace the list.
    Config::names = QStringList { "旗舰店" };
    Config::ids = QStringList { "101" };
    Config::uid.clear();
}

void TestWebLogin::cleanup()
{
    closeDesks();
}

void TestWebLogin::titleThatIsNoSuccess_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // A title that is not JSON still warns, with empty text; a JSON reply with code "0" warns with
    // the reply's message.
    QTest::newRow("plain text") << "选片系统登录"
                                << "";
    QTest::newRow("refusal") << R"({"code":"0","message":"二维码已过期"})"
                             << "二维码已过期";
}

void TestWebLogin::titleThatIsNoSuccess()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    WebLogin window(nullptr);
    // An empty title must show nothing, and it is tried first so that the single box counted below
    // belongs to the real title alone.
    window.getTile(QString());
    QVERIFY(boxes.shown().isEmpty());
    window.getTile(title);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, message);
    QVERIFY(openDesks().isEmpty());
}

void TestWebLogin::successOpensTheDesk()
{
    WebLogin window(nullptr);
    window.show();
    // A code "1" reply stores the uid, appends its shops to names and ids, hides the login window
    // and opens exactly one visible desk.
    window.getTile(QStringLiteral(R"({"code":"1","uid":"77","shop_data":[{"name":"万达店","id":"102"}]})"));
    QCOMPARE(Config::uid, QStringLiteral("77"));
    QCOMPARE(Config::names, (QStringList { "旗舰店", "万达店" }));
    QCOMPARE(Config::ids, (QStringList { "101", "102" }));
    QVERIFY(!window.isVisible());
    QCOMPARE(openDesks().size(), 1);
    QVERIFY(openDesks().first()->isVisible());
}

void TestWebLogin::versionCheckSendsNoSystemType()
{
    WebLogin window(nullptr);
    // Nothing calls the check here: constructing the window sends it, so the test polls the
    // server's log for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.recordsFor("Version", "check_update").isEmpty(), 10000);
    const auto fields = StandinProcess::fields(m_server.lastRecordFor("Version", "check_update"));
    QCOMPARE(fields,
        (QList<QPair<QString, QString>> {
            { "type", "qvzChoosePhoto" }, { "number", "1.7.8" }, { "token", Config::token } }));
}

void TestWebLogin::updaterTakesOnlyBareFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    // Only a plain name passes; any separator of either kind, a parent reference, a drive prefix
    // or an empty name is refused.
    QTest::newRow("plain") << "xuanpian-1.7.9.dmg" << true;
    QTest::newRow("parent") << "../xuanpian.dmg" << false;
    QTest::newRow("absolute") << "/usr/bin/xuanpian" << false;
    QTest::newRow("backslash") << "..\\xuanpian.exe" << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("drive") << "C:evil.exe" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWebLogin::updaterTakesOnlyBareFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QCOMPARE(WebLogin::isBareFileName(fileName), accepted);
    ScriptedMessageBoxes boxes;
    // Cancel is scripted, so an accepted name stops at the prompt and the upgrade never closes the
    // program.
    boxes.answerNext(QMessageBox::Cancel);
    WebLogin window(nullptr);
    window.httpCheckUpdateJson({ { "code", "1" },
        { "data", QJsonObject { { "file_name", fileName }, { "path", "https://x/y" } } } });
    // A refused name must produce no prompt at all, not even an error box.
    QCOMPARE(boxes.shown().size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(boxes.shown().first().title, QStringLiteral("选片系统温馨提示"));
        QCOMPARE(boxes.shown().first().text, QStringLiteral("升级需要关闭程序"));
        QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(boxes.shown().first().defaultButton, QMessageBox::Cancel);
    }
}

void TestWebLogin::versionLabelAfterTenPercent()
{
    WebLogin window(nullptr);
    window.show();
    auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->text(), QStringLiteral("当前版本：1.7.8"));
    // The label stays hidden at exactly 10 and appears at 11, so the threshold is strictly above
    // ten percent.
    window.webloadProgress(10);
    QVERIFY(!label->isVisible());
    window.webloadProgress(11);
    QVERIFY(label->isVisible());
}

QTEST_MAIN(TestWebLogin)
#include "tst_weblogin.moc"
