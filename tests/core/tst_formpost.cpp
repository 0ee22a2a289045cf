/*
 * Tests the form-body builder and the FormPost helper, which posts URL-encoded bodies through
 * QNetworkAccessManager, judges each reply and logs with secrets masked. Most cases go through
 * postAndJudge: it calls FormPost::send, waits for the reply to finish, then passes it to
 * FormPost::judge. Local test servers answer at the other end, and ScriptedMessageBoxes records
 * any warning box the code shows. The cases share global state: Config fields (the token from
 * initTestCase, order ids, an extra CA file), the FormPost::mostReplyBytes limit and the Qt
 * message handler, so each change to these is undone or overwritten before it can leak into
 * another case.
 */
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "testutils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

namespace
{
// Filled only while captureLog is the installed message handler. It lives for the whole run, so
// logIsMasked clears it before posting.
QStringList capturedLog;
// Drops the message type and context and keeps only the text, so the checks can search one joined
// string.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

// Returns a default-constructed Reply if the request has not finished within 10 seconds.
// isFinished is checked first because the spy is attached after send returns, and a reply that
// failed at once would never emit finished to it.
FormPost::Reply postAndJudge(
    QNetworkAccessManager &manager, const QString &url, const QByteArray &body, const QString &prefix)
{
    // The request label "test" picks the generic log labels. The "test reply:" label passed to
    // judge is the prefix replyLogIsBounded looks for.
    QNetworkReply *reply = FormPost::send(&manager, url, body, QStringLiteral("test"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    // The prefix is put in front of the server's message in the warning box, e.g. the judgement
    // rows expect the prefix followed by the server's message.
    return FormPost::judge(reply, prefix, QStringLiteral("test reply:"));
}

// Gives each call a fresh manager. misbehavingServer uses the other overload instead, so that
// posts share one manager and can reuse a kept-alive connection.
FormPost::Reply postAndJudge(const QString &url, const QByteArray &body, const QString &prefix)
{
    QNetworkAccessManager manager;
    return postAndJudge(manager, url, body, prefix);
}
} // namespace

// Each private slot is one QtTest case. A case with a _data companion runs once per row that the
// companion adds.
class TestFormPost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bodyBuilding();
    void orderBodies_data();
    void orderBodies();
    void valuesReachServerUnchanged_data();
    void valuesReachServerUnchanged();
    void judgement_data();
    void judgement();
    void replyObject_data();
    void replyObject();
    void textOrNumber_data();
    void textOrNumber();
    void arrayAt_data();
    void arrayAt();
    void unreachableServer_data();
    void unreachableServer();
    void misbehavingServer_data();
    void misbehavingServer();
    void oversizedReply_data();
    void oversizedReply();
    void replyLogIsBounded_data();
    void replyLogIsBounded();
    void logIsMasked();
    void maskedUrl_data();
    void maskedUrl();
    void transferErrorLogIsMasked_data();
    void transferErrorLogIsMasked();
    void ownLabels_data();
    void ownLabels();
    void requestLabels_data();
    void requestLabels();
    void extraCaComesOnTopOfTheSystems();

private:
    // Holds the directory that unreachableServer passes to makeLoopbackCertificate for the
    // certificate and key it writes.
    TestSandbox m_sandbox;
};

// Runs before every other slot. Later cases spell out this 32-character token literally in
// expected bodies and check that it never reaches the log.
void TestFormPost::initTestCase()
{
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
}

void TestFormPost::bodyBuilding()
{
    // withToken puts the token first. Each add appends "key=value" in call order, joined by '&'.
    QCOMPARE(FormBody::withToken()
                 .add("shopid", QStringLiteral("12"))
                 .add("uid", QStringLiteral("7"))
                 .toByteArray(),
        QByteArray("token=0123456789abcdef0123456789abcdef&shopid=12&uid=7"));
    // withLeadingAmpersand starts the body with '&', and addToken appends the token wherever it is
    // called, here last.
    QCOMPARE(FormBody::withLeadingAmpersand().add("uid", QStringLiteral("7")).addToken().toByteArray(),
        QByteArray("&uid=7&token=0123456789abcdef0123456789abcdef"));
    // A plain FormBody has neither a leading '&' nor a token until addToken is called.
    QCOMPARE(FormBody().add("username", QStringLiteral("a")).addToken().toByteArray(),
        QByteArray("username=a&token=0123456789abcdef0123456789abcdef"));
}

void TestFormPost::orderBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray token = "token=0123456789abcdef0123456789abcdef";
    // These globals are set inside the data function because orderFields reads them when each row
    // is built, here through toByteArray. For example, order_id 5001 becomes order_photo_id=5001
    // and super_id 9 becomes companyid=9.
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::manager_id = QStringLiteral("1001");
    Config::order_sample_infoid = QStringLiteral("8001");
    QTest::newRow("order fields") << orderFields().toByteArray()
                                  << token
            + "&order_photo_id=5001&shopid=101&companyid=9&order_sample_infoid=8001";
    // Handing orderFields a plain FormBody gives the same fields without the token.
    QTest::newRow("without token")
        << orderFields(FormBody()).toByteArray()
        << QByteArray("order_photo_id=5001&shopid=101&companyid=9&order_sample_infoid=8001");
    QTest::newRow("followed by more")
        << orderFields().add("uid", QStringLiteral("7")).toByteArray()
        << token + "&order_photo_id=5001&shopid=101&companyid=9&order_sample_infoid=8001&uid=7";
    // orderFieldsWithUid adds manager_id as uid between companyid and order_sample_infoid.
    QTest::newRow("with the staff id")
        << orderFieldsWithUid().toByteArray()
        << token + "&order_photo_id=5001&shopid=101&companyid=9&uid=1001&order_sample_infoid=8001";
}

