/*
 * Drives HttpRequest against local test servers and records what it emits, which message boxes it
 * would show and what it logs. Requests start through startNetRequest or httpNetPixmap, and
 * several tests wait on QObject::destroyed because the request deletes itself once its reply is
 * handled; QPointer and signal spies let the test inspect the outcome afterwards. The reply body
 * decides between netSuccessInfo and netErrorInfo. Transport faults and timeouts lead to one
 * warning box with a cause line. A request tied to a window that closed ends without either.
 */
#include "core/config.h"
#include "core/formbody.h"
#include "core/httprequest.h"
#include "testutils.h"

#include <QLabel>
#include <QtTest>

class TestHttpRequest : public QObject
{
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void transferErrorShowsOkBox();
    void transferErrorLogIsMasked();
    void failureGoesWithItsWindow_data();
    void failureGoesWithItsWindow();
    void misbehavingServer_data();
    void misbehavingServer();
    void tokenEndpointAgainstStandin();
    void pictureIntoLabel();
};

// Each row gives a body and whether netSuccessInfo and netErrorInfo are each expected once; a JSON
// array fires neither signal.
void TestHttpRequest::replies_data()
{
    QTest::addColumn<QByteArray>("replyBody");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("error");
    QTest::newRow("object") << QByteArray(R"({"code":"1","data":{"a":1}})") << true << false;
    // The request object does not judge "code": its receivers do.
    QTest::newRow("numeric code") << QByteArray(R"({"code":1})") << true << false;
    QTest::newRow("array") << QByteArray("[1]") << false << false;
    // Qt 5 does not parse a bare value as a document, so it counts as text that is not JSON.
    QTest::newRow("scalar") << QByteArray("42") << false << true;
    QTest::newRow("not json") << QByteArray("Fatal error") << false << true;
}

void TestHttpRequest::replies()
{
    QFETCH(QByteArray, replyBody);
    QFETCH(bool, success);
    QFETCH(bool, error);
    // The server answers with status 200 and the row's body, so only the body varies between rows.
    CannedHttpServer canned(200, replyBody);
    ScriptedMessageBoxes boxes;
    QPointer<HttpRequest> request = HttpRequest::startNetRequest(canned.url(), FormBody::withToken(), true);
    QSignalSpy successSpy(request, &HttpRequest::netSuccessInfo);
    QSignalSpy errorSpy(request, &HttpRequest::netErrorInfo);
    QSignalSpy destroyed(request, &QObject::destroyed);
    // The spies are connected before the wait, and destroyed firing means the request finished and
    // deleted itself, so both counts are final.
    QVERIFY(destroyed.wait(10000));
    QCOMPARE(successSpy.size(), success ? 1 : 0);
    QCOMPARE(errorSpy.size(), error ? 1 : 0);
    // With true as the third argument no row shows a box, not even those ending in netErrorInfo;
    // the tests below pass false and expect one box on failure.
    QVERIFY(boxes.shown().isEmpty());
    // The QPointer turns null once the request object is gone.
    QVERIFY(request.isNull());
}

