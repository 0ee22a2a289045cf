/*
 * Drives the Login window against a local server process that records every request, and an
 * in-memory credential store. The tests cover empty fields, the sign-in body and its log lines,
 * the update check, refused and failed sign-ins, the account file, remembering passwords,
 * prefilling, and which URLs an update reply may open. initTestCase installs the memory store as
 * the current CredentialStore and routes URL schemes to UrlRecorder. init resets the global Config
 * fields, the account file, the store, the recorder and the server's records before each test, and
 * cleanup deletes any desk windows left open. signIn is the shared path that fills in the form and
 * submits it.
 */
#include "core/config.h"
#include "deskfinder.h"
#include "memorycredentialstore.h"
#include "signin/accountfile.h"
#include "signin/login.h"
#include "testutils.h"

#include <QCheckBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{
// Credentials used by every successful sign-in; the server must accept this pair.
const QString demoUser = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("xuanpian2024");

// Writes each string with QDataStream, the form Login reads the account file in. A failed QVERIFY
// here only returns from this helper, so the calling test then fails on its own checks.
void writeStreamFile(const QString &path, const QStringList &strings)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    // A fixed stream version keeps the byte layout independent of the Qt version in use.
    stream.setVersion(QDataStream::Qt_4_4);
    for (const QString &text : strings)
        stream << text;
}
} // namespace

// Stands in for the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // Recorded instead of launched, so tests can see exactly which URLs Login asked the desktop to
    // open.
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFieldsSendNothing_data();
    void emptyFieldsSendNothing();
    void signInBodyCarriesTokenLast();
    void versionCheckBody_data();
    void versionCheckBody();
    void refusedSignInClearsOnlyPassword();
    void transportErrorShowsStatus_data();
    void transportErrorShowsStatus();
    void accountFileHoldsOnlyTheName();
    void rememberOrForget_data();
    void rememberOrForget();
    void remembersWhatWasSent_data();
    void remembersWhatWasSent();
    void prefillFromAccount_data();
    void prefillFromAccount();
    void versionReplyOpensOnlyWebPages_data();
    void versionReplyOpensOnlyWebPages();
    void programKeepsRunningIntoTheDesk();

private:
    // Creates a shown Login, fills in the demo account, sets the remember box and clicks OK; the
    // caller owns the returned window.
    Login *signIn(bool remember);

    TestSandbox m_sandbox;
    // Each test reads the requests this process received, looked up by module and action name.
    StandinProcess m_server;
    // Ownership passes to CredentialStore in initTestCase; this raw pointer lets tests seed,
    // inspect and make the store refuse.
    MemoryCredentialStore *m_store = nullptr;
    UrlRecorder m_browser;
};

