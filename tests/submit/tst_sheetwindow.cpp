/*
 * Tests the window side of the printed sheets: the per-sheet temporary folder, the barcode
 * download into it, the message boxes and log lines when a download fails, closing a sheet in the
 * middle of work, the barcode request's query string, the locked web view, and saving as HTML or
 * PDF. Each test makes one of three sheet kinds through makeSheet and keeps it in m_sheet, waits
 * for pageShown through waitForPage, then inspects files, boxes and recorded requests. A closed
 * sheet deletes itself, and the QPointer notices. cleanup deletes any sheet still alive and waits
 * for the global thread pool, because picture jobs can outlive their sheet. Config globals changed
 * by a test are restored in that test or reset in init.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "sheettestutils.h"
#include "submit/printemsinfo.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebView>

namespace
{
// Filled by captureLog while it is installed as the message handler. downloadLogMasksToken clears
// it first.
QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

enum Kind { Production, Express, Thumbnails };

// Sheets are made with no parent and delete themselves on close, so after close() a QPointer to
// them becomes null. The tests wait for that with QTRY_VERIFY.
SheetWindow *makeSheet(int kind)
{
    SheetWindow *sheet = nullptr;
    if (kind == Production)
        sheet = new WebViewWindow(nullptr);
    else if (kind == Express)
        sheet = new PrintEmsInfo(nullptr);
    else
        sheet = new ThumbnailViewWindow(nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    return sheet;
}

// Each sheet class keeps its own barcodePath, so the sheet is cast to each concrete kind in turn.
QString barcodeOf(SheetWindow *sheet)
{
    if (auto *production = qobject_cast<WebViewWindow *>(sheet))
        return production->barcodePath;
    if (auto *express = qobject_cast<PrintEmsInfo *>(sheet))
        return express->barcodePath;
    return qobject_cast<ThumbnailViewWindow *>(sheet)->barcodePath;
}

// Adds one row per sheet kind. The caller must first add the int column named "kind".
void addKinds()
{
    QTest::newRow("production sheet") << int(Production);
    QTest::newRow("express form") << int(Express);
    QTest::newRow("thumbnail sheet") << int(Thumbnails);
}
} // namespace

class TestSheetWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ownFolderMadeAndRemoved_data();
    void ownFolderMadeAndRemoved();
    void folderReplacedByALinkIsNotEmptied_data();
    void folderReplacedByALinkIsNotEmptied();
    void downloadWithoutLength_data();
    void downloadWithoutLength();
    void downloadError_data();
    void downloadError();
    void downloadLogMasksToken();
    void closedDuringDownload_data();
    void closedDuringDownload();
    void barcodeAddressCarriesValuesWhole_data();
    void barcodeAddressCarriesValuesWhole();
    void closedBeforeItsPictures_data();
    void closedBeforeItsPictures();
    void webViewLocked();
    void saveTarget_data();
    void saveTarget();
    void savesHtmlAndPdf_data();
    void savesHtmlAndPdf();
    void unwritableTargetReported_data();
    void unwritableTargetReported();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();

private:
    TestSandbox m_sandbox;
    StandinProcess m_standin;
    // Becomes null once a closed sheet has deleted itself, so cleanup's delete does nothing for a
    // sheet that is already gone.
    QPointer<SheetWindow> m_sheet;
};

void TestSheetWindow::initTestCase()
{
    // Every test that waits for a page relies on this process answering.
    QVERIFY(m_standin.isRunning());
    useDemoOrder(m_standin);
}

void TestSheetWindow::init()
{
    // Reset before every test because several tests switch the order id to pick a different
    // barcode answer, or put odd characters in it.
    Config::order_id = "5001";
}

void TestSheetWindow::cleanup()
{
    delete m_sheet;
    // A sheet's picture job outlives the sheet: it must not log into the next test, nor after the
    // test log has gone at exit.
    QThreadPool::globalInstance()->waitForDone();
}

void TestSheetWindow::ownFolderMadeAndRemoved_data()
{
    QTest::addColumn<int>("kind");
    addKinds();
}

void TestSheetWindow::ownFolderMadeAndRemoved()
{
    QFETCH(int, kind);
    const QString root = DirServer::getTempPath();
    QVERIFY(QDir().mkpath(root));
    // A file in the shared temporary root that does not belong to any sheet, to show that closing
    // a sheet removes only the sheet's own folder.
    const QString other = root + QStringLiteral("left-by-another-sheet.txt");
    QVERIFY(writeTestFile(other, "kept"));

    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    // A second sheet of the same kind, to show that two sheets get separate folders and that
    // closing one leaves the other's folder alone.
    QPointer<SheetWindow> second = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));

    const QString folder = m_sheet->sheetFolder();
    QVERIFY(folder.startsWith(root));
    QVERIFY(folder.endsWith('/'));
    QVERIFY(folder != second->sheetFolder());
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(barcodeOf(m_sheet).startsWith(folder));
    // The saved barcode must be byte for byte the picture the server sent.
    QCOMPARE(readTestFile(barcodeOf(m_sheet)), standinPicture("barcode.jpg"));
    QVERIFY(boxes.shown().isEmpty());

    m_sheet->close();
    // WA_DeleteOnClose makes the deletion happen later, so the test polls until the pointer clears
    // before checking that the folder is gone.
    QTRY_VERIFY(m_sheet.isNull());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo(second->sheetFolder()).isDir());
    delete second;
    QCOMPARE(readTestFile(other), QByteArray("kept"));
    QFile::remove(other);
}

void TestSheetWindow::folderReplacedByALinkIsNotEmptied_data()
{
    QTest::addColumn<int>("kind");
    addKinds();
}

void TestSheetWindow::folderReplacedByALinkIsNotEmptied()
{
    QFETCH(int, kind);
    const QString outside = m_sandbox.filePath(QStringLiteral("outside-%1").arg(kind));
    QVERIFY(writeTestFile(outside + QStringLiteral("/keep.jpg"), "kept"));
    QVERIFY(writeTestFile(outside + QStringLiteral("/deep/keep.jpg"), "kept"));
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));

    const QString folder = m_sheet->sheetFolder();
    QVERIFY(QDir(folder).removeRecursively());
    // cleanPath drops the trailing '/', so the link takes the exact path of the removed folder.
    // Closing must then remove the link without emptying the directory it points to, including its
    // subdirectory.
    QVERIFY(QFile::link(outside, QDir::cleanPath(folder)));
    m_sheet->close();
    QTRY_VERIFY(m_sheet.isNull());
    // Any picture job still running must finish before the files it might have touched are
    // checked.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(readTestFile(outside + QStringLiteral("/keep.jpg")), QByteArray("kept"));
    QCOMPARE(readTestFile(outside + QStringLiteral("/deep/keep.jpg")), QByteArray("kept"));
    QFile::remove(QDir::cleanPath(folder));
}

void TestSheetWindow::downloadWithoutLength_data()
{
    QTest::addColumn<int>("kind");
    addKinds();
}

void TestSheetWindow::downloadWithoutLength()
{
    QFETCH(int, kind);
    // The stand-in sends this order's barcode in chunks, without a Content-Length.
    Config::order_id = "5002";
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));
    // The barcode is still saved whole even though its length was never announced.
    QCOMPARE(readTestFile(barcodeOf(m_sheet)), standinPicture("barcode.jpg"));
    QVERIFY(boxes.shown().isEmpty());
    const QList<QJsonObject> fetched = m_standin.recordsFor("order", "getbarcodegen");
    QVERIFY(!fetched.isEmpty());
    // The last barcode request the server recorded for this order was a GET.
    QCOMPARE(fetched.last().value("method").toString(), QStringLiteral("GET"));
}

void TestSheetWindow::downloadError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reported");
    QTest::newRow("production sheet") << int(Production) << true;
    QTest::newRow("express form, which prints no barcode") << int(Express) << false;
    QTest::newRow("thumbnail sheet") << int(Thumbnails) << true;
}

void TestSheetWindow::downloadError()
{
    QFETCH(int, kind);
    QFETCH(bool, reported);
    // The stand-in answers this order's barcode with a server error.
    Config::order_id = "5003";
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));
    // The sheet still names a barcode path, but no file exists there and no partial .jpg is left
    // in the folder. The page is shown anyway.
    QVERIFY(!barcodeOf(m_sheet).isEmpty());
    QVERIFY(!QFileInfo::exists(barcodeOf(m_sheet)));
    QCOMPARE(QDir(m_sheet->sheetFolder()).entryList({ "*.jpg" }, QDir::Files).size(), 0);
    QVERIFY(!m_sheet->shownHtml().isEmpty());
    // Only the sheets that print a barcode report the failure, with one box.
    QCOMPARE(boxes.shown().size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
        QVERIFY(boxes.shown().first().text.startsWith(QStringLiteral("条形码下载失败")));
    }
}

void TestSheetWindow::downloadLogMasksToken()
{
    // The barcode address ends with the token; a failed fetch logs it twice.
    Config::order_id = "5003";
    ScriptedMessageBoxes boxes;
    capturedLog.clear();
    // Turns on the debug output of the submit category and takes over the message handler. Both
    // are put back before the first assert, because a failed assert returns early and would leave
    // them set for later tests.
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.submit.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    m_sheet = makeSheet(Production);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    const bool pageShown = waitForPage(shown);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(pageShown);

    const QString all = capturedLog.join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("download failed:")));
    // Each logged barcode address must end in the masked token, so the address count and the mask
    // count match.
    QCOMPARE(all.count(QStringLiteral("a=getbarcodegen")), all.count(QStringLiteral("&token=******")));
    // The real token must not appear anywhere in the log. If it does, the whole log is printed.
    QVERIFY2(!all.contains(Config::token), qPrintable(all));
}

void TestSheetWindow::closedDuringDownload_data()
{
    QTest::addColumn<int>("kind");
    addKinds();
}

void TestSheetWindow::closedDuringDownload()
{
    QFETCH(int, kind);
    // A server that takes the barcode request and never answers it.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString barcode = Config::url_getbarcode;
    // Points the barcode endpoint at a local server that accepts the connection and never replies,
    // so the sheet is closed while its download is still open.
    Config::url_getbarcode
        = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=getbarcodegen")
              .arg(silent.serverPort());
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    const bool asked = QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 15000);
    // The endpoint is restored before the assert, so a timeout does not leave later tests pointing
    // at this server.
    Config::url_getbarcode = barcode;
    QVERIFY(asked);
    const QString folder = m_sheet->sheetFolder();
    QVERIFY(QFileInfo(folder).isDir());

    m_sheet->close();
    QTRY_VERIFY(m_sheet.isNull());
    // Closing during the download removes the folder, the page is never shown, and no box appears.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(shown.count(), 0);
    QVERIFY(boxes.shown().isEmpty());
}

void TestSheetWindow::barcodeAddressCarriesValuesWhole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    const QStringList head { "g", "m", "a", "order_photo_id", "shopid" };
    QTest::newRow("production sheet") << int(
        Production) << head + QStringList { "companyid", "serveshopid", "order_sample_infoid", "token" };
    QTest::newRow("thumbnail sheet") << int(Thumbnails)
                                     << head + QStringList { "superid", "order_sample_infoid", "token" };
}

void TestSheetWindow::barcodeAddressCarriesValuesWhole()
{
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    // A value with an ampersand or a space would end its field early, or break the address.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString barcode = Config::url_getbarcode;
    const QString company = Config::super_id;
    Config::url_getbarcode
        = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=getbarcodegen")
              .arg(server.serverPort());
    // A space and an ampersand in the order id, and a plus and an equals sign in the super id,
    // would each split or change a query field if they were put in the address without encoding.
    Config::order_id = QStringLiteral("50 & 02");
    Config::super_id = QStringLiteral("7+1=8");
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    const bool asked = QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 15000);
    Config::url_getbarcode = barcode;
    // The value the request should carry is kept, and the global is restored before any assert can
    // return early.
    const QString superId = Config::super_id;
    Config::super_id = company;
    QVERIFY(asked);
    QTcpSocket *socket = server.nextPendingConnection();
    // Waits until the whole request line has arrived: either a line is already buffered, or more
    // data is read in short steps.
    QVERIFY(QTest::qWaitFor([&] { return socket->canReadLine() || socket->waitForReadyRead(100); }, 5000));
    const QList<QByteArray> requestLine = socket->readLine().split(' ');
    QCOMPARE(requestLine.size(), 3);
    QCOMPARE(requestLine.at(0), QByteArray("GET"));
    // The query is parsed from the raw, still-encoded request target, so each field boundary is
    // the one the sheet actually sent.
    const QUrlQuery query(QUrl::fromEncoded(requestLine.at(1)).query(QUrl::FullyEncoded));
    QStringList seen;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        seen.append(item.first);
    // The keys must come in exactly this order and number. The production sheet sends companyid
    // and serveshopid where the thumbnail sheet sends superid.
    QCOMPARE(seen, keys);
    QCOMPARE(query.queryItemValue(QStringLiteral("order_photo_id"), QUrl::FullyDecoded),
        QStringLiteral("50 & 02"));
    // The super id goes under companyid on the production sheet and under superid on the thumbnail
    // sheet.
    QCOMPARE(
        query.queryItemValue(
            kind == Production ? QStringLiteral("companyid") : QStringLiteral("superid"), QUrl::FullyDecoded),
        superId);
    QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), Config::token);
    m_sheet->close();
    QTRY_VERIFY(m_sheet.isNull());
}

void TestSheetWindow::closedBeforeItsPictures_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("express form") << int(Express);
    QTest::newRow("thumbnail sheet") << int(Thumbnails);
}

void TestSheetWindow::closedBeforeItsPictures()
{
    QFETCH(int, kind);
    // Enough finished photos that the picture job is still at work when the sheet goes.
    const QString order = m_sandbox.filePath(QStringLiteral("order/"));
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    for (int i = 0; i < 24; ++i) {
        // Photos left over from an earlier run are reused, and new ones are saved only when
        // missing. Twenty-four large pictures keep the picture job busy past the sheet's deletion.
        const QString name = order + QStringLiteral("成品/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(
            QFileInfo::exists(name) || (QDir().mkpath(order + QStringLiteral("成品")) && photo.save(name)));
    }
    DirServer::setOrderPath(order);
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(ImageData::getInstance()->GetSeletedImages().size(), 24);

    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    const QString folder = m_sheet->sheetFolder();
    QVERIFY(QFileInfo(folder).isDir());
    // The sheet is deleted at once instead of closed, while its picture job is still running.
    delete m_sheet;
    QThreadPool::globalInstance()->waitForDone();
    // A short wait lets queued events from the finished job be delivered before the folder is
    // checked.
    QTest::qWait(50);
    // Shared image and order-path state is cleared before the assert, so a failure does not leak
    // into other tests.
    ImageData::getInstance()->clearImages();
    DirServer::setOrderPath(QString());
    // The job must not leave or recreate anything in the deleted sheet's folder. If it does, the
    // leftover names are printed.
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(QDir(folder).entryList().join(' ')));
}

void TestSheetWindow::webViewLocked()
{
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(Production);
    auto *view = m_sheet->findChild<QWebView *>("webView");
    QVERIFY(view);
    QWebSettings *settings = view->settings();
    // The production sheet's view must have scripts, plugins, remote access from local content,
    // local storage and the offline cache all turned off.
    QVERIFY(!settings->testAttribute(QWebSettings::JavascriptEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::PluginsEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls));
    QVERIFY(!settings->testAttribute(QWebSettings::LocalStorageEnabled));
    QVERIFY(!settings->testAttribute(QWebSettings::OfflineWebApplicationCacheEnabled));

    // A page naming a remote picture does not reach out for it.
    const int before = m_standin.recordsFor("shop", "paycode").size();
    view->setHtml(
        QStringLiteral("<img src=\"%1/index.php?g=QvzplusKmo&m=shop&a=paycode\">").arg(m_standin.baseUrl()));
    QSignalSpy loaded(view, &QWebView::loadFinished);
    QVERIFY(loaded.wait(5000));
    expectNothingMore();
    // Loading a page that names a picture on the server adds no recorded paycode request.
    QCOMPARE(m_standin.recordsFor("shop", "paycode").size(), before);
}

void TestSheetWindow::saveTarget_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("pdf");
    const QString html = QStringLiteral("网页 (*.html)");
    const QString pdf = QStringLiteral("PDF(*.pdf)");
    QTest::newRow("pdf") << "/x/单.pdf" << html << "/x/单.pdf" << true;
    // A .pdf suffix chooses PDF in any letter case and whatever the filter says.
    QTest::newRow("upper-case pdf") << "/x/单.PDF" << html << "/x/单.PDF" << true;
    // A .html or .htm suffix keeps HTML even under the PDF filter.
    QTest::newRow("html") << "/x/单.html" << pdf << "/x/单.html" << false;
    QTest::newRow("htm") << "/x/单.htm" << html << "/x/单.htm" << false;
    QTest::newRow("no suffix, html filter") << "/x/单" << html << "/x/单.html" << false;
    // With no suffix, the filter decides the format and its suffix is appended.
    QTest::newRow("no suffix, pdf filter") << "/x/单" << pdf << "/x/单.pdf" << true;
}

void TestSheetWindow::saveTarget()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, target);
    QFETCH(bool, pdf);
    // Starts as the opposite of the expected answer, so the assert proves that saveTarget wrote
    // the flag.
    bool asPdf = !pdf;
    QCOMPARE(SheetWindow::saveTarget(chosen, filter, &asPdf), target);
    QCOMPARE(asPdf, pdf);
}

void TestSheetWindow::savesHtmlAndPdf_data()
{
    QTest::addColumn<int>("kind");
    addKinds();
}

void TestSheetWindow::savesHtmlAndPdf()
{
    QFETCH(int, kind);
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));

    const QString html = m_sandbox.filePath("保存/制作单.html");
    QDir().mkpath(QFileInfo(html).path());
    // Saved with no suffix under the HTML filter, so the file lands at the .html name checked
    // below.
    QVERIFY(m_sheet->saveAs(m_sandbox.filePath("保存/制作单"), QStringLiteral("网页 (*.html)")));
    const QString saved = QString::fromUtf8(readTestFile(html));
    QVERIFY(saved.startsWith("<HTML>"));
    QVERIFY(saved.contains("text/html; charset=UTF-8"));

    const QString pdf = m_sandbox.filePath("保存/制作单.PDF");
    // The upper-case PDF suffix writes a PDF even though the HTML filter is passed.
    QVERIFY(m_sheet->saveAs(pdf, QStringLiteral("网页 (*.html)")));
    QVERIFY(readTestFile(pdf).startsWith("%PDF"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestSheetWindow::unwritableTargetReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("html") << "制作单.html"
                          << "failed to create HTML file";
    QTest::newRow("pdf") << "制作单.pdf"
                         << "failed to create PDF file";
}

void TestSheetWindow::unwritableTargetReported()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    m_sheet = makeSheet(Express);
    const QString target = m_sandbox.filePath("no-such-folder/") + name;
    // The target's folder does not exist, so the save fails and reports it in one box, and no file
    // is created.
    QVERIFY(!m_sheet->saveAs(target, QStringLiteral("网页 (*.html)")));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().first().text, message);
}

void TestSheetWindow::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString pdfFailure = QStringLiteral("failed to create PDF file");
    QTest::newRow("production sheet as PDF") << int(Production) << "制作单.pdf" << pdfFailure;
    QTest::newRow("express form as PDF") << int(Express) << "制作单.pdf" << pdfFailure;
    QTest::newRow("thumbnail sheet as PDF") << int(Thumbnails) << "制作单.pdf" << pdfFailure;
    QTest::newRow("express form as HTML") << int(Express) << "制作单.html"
                                          << "failed to create HTML file";
}

void TestSheetWindow::fullDiskKeepsTheEarlierFile()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, message);
    m_sheet = makeSheet(kind);
    QSignalSpy shown(m_sheet.data(), &SheetWindow::pageShown);
    QVERIFY(waitForPage(shown));
    // Lets the picture job finish before the first save, so that save has the job's work in place.
    QThreadPool::globalInstance()->waitForDone();

    // How large the whole file is, on a disk with room.
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    const QString whole = m_sandbox.filePath(row + QStringLiteral("/有空间/") + name);
    QDir().mkpath(QFileInfo(whole).path());
    {
        ScriptedMessageBoxes boxes;
        QVERIFY(m_sheet->saveAs(whole, QStringLiteral("网页 (*.html)")));
    }
    const qint64 size = QFileInfo(whole).size();
    // The whole file must be large enough that half of it is a real partial write.
    QVERIFY(size > 1000);

    // Saved again over an earlier copy, on a disk that fills up half way through.
    const QString target = m_sandbox.filePath(row + QStringLiteral("/满盘/") + name);
    const QByteArray earlier("the earlier copy\n");
    QVERIFY(writeTestFile(target, earlier));
    // The file size limit is half the whole file, so the save fails partway through. The lambda
    // returns 1 if the save wrongly succeeded, 0 if it failed with exactly one matching box, and 2
    // for any other box outcome.
    const int outcome = runWithFileSizeLimit(size / 2, [&] {
        ScriptedMessageBoxes boxes;
        if (m_sheet->saveAs(target, QStringLiteral("网页 (*.html)")))
            return 1;
        const bool told = boxes.shown().size() == 1 && boxes.shown().first().title == QStringLiteral("提示")
            && boxes.shown().first().text == message;
        return told ? 0 : 2;
    });
    QCOMPARE(outcome, 0);
    // The failed save must leave the earlier copy untouched. The directory listing, hidden entries
    // included, then shows that no partly written file is left beside it.
    QCOMPARE(readTestFile(target), earlier);
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { name });
}

QTEST_MAIN(TestSheetWindow)
#include "tst_sheetwindow.moc"