void TestFormPost::orderBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(body, expected);
}

void TestFormPost::valuesReachServerUnchanged_data()
{
    QTest::addColumn<QString>("value");
    // Each row holds characters that carry meaning in a form body. '&' and '=' could split a
    // field, '+' could come back as a space, "%25" could come back as '%'. The empty row checks a
    // field that has no value.
    QTest::newRow("ampersand") << "A&B=1";
    QTest::newRow("plus") << "1+1";
    QTest::newRow("percent") << "100%25";
    QTest::newRow("chinese") << "张三 李四";
    QTest::newRow("mixed") << "王&=+%?#/";
    QTest::newRow("empty") << "";
}

void TestFormPost::valuesReachServerUnchanged()
{
    QFETCH(QString, value);
    StandinProcess server;
    QVERIFY(server.isRunning());
    // The builder converts to QByteArray here, so the same bytes are both sent and compared below.
    const QByteArray body = FormBody::withToken().add("name", value).add("after", QStringLiteral("x"));
    const FormPost::Reply reply = postAndJudge(
        server.baseUrl() + QStringLiteral("/index.php?g=QvzplusKmo&m=standin&a=echo"), body, QString());
    QVERIFY(reply.ok());

    const QList<QJsonObject> records = server.records();
    QCOMPARE(records.size(), 1);
    const auto fields = StandinProcess::fields(records.first());
    // Exactly three fields proves that "A&B=1" and similar values did not split into extra fields.
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0), qMakePair(QStringLiteral("token"), Config::token));
    QCOMPARE(fields.at(1), qMakePair(QStringLiteral("name"), value));
    QCOMPARE(fields.at(2), qMakePair(QStringLiteral("after"), QStringLiteral("x")));
    // The announced Content-Length must equal the encoded byte count. Multi-byte characters make
    // this larger than the character count of the value.
    QCOMPARE(records.first().value(QStringLiteral("contentLength")).toString(), QString::number(body.size()));
    // The server must have received the body byte for byte as it was built.
    QCOMPARE(records.first().value(QStringLiteral("body")).toString().toUtf8(), body);
    // What a body says can be read back from it, as what was sent is looked up after a lost answer.
    QCOMPARE(FormBody::value(body, "name"), std::optional<QString>(value));
    QCOMPARE(FormBody::value(body, "after"), std::optional<QString>(QStringLiteral("x")));
    // "nam" is a prefix of "name" yet gives nullopt, so the lookup matches whole keys only.
    QCOMPARE(FormBody::value(body, "nam"), std::nullopt);
}

void TestFormPost::replyObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isObject");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<QString>("code");

    // isObject is true only when the whole text is a single JSON object, allowing surrounding
    // blanks. isJson is true when parsing reported NoError, so arrays parse but are not objects.
    // Truncated text, trailing rubbish, empty input and a bare string are expected to be parse
    // errors.
    QTest::newRow("object") << QByteArray(R"({"code":"1","message":"ok"})") << true << true << "1";
    QTest::newRow("empty object") << QByteArray("{}") << true << true << "";
    QTest::newRow("object with blanks") << QByteArray(" \n {\"code\":\"0\"} \n") << true << true << "0";
    QTest::newRow("array") << QByteArray("[1,2,3]") << false << true << "";
    QTest::newRow("array of objects") << QByteArray(R"([{"code":"1"}])") << false << true << "";
    QTest::newRow("not json") << QByteArray("<html>502</html>") << false << false << "";
    QTest::newRow("cut short") << QByteArray(R"({"code":"1")") << false << false << "";
    QTest::newRow("object then rubbish") << QByteArray(R"({"code":"1"} x)") << false << false << "";
    QTest::newRow("empty") << QByteArray() << false << false << "";
    QTest::newRow("bare string") << QByteArray(R"("1")") << false << false << "";
}

