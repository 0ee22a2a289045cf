/*
 * Drives the N8 base-info sync dialog from end to end and checks the XML files it writes under
 * Config::mountRoot. Requests go to a server process that records what it receives. init points
 * Config at that server, sets uid and mountRoot, and empties both the share folder and the
 * server's records; cleanup deletes the dialog. Each test builds a dialog with newDialog from a
 * JSON store list, clicks its staff or product button, then polls the status label until the run
 * ends. Message boxes are read back through ScriptedMessageBoxes, so failures are checked by their
 * title and text.
 */
#include "core/config.h"
#include "signin/n8syncbaseinfodialog.h"
#include "testutils.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{
// Every written file must start with this prologue, and it is compared byte for byte.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The id and name share one value. n8path is the share path the dialog has to resolve to a folder.
QJsonObject store(const QString &name, const QString &n8path)
{
    return { { "id", name }, { "name", name }, { "n8path", n8path } };
}

QString sharePath(const QString &name)
{
    return QStringLiteral("\\\\nas\\N8\\") + name;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    // An absent file reads as "<missing>", which can never equal the expected XML, so the
    // comparison fails with a visible value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

// Accepts connections and never answers, so a request stays pending.
class SilentServer : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which url() reads back through serverPort().
    SilentServer() { listen(QHostAddress::LocalHost, 0); }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=n8&a=getpersons")
            .arg(serverPort());
    }
};

class TestN8SyncBaseInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void staffFileByteForByte();
    void productFileEscapesAndParses();
    void everyFailureOfTheRunIsReported();
    void replyShapes_data();
    void replyShapes();
    void refusalOffersRetry();
    void cancelAbortsThePendingRequest();
    void closingDuringAWriteStopsTheWorker();

private:
    // Shop "101" is the one the server grants. refusalOffersRetry passes "999" to get a refusal.
    N8SyncBaseInfoDialog *newDialog(const QJsonArray &stores, const QString &shopId = QStringLiteral("101"));
    // Always returns the 产品 subfolder path, even when withProducts is false and only the store
    // folder was made. That is how B店 ends up with a store folder but no target folder.
    QString storeFolder(const QString &name, bool withProducts = true);
    // Finds dialog widgets by object name. The result is null if no child has that name.
    template <typename T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }

    TestSandbox m_sandbox;
    StandinProcess m_server;
    // A QPointer becomes null once a test deletes the dialog itself, so cleanup's delete then does
    // nothing.
    QPointer<N8SyncBaseInfoDialog> m_dialog;
};

void TestN8SyncBaseInfoDialog::initTestCase()
{
    // Every test talks to this server, so the run stops early if it did not start.
    QVERIFY(m_server.isRunning());
}

void TestN8SyncBaseInfoDialog::init()
{
    m_server.useForConfig();
    Config::uid = QStringLiteral("1001");
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    // Each test starts with no store folders and no files left from an earlier test.
    QDir(Config::mountRoot).removeRecursively();
    // Request counts, such as the two getgoods requests in refusalOffersRetry, then cover only the
    // current test.
    m_server.clearRecords();
}

void TestN8SyncBaseInfoDialog::cleanup()
{
    delete m_dialog;
}

N8SyncBaseInfoDialog *TestN8SyncBaseInfoDialog::newDialog(const QJsonArray &stores, const QString &shopId)
{
    m_dialog = new N8SyncBaseInfoDialog(nullptr);
    m_dialog->stores = stores;
    m_dialog->shopId = shopId;
    // The dialog is shown so that the isVisible checks on its buttons mean something.
    m_dialog->show();
    return m_dialog;
}

QString TestN8SyncBaseInfoDialog::storeFolder(const QString &name, bool withProducts)
{
    const QString folder = Config::mountRoot + QStringLiteral("/N8/") + name;
    QDir().mkpath(withProducts ? folder + QStringLiteral("/产品") : folder);
    return folder + QStringLiteral("/产品");
}