void TestLogin::initTestCase()
{
    // Every test depends on this process, so the whole run stops at once if it failed to start.
    QVERIFY(m_server.isRunning());
    auto store = std::make_unique<MemoryCredentialStore>();
    // The pointer is taken before the move, because afterwards the unique_ptr is empty.
    m_store = store.get();
    CredentialStore::setCurrent(std::move(store));
    // file, javascript and ftp are routed as well, so an attempt to open one of them is recorded
    // instead of reaching the real desktop.
    for (const char *scheme : { "http", "https", "file", "javascript", "ftp" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void TestLogin::init()
{
    m_server.useForConfig();
    // versionCheckBody replaces both values to make Login treat the server in use as the test
    // server.
    Config::testServerUrl = QStringLiteral("https://test.xuanpian.example.com");
    Config::testServerMarker = QStringLiteral("https://test");
    // Config is global and a sign-in fills these fields, so clearing them stops one test's results
    // from satisfying the next test's checks.
    Config::uid.clear();
    Config::names.clear();
    Config::ids.clear();
    Config::shop_id.clear();
    QFile::remove(AccountFile::path());
    // The store object lives across tests, so its contents and refusing flag are reset here.
    m_store->passwords.clear();
    m_store->refusing = false;
    m_browser.opened.clear();
    m_server.clearRecords();
}

void TestLogin::cleanup()
{
    // Desks are top-level windows that no test owns; deleting them lets each test start its
    // openDesks count from zero.
    closeDesks();
}

Login *TestLogin::signIn(bool remember)
{
    auto *login = new Login(nullptr);
    // With WA_DeleteOnClose off, Login closing itself cannot delete an object that the caller's
    // unique_ptr will also delete.
    login->setAttribute(Qt::WA_DeleteOnClose, false);
    login->show();
    login->findChild<QLineEdit *>(QStringLiteral("username"))->setText(demoUser);
    login->findChild<QLineEdit *>(QStringLiteral("password"))->setText(demoPassword);
    login->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(remember);
    // The click sends the request and returns before the answer arrives, so callers wait for its
    // effects with QTRY.
    login->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    return login;
}

void TestLogin::emptyFieldsSendNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no user name") << ""
                                  << "pw"
                                  << "未输入用户名";
    QTest::newRow("no password") << "demo"
                                 << ""
                                 << "未输入密码";
}

void TestLogin::emptyFieldsSendNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // Collects the message boxes Login raises during this test.
    ScriptedMessageBoxes boxes;
    Login login(nullptr);
    login.findChild<QLineEdit *>(QStringLiteral("username"))->setText(user);
    login.findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
    login.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // Exactly one warning with an Ok button is expected; nothing may reach the server.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, message);
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    expectNothingMore();
    QVERIFY(m_server.recordsFor(QStringLiteral("loginnew"), QStringLiteral("do_login")).isEmpty());
}

void TestLogin::signInBodyCarriesTokenLast()
{
    ScriptedMessageBoxes boxes;
    const LogCapture log;
    // When signIn returns, the request has already been logged and sent, while the answer is still
    // pending.
    std::unique_ptr<Login> login(signIn(false));
    // The request's own log labels, address first, secrets masked.
    const int urlLine = LogCapture::find(QStringLiteral("url==") + Config::url_login_new);
    const int bodyLine = LogCapture::find(QStringLiteral("postData==username=") + demoUser
        + QStringLiteral("&password=******&version=") + Config::version + QStringLiteral("&token=******"));
    // The address line must come first, and the real password may not appear anywhere in the log.
    QVERIFY2(urlLine >= 0 && bodyLine > urlLine, qPrintable(log.text()));
    QVERIFY(!log.text().contains(demoPassword));
    // The title shows that a request is in flight before the answer comes.
    QCOMPARE(login->windowTitle(), QStringLiteral("正在登录..."));
    QTRY_COMPARE_WITH_TIMEOUT(openDesks().size(), 1, 10000);

    const auto records = m_server.recordsFor(QStringLiteral("loginnew"), QStringLiteral("do_login"));
    QCOMPARE(records.size(), 1);
    // Order is checked, not just presence: token must be the last of four fields.
    QCOMPARE(StandinProcess::fieldNames(records.first()),
        (QStringList { "username", "password", "version", "token" }));
    QCOMPARE(StandinProcess::fieldValue(records.first(), QStringLiteral("username")), demoUser);
    QCOMPARE(StandinProcess::fieldValue(records.first(), QStringLiteral("password")), demoPassword);
    QCOMPARE(StandinProcess::fieldValue(records.first(), QStringLiteral("version")), QStringLiteral("1.7.8"));
    QCOMPARE(StandinProcess::fieldValue(records.first(), QStringLiteral("token")), Config::token);
    // The declared Content-Length must equal the body's size in UTF-8 bytes, not its character
    // count.
    QCOMPARE(records.first().value(QStringLiteral("contentLength")).toString(),
        QString::number(records.first().value(QStringLiteral("body")).toString().toUtf8().size()));

    // On success Login hides itself and exactly one visible desk appears, which deletes itself
    // when closed.
    QVERIFY(!login->isVisible());
    QVERIFY(openDesks().first()->isVisible());
    QVERIFY(openDesks().first()->testAttribute(Qt::WA_DeleteOnClose));
    // These values come from the server's answer to the sign-in, which init cleared beforehand.
    QCOMPARE(Config::uid, QStringLiteral("1001"));
    QCOMPARE(Config::names, (QStringList { "旗舰店", "万达店", "江北店", "大图精修店" }));
    QCOMPARE(Config::ids, (QStringList { "101", "102", "103", "3169" }));
    QVERIFY(Config::isOpenN8);
    QVERIFY(boxes.shown().isEmpty());
}

void TestLogin::versionCheckBody_data()
{
    QTest::addColumn<bool>("testServer");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("production") << false << QStringList { "type", "systemtype", "number", "token" };
    QTest::newRow("test server") << true << QStringList { "type", "systemtype", "test", "number", "token" };
}

void TestLogin::versionCheckBody()
{
    QFETCH(bool, testServer);
    QFETCH(QStringList, names);
    // Pointing testServerUrl at this server with a matching marker makes Login show ceshiLb and
    // add test=1 to the update check.
    if (testServer) {
        Config::testServerUrl = m_server.baseUrl();
        Config::testServerMarker = QStringLiteral("http://127");
    }
    Login login(nullptr);
    QCOMPARE(login.findChild<QLabel *>(QStringLiteral("ceshiLb"))->isVisibleTo(&login), testServer);
    QCOMPARE(login.findChild<QLabel *>(QStringLiteral("lb_version"))->text(),
        QStringLiteral("影楼软件-选片系统 1.7.8"));
    // Login sends the update check from its constructor, with no click needed.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_server.recordsFor(QStringLiteral("Version"), QStringLiteral("check_update")).size(), 1, 10000);
    const QJsonObject record
        = m_server.firstRecordFor(QStringLiteral("Version"), QStringLiteral("check_update"));
    QCOMPARE(StandinProcess::fieldNames(record), names);
    QCOMPARE(StandinProcess::fieldValue(record, QStringLiteral("type")), QStringLiteral("qvzChoosePhoto"));
    QCOMPARE(StandinProcess::fieldValue(record, QStringLiteral("systemtype")), QStringLiteral("mac"));
    QCOMPARE(StandinProcess::fieldValue(record, QStringLiteral("number")), QStringLiteral("1.7.8"));
    if (testServer)
        QCOMPARE(StandinProcess::fieldValue(record, QStringLiteral("test")), QStringLiteral("1"));
    expectNothingMore(100);
    QVERIFY(m_browser.opened.isEmpty()); // the stand-in knows no newer version
}

void TestLogin::refusedSignInClearsOnlyPassword()
{
    ScriptedMessageBoxes boxes;
    Login login(nullptr);
    // The spaces show that the name is sent exactly as typed and is left unchanged in the field
    // after the refusal.
    login.findChild<QLineEdit *>(QStringLiteral("username"))->setText(QStringLiteral("  demo "));
    login.findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("wrong"));
    login.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("用户名或密码错误"));
    QCOMPARE(StandinProcess::fieldValue(
                 m_server.firstRecordFor(QStringLiteral("loginnew"), QStringLiteral("do_login")),
                 QStringLiteral("username")),
        QStringLiteral("  demo "));
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("username"))->text(), QStringLiteral("  demo "));
    // A refusal empties only the password field; the name stays for the next try.
    QVERIFY(login.findChild<QLineEdit *>(QStringLiteral("password"))->text().isEmpty());
    QCOMPARE(login.windowTitle(), QStringLiteral("登录"));
    // Title and button return to their idle state, so the user can try again.
    QVERIFY(login.findChild<QPushButton *>(QStringLiteral("okButton"))->isEnabled());
    QVERIFY(openDesks().isEmpty());
}