void TestFormPost::replyObject()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, isObject);
    QFETCH(bool, isJson);
    QFETCH(QString, code);
    QJsonParseError error;
    // Preset to an error so the comparison proves that object() writes NoError on success, rather
    // than leaving the field untouched.
    error.error = QJsonParseError::IllegalValue;
    const std::optional<QJsonObject> object = FormPost::object(body, &error);
    QCOMPARE(object.has_value(), isObject);
    QCOMPARE(error.error == QJsonParseError::NoError, isJson);
    // For non-objects, text is read from an empty object and must give an empty string.
    QCOMPARE(FormPost::text(object.value_or(QJsonObject()), QStringLiteral("code")), code);
    // Without a place for the parse error the answer is the same.
    QCOMPARE(FormPost::object(body).has_value(), isObject);
}

void TestFormPost::textOrNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    // Strings come back as they are, keeping leading zeros as in "007". Numbers are printed
    // without an exponent or trailing zeros: 13800007919 stays whole and 3000.50 becomes "3000.5".
    // Booleans, null, arrays and objects give an empty string.
    QTest::newRow("text") << QByteArray(R"("XP100001")") << "XP100001";
    QTest::newRow("quoted number") << QByteArray(R"("007")") << "007";
    QTest::newRow("whole number") << QByteArray("1") << "1";
    QTest::newRow("zero") << QByteArray("0") << "0";
    QTest::newRow("negative") << QByteArray("-3") << "-3";
    QTest::newRow("phone number") << QByteArray("13800007919") << "13800007919";
    QTest::newRow("fraction") << QByteArray("2.5") << "2.5";
    QTest::newRow("amount with trailing zero") << QByteArray("3000.50") << "3000.5";
    QTest::newRow("true") << QByteArray("true") << "";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("array") << QByteArray("[1]") << "";
    QTest::newRow("object") << QByteArray(R"({"a":1})") << "";
}

void TestFormPost::textOrNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    // Splices the raw JSON value in as the member "key" of a one-member object.
    const QJsonObject object = QJsonDocument::fromJson("{\"key\":" + value + "}").object();
    QVERIFY(object.contains(QStringLiteral("key")));
    QCOMPARE(FormPost::textOrNumber(object, QStringLiteral("key")), text);
    // A key that is absent also gives an empty string, not a null-versus-empty distinction the
    // caller must handle.
    QCOMPARE(FormPost::textOrNumber(object, QStringLiteral("missing")), QString());
}

void TestFormPost::arrayAt_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("size"); // -1: the reply holds no list there
    // The path is order, then ordergoods2. The first step must be an object and the last an array.
    // Any other type at either step, or a missing key, gives nullopt, while an empty array still
    // gives a value of size 0.
    QTest::newRow("list") << QByteArray(R"({"order":{"ordergoods2":[{},{}]}})") << 2;
    QTest::newRow("empty list") << QByteArray(R"({"order":{"ordergoods2":[]}})") << 0;
    QTest::newRow("success alone") << QByteArray(R"({"code":"1"})") << -1;
    QTest::newRow("no list in the object") << QByteArray(R"({"order":{}})") << -1;
    QTest::newRow("list is null") << QByteArray(R"({"order":{"ordergoods2":null}})") << -1;
    QTest::newRow("list is an object") << QByteArray(R"({"order":{"ordergoods2":{}}})") << -1;
    QTest::newRow("outer is a list") << QByteArray(R"({"order":[{"ordergoods2":[]}]})") << -1;
    QTest::newRow("outer is text") << QByteArray(R"({"order":"[]"})") << -1;
}

void TestFormPost::arrayAt()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, size);
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    const std::optional<QJsonArray> list
        = FormPost::arrayAt(object, { QStringLiteral("order"), QStringLiteral("ordergoods2") });
    // Folds nullopt into the -1 that the rows use.
    QCOMPARE(list ? list->size() : -1, size);
}