void TestN8SyncBaseInfoDialog::staffFileByteForByte()
{
    ScriptedMessageBoxes boxes;
    const QString folder = storeFolder(QStringLiteral("旗舰店"));
    newDialog({ store(QStringLiteral("旗舰店"), sharePath(QStringLiteral("旗舰店"))) });
    QCOMPARE(child<QLabel>("lb_message")->text(), QStringLiteral("请点击需要同步的数据类型"));
    // Log lines are collected from here on, so the lines logged by the click can be searched.
    const LogCapture log;
    child<QPushButton>("pb_syncpeo")->click();
    // The URL line must be followed directly by the postData line. The token is masked as ******
    // in the log, while the recorded request (checked below) carries the real Config::token.
    const int urlLine
        = LogCapture::find(QStringLiteral("获取需要导入N8的分店员工和产品 url==") + Config::url_shopallpeo);
    QVERIFY2(urlLine >= 0
            && LogCapture::find(QStringLiteral("postData==token=******&shopid=101&uid=1001")) == urlLine + 1,
        qPrintable(log.text()));
    // The label changes inside the click, before any reply arrives, and the cancel button appears
    // for the run.
    QCOMPARE(child<QLabel>("lb_message")->text(), QStringLiteral("正在获取员工信息..."));
    QVERIFY(child<QPushButton>("pb_cancel")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(
        child<QLabel>("lb_message")->text(), QStringLiteral("旗舰店 门店的员工数据导入N8成功！"), 10000);

    // The fields are compared as an ordered list, so both their order and their values must match.
    const auto fields = StandinProcess::fields(m_server.firstRecordFor("n8", "getpersons"));
    QCOMPARE(fields,
        (QList<QPair<QString, QString>> {
            { "token", Config::token }, { "shopid", "101" }, { "uid", "1001" } }));
    QString expected = declaration + QStringLiteral("<nemovg>");
    const QStringList staff { "王晓丽", "陈思远", "刘摄影", "周化妆", "孙调色", "郑初修", "吴精修", "冯设计",
        "韩选片", "秦选片" };
    // Ids run from 3001 to 3010. arg(i + 1, 2, 10, '0') pads to two digits: i = 0 gives "01", so
    // "3001"; i = 9 gives "10", so "3010".
    for (int i = 0; i < staff.size(); ++i)
        expected += QStringLiteral("<Staff><id>30%1</id><name>%2</name></Staff>")
                        .arg(i + 1, 2, 10, QLatin1Char('0'))
                        .arg(staff.at(i));
    expected += QStringLiteral("</nemovg>");
    // The whole file is compared byte for byte, so there is no whitespace or newline between
    // elements.
    QCOMPARE(fileContent(folder + QStringLiteral("/VgStaff.xml")), expected.toUtf8());
    QCOMPARE(child<QProgressBar>("progressBar")->value(), child<QProgressBar>("progressBar")->maximum());
    // For this one-store run the bar ends full at its maximum of 3.
    QCOMPARE(child<QProgressBar>("progressBar")->maximum(), 3);
    QVERIFY(child<QPushButton>("pb_syncpeo")->isVisible());
    QVERIFY(!child<QPushButton>("pb_cancel")->isVisible());
    // A run with no failures raises no message box.
    QVERIFY(boxes.shown().isEmpty());
}

void TestN8SyncBaseInfoDialog::productFileEscapesAndParses()
{
    const QString folder = storeFolder(QStringLiteral("万达店"));
    newDialog({ store(QStringLiteral("万达店"), sharePath(QStringLiteral("万达店"))) });
    child<QPushButton>("pb_syncpro")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        child<QLabel>("lb_message")->text(), QStringLiteral("万达店 门店的产品数据导入N8成功！"), 10000);
    const QByteArray content = fileContent(folder + QStringLiteral("/productList.xml"));
    // The first product is written with width and height 0.
    QVERIFY(content.startsWith((declaration
        + QStringLiteral("<nemovg><product><ID>4001</ID><name>12寸水晶相册</name>"
                         "<width>0</width><height>0</height></product>"))
                                   .toUtf8()));
    // & and angle brackets in names must be written as entities, or the parse below would fail.
    QVERIFY(content.contains(QStringLiteral("<name>相册&amp;摆台套装</name>").toUtf8()));
    QVERIFY(content.contains(QStringLiteral("<name>&lt;精修&gt;单张</name>").toUtf8()));
    QVERIFY(content.endsWith("</product></nemovg>"));
    QVERIFY(!content.contains('\n'));
    // Parsing the file checks that it is well-formed and counts eight product elements.
    QXmlStreamReader reader(content);
    int products = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("product"))
            ++products;
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(products, 8);
    // A product run must not write the staff file.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/VgStaff.xml")));
}

