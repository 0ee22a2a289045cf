/*
 * Tests WebViewWindow against a StandinProcess server inside a TestSandbox. initTestCase writes an
 * order folder of small pictures and imports the finished photos once. Before each test, init
 * resets order-wide settings and clears the server's request record. After each test, cleanup
 * deletes the sheet and drains the global thread pool. Each test builds a sheet with scripted
 * message boxes, then checks one of: the marks request it posts, how a marks reply fills picMarks,
 * the HTML page it shows, the payment and bar code pictures it fetches, or how it parses
 * service-time JSON.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "sheettestutils.h"
#include "submit/sheethtml.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QThreadPool>

class TestWebViewWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marksRequest();
    void marksReply();
    void pageWithPicturesAndMarks();
    void serverPageShownExactly();
    void paymentCode_data();
    void paymentCode();
    void servicetimeText();

private:
    // Members are built in declaration order, so the sandboxed HOME and config folder are already
    // in place when m_standin starts its process.
    TestSandbox m_sandbox;
    // One server serves the whole test case; init empties its record between tests instead of
    // restarting it.
    StandinProcess m_standin;
    // A QPointer turns null when the sheet is destroyed, so cleanup's delete does nothing when a
    // test built no sheet or the sheet is already gone.
    QPointer<WebViewWindow> m_sheet;
};

void TestWebViewWindow::initTestCase()
{
    // Every test talks to this server, so the whole case stops here if the process did not come
    // up.
    QVERIFY(m_standin.isRunning());
    useDemoOrder(m_standin);
    // An order folder with two finished photos, a design photo and a mark picture.
    const QString order = m_sandbox.filePath("order/");
    // The sheet reads the order's photos from this sandbox folder rather than from any real order
    // path.
    DirServer::setOrderPath(order);
    // Writes four 300x200 pictures. mkpath is needed for each subfolder because QImage::save does
    // not create missing folders.
    for (const char *path :
        { "成品/IMG_1001.jpg", "成品/IMG_1002.jpg", "设计/D1.jpg", "marks/IMG_1001.jpg" }) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(order + path).path());
        QVERIFY(picture.save(order + path));
    }
    // The import must select exactly the two finished photos; marksRequest expects both names in
    // cpimgs, and pageWithPicturesAndMarks expects a count of 2.
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(ImageData::getInstance()->GetSeletedImages().size(), 2);
}

void TestWebViewWindow::init()
{
    // serverPageShownExactly switches to order 5002 and paymentCode sets url_two_barpath, so both
    // are reset here, or the next test would inherit them.
    Config::order_id = "5001";
    Config::url_two_barpath.clear();
    // The line break and the angle brackets are there for marksRequest, which expects a <BR> and
    // escaped entities in allreq.
    ProductData::all_product_requirement = QStringLiteral("整体偏暖\n<皮肤>通透");
    // Without this, recordsFor would also count requests made by earlier tests.
    m_standin.clearRecords();
}

void TestWebViewWindow::cleanup()
{
    delete m_sheet;
    // A sheet's picture job outlives the sheet: it must not log into the next test, nor after the
    // test log has gone at exit.
    QThreadPool::globalInstance()->waitForDone();
}

void TestWebViewWindow::marksRequest()
{
    // With no queued answers, every box gets its default button and is recorded, so no modal
    // dialog blocks the test.
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    QCOMPARE(m_sheet->windowTitle(), QStringLiteral("正在生成制作单..."));
    QVERIFY(m_sheet->windowFlags() & Qt::Dialog);
    QVERIFY(m_sheet->isPrintThumbnails && m_sheet->isPrintFinishedArea);
    // The newline becomes <BR>, and < and > become &lt; and &gt;.
    QCOMPARE(m_sheet->allreq, QStringLiteral("整体偏暖<BR>&lt;皮肤&gt;通透"));
    const QString folder = m_sheet->sheetFolder();
    // Only the file name comes from barcodePath itself; the rest must be the sheet folder followed
    // by "qrcode//", double slash included.
    QCOMPARE(m_sheet->barcodePath, folder + "qrcode//" + m_sheet->barcodePath.section('/', -1));
    QVERIFY(m_sheet->qrcodePath.endsWith("photoselect.png"));
    // The ids come from the demo order: order 5001, shop 101 (also used as serveshopid), company 9
    // and sample info 8001.
    QCOMPARE(m_sheet->barcodeUrl,
        Config::url_getbarcode
            + "&order_photo_id=5001&shopid=101&companyid=9&serveshopid=101&order_sample_infoid=8001&token="
            + Config::token);

    // The post is sent asynchronously after construction, so the count is polled rather than read
    // once.
    QTRY_COMPARE(m_standin.recordsFor("order", "getorderpic").size(), 1);
    const QJsonObject post = m_standin.firstRecordFor("order", "getorderpic");
    // Names are compared as a list, so both the set of fields and their order are checked.
    QCOMPARE(StandinProcess::fieldNames(post),
        QStringList({ "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid", "imgpath",
            "qrcodepath", "cpimgs", "sjimgs", "uid" }));
    QCOMPARE(StandinProcess::fieldValue(post, "imgpath"), folder);
    QCOMPARE(StandinProcess::fieldValue(post, "qrcodepath"), m_sheet->barcodePath);
    // The two finished photo names are joined with a full-width comma.
    QCOMPARE(StandinProcess::fieldValue(post, "cpimgs"), QStringLiteral("IMG_1001.jpg，IMG_1002.jpg"));
    QCOMPARE(StandinProcess::fieldValue(post, "uid"), QStringLiteral("2001"));
}

void TestWebViewWindow::marksReply()
{
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    // Waiting for the first page lets the reply to the constructor's own request be handled before
    // the hand-made reply below is fed in.
    QVERIFY(waitForPage(shown));
    // Clearing the marks and setting a page lets the checks below show that replyPicMarkHttp
    // replaced both.
    m_sheet->picMarks.clear();
    m_sheet->samepleresulthtml = QStringLiteral("<p>提交时的页面</p>");
    // a.jpg carries two mark strings and b.jpg an empty mark array.
    m_sheet->replyPicMarkHttp(QJsonObject { { "orderpicdescr",
        QJsonArray { QJsonObject { { "picname", "a.jpg" },
                         { "mark", QJsonArray { "1,2,3,4-0-1-#ff0000-提亮", "x-y-2" } } },
            QJsonObject { { "picname", "b.jpg" }, { "mark", QJsonArray() } } } } });
    // b.jpg is dropped for having no marks. Each kept entry is the picture name followed by its
    // mark strings exactly as given, including the short "x-y-2".
    QCOMPARE(m_sheet->picMarks, QList<QStringList>({ { "a.jpg", "1,2,3,4-0-1-#ff0000-提亮", "x-y-2" } }));
    // A reply without a page leaves the sheet to be built here.
    QVERIFY(m_sheet->samepleresulthtml.isEmpty());
    QVERIFY(m_sheet->getHTMLString().startsWith("<HTML>"));
    // Its thumbnail job and downloads run once more.
    QVERIFY(waitForPage(shown, 2));
}

void TestWebViewWindow::pageWithPicturesAndMarks()
{
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));
    // The title changes from the "generating" text once the page is built, so it is polled.
    QTRY_COMPARE(m_sheet->windowTitle(), QStringLiteral("明细制作单"));
    const QString folder = m_sheet->sheetFolder();
    // The stand-in's marked photos of the demo order (one without marks is left out), the page
    // thumbnails and the mark picture copy.
    QCOMPARE(m_sheet->picMarks.size(), 3);
    QVERIFY(QFileInfo::exists(folder + "IMG_1001.jpg"));
    QVERIFY(QFileInfo::exists(folder + "marks/IMG_1001.jpg"));
    // The 300-pixel-wide source picture is stored as an 88-pixel-wide thumbnail in the sheet
    // folder.
    QCOMPARE(QImage(folder + "IMG_1001.jpg").width(), 88);
    const QString html = m_sheet->shownHtml();
    // Requirements 1, 2 and 4 are listed and 3 is absent. The second item keeps its inner line
    // break as <BR>.
    QVERIFY(html.contains(
        "<li>1. 皮肤提亮，去除痘印</li><li>2. 碎发整理<BR>鬓角补齐</li><li>4. 背景杂物去除</li>"));
    QVERIFY(html.contains(SheetHtml::pictureUrl(folder + "marks/IMG_1001.jpg")
        + "\" align=\"left\" style=\"margin-right: "
          "10px;\" width=\"150\">"));
    QVERIFY(html.contains("<img src=\"" + SheetHtml::pictureUrl(m_sheet->barcodePath) + "\">"));
    // The count 2 is the number of images selected by the import in initTestCase.
    QVERIFY(html.contains("已选张数 （2张）"));
    // Building the page must not have raised any message box.
    QVERIFY(boxes.shown().isEmpty());
}

void TestWebViewWindow::serverPageShownExactly()
{
    // The stand-in has a ready page for this order.
    Config::order_id = "5002";
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));
    const QString page = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>明细制作单</title></head><body>"
        "<h2>李思雨 个人写真 明细制作单</h2><p>服务器生成的制作单 &amp; 备注</p></body></html>");
    // The server's page must be shown unchanged, with its escaped ampersand kept.
    QCOMPARE(m_sheet->shownHtml(), page);
    const QString file = m_sandbox.filePath("server.html");
    // Saving writes that same page as UTF-8 bytes.
    QVERIFY(m_sheet->saveAsHTML(file));
    QCOMPARE(readTestFile(file), page.toUtf8());
}

void TestWebViewWindow::paymentCode_data()
{
    // One row with a shop payment code URL and one without.
    QTest::addColumn<bool>("shopHasCode");
    QTest::newRow("payment code") << true;
    QTest::newRow("no payment code") << false;
}

void TestWebViewWindow::paymentCode()
{
    QFETCH(bool, shopHasCode);
    // The payment code is fetched only when this URL is set; otherwise url_two_barpath stays
    // cleared by init.
    if (shopHasCode)
        Config::url_two_barpath = m_standin.baseUrl() + "/index.php?g=QvzplusKmo&m=shop&a=paycode";
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    // With a payment code, a second page follows once its picture has arrived.
    QVERIFY(waitForPage(shown, shopHasCode ? 2 : 1));
    // The extra 100 ms gives any unexpected further page time to show up in the count below.
    QTest::qWait(100);
    QCOMPARE(shown.count(), shopHasCode ? 2 : 1);
    QCOMPARE(m_standin.recordsFor("shop", "paycode").size(), shopHasCode ? 1 : 0);
    // readTestFile returns empty bytes for a file that cannot be opened, so the row without a code
    // expects no qrcode file content.
    QCOMPARE(readTestFile(m_sheet->qrcodePath), shopHasCode ? standinPicture("paycode.png") : QByteArray());
    QCOMPARE(m_sheet->shownHtml().contains(SheetHtml::pictureUrl(m_sheet->qrcodePath)), shopHasCode);
    // The bar code picture is fetched in both rows.
    QCOMPARE(readTestFile(m_sheet->barcodePath), standinPicture("barcode.jpg"));
}

void TestWebViewWindow::servicetimeText()
{
    ScriptedMessageBoxes boxes;
    m_sheet = new WebViewWindow(nullptr);
    // An array holding one object gives one servicetime entry; a bare object and text that is not
    // JSON both leave it empty.
    m_sheet->setServicetimepros(QStringLiteral("[{\"goods\":[{\"id\":\"1\"}]}]"));
    QCOMPARE(m_sheet->servicetime.size(), 1);
    m_sheet->setServicetimepros(QStringLiteral("{\"goods\":[]}"));
    QVERIFY(m_sheet->servicetime.isEmpty());
    m_sheet->setServicetimepros(QStringLiteral("not json"));
    QVERIFY(m_sheet->servicetime.isEmpty());
}

QTEST_MAIN(TestWebViewWindow)
#include "tst_webviewwindow.moc"