void TestFormPost::judgement_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("replyBody");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("answerLost");

    // Success needs code to be the string "1", so the number 1 counts as a failure. A failure
    // shows one box made of the prefix and the message, and a message of the wrong type adds
    // nothing. Non-object replies show no box. An HTTP error status shows the status on the second
    // line, and only the 504 row marks the answer as lost.
    QTest::newRow("success") << 200 << QByteArray(R"({"code":"1","message":"ok"})")
                             << int(FormPost::Outcome::Success) << QString() << false;
    QTest::newRow("server failure") << 200 << QByteArray(R"({"code":"0","message":"没有订单"})")
                                    << int(FormPost::Outcome::Failed)
                                    << QStringLiteral("查询订单错误：没有订单") << false;
    QTest::newRow("numeric code is a failure")
        << 200 << QByteArray(R"({"code":1,"message":"数字"})") << int(FormPost::Outcome::Failed)
        << QStringLiteral("查询订单错误：数字") << false;
    QTest::newRow("missing keys") << 200 << QByteArray("{}") << int(FormPost::Outcome::Failed)
                                  << QStringLiteral("查询订单错误：") << false;
    QTest::newRow("message of wrong type")
        << 200 << QByteArray(R"({"code":"2","message":[1]})") << int(FormPost::Outcome::Failed)
        << QStringLiteral("查询订单错误：") << false;
    QTest::newRow("array") << 200 << QByteArray("[1,2,3]") << int(FormPost::Outcome::NotAnObject) << QString()
                           << false;
    QTest::newRow("not json") << 200 << QByteArray("<html>502</html>") << int(FormPost::Outcome::NotAnObject)
                              << QString() << false;
    QTest::newRow("empty body") << 200 << QByteArray() << int(FormPost::Outcome::NotAnObject) << QString()
                                << false;
    QTest::newRow("http 500") << 500 << QByteArray(R"({"code":"1"})") << int(FormPost::Outcome::TransferError)
                              << QStringLiteral("网络请求错误\n500") << false;
    // A gateway that gave up waiting leaves unknown whether the server stored the post.
    QTest::newRow("http 504") << 504 << QByteArray() << int(FormPost::Outcome::TransferError)
                              << QStringLiteral("网络请求错误\n504") << true;
}

void TestFormPost::judgement()
{
    QFETCH(int, status);
    QFETCH(QByteArray, replyBody);
    QFETCH(int, outcome);
    QFETCH(QString, boxText);
    QFETCH(bool, answerLost);

    // Answers the post with the row's status and body.
    CannedHttpServer canned(status, replyBody);
    ScriptedMessageBoxes boxes;
    const FormPost::Reply reply = postAndJudge(
        canned.url(), FormBody::withToken().add("a", QStringLiteral("b")), QStringLiteral("查询订单错误："));
    QCOMPARE(int(reply.outcome), outcome);
    QCOMPARE(reply.answerLost, answerLost);
    // An empty boxText in a row means that no box may be shown at all.
    if (boxText.isEmpty()) {
        QVERIFY(boxes.shown().isEmpty());
    } else {
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(boxes.shown().first().text, boxText);
        // The warning box must offer only the Yes button.
        QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    }
}

void TestFormPost::unreachableServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("cause");
    // Each row names how the server is out of reach; cause is the text expected on the second line
    // of the box.
    QTest::newRow("nobody listening") << "refused"
                                      << "无法连接服务器";
    // A name no resolver accepts (a label past 63 characters): it fails without asking any.
    QTest::newRow("host not found") << "invalid name"
                                    << "找不到服务器";
    QTest::newRow("certificate not trusted") << "self-signed"
                                             << "安全连接失败，服务器证书未通过验证";
}

// A request that never reached the server says why in the second line of its box.
void TestFormPost::unreachableServer()
{
    QFETCH(QString, server);
    QFETCH(QString, cause);
    CannedHttpServer canned(200, R"({"code":"1"})");
    QString url;
    if (server == QLatin1String("refused")) {
        // closedPort supplies a loopback port with nobody listening, so the connection is refused.
        url = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=ordermessage")
                  .arg(closedPort());
    } else if (server == QLatin1String("invalid name")) {
        // 64 characters exceed the 63-character limit for a DNS label, and ".invalid" is a
        // reserved top-level name.
        url = QStringLiteral("http://%1.invalid/index.php").arg(QString(64, QLatin1Char('a')));
    } else {
        QString certificate;
        QString key;
        // The TLS row cannot run without a generated certificate, so it is skipped rather than
        // failed.
        if (!makeLoopbackCertificate(m_sandbox.path(), &certificate, &key))
            QSKIP("no certificate could be made (openssl missing)");
        // The client does not trust this self-signed certificate, so the handshake fails before
        // any request is sent.
        canned.serveTls(certificate, key);
        url = canned.url();
    }
    ScriptedMessageBoxes boxes;
    const FormPost::Reply reply = postAndJudge(url, FormBody::withToken(), QStringLiteral("查询订单错误："));
    QCOMPARE(int(reply.outcome), int(FormPost::Outcome::TransferError));
    // Nothing reached the server: sending again cannot store it twice.
    QVERIFY(!reply.answerLost);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n") + cause);
}