// Five stores each meet a different case. A店 and D店 succeed. B店 has no 产品 folder. C店's path climbs
// out of the share with "..". E店 has a folder standing where its file goes.
void TestN8SyncBaseInfoDialog::everyFailureOfTheRunIsReported()
{
    ScriptedMessageBoxes boxes;
    const QString first = storeFolder(QStringLiteral("A店"));
    storeFolder(QStringLiteral("B店"), false);
    const QString blocked = storeFolder(QStringLiteral("E店"));
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/VgStaff.xml"))); // a folder where the file should go
    const QString last = storeFolder(QStringLiteral("D店"));
    const QString escaping = QStringLiteral("\\\\nas\\N8\\..\\..\\..\\etc");
    newDialog({ store(QStringLiteral("A店"), sharePath(QStringLiteral("A店"))),
        store(QStringLiteral("B店"), sharePath(QStringLiteral("B店"))),
        store(QStringLiteral("C店"), escaping),
        store(QStringLiteral("E店"), sharePath(QStringLiteral("E店"))),
        store(QStringLiteral("D店"), sharePath(QStringLiteral("D店"))) });
    child<QPushButton>("pb_syncpeo")->click();
    // All failures of the run are gathered into one box, shown once after the run.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("温馨提示"));
    const QStringList failures = boxes.shown().first().text.split(QLatin1Char('\n'));
    // The text starts with a newline, so splitting gives an empty first element. After it comes
    // one line per failed store, in store order: B, C, E.
    QCOMPARE(failures.size(), 4);
    QCOMPARE(failures.at(0), QString());
    QCOMPARE(failures.at(1),
        QStringLiteral("B店n8路径错误，写入失败：") + sharePath(QStringLiteral("B店"))
            + QStringLiteral("\\产品"));
    QCOMPARE(
        failures.at(2), QStringLiteral("C店n8路径错误，写入失败：") + escaping + QStringLiteral("\\产品"));
    // Only the start of E店's message is fixed, since the rest is not checked here.
    QVERIFY2(failures.at(3).startsWith(QStringLiteral("E店 文件")), qPrintable(failures.at(3)));
    // The label names only the stores that succeeded, joined by commas.
    QTRY_COMPARE(child<QLabel>("lb_message")->text(), QStringLiteral("A店,D店 门店的员工数据导入N8成功！"));
    QVERIFY(fileContent(first + QStringLiteral("/VgStaff.xml")).startsWith(declaration.toUtf8()));
    QVERIFY(fileContent(last + QStringLiteral("/VgStaff.xml")).startsWith(declaration.toUtf8()));
    QVERIFY(QFileInfo(blocked + QStringLiteral("/VgStaff.xml")).isDir());
    // Hidden files are included, so a failed write into E店 must leave no file of any kind behind.
    QCOMPARE(QDir(blocked).entryList(QDir::Files | QDir::Hidden), QStringList()); // no temporary left behind
}

// Each row gives an HTTP status, a body, the expected label text, the expected box text (empty
// means no box) and the expected file (empty means no file written).
void TestN8SyncBaseInfoDialog::replyShapes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("file");
    const QByteArray head = declaration.toUtf8() + "<nemovg>";
    // A numeric id is written as an empty id element, while the name is kept and escaped.
    QTest::newRow("numeric id") << 200 << QByteArray(R"({"code":"1","persons":[{"id":7,"name":"A&B"}]})")
                                << "X店 门店的员工数据导入N8成功！"
                                << "" << head + "<Staff><id></id><name>A&amp;B</name></Staff></nemovg>";
    QTest::newRow("control characters left out")
        << 200 << QByteArray(R"({"code":"1","persons":[{"id":"7\u0008","name":"A\u000bB\u001b"}]})")
        << "X店 门店的员工数据导入N8成功！"
        << "" << head + "<Staff><id>7</id><name>AB</name></Staff></nemovg>";
    // A reply without persons still writes the file, holding only the root element.
    QTest::newRow("no persons") << 200 << QByteArray(R"({"code":"1"})") << "X店 门店的员工数据导入N8成功！"
                                << "" << head + "</nemovg>";
    // The two parse failures are told apart by the number in the label: 100 when the body is not
    // JSON, 101 when it is JSON but not an object.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "数据格式错误100！"
                              << "" << QByteArray();
    QTest::newRow("not an object") << 200 << QByteArray("[1]") << "数据格式错误101！"
                                   << "" << QByteArray();
    // With code "0", the server's message goes both to the label and to a box.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"无权限"})") << "无权限"
                             << "无权限" << QByteArray();
    // An HTTP error puts the status code on the box's second line.
    QTest::newRow("server error") << 502 << QByteArray("{}") << "网络请求错误！"
                                  << "网络请求错误\n502" << QByteArray();
}

