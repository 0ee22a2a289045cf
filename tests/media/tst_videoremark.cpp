#include "core/config.h"
#include "core/formbody.h"
#include "media/videoremark.h"
#include "testutils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace
{
QTextEdit *textBox(VideoRemark &window)
{
    return window.findChild<QTextEdit *>(QStringLiteral("textEdit"));
}

void clickSave(VideoRemark &window)
{
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
}

// Waits until the window's newest request has had its reply handled.
bool waitForReply(VideoRemark &window)
{
    // Watches the newest network manager, one per request; it must be called before events run
    // after the request, or an earlier reply would be missed and the wait would time out.
    const auto managers = window.findChildren<QNetworkAccessManager *>();
    QSignalSpy finished(managers.last(), &QNetworkAccessManager::finished);
    return finished.wait(5000) || finished.count() > 0;
}

// Empty when the boxes shown are what a reply should have shown: none for an empty text, else
// one "警告" with that text and the single button OK.
QString warningMismatch(const ScriptedMessageBoxes &boxes, const QString &text)
{
    if (text.isEmpty())
        return boxes.shown().isEmpty() ? QString()
                                       : QStringLiteral("unexpected box: ") + boxes.shown().first().text;
    if (boxes.shown().size() != 1)
        return QStringLiteral("%1 boxes shown").arg(boxes.shown().size());
    const MessageBox::Request &box = boxes.shown().first();
    // Title, text and buttons must all match; on a mismatch the result names the box actually
    // shown.
    if (box.title != QStringLiteral("警告") || box.text != text || box.buttons != QMessageBox::Ok)
        return QStringLiteral("box %1: %2").arg(box.title, box.text);
    return QString();
}

// The text a reply would have replaced, set as the query's reply would set it.
void presetText(VideoRemark &window, const QString &text)
{
    textBox(window)->setPlainText(text);
    // Marking the document unmodified lets a query reply replace this text, whereas typed text
    // leaves it modified and survives a late reply.
    textBox(window)->document()->setModified(false);
}
} // namespace

class TestVideoRemark : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readsRemarkWhenFilled();
    void queryReplies_data();
    void queryReplies();
    void markupIsShownAndSavedAsText();
    void lateQueryReplyKeepsTypedText();
    void emptyTextIsRefused();
    void blanksArePostedUnchanged();
    void savedRemarkClosesAndReadsBack();
    void remarksStayOutOfTheLog();
    void refusedSaveKeepsWindowAndText_data();
    void refusedSaveKeepsWindowAndText();

private:
    TestSandbox m_sandbox;
    StandinProcess m_server;
    ScriptedMessageBoxes m_boxes;
};

void TestVideoRemark::initTestCase()
{
    // QSignalSpy stores QNetworkReply pointers as signal arguments, which needs the type
    // registered.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_server.isRunning());
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
}

void TestVideoRemark::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    m_boxes.clear();
}

void TestVideoRemark::readsRemarkWhenFilled()
{
    VideoRemark window;
    QCOMPARE(window.objectName(), QStringLiteral("VideoRemark"));
    // The window is held between 400x300 and 400x320.
    QCOMPARE(window.minimumSize(), QSize(400, 300));
    QCOMPARE(window.maximumSize(), QSize(400, 320));
    window.setData(QStringLiteral("MVI_3001.mp4"), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("备注：MVI_3001.mp4"));
    QTRY_COMPARE(textBox(window)->toPlainText(),
        QStringLiteral("新娘转身那段留用，开头三秒剪掉。\n片尾配轻音乐，节奏放慢。"));

    const QList<QJsonObject> queries
        = m_server.recordsFor(QStringLiteral("order"), QStringLiteral("queryvideoremark"));
    QCOMPARE(queries.size(), 1);
    // The query's fields are checked by name and in this order.
    QCOMPARE(StandinProcess::fieldNames(queries.first()),
        QStringList({ "token", "order_photo_id", "shopid", "type", "superid", "videoname" }));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "order_photo_id"), QStringLiteral("5001"));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "shopid"), QStringLiteral("101"));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "type"), QStringLiteral("1"));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "superid"), QStringLiteral("9"));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "videoname"), QStringLiteral("MVI_3001.mp4"));
    // The route carries the token in its address as well.
    QVERIFY(queries.first().value("query").toString().contains("token=" + Config::token));
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestVideoRemark::queryReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text"); // what the box holds afterwards
    QTest::addColumn<QString>("boxText"); // empty: no message

    // before is what presetText puts in the box; rows expecting it show that the reply left the
    // text alone.
    const QString before = QStringLiteral("旧的备注");
    // A success code of "1" replaces the text even when no usable content comes back, which leaves
    // the box empty.
    QTest::newRow("no remark") << 200 << QByteArray(R"({"code":"1"})") << QString() << QString();
    QTest::newRow("remark without content")
        << 200 << QByteArray(R"({"code":"1","remark":{}})") << QString() << QString();
    QTest::newRow("empty content") << 200 << QByteArray(R"({"code":"1","remark":{"content":""}})")
                                   << QString() << QString();
    QTest::newRow("content of wrong type")
        << 200 << QByteArray(R"({"code":"1","remark":{"content":7}})") << QString() << QString();
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"订单不存在"})") << before
                             << QStringLiteral("照片备注获取异常：订单不存在");
    // Only the string "1" counts as success: the number 1 is handled as a refusal, and its message
    // is shown.
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":1,"message":"x"})") << before
                                    << QStringLiteral("照片备注获取异常：x");
    // A body that is not a JSON object changes nothing and shows no box.
    QTest::newRow("not json") << 200 << QByteArray("<html>502</html>") << before << QString();
    QTest::newRow("json array") << 200 << QByteArray("[1,2]") << before << QString();
    // An HTTP error shows its status number on a second line of the warning.
    QTest::newRow("http error") << 500 << QByteArray("oops") << before << QStringLiteral("网络请求错误\n500");
}