void TestFormPost::misbehavingServer_data()
{
    // answeredBefore is 0 or 1. With 1, a good post goes first on the same manager, so the faulty
    // post travels over a kept-alive connection.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("answeredBefore");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("cause");
    const QString notAgain
        = QStringLiteral("the connection broke after the request went out; it is not sent again");
    const QString timedOut = QStringLiteral("no answer within the time limit");
    const QString broken = QStringLiteral("与服务器的连接中断");
    // The one-second and two-second figures in these texts match the ShortTransferTimeout(1000)
    // and ShortRequestDeadline(2000) set in the test.
    const QString silent = QStringLiteral("服务器 1 秒无应答");
    QTest::newRow("reset, new connection")
        << int(MisbehavingHttpServer::ResetAfterBody) << 0 << notAgain << broken;
    QTest::newRow("reset, kept-alive connection")
        << int(MisbehavingHttpServer::ResetAfterBody) << 1 << notAgain << broken;
    QTest::newRow("silent, new connection") << int(MisbehavingHttpServer::Silent) << 0 << timedOut << silent;
    QTest::newRow("silent, kept-alive connection")
        << int(MisbehavingHttpServer::Silent) << 1 << timedOut << silent;
    // Every drip restarts the transfer timeout: only the deadline from sending ends the wait.
    const QString notWhole = QStringLiteral("the reply was not whole 2000 ms after sending");
    const QString deadline = QStringLiteral("服务器 2 秒内未完成应答");
    QTest::newRow("dripping, new connection")
        << int(MisbehavingHttpServer::Dripping) << 0 << notWhole << deadline;
    QTest::newRow("dripping, kept-alive connection")
        << int(MisbehavingHttpServer::Dripping) << 1 << notWhole << deadline;
}

// A post reaches the server once, and a server that breaks the connection, never answers or
// drips its answer ends it as a transfer error the window reports; the user decides whether to
// send it again.
void TestFormPost::misbehavingServer()
{
    QFETCH(int, fault);
    QFETCH(int, answeredBefore);
    QFETCH(QString, logged);
    QFETCH(QString, cause);
    // These guards shorten the limits only for this case, so the silent rows end after about one
    // second and the dripping rows after about two.
    const ShortTransferTimeout timeout(1000);
    const ShortRequestDeadline deadline(2000);
    const LogCapture log;
    MisbehavingHttpServer server(MisbehavingHttpServer::Fault(fault), answeredBefore);
    ScriptedMessageBoxes boxes;
    QNetworkAccessManager manager;
    const QByteArray body = FormBody::withToken().add("picpath", QStringLiteral("a.jpg,b.jpg"));
    // Warm-up posts must succeed, or the kept-alive rows would not test a reused connection.
    for (int n = 0; n < answeredBefore; ++n)
        QVERIFY(postAndJudge(manager, server.url(), body, QStringLiteral("提交错误：")).ok());
    const FormPost::Reply reply = postAndJudge(manager, server.url(), body, QStringLiteral("提交错误："));
    QCOMPARE(int(reply.outcome), int(FormPost::Outcome::TransferError));
    // The server has the post: it may have stored it.
    QVERIFY(reply.answerLost);
    // arrived counts every request the server saw: the warm-ups plus exactly one faulty post, so
    // nothing was resent on its own.
    QCOMPARE(server.arrived(), answeredBefore + 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n") + cause);
    // The log must give the technical reason, while the box gives the user's wording.
    QVERIFY2(log.text().contains(QStringLiteral("http error: ") + logged), qPrintable(log.text()));
}

namespace
{
// Answers every request with a body of the given size, announcing its length or not (then the
// body runs to the end of the connection).
class LargeReplyServer : public QTcpServer
{
public:
    // Port 0 lets the system choose a free loopback port, which url reads back.
    LargeReplyServer(int bytes, bool announced)
        : m_bytes(bytes)
        , m_announced(announced)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/index.php").arg(serverPort()); }

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(socketDescriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The request may arrive in several reads, so it is collected in a dynamic property of
            // the socket. A negative wholeRequestLength means it is not yet complete.
            const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            // The answered flag keeps later reads on the same socket from writing a second
            // response.
            if (socket->property("answered").toBool() || wholeRequestLength(request) < 0)
                return;
            socket->setProperty("answered", true);
            const QByteArray head = R"({"code":"1","data":")";
            const QByteArray tail = R"("})";
            QByteArray response
                = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (m_announced)
                response += "Content-Length: " + QByteArray::number(m_bytes) + "\r\n";
            // The 20-byte head and the 2-byte tail are counted inside m_bytes, so the body is
            // exactly m_bytes long. For 1048576 that means 1048554 'x' characters.
            response += "\r\n" + head + QByteArray(m_bytes - head.size() - tail.size(), 'x') + tail;
            socket->write(response);
            // Without Content-Length, Connection: close plus the disconnect is what marks the end
            // of the body.
            socket->disconnectFromHost();
        });
        // The socket is parented to the server and is also deleted as soon as the peer
        // disconnects.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    int m_bytes;
    bool m_announced;
};