void TestN8SyncBaseInfoDialog::replyShapes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, box);
    QFETCH(QByteArray, file);
    ScriptedMessageBoxes boxes;
    // The canned server answers the dialog's staff request with this row's status and body.
    CannedHttpServer canned(status, body);
    Config::url_shopallpeo = canned.url();
    const QString folder = storeFolder(QStringLiteral("X店"));
    newDialog({ store(QStringLiteral("X店"), sharePath(QStringLiteral("X店"))) });
    child<QPushButton>("pb_syncpeo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lb_message")->text(), message, 10000);
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(boxes.shown().first().text, box);
    // Every failing row leaves the retry button visible and writes no staff file.
    if (file.isEmpty()) {
        QVERIFY(child<QPushButton>("pb_retry")->isVisible());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/VgStaff.xml")));
    } else {
        QCOMPARE(fileContent(folder + QStringLiteral("/VgStaff.xml")), file);
    }
}

void TestN8SyncBaseInfoDialog::refusalOffersRetry()
{
    ScriptedMessageBoxes boxes;
    newDialog({ store(QStringLiteral("X店"), sharePath(QStringLiteral("X店"))) }, QStringLiteral("999"));
    child<QPushButton>("pb_syncpro")->click();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lb_message")->text(), QStringLiteral("没有该门店的权限"), 10000);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(child<QPushButton>("pb_retry")->isVisible());
    QVERIFY(child<QPushButton>("pb_cancel")->isVisible());
    // Retrying sends a second getgoods request. The count reaches 2 only because init cleared the
    // earlier records.
    child<QPushButton>("pb_retry")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.recordsFor("n8", "getgoods").size(), 2, 10000);
    // The second refusal raises a second box.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
}

void TestN8SyncBaseInfoDialog::cancelAbortsThePendingRequest()
{
    ScriptedMessageBoxes boxes;
    SilentServer silent;
    // The configured URL is kept so it can be restored for the second run.
    const QString standinUrl = Config::url_shopallpeo;
    Config::url_shopallpeo = silent.url();
    const QString folder = storeFolder(QStringLiteral("X店"));
    newDialog({ store(QStringLiteral("X店"), sharePath(QStringLiteral("X店"))) });
    child<QPushButton>("pb_syncpeo")->click();
    // The test waits until the silent server has a pending or accepted connection, so the cancel
    // lands on a request still in flight.
    QTRY_VERIFY_WITH_TIMEOUT(
        silent.hasPendingConnections() || !silent.findChildren<QTcpSocket *>().isEmpty(), 10000);
    child<QPushButton>("pb_cancel")->click();
    // The cancel puts the idle text back at once, with no reply needed.
    QCOMPARE(child<QLabel>("lb_message")->text(), QStringLiteral("请点击需要同步的数据类型"));
    QVERIFY(child<QPushButton>("pb_syncpeo")->isVisible());
    expectNothingMore(300);
    // With no box and no staff file after the wait, the aborted request had no further effect.
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/VgStaff.xml")));

    // The dialog is free for the next run.
    Config::url_shopallpeo = standinUrl;
    child<QPushButton>("pb_syncpeo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        child<QLabel>("lb_message")->text(), QStringLiteral("X店 门店的员工数据导入N8成功！"), 10000);
    QVERIFY(QFile::exists(folder + QStringLiteral("/VgStaff.xml")));
}

void TestN8SyncBaseInfoDialog::closingDuringAWriteStopsTheWorker()
{
    storeFolder(QStringLiteral("X店"));
    QJsonArray many;
    // Four hundred copies of the same store keep the worker writing long enough for the dialog to
    // be deleted in the middle of the run.
    for (int i = 0; i < 400; ++i)
        many.append(store(QStringLiteral("X店"), sharePath(QStringLiteral("X店"))));
    newDialog(many);
    child<QPushButton>("pb_syncpeo")->click();
    // A progress value of at least 2 shows the run is under way.
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>("progressBar")->value() >= 2, 10000);
    delete m_dialog; // stops and waits for the worker; nothing reports to the dialog afterwards
    // Waiting lets queued events run, so any late report aimed at the deleted dialog would surface
    // here. cleanup then finds the QPointer null.
    QTest::qWait(100);
}

QTEST_MAIN(TestN8SyncBaseInfoDialog)
#include "tst_n8syncbaseinfodialog.moc"
