/*
 * Checks PostGuard, which keeps a window open while a post held for that window is still
 * unanswered. The tests send real posts to a local test server that holds back its answers to the
 * image-marks address for 1500 ms, so every close attempt lands while the post is on its way. A
 * held post makes both close and Escape fail with one closeRefused and a tool tip, and no message
 * box; once the reply has been handled, the window closes normally. Failed posts, posts held for
 * child widgets, posts that are not held, and PostGuard::done for windows that accept or reject
 * themselves are covered as well.
 */
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/postguard.h"
#include "testutils.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace
{
// How a user tries to close a window.
enum Way { CloseButton, Escape };

// close() stands for the close button, and its bool result is checked directly elsewhere; Escape
// goes through QDialog's own key handling.
void tryToClose(QDialog *window, int way)
{
    if (way == CloseButton)
        window->close();
    else
        QTest::keyClick(window, Qt::Key_Escape);
}

QDialog *openWindow()
{
    // WA_DeleteOnClose lets the tests tell by a QPointer turning null that a close really went
    // through.
    auto *window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
} // namespace

class TestPostGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closingWaitsForTheAnswer_data();
    void closingWaitsForTheAnswer();
    void replySlotMayCloseTheWindow();
    void requestObjectIsHeldLikeAManager();
    void failedPostReleasesTheWindow();
    void postsOfAChildWidgetHoldItsWindow();
    void windowWithoutHeldPostsClosesAtOnce();
    void doneWaitsForTheAnswer_data();
    void doneWaitsForTheAnswer();

private:
    // Sends a post through a manager of the window's own, as the windows do; `slot` sees the reply.
    QNetworkAccessManager *post(QWidget *window, std::function<void(QNetworkReply *)> slot = nullptr);

    TestSandbox m_sandbox;
    StandinProcess m_server;
    // Rebuilt in every init, so each test starts with an empty list of shown boxes.
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    // A QPointer, so cleanup can delete a window a test left open and does nothing when the window
    // is already gone.
    QPointer<QDialog> m_window;
};

void TestPostGuard::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestPostGuard::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    // Answers are held 1500 ms so a close tried right after sending still finds the post
    // unanswered; cleanup sets the hold back to 0.
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 1500));
}

void TestPostGuard::cleanup()
{
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 0));
    // Deleting a null pointer does nothing, so windows that already closed need no special case.
    delete m_window.data();
    QToolTip::hideText();
    m_boxes.reset();
}

QNetworkAccessManager *TestPostGuard::post(QWidget *window, std::function<void(QNetworkReply *)> slot)
{
    // The manager is a child of the window, so deleting the window takes the manager and its
    // unfinished reply with it.
    auto *manager = new QNetworkAccessManager(window);
    // The window is the context of this connection, so once the window is gone the slot is no
    // longer called; windowWithoutHeldPostsClosesAtOnce relies on that.
    QObject::connect(manager, &QNetworkAccessManager::finished, window, [slot](QNetworkReply *reply) {
        // deleteLater only queues the deletion, so a slot that closes the window still gets a live
        // reply.
        reply->deleteLater();
        if (slot)
            slot(reply);
    });
    // Connected after the reply handler, so it runs second; the manager removes itself after its
    // one reply.
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    FormPost::send(manager, Config::url_post_imgMarks, FormBody::withToken(), QStringLiteral("guarded"));
    return manager;
}

void TestPostGuard::closingWaitsForTheAnswer_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("close button") << int(CloseButton);
    QTest::newRow("Escape") << int(Escape);
}

void TestPostGuard::closingWaitsForTheAnswer()
{
    QFETCH(int, way);
    m_window = openWindow();
    int answers = 0;
    // The manager that post returned is what gets held, as the windows hold their own managers.
    PostGuard::hold(m_window, post(m_window, [&answers](QNetworkReply *) { ++answers; }));
    QSignalSpy refused(PostGuard::of(m_window), &PostGuard::closeRefused);

    tryToClose(m_window, way);
    QVERIFY(!m_window.isNull());
    QVERIFY(m_window->isVisible());
    QCOMPARE(refused.size(), 1);
    // The refusal is shown as a tool tip carrying defaultWord, and no message box is raised.
    QCOMPARE(QToolTip::text(), PostGuard::defaultWord);
    QVERIFY(m_boxes->shown().isEmpty());

    // The answer still reaches the window; then it closes as asked.
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    // Once the held manager has had its reply, the guard is no longer busy.
    QVERIFY(!PostGuard::of(m_window)->isBusy());
    tryToClose(m_window, way);
    QTRY_VERIFY(m_window.isNull());
    // The second attempt went through without another refusal.
    QCOMPARE(refused.size(), 1);
    // Exactly one post reached the server, so the refused close caused no resend.
    QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
}