// Swaps the global reply limit for the life of the guard. The destructor restores it even when a
// failed check returns early from the test.
class SmallReplyBound
{
public:
    explicit SmallReplyBound(qint64 bytes)
        : m_saved(FormPost::mostReplyBytes)
    {
        FormPost::mostReplyBytes = bytes;
    }
    ~SmallReplyBound() { FormPost::mostReplyBytes = m_saved; }

private:
    qint64 m_saved;
};
} // namespace

void TestFormPost::oversizedReply_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("refused");
    // bound is 1048576 bytes. A reply of exactly that size must pass, while one byte more, or 24
    // times as much, must be refused whether or not its length is announced.
    const int bound = 1 << 20;
    QTest::newRow("at the bound") << bound << true << false;
    QTest::newRow("at the bound, length not announced") << bound << false << false;
    QTest::newRow("past the bound") << bound + 1 << true << true;
    QTest::newRow("past the bound, length not announced") << bound + 1 << false << true;
    QTest::newRow("far past the bound") << 24 * bound << true << true;
    QTest::newRow("far past the bound, length not announced") << 24 * bound << false << true;
}

// A reply larger than any the server means to send fails with a word instead of holding the
// window while it is read.
void TestFormPost::oversizedReply()
{
    QFETCH(int, bytes);
    QFETCH(bool, announced);
    QFETCH(bool, refused);
    // Sets the limit to the same 1 MiB that the rows measure against.
    const SmallReplyBound bound(1 << 20);
    LargeReplyServer server(bytes, announced);
    ScriptedMessageBoxes boxes;
    const LogCapture log;
    const FormPost::Reply reply
        = postAndJudge(server.url(), FormBody::withToken(), QStringLiteral("查询订单错误："));
    if (!refused) {
        QVERIFY(reply.ok());
        // The data string is the body minus its 20-byte head and 2-byte tail, hence bytes - 22.
        QCOMPARE(reply.object.value(QStringLiteral("data")).toString().size(), bytes - 22);
        QVERIFY(boxes.shown().isEmpty());
        return;
    }
    QCOMPARE(int(reply.outcome), int(FormPost::Outcome::TransferError));
    // The request did go out before the reply was dropped, so the answer counts as lost.
    QVERIFY(reply.answerLost);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器应答过大（超过 1 MB），已放弃"));
    QVERIFY2(
        log.text().contains(QStringLiteral("http error: the reply grew past 1048576 bytes and was dropped")),
        qPrintable(log.text()));
}

void TestFormPost::replyLogIsBounded_data()
{
    QTest::addColumn<int>("tokenAt"); // where the token stands in the reply's text value
    QTest::newRow("token far from the cut") << 100;
    // The row names place the token before the logging cut, across it, or past it. Every row must
    // leave no 12-character piece of the token in any line.
    QTest::newRow("cut through the token") << 3960;
    QTest::newRow("token past the cut") << 300000;
}

// A large reply is logged by its beginning only, and the cut never leaves part of the token.
void TestFormPost::replyLogIsBounded()
{
    QFETCH(int, tokenAt);
    // A 600000-byte value overwritten with the token at tokenAt, so the reply is far too long to
    // log whole.
    QByteArray value(600000, 'x');
    value.replace(tokenAt, Config::token.size(), Config::token.toLatin1());
    CannedHttpServer canned(200, R"({"code":"1","data":")" + value + R"("})");
    ScriptedMessageBoxes boxes;
    QStringList logged;
    {
        const LogCapture log;
        QVERIFY(postAndJudge(canned.url(), FormBody::withToken(), QString()).ok());
        logged = LogCapture::lines();
    }
    int replyLines = 0;
    for (const QString &line : qAsConst(logged)) {
        // Every captured line must stay under 5000 characters. The failure message shows only the
        // first 200.
        QVERIFY2(line.size() < 5000, qPrintable(line.left(200)));
        // Checking only the first 12 characters also catches a token cut in half by the log limit.
        QVERIFY(!line.contains(Config::token.left(12)));
        // Exactly one line with the judge's "test reply:" label may contain the reply text.
        if (line.startsWith(QStringLiteral("test reply:")) && line.contains(QStringLiteral("xxxxxxxx")))
            ++replyLines;
    }
    QCOMPARE(replyLines, 1);

    // A reply object logged by a window is bound alike.
    QJsonObject object { { QStringLiteral("data"), QString::fromLatin1(value) } };
    // masked applies the same length bound and token removal to an object that is logged directly.
    const QString line = FormPost::masked(object);
    QVERIFY(line.size() < 5000);
    QVERIFY(!line.contains(Config::token.left(12)));
}