void TestVideoRemark::queryReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, boxText);
    CannedHttpServer canned(status, body);
    Config::url_query_video = canned.url();

    VideoRemark window;
    presetText(window, QStringLiteral("旧的备注"));
    window.setData(QStringLiteral("a.mp4"), 2);
    QVERIFY(waitForReply(window));
    QCOMPARE(textBox(window)->toPlainText(), text);
    const QString mismatch = warningMismatch(m_boxes, boxText);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestVideoRemark::markupIsShownAndSavedAsText()
{
    CannedHttpServer canned(
        200, QByteArray(R"({"code":"1","remark":{"content":"<b>加粗</b> &amp; <img src=x>"}})"));
    Config::url_query_video = canned.url();
    VideoRemark window;
    window.setData(QStringLiteral("a.mp4"), 1);
    QVERIFY(waitForReply(window));
    // The content is shown as plain text, with its tags and entities unchanged, and is posted back
    // the same way.
    QCOMPARE(textBox(window)->toPlainText(), QStringLiteral("<b>加粗</b> &amp; <img src=x>"));

    clickSave(window);
    QTRY_COMPARE(m_server.recordsFor("order", "postvideoremark").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server.firstRecordFor("order", "postvideoremark"), "content"),
        QStringLiteral("<b>加粗</b> &amp; <img src=x>"));
}