void TestLogin::transportErrorShowsStatus_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("cause");
    QTest::newRow("nobody listening") << false << "无法连接服务器";
    QTest::newRow("never answered") << true << "服务器 2 秒无应答";
}

void TestLogin::transportErrorShowsStatus()
{
    QFETCH(bool, silent);
    QFETCH(QString, cause);
    ScriptedMessageBoxes boxes;
    // Shortens the transfer timeout to 2000 ms, so the silent case fails well within the 10 s
    // wait; the expected text names the same two seconds.
    const ShortTransferTimeout timeout(2000);
    MisbehavingHttpServer server(MisbehavingHttpServer::Silent);
    Login login(nullptr);
    // A closed port yields a refused connection; in the silent case this is replaced by the server
    // that never answers.
    Config::url_login_new = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=loginnew&a=do_login")
                                .arg(closedPort());
    if (silent)
        Config::url_login_new = server.url();
    login.findChild<QLineEdit *>(QStringLiteral("username"))->setText(demoUser);
    login.findChild<QLineEdit *>(QStringLiteral("password"))->setText(demoPassword);
    login.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n") + cause);
    // Unlike a refusal, a transport error keeps the typed password, so a retry needs no retyping.
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("password"))->text(), demoPassword);
    QCOMPARE(login.windowTitle(), QStringLiteral("登录"));
    QVERIFY(login.findChild<QPushButton *>(QStringLiteral("okButton"))->isEnabled());
    // The request should reach the silent server once, and never reach it when the closed port was
    // used.
    QCOMPARE(server.arrived(), silent ? 1 : 0);
}