void TestFormPost::logIsMasked()
{
    CannedHttpServer canned(200, R"({"code":"1"})");
    // The '&' and the non-ASCII letter make the encoded form differ from the raw text, so both
    // forms are checked below.
    const QString secretPassword = QStringLiteral("pa&ss=wörd");
    const QByteArray body = FormBody()
                                .add("username", QStringLiteral("zhang"))
                                .add("password", secretPassword)
                                .add("number", Config::version)
                                .addToken();
    capturedLog.clear();
    // Enables debug output for the logging categories matched by this rule, so the request lines
    // reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*.debug=true"));
    // The previous handler is put back right after the post, so later cases log as usual.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    // The token appears both in the URL query and in the body, so masking is tested in both
    // places.
    postAndJudge(canned.url() + QStringLiteral("&token=") + Config::token, body, QString());
    qInstallMessageHandler(previous);

    const QString all = capturedLog.join(QLatin1Char('\n'));
    QVERIFY(!all.isEmpty());
    QVERIFY2(!all.contains(Config::token), qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("wörd")));
    QVERIFY(!all.contains(QString::fromUtf8(FormBody::encodeValue(secretPassword))));
    // Under the "test" label the body is logged as "key: value" lines. The password and token
    // values become six asterisks, and so does the token value in the URL.
    QVERIFY(all.contains(QStringLiteral("username: zhang")));
    QVERIFY(all.contains(QStringLiteral("number: ") + Config::version));
    QVERIFY(all.contains(QStringLiteral("password: ******")));
    QVERIFY(all.contains(QStringLiteral("token=******")));
}

void TestFormPost::maskedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("masked");
    // A token value is masked up to the next '&' or the end, wherever it stands in the text,
    // including inside Qt's transfer error text. The last row shows that Config::token itself is
    // masked even without a "token=" key.
    QTest::newRow("token tail") << "https://h/index.php?g=QvzplusKmo&m=order&a=getorderpicmark&token=abc"
                                << "https://h/index.php?g=QvzplusKmo&m=order&a=getorderpicmark&token=******";
    QTest::newRow("no token") << "https://h/index.php?g=QvzplusKmo&m=order&a=ordermessage"
                              << "https://h/index.php?g=QvzplusKmo&m=order&a=ordermessage";
    QTest::newRow("token in middle") << "https://h/x?token=abc&m=1"
                                     << "https://h/x?token=******&m=1";
    QTest::newRow("transfer error text")
        << "Error transferring https://h/index.php?m=order&a=x&token=abc - server replied: Not Found"
        << "Error transferring https://h/index.php?m=order&a=x&token=****** - server replied: Not Found";
    QTest::newRow("the token alone") << "path /0123456789abcdef0123456789abcdef/x"
                                     << "path /******/x";
}

void TestFormPost::maskedUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, masked);
    QCOMPARE(FormPost::maskedUrl(url), masked);
}

void TestFormPost::transferErrorLogIsMasked_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("server replied 404") << 404;
    QTest::newRow("server replied 500") << 500;
    // 0 stands for a closed port rather than an HTTP status.
    QTest::newRow("nobody listening") << 0;
}

void TestFormPost::transferErrorLogIsMasked()
{
    QFETCH(int, status);
    ScriptedMessageBoxes boxes;
    // The canned server is still built for status 0, but only its URL is used otherwise.
    CannedHttpServer canned(status == 0 ? 200 : status, "not found");
    const QString address = status == 0
        ? QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=getorderpicmark")
              .arg(closedPort())
        : canned.url();
    const LogCapture log;
    const FormPost::Reply reply
        = postAndJudge(address + QStringLiteral("&token=") + Config::token, FormBody::withToken(), QString());
    QCOMPARE(int(reply.outcome), int(FormPost::Outcome::TransferError));
    QVERIFY(log.text().contains(QStringLiteral("http error:")));
    QVERIFY2(!log.text().contains(Config::token), qPrintable(log.text()));
}

void TestFormPost::ownLabels_data()
{
    // The row's lines list the labels in the order they are logged. The test treats order 0 as
    // UrlFirst when it picks which label goes with the address.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("address first") << int(FormPost::LogOrder::UrlFirst)
                                   << QStringList { "url==", "postData==" };
    QTest::newRow("body first") << int(FormPost::LogOrder::BodyFirst)
                                << QStringList { "postData=", "url_x=" };
}