void TestPostGuard::replySlotMayCloseTheWindow()
{
    m_window = openWindow();
    QDialog *window = m_window;
    // The reply slot itself closes the window, and m_window becoming null shows that close from
    // inside the reply handling is let through.
    PostGuard::hold(window, post(window, [window](QNetworkReply *) { window->close(); }));
    QVERIFY(!window->close());
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
}

void TestPostGuard::requestObjectIsHeldLikeAManager()
{
    m_window = openWindow();
    // An HttpRequest parented to the window is held the same way as a QNetworkAccessManager.
    HttpRequest *request
        = HttpRequest::startNetRequest(Config::url_post_imgMarks, FormBody::withToken(), false, m_window);
    QSignalSpy answered(request, &HttpRequest::netSuccessInfo);
    PostGuard::hold(m_window, request);
    QVERIFY(!m_window->close());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    // After netSuccessInfo the guard lets the window close.
    QVERIFY(answered.wait(10000));
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());
}

void TestPostGuard::failedPostReleasesTheWindow()
{
    // A short transfer timeout against a Silent server makes the post fail instead of being
    // answered; that failure still reaches the finished handler and must release the window.
    const ShortTransferTimeout timeout(500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_post_imgMarks = silent.url();
    m_window = openWindow();
    int answers = 0;
    PostGuard::hold(m_window, post(m_window, [&answers](QNetworkReply *) { ++answers; }));
    QVERIFY(!m_window->close());
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());
    // Config::url_post_imgMarks was pointed at the silent server, so it goes back to the test
    // server before cleanup resets the hold on that address.
    m_server.useForConfig();
}

void TestPostGuard::postsOfAChildWidgetHoldItsWindow()
{
    m_window = openWindow();
    auto *panel = new QWidget(m_window);
    int answers = 0;
    PostGuard::hold(panel, post(panel, [&answers](QNetworkReply *) { ++answers; }));
    // A post held for a child widget goes to its top-level window's guard, so both lookups give
    // the same guard.
    QCOMPARE(PostGuard::of(panel), PostGuard::of(m_window));
    QVERIFY(!m_window->close());
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    QVERIFY(m_window->close());
}

void TestPostGuard::windowWithoutHeldPostsClosesAtOnce()
{
    m_window = openWindow();
    // A question to the server is not held: the window goes, and the answer with it.
    int answers = 0;
    // Sent but not held; calling of() afterwards shows that a guard alone does not refuse a close.
    post(m_window, [&answers](QNetworkReply *) { ++answers; });
    PostGuard::of(m_window);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(m_window.isNull());
    // expectNothingMore waits past the 1500 ms hold; the reply slot never runs because its context
    // window is gone.
    expectNothingMore(2000);
    QCOMPARE(answers, 0);
}

void TestPostGuard::doneWaitsForTheAnswer_data()
{
    QTest::addColumn<bool>("onItsWay");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted with a post on its way") << true << int(QDialog::Accepted);
    QTest::newRow("rejected with a post on its way") << true << int(QDialog::Rejected);
    QTest::newRow("nothing on its way") << false << int(QDialog::Accepted);
}

// A window that ends itself (accept, reject) while a post is on its way goes once the answer is in
// and handled; meanwhile it starts nothing new.
void TestPostGuard::doneWaitsForTheAnswer()
{
    QFETCH(bool, onItsWay);
    QFETCH(int, result);
    m_window = openWindow();
    QDialog *window = m_window;
    QSignalSpy finished(window, &QDialog::finished);
    bool answeredWhileOpen = false;
    if (onItsWay) {
        PostGuard::hold(window, post(window, [&answeredWhileOpen, window](QNetworkReply *) {
            answeredWhileOpen = window->isVisible();
        }));
    }
    // With a post on its way, done defers the result: the window stays visible but disabled so
    // nothing new starts, and finished is not emitted yet.
    PostGuard::done(window, result);
    if (onItsWay) {
        QVERIFY(!m_window.isNull());
        QVERIFY(window->isVisible());
        QVERIFY(!window->isEnabled());
        QCOMPARE(finished.size(), 0);
        // The window goes only once the held answer has come and been handled.
        QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
        // The reply slot saw the window still visible, so the reply was handled before the window
        // went.
        QVERIFY(answeredWhileOpen);
    }
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(finished.size(), 1);
    // finished carries exactly the result passed to done, accepted or rejected.
    QCOMPARE(finished.first().first().toInt(), result);
    QVERIFY(m_boxes->shown().isEmpty());
}

QTEST_MAIN(TestPostGuard)
#include "tst_postguard.moc"