void TestVideoRemark::lateQueryReplyKeepsTypedText()
{
    VideoRemark window;
    window.show();
    window.setData(QStringLiteral("MVI_3001.mp4"), 1);
    // The user types before the server has answered.
    QTest::keyClicks(textBox(window), QStringLiteral("new text"));
    // A reply arriving after typing leaves the typed text in place.
    QVERIFY(waitForReply(window));
    QCOMPARE(textBox(window)->toPlainText(), QStringLiteral("new text"));
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestVideoRemark::emptyTextIsRefused()
{
    VideoRemark window;
    window.show();
    window.setData(QStringLiteral("nothing-yet.mp4"), 1);
    QVERIFY(waitForReply(window));
    QVERIFY(textBox(window)->toPlainText().isEmpty());
    // Saving an empty box shows the warning, posts nothing and keeps the window open.
    clickSave(window);
    const QString mismatch = warningMismatch(m_boxes, QStringLiteral("请输入视频备注"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    expectNothingMore();
    QVERIFY(m_server.recordsFor("order", "postvideoremark").isEmpty());
    QVERIFY(window.isVisible());
}

void TestVideoRemark::blanksArePostedUnchanged()
{
    VideoRemark window;
    window.show();
    window.setData(QStringLiteral("blank.mp4"), 2);
    QVERIFY(waitForReply(window));
    // Three spaces count as text: they are posted unchanged, neither trimmed nor refused.
    QTest::keyClicks(textBox(window), QStringLiteral("   "));
    clickSave(window);
    QTRY_COMPARE(m_server.recordsFor("order", "postvideoremark").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server.firstRecordFor("order", "postvideoremark"), "content"),
        QStringLiteral("   "));
}

void TestVideoRemark::savedRemarkClosesAndReadsBack()
{
    const QString typed = QStringLiteral("第二段&第三段 = 保留 100%");
    {
        VideoRemark window;
        window.show();
        window.setData(QStringLiteral("精修_外景02.mp4"), 2);
        QVERIFY(waitForReply(window));
        textBox(window)->textCursor().insertText(typed); // as typed through an input method
        clickSave(window);
        // A successful save closes the window; the inner scope then destroys it before the boxes
        // and records are read.
        QTRY_VERIFY(!window.isVisible());
    }
    QCOMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().first().title, QStringLiteral("提醒"));
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("备注修改成功"));
    QCOMPARE(m_boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    const QList<QJsonObject> posts = m_server.recordsFor("order", "postvideoremark");
    QCOMPARE(posts.size(), 1);
    // The post's fields are checked by name and order, and content carries the typed text with its
    // &, = and % unchanged.
    QCOMPARE(StandinProcess::fieldNames(posts.first()),
        QStringList({ "token", "order_photo_id", "shopid", "videoname", "content", "type", "superid" }));
    QCOMPARE(StandinProcess::fieldValue(posts.first(), "videoname"), QStringLiteral("精修_外景02.mp4"));
    QCOMPARE(StandinProcess::fieldValue(posts.first(), "content"), typed);
    QCOMPARE(StandinProcess::fieldValue(posts.first(), "type"), QStringLiteral("2"));
    QCOMPARE(StandinProcess::fieldValue(posts.first(), "superid"), QStringLiteral("9"));
    QVERIFY(posts.first().value("query").toString().contains("token=" + Config::token));

    // The same video of the other list has a remark of its own.
    VideoRemark sameNameOtherList;
    // Type 1 with the same name finds nothing, so remarks are kept per name and type.
    sameNameOtherList.setData(QStringLiteral("精修_外景02.mp4"), 1);
    QVERIFY(waitForReply(sameNameOtherList));
    QVERIFY(textBox(sameNameOtherList)->toPlainText().isEmpty());

    VideoRemark again;
    again.setData(QStringLiteral("精修_外景02.mp4"), 2);
    QTRY_COMPARE(textBox(again)->toPlainText(), typed);
}

void TestVideoRemark::remarksStayOutOfTheLog()
{
    const QString read = QStringLiteral("新娘转身那段留用");
    const QString typed = QStringLiteral("客户说：片尾不要音乐");
    QString logged;
    {
        // The log is captured inside this scope and copied into logged before the window and the
        // capture go away.
        const LogCapture log;
        VideoRemark window;
        window.show();
        window.setData(QStringLiteral("MVI_3001.mp4"), 1);
        QTRY_VERIFY(textBox(window)->toPlainText().startsWith(read));
        // Replacing the stored remark before saving lets both the text read and the text typed be
        // searched for in the log.
        presetText(window, typed);
        clickSave(window);
        QTRY_VERIFY(!window.isVisible());
        logged = log.text();
    }
    QCOMPARE(m_server.recordsFor("order", "postvideoremark").size(), 1);
    QVERIFY2(!logged.contains(read), qPrintable(logged));
    QVERIFY2(!logged.contains(typed), qPrintable(logged));
    // The form-encoded typed text must not appear either, and neither may the token.
    QVERIFY2(!logged.contains(QString::fromUtf8(FormBody::encodeValue(typed))), qPrintable(logged));
    QVERIFY2(!logged.contains(Config::token), qPrintable(logged));
    // The log still records the type, which shows that logging was active during the run.
    QVERIFY(logged.contains(QStringLiteral("type: 1")));
}

void TestVideoRemark::refusedSaveKeepsWindowAndText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("boxText");
    // A refused save shows the same prefix as a failed query, followed by the server's message.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"无权限修改"})")
                             << QStringLiteral("照片备注获取异常：无权限修改");
    QTest::newRow("http error") << 502 << QByteArray("bad gateway") << QStringLiteral("网络请求错误\n502");
    // A reply that is not JSON shows no box and still leaves the window open.
    QTest::newRow("not json") << 200 << QByteArray("ok") << QString();
}

void TestVideoRemark::refusedSaveKeepsWindowAndText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, boxText);
    CannedHttpServer canned(status, body);
    Config::url_post_video = canned.url();

    VideoRemark window;
    window.show();
    window.setData(QStringLiteral("MVI_3001.mp4"), 1);
    QVERIFY(waitForReply(window));
    // The typed characters are appended to the remark already in the box.
    QTest::keyClicks(textBox(window), QStringLiteral("+1"));
    const QString typed = textBox(window)->toPlainText();
    // Boxes from the query are discarded so that only the save's reply is judged.
    m_boxes.clear();
    clickSave(window);
    // The save makes a new request, so the newest manager is watched again.
    QVERIFY(waitForReply(window));
    const QString mismatch = warningMismatch(m_boxes, boxText);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(window.isVisible());
    // A failed save closes nothing and keeps every typed character.
    QCOMPARE(textBox(window)->toPlainText(), typed);
}

QTEST_MAIN(TestVideoRemark)
#include "tst_videoremark.moc"