void TestLogin::accountFileHoldsOnlyTheName()
{
    std::unique_ptr<Login> login(signIn(true));
    QTRY_COMPARE_WITH_TIMEOUT(openDesks().size(), 1, 10000);
    QFile file(AccountFile::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole content is compared, so any password or flag written after the name would fail the
    // test.
    QCOMPARE(file.readAll(),
        QByteArray::fromHex("00000008"
                            "0064"
                            "0065"
                            "006d"
                            "006f"));
    // The path must lie under the sandbox, so the test never touches a real user's file.
    QCOMPARE(AccountFile::path(),
        QDir(m_sandbox.path()).filePath(QStringLiteral("home/Desktop/.user_select.dat")));
}

void TestLogin::rememberOrForget_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

void TestLogin::rememberOrForget()
{
    QFETCH(bool, remember);
    // An older password for demo shows that a ticked sign-in overwrites it and an unticked one
    // removes it; the other user's entry must survive in both cases.
    m_store->passwords.insert(demoUser, QStringLiteral("older password"));
    m_store->passwords.insert(QStringLiteral("someone else"), QStringLiteral("kept"));
    std::unique_ptr<Login> login(signIn(remember));
    QTRY_COMPARE_WITH_TIMEOUT(openDesks().size(), 1, 10000);
    QCOMPARE(m_store->passwords.contains(demoUser), remember);
    if (remember)
        QCOMPARE(m_store->passwords.value(demoUser), demoPassword);
    QCOMPARE(m_store->passwords.value(QStringLiteral("someone else")), QStringLiteral("kept"));
    QFile file(AccountFile::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Checked both as UTF-8 and as raw UTF-16 bytes in host order, so neither encoding of the
    // password may be in the file.
    QVERIFY(!content.contains(demoPassword.toUtf8()));
    QVERIFY(!content.contains(QByteArray::fromRawData(
        reinterpret_cast<const char *>(demoPassword.utf16()), demoPassword.size() * 2)));

    // The next start fills in what was remembered.
    Login next(nullptr);
    // A fresh Login fills in the name in both cases, but the password and tick only when they were
    // remembered.
    QCOMPARE(next.findChild<QLineEdit *>(QStringLiteral("username"))->text(), demoUser);
    QCOMPARE(
        next.findChild<QLineEdit *>(QStringLiteral("password"))->text(), remember ? demoPassword : QString());
    QCOMPARE(next.findChild<QCheckBox *>(QStringLiteral("checkBox"))->isChecked(), remember);
}

void TestLogin::remembersWhatWasSent_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

// The fields are changed while the sign-in answer is on its way: what is remembered is the account
// that signed in.
void TestLogin::remembersWhatWasSent()
{
    QFETCH(bool, remember);
    m_store->passwords.insert(demoUser, QStringLiteral("older password"));
    m_store->passwords.insert(QStringLiteral("viewer"), QStringLiteral("kept"));
    // Holding the answer for 1500 ms leaves time to change the fields before the reply is handled.
    QVERIFY(m_server.holdAnswers(QStringLiteral("loginnew"), QStringLiteral("do_login"), 1500));
    std::unique_ptr<Login> login(signIn(remember));
    login->findChild<QLineEdit *>(QStringLiteral("username"))->setText(QStringLiteral("viewer"));
    login->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("typo"));
    QTRY_COMPARE_WITH_TIMEOUT(openDesks().size(), 1, 10000);
    // A zero hold restores prompt answers for the tests that follow.
    QVERIFY(m_server.holdAnswers(QStringLiteral("loginnew"), QStringLiteral("do_login"), 0));
    QCOMPARE(Config::uid, QStringLiteral("1001"));
    // Both the account file and the store follow the account that was sent, not the viewer name
    // and typo typed in afterwards.
    QCOMPARE(AccountFile::read(AccountFile::path()).userName, demoUser);
    QCOMPARE(m_store->passwords.contains(demoUser), remember);
    if (remember)
        QCOMPARE(m_store->passwords.value(demoUser), demoPassword);
    QCOMPARE(m_store->passwords.value(QStringLiteral("viewer")), QStringLiteral("kept"));
}

void TestLogin::prefillFromAccount_data()
{
    QTest::addColumn<QStringList>("fileStrings"); // empty list: no file; "<empty>": an empty file
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ticked");
    // Base64 of the text the old-file row expects back in the password field.
    const QString legacy = QString::fromLatin1(QByteArray("secret").toBase64());
    // The rows set out the precedence: a non-empty password in the file wins; an empty one falls
    // back to the store; and an empty or refusing store leaves the password empty and the box
    // unticked.
    QTest::newRow("no file") << QStringList() << "pw" << false << ""
                             << "" << false;
    QTest::newRow("empty file") << QStringList { "<empty>" } << "pw" << false << ""
                                << "" << false;
    QTest::newRow("name, store holds password") << QStringList { "demo" } << "pw" << false << "demo"
                                                << "pw" << true;
    QTest::newRow("name, store holds nothing") << QStringList { "demo" } << "" << false << "demo"
                                               << "" << false;
    QTest::newRow("name, store refuses") << QStringList { "demo" } << "pw" << true << "demo"
                                         << "" << false;
    QTest::newRow("old file with password") << QStringList { "demo", legacy } << "" << false << "demo"
                                            << "secret" << true;
    QTest::newRow("old file, empty password") << QStringList { "demo", "" } << "pw" << false << "demo"
                                              << "pw" << true;
}

void TestLogin::prefillFromAccount()
{
    QFETCH(QStringList, fileStrings);
    QFETCH(QString, stored);
    QFETCH(bool, refusing);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, ticked);
    // "<empty>" creates a zero-byte file, any other non-empty list is written as strings, and an
    // empty list leaves no file, since init removed it.
    if (fileStrings == QStringList { QStringLiteral("<empty>") }) {
        QFile file(AccountFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!fileStrings.isEmpty()) {
        writeStreamFile(AccountFile::path(), fileStrings);
    }
    // An empty stored value inserts nothing for demo, so the store has no entry to answer with.
    if (!stored.isEmpty())
        m_store->passwords.insert(demoUser, stored);
    m_store->refusing = refusing;
    // Prefilling happens in the constructor, and the memory store answers at once, so the fields
    // can be checked straight away.
    Login login(nullptr);
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("username"))->text(), user);
    QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("password"))->text(), password);
    QCOMPARE(login.findChild<QCheckBox *>(QStringLiteral("checkBox"))->isChecked(), ticked);
}