void TestHttpRequest::transferErrorShowsOkBox()
{
    ScriptedMessageBoxes boxes;
    // Nothing listens on closedPort, so the transfer fails without the server ever receiving the
    // post.
    const QString url = QStringLiteral("http://127.0.0.1:%1/index.php").arg(closedPort());
    HttpRequest *request = HttpRequest::startNetRequest(url, FormBody::withToken(), false);
    QSignalSpy successSpy(request, &HttpRequest::netSuccessInfo);
    QSignalSpy errorSpy(request, &HttpRequest::netErrorInfo);
    // Starts true so the later check fails unless the lambda ran and read false.
    bool answerLost = true;
    // The lambda runs inside the netErrorInfo emission, before the request can delete itself, so
    // answerLost is read from a live object.
    QObject::connect(
        request, &HttpRequest::netErrorInfo, request, [&] { answerLost = request->answerLost(); });
    QVERIFY(errorSpy.wait(10000));
    QCOMPARE(successSpy.size(), 0);
    // Nobody was listening: the post was never stored.
    QVERIFY(!answerLost);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n无法连接服务器"));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestHttpRequest::transferErrorLogIsMasked()
{
    ScriptedMessageBoxes boxes;
    // The token is also put into the request URL, so a log line holding the raw URL would contain
    // it.
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
    CannedHttpServer canned(404, "missing");
    const LogCapture log;
    HttpRequest *request = HttpRequest::startNetRequest(
        canned.url() + QStringLiteral("&token=") + Config::token, FormBody::withToken(), true);
    QSignalSpy errorSpy(request, &HttpRequest::netErrorInfo);
    QVERIFY(errorSpy.wait(10000));
    // The 404 reply must be logged as an http error, but the captured text must not hold the token
    // anywhere; on failure the whole log is printed.
    QVERIFY(log.text().contains(QStringLiteral("http error:")));
    QVERIFY2(!log.text().contains(Config::token), qPrintable(log.text()));
}

void TestHttpRequest::failureGoesWithItsWindow_data()
{
    QTest::addColumn<bool>("windowOpen");
    QTest::newRow("window open") << true;
    QTest::newRow("window closed") << false;
}

// A request's failure is shown while the window that sent it is open, and not at all once it is gone.
void TestHttpRequest::failureGoesWithItsWindow()
{
    QFETCH(bool, windowOpen);
    // The short transfer timeout makes the silent server's failure arrive within the test's wait.
    const ShortTransferTimeout timeout(1500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    ScriptedMessageBoxes boxes;
    auto *window = new QWidget;
    QPointer<HttpRequest> request
        = HttpRequest::startNetRequest(silent.url(), FormBody::withToken(), false, window);
    QSignalSpy errorSpy(request.data(), &HttpRequest::netErrorInfo);
    QSignalSpy destroyed(request.data(), &QObject::destroyed);
    if (!windowOpen) {
        // Deleting the window only after the server has the request makes it close while the
        // request is in flight, not before it starts.
        QTRY_COMPARE_WITH_TIMEOUT(silent.arrived(), 1, 10000);
        delete window;
        window = nullptr;
    }
    // The wait for the server may have let the request end already.
    QVERIFY(!destroyed.isEmpty() || destroyed.wait(10000));
    if (windowOpen) {
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.shown().first().text.startsWith(QStringLiteral("网络请求错误\n")));
    } else {
        QCOMPARE(errorSpy.size(), 0);
        QVERIFY(boxes.shown().isEmpty());
    }
    // In the closed case window is already null, and deleting a null pointer does nothing.
    delete window;
}

void TestHttpRequest::misbehavingServer_data()
{
    // Each fault comes with the cause line the warning box must show after its fixed first line.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("cause");
    QTest::newRow("reset after the body")
        << int(MisbehavingHttpServer::ResetAfterBody) << "与服务器的连接中断";
    QTest::newRow("silent") << int(MisbehavingHttpServer::Silent) << "服务器 1 秒无应答";
    QTest::newRow("dripping") << int(MisbehavingHttpServer::Dripping) << "服务器 2 秒内未完成应答";
}

void TestHttpRequest::misbehavingServer()
{
    QFETCH(int, fault);
    QFETCH(QString, cause);
    // The 1000 ms timeout and 2000 ms deadline keep every fault short; the cause texts carry the
    // matching second counts.
    const ShortTransferTimeout timeout(1000);
    const ShortRequestDeadline deadline(2000);
    // The extra parentheses keep this from being parsed as a function declaration.
    MisbehavingHttpServer server((MisbehavingHttpServer::Fault(fault)));
    ScriptedMessageBoxes boxes;
    QPointer<HttpRequest> request = HttpRequest::startNetRequest(server.url(), FormBody::withToken(), false);
    QSignalSpy successSpy(request, &HttpRequest::netSuccessInfo);
    QSignalSpy errorSpy(request, &HttpRequest::netErrorInfo);
    QSignalSpy destroyed(request, &QObject::destroyed);
    // The receiver asks while the failure is delivered: the server had the post, so it may hold it.
    bool answerLost = false;
    QObject::connect(
        request, &HttpRequest::netErrorInfo, request, [&] { answerLost = request->answerLost(); });
    QVERIFY(destroyed.wait(10000));
    QVERIFY(answerLost);
    // Every fault still lets the post reach the server exactly once, which is why answerLost must
    // be true.
    QCOMPARE(server.arrived(), 1);
    QCOMPARE(successSpy.size(), 0);
    QCOMPARE(errorSpy.size(), 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n") + cause);
}

void TestHttpRequest::tokenEndpointAgainstStandin()
{
    // The sandbox and the separate server process last for the whole test; after useForConfig,
    // Config::url_get_imgMarks must reach that process, as the one record checked below shows.
    TestSandbox sandbox;
    StandinProcess server;
    QVERIFY(server.isRunning());
    server.useForConfig();
    // An unknown route answers with a failure object, which still arrives as an object.
    HttpRequest *request
        = HttpRequest::startNetRequest(Config::url_get_imgMarks, FormBody::withToken(), false);
    QSignalSpy successSpy(request, &HttpRequest::netSuccessInfo);
    QVERIFY(successSpy.wait(10000));
    // The first argument of the first emission is the parsed reply; its code is the string "0",
    // not a number.
    const QJsonObject reply = successSpy.first().first().toJsonObject();
    QCOMPARE(reply.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    QVERIFY(!reply.value(QStringLiteral("message")).toString().isEmpty());
    // Exactly one record is filed under the "order" and "getorderpicmark" keys, and its query must
    // carry the configured token.
    const QList<QJsonObject> records
        = server.recordsFor(QStringLiteral("order"), QStringLiteral("getorderpicmark"));
    QCOMPARE(records.size(), 1);
    QVERIFY(records.first()
                .value(QStringLiteral("query"))
                .toString()
                .contains(QStringLiteral("token=") + Config::token));
}

void TestHttpRequest::pictureIntoLabel()
{
    // An 8 x 6 PNG built in memory is the reply body, so the label's pixmap size shows whether the
    // picture was decoded and set.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    CannedHttpServer canned(200, png);

    QLabel label;
    HttpRequest *request = HttpRequest::httpNetPixmap(canned.url(), &label);
    QSignalSpy destroyed(request, &QObject::destroyed);
    QVERIFY(destroyed.wait(10000));
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(8, 6));

    // A label that closed while the picture was on its way is left alone.
    auto *gone = new QLabel;
    request = HttpRequest::httpNetPixmap(canned.url(), gone);
    QSignalSpy destroyedToo(request, &QObject::destroyed);
    // The label is deleted right after the request starts; the request must still end and delete
    // itself.
    delete gone;
    QVERIFY(destroyedToo.wait(10000));
}

QTEST_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
