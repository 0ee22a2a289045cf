/*
 * Checks SettingDialog. On construction it asks the test server for the stored picture path and
 * shows it in a read-only field; on pushButton_Ok it stores the new path in DirServer and posts
 * it. The server keeps a record of each request, so the tests can check the form fields and their
 * order. ScriptedMessageBoxes records boxes instead of showing them, and CannedHttpServer gives
 * one address a fixed reply to drive the refusal, HTTP error and bad-body cases.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "core/settingdialog.h"
#include "testutils.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{
// QLatin1String is enough for these ASCII object names.
QLineEdit *lineEdit(SettingDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

void clickOk(SettingDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Ok")), Qt::LeftButton);
}

// Keeps only the field names, in the order the request carried them, so a test can compare the
// form's layout in one step.
QStringList fieldNames(const QJsonObject &record)
{
    QStringList names;
    const auto fields = StandinProcess::fields(record);
    for (const auto &field : fields)
        names.append(field.first);
    return names;
}
} // namespace

class TestSettingDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readsServerPathWhenOpened();
    void storesNewPathAndCloses();
    void emptyNewPathIsAskedFor();
    void cancelCloses();
    void badQueryReplies_data();
    void badQueryReplies();
    void refusedPostKeepsDialogOpen();

private:
    TestSandbox m_sandbox;
    StandinProcess m_server;
    ScriptedMessageBoxes m_boxes;
};

void TestSettingDialog::initTestCase()
{
    QVERIFY(m_server.isRunning());
    // Fixed ids so the shopid, MANAGER_ID and GROUP_ID fields of each request can be compared with
    // known values.
    Config::shop_id = QStringLiteral("12");
    Config::manager_id = QStringLiteral("34");
    Config::group_id = QStringLiteral("5");
}

void TestSettingDialog::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    m_boxes.clear();
    // Clears DirServer's stored path so a path left by an earlier test cannot pass for a fresh
    // answer.
    DirServer::setServerPath(QString());
}

void TestSettingDialog::readsServerPathWhenOpened()
{
    SettingDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
    QVERIFY(lineEdit(dialog, "lineEdit_originalServerDir")->isReadOnly());
    // The path arrives asynchronously after construction, hence QTRY; the dialog also hands it to
    // DirServer.
    QTRY_COMPARE(
        lineEdit(dialog, "lineEdit_originalServerDir")->text(), QStringLiteral("\\\\studio-nas\\photos"));
    QCOMPARE(DirServer::getServerPath(), QStringLiteral("\\\\studio-nas\\photos"));

    const QList<QJsonObject> queries
        = m_server.recordsFor(QStringLiteral("systemset"), QStringLiteral("getpicpath"));
    // One query per dialog, no more.
    QCOMPARE(queries.size(), 1);
    QCOMPARE(fieldNames(queries.first()),
        QStringList({ QStringLiteral("token"), QStringLiteral("shopid"), QStringLiteral("MANAGER_ID"),
            QStringLiteral("GROUP_ID") }));
    const auto fields = StandinProcess::fields(queries.first());
    // Field 0 is the token, so shopid, MANAGER_ID and GROUP_ID are fields 1 to 3.
    QCOMPARE(fields.at(1).second, QStringLiteral("12"));
    QCOMPARE(fields.at(2).second, QStringLiteral("34"));
    QCOMPARE(fields.at(3).second, QStringLiteral("5"));
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestSettingDialog::storesNewPathAndCloses()
{
    const QString newPath = QStringLiteral("\\\\192.168.1.20\\照片&备份");
    {
        SettingDialog dialog;
        dialog.show();
        // Waits for the original path so the query has finished before Ok is pressed.
        QTRY_VERIFY(!lineEdit(dialog, "lineEdit_originalServerDir")->text().isEmpty());
        lineEdit(dialog, "lineEdit_newServerDir")->setText(newPath);
        clickOk(dialog);
        // DirServer already holds the new path right after the click, before the post's reply.
        QCOMPARE(DirServer::getServerPath(), newPath); // taken over before the reply
        // The dialog may hide later than the click, hence QTRY.
        QTRY_VERIFY(!dialog.isVisible());
    }
    const QList<QJsonObject> posts
        = m_server.recordsFor(QStringLiteral("systemset"), QStringLiteral("postpicpath"));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(fieldNames(posts.first()),
        QStringList({ QStringLiteral("token"), QStringLiteral("shopid"), QStringLiteral("MANAGER_ID"),
            QStringLiteral("GROUP_ID"), QStringLiteral("picpath") }));
    // picpath is the last field and carries the path unchanged, backslashes, ampersand and
    // non-ASCII characters included.
    QCOMPARE(StandinProcess::fields(posts.first()).last().second, newPath);

    SettingDialog again;
    // A new dialog reads the path back through its own query.
    QTRY_COMPARE(lineEdit(again, "lineEdit_originalServerDir")->text(), newPath);
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestSettingDialog::emptyNewPathIsAskedFor()
{
    SettingDialog dialog;
    dialog.show();
    QTRY_VERIFY(!lineEdit(dialog, "lineEdit_originalServerDir")->text().isEmpty());
    clickOk(dialog);
    // An empty new path raises one hint box and sends no post.
    QCOMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("请填写新的服务器路径"));
    QVERIFY(dialog.isVisible());
    // Gives any post time to arrive before checking that none did.
    expectNothingMore(100);
    QVERIFY(m_server.recordsFor(QStringLiteral("systemset"), QStringLiteral("postpicpath")).isEmpty());
}

void TestSettingDialog::cancelCloses()
{
    SettingDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Cancel")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestSettingDialog::badQueryReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("boxText");
    // A refusal has code 0 and its message is appended to the box text; an HTTP error puts the
    // status on a second line.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"无权限"})")
                             << QStringLiteral("查询服务器路径错误：无权限");
    QTest::newRow("http error") << 502 << QByteArray("bad gateway") << QStringLiteral("网络请求错误\n502");
    // A body that is not JSON, or a picpath that is not a string, is dropped without a box.
    QTest::newRow("not json") << 200 << QByteArray("<html></html>") << QString();
    QTest::newRow("path of wrong type") << 200 << QByteArray(R"({"code":"1","picpath":42})") << QString();
}

void TestSettingDialog::badQueryReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, boxText);
    CannedHttpServer canned(status, body);
    Config::url_query_picpath = canned.url();
    SettingDialog dialog;
    dialog.show();
    if (boxText.isEmpty()) {
        // Waits 300 ms so a late box would still be recorded before the check.
        expectNothingMore(300);
        QVERIFY(m_boxes.shown().isEmpty());
    } else {
        QTRY_COMPARE(m_boxes.shown().size(), 1);
        QCOMPARE(m_boxes.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(m_boxes.shown().first().text, boxText);
    }
    // In every row the original path field stays empty and the dialog stays open.
    QVERIFY(lineEdit(dialog, "lineEdit_originalServerDir")->text().isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestSettingDialog::refusedPostKeepsDialogOpen()
{
    // Only the post address is canned; the query still goes to the test server, so the original
    // path fills in as usual.
    CannedHttpServer canned(200, R"({"code":"0","message":"路径无效"})");
    Config::url_post_picpath = canned.url();
    SettingDialog dialog;
    dialog.show();
    QTRY_VERIFY(!lineEdit(dialog, "lineEdit_originalServerDir")->text().isEmpty());
    lineEdit(dialog, "lineEdit_newServerDir")->setText(QStringLiteral("\\\\nas\\x"));
    clickOk(dialog);
    QTRY_COMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("提交服务器路径错误：路径无效"));
    // A refused post raises a box with the server's message and leaves the dialog open.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestSettingDialog)
#include "tst_settingdialog.moc"