void TestLogin::versionReplyOpensOnlyWebPages_data()
{
    QTest::addColumn<QJsonValue>("path");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("opened");
    // Only code "1" with an http or https string opens a page; other schemes, a bare path, an
    // empty string and a number are all ignored.
    QTest::newRow("https") << QJsonValue("https://xuanpian.example.com/download/") << "1" << true;
    QTest::newRow("http") << QJsonValue("http://xuanpian.example.com/d") << "1" << true;
    QTest::newRow("not code 1") << QJsonValue("https://xuanpian.example.com/download/") << "0" << false;
    QTest::newRow("file") << QJsonValue("file:///etc/passwd") << "1" << false;
    QTest::newRow("javascript") << QJsonValue("javascript:alert(1)") << "1" << false;
    QTest::newRow("plain path") << QJsonValue("/usr/bin/xterm") << "1" << false;
    QTest::newRow("empty") << QJsonValue("") << "1" << false;
    QTest::newRow("number") << QJsonValue(5) << "1" << false;
}

void TestLogin::versionReplyOpensOnlyWebPages()
{
    QFETCH(QJsonValue, path);
    QFETCH(QString, code);
    QFETCH(bool, opened);
    Login login(nullptr);
    QTest::qWait(200); // the stand-in's own answer (no newer version) comes and goes first
    // Cleared after the wait, so only the reply injected below is counted.
    m_browser.opened.clear();
    const QJsonObject reply { { "code", code }, { "data", QJsonObject { { "path", path } } } };
    // The slot is called by name through the meta-object, so it must stay invokable as
    // httpCheckUpdateJson taking a QJsonObject; otherwise invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(&login, "httpCheckUpdateJson", Q_ARG(QJsonObject, reply)));
    // The count is checked straight after the call, so the open must happen synchronously inside
    // the handler.
    QCOMPARE(m_browser.opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_browser.opened.first().toString(), path.toString());
}

void TestLogin::programKeepsRunningIntoTheDesk()
{
    ScriptedMessageBoxes boxes;
    std::unique_ptr<Login> login;
    // Deferred until exec below is running, so that everything the sign-in triggers happens inside
    // this event loop.
    QTimer::singleShot(0, this, [&] { login.reset(signIn(false)); });
    QTimer poll;
    // Once a visible desk exists, this exits with 42 after 300 ms; the delay lets a quit caused by
    // the sign-in window closing end the loop first, with 0.
    connect(&poll, &QTimer::timeout, this, [&poll] {
        if (!openDesks().isEmpty() && openDesks().first()->isVisible())
            QTimer::singleShot(300, &poll, [] { QCoreApplication::exit(42); });
    });
    poll.setSingleShot(false);
    // Polls every 50 ms; each hit schedules another exit, but only the first one to fire ends
    // exec.
    poll.start(50);
    // Tied to the poll: an exit left pending would end the event loops of the tests that follow.
    QTimer::singleShot(10000, &poll, [] { QCoreApplication::exit(1); });
    // An exit code of 0 would mean the program quit when the sign-in window closed.
    QCOMPARE(QCoreApplication::exec(), 42);
}

// A full application object is needed because Login and the desks are widgets.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