void TestFormPost::ownLabels()
{
    QFETCH(int, order);
    QFETCH(QStringList, lines);
    CannedHttpServer canned(200, R"({"code":"1"})");
    const QByteArray body = FormBody()
                                .add("username", QStringLiteral("zhang"))
                                .add("password", QStringLiteral("secret"))
                                .addToken();
    const QString url = canned.url() + QStringLiteral("&token=") + Config::token;
    QStringList logged;
    {
        const LogCapture log;
        QNetworkAccessManager manager;
        // This overload takes the address label, the body label and their order instead of a
        // request name.
        QNetworkReply *reply = FormPost::send(&manager, url, body, lines.at(order == 0 ? 0 : 1),
            lines.at(order == 0 ? 1 : 0), FormPost::LogOrder(order));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        reply->deleteLater();
        logged = LogCapture::lines();
    }
    // Only send runs here and judge is never called, so exactly the two request lines are logged.
    QCOMPARE(logged.size(), 2);
    const QString urlLine = FormPost::maskedUrl(url);
    // With its own labels, the body is logged as a single masked form string rather than as "key:
    // value" lines.
    const QString bodyLine = QStringLiteral("username=zhang&password=******&token=******");
    QCOMPARE(logged.at(0), lines.at(0) + (order == 0 ? urlLine : bodyLine));
    QCOMPARE(logged.at(1), lines.at(1) + (order == 0 ? bodyLine : urlLine));
    QVERIFY(!logged.join(QString()).contains(Config::token));
}

void TestFormPost::requestLabels_data()
{
    // "%1" stands for the masked address, "%2" for the masked body as one string.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("lines");
    // Each request name picks its own labels and order. The body label may be empty, and
    // "postvideoremark" logs nothing. An unlisted name such as searchOrder logs the body as "key:
    // value" lines before the URL.
    QTest::newRow("shop picture path")
        << "homePath" << QStringList { "homePath url:%1", "homePath paras:%2" };
    QTest::newRow("move log") << "move log" << QStringList { "update_img_log==%1", "postData==%2" };
    QTest::newRow("order address") << "req ems" << QStringList { "req ems url:%1", "req ems paras:%2" };
    QTest::newRow("body first") << "order lock" << QStringList { "postData=%2", "url_query_orderstorck=%1" };
    QTest::newRow("two blanks") << "submit2 sum"
                                << QStringList { "submit2 sum url:%1", "submit2 sum  paras:%2" };
    QTest::newRow("capital labels") << "post emsPrint"
                                    << QStringList { "post emsPrint Url:%1", "post emsPrint Paras:%2" };
    QTest::newRow("no body label") << "picture record" << QStringList { "裁剪的接口：%1", "%2" };
    QTest::newRow("not logged") << "postvideoremark" << QStringList {};
    QTest::newRow("without labels of its own")
        << "searchOrder"
        << QStringList { "searchOrder Paras: token: ******\n shopid: 12", "searchOrder Url: %1" };
}

void TestFormPost::requestLabels()
{
    QFETCH(QString, request);
    QFETCH(QStringList, lines);
    CannedHttpServer canned(200, R"({"code":"1"})");
    const QByteArray body = FormBody::withToken().add("shopid", QStringLiteral("12"));
    const QString url = canned.url() + QStringLiteral("&token=") + Config::token;
    QStringList logged;
    {
        const LogCapture log;
        QNetworkAccessManager manager;
        QNetworkReply *reply = FormPost::send(&manager, url, body, request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        reply->deleteLater();
        logged = LogCapture::lines();
    }
    QStringList expected;
    // Fills each expected line with the masked address and body, so the comparison covers the
    // exact text and order.
    for (const QString &line : qAsConst(lines))
        expected.append(QString(line)
                            .replace(QStringLiteral("%1"), FormPost::maskedUrl(url))
                            .replace(QStringLiteral("%2"), QStringLiteral("token=******&shopid=12")));
    QCOMPARE(logged, expected);
    QVERIFY(!logged.join(QString()).contains(Config::token));
}

void TestFormPost::extraCaComesOnTopOfTheSystems()
{
    // Skipped when the list is empty, because the test must show that every system certificate is
    // still trusted alongside the extra one.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    if (system.isEmpty())
        QSKIP("this machine has no system CA certificates");
    // The source directory macro joins with the literal at compile time, giving an absolute path
    // to a single-certificate PEM file.
    const QString file = QStringLiteral(TESTS_SOURCE_DIR "/data/studio-test-ca.pem");
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file);
    QCOMPARE(extra.size(), 1);
    // Set just for building the request and cleared right after, so no later case sees the extra
    // CA.
    Config::extraCaFile = file;
    const QSslConfiguration tls
        = FormPost::request(QStringLiteral("https://studio.example/index.php"), 0).sslConfiguration();
    Config::extraCaFile.clear();

    // Adding a CA must not weaken peer verification.
    QCOMPARE(tls.peerVerifyMode(), QSslSocket::VerifyPeer);
    const QList<QSslCertificate> trusted = tls.caCertificates();
    QVERIFY(trusted.contains(extra.first()));
    for (const QSslCertificate &certificate : system)
        QVERIFY2(trusted.contains(certificate), qPrintable(certificate.subjectDisplayName()));
}

// QTEST_MAIN creates the application and runs the slots in declaration order, which is why
// initTestCase's token is set first. The moc include is needed because Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(TestFormPost)
#include "tst_formpost.moc"
