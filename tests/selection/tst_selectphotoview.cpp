/*
 * Drives SelectPhotoView through Qt Test, checking its widgets, the ImageData singleton, the
 * ProductData statics and the requests that m_server records. Order folders are built under
 * m_sandbox with AlbumOrder, and init() resets the global Config state before each test. Each test
 * builds a window, waits with QTRY macros for asynchronous listings and server replies, then
 * checks the result. Message boxes are scripted through ScriptedMessageBoxes or
 * MessageBox::setScript, so no test blocks on a real dialog. The helpers in the anonymous
 * namespace find child widgets by object name, drain the thread pool and event queue, post forms
 * directly and delete leftover top-level windows after every test.
 */
#include "albumorder.h"
#include "core/config.h"
#include "core/dirserver.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "core/progresswindow.h"
#include "core/selectfamilytypedialog.h"
#include "core/tipdialog.h"
#include "jpegfixture.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/productdata.h"
#include "products/productdlg.h"
#include "selection/addfrontdlg.h"
#include "selection/familydlg.h"
#include "selection/photooperation.h"
#include "selection/photoview.h"
#include "selection/selectphotoview.h"
#include "signin/searchorder.h"
#include "testutils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

namespace
{
// Readiness test for QTRY loops. It is true only when the album list holds exactly count rows,
// every row has a non-null icon, and no ProgressWindow is visible. A listing counts as finished
// only once its pictures have arrived and its progress window has closed; row count alone is not
// enough.
bool albumListed(SelectPhotoView *window, int count)
{
    auto *list = window->albumPanel()->findChild<QListWidget *>(QStringLiteral("listWidget"));
    if (list->count() != count)
        return false;
    // An empty icon means the row exists but its picture has not arrived yet. Waiting on rows
    // alone would let a test act while the listing is still filling in.
    for (int row = 0; row < count; ++row) {
        if (list->item(row)->icon().isNull())
            return false;
    }
    // The progress window can still be up after the last icon lands, so a visible one means the
    // listing is not finished.
    for (ProgressWindow *progress : topLevels<ProgressWindow>()) {
        if (progress->isVisible())
            return false;
    }
    return true;
}

// Selects the photo of that name in the album panel's shown view.
void selectPhoto(SelectPhotoView *window, const QString &name)
{
    // Both views are looked up, because the one the user sees depends on whether the thumbnail
    // list has been switched on.
    auto *table = window->albumPanel()->findChild<QTableView *>(QStringLiteral("tableView"));
    auto *list = window->albumPanel()->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // Rows are matched by the text of column 0, and the table's row index is reused for the list.
    // This relies on both views listing the photos in the same order. If several rows match, each
    // selection clears the previous one, so the last match wins.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (table->model()->index(row, 0).data().toString() != name)
            continue;
        // Selects in whichever view is showing, so the album panel reacts as it would to a user's
        // click there.
        if (list->isVisible()) {
            list->clearSelection();
            list->setCurrentRow(row);
        } else {
            table->clearSelection();
            table->selectRow(row);
        }
    }
}

// Sends a form with its own QNetworkAccessManager, outside any window, and waits up to 10 s. It
// returns true only when the JSON reply carries "code" equal to "1". It returns false on a timeout
// or on any other reply.
bool postForm(const QString &url, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = FormPost::send(&manager, url, body, QStringLiteral("test"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that finished before the spy was attached never emits again; without the isFinished
    // check, wait() would run out its 10 s and report failure.
    if (!reply->isFinished() && !finished.wait(10000))
        return false;
    // deleteLater only takes effect in a later event loop turn, so readAll on the next line still
    // reads this reply.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code"))
        == QLatin1String("1");
}

// Tests compare this label against text of the form "当前相册：<album>(<count>)". The count appears
// when Config::isshow_photonum is set.
QString albumLabel(SelectPhotoView *window)
{
    return window->albumPanel()->findChild<QLabel *>(QStringLiteral("albumLabel"))->text();
}

// Everything the pool owes the GUI thread has arrived.
void settle()
{
    // A pool task that finishes may post events whose handlers start further pool tasks. Each
    // round waits for the pool and then delivers what it posted, so three rounds drain up to three
    // such hand-offs.
    for (int i = 0; i < 3; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// Deletes every SearchOrder and SelectPhotoView still on screen, including desks that a closing
// window opened.
void closeAll()
{
    // Pointers are gathered as QPointers first. If deleting one window deletes another, the later
    // entry turns null instead of dangling, and deleting a null pointer does nothing.
    QList<QPointer<QWidget>> windows;
    for (SearchOrder *desk : topLevels<SearchOrder>())
        windows.append(desk);
    for (SelectPhotoView *view : topLevels<SelectPhotoView>())
        windows.append(view);
    for (const QPointer<QWidget> &window : qAsConst(windows))
        delete window.data();
}
} // namespace

// Each private slot is one Qt Test case. Qt runs them in the order they are declared, with init()
// before each one and cleanup() after it.
class TestSelectPhotoView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleFollowsShowMode_data();
    void titleFollowsShowMode();
    void lockedOrderIsAnnounced_data();
    void lockedOrderIsAnnounced();
    void closeAnsweredNoKeepsTheWindow();
    void closeHandsTheSearchBackToANewDesk();
    void photoLibraryIsEmptiedWithTheWindow();
    void programKeepsRunningAlongTheWholeRoad();
    void fiveRequestsAtStartInOrder_data();
    void fiveRequestsAtStartInOrder();
    void remarkAndTemplateFoldersAreStored();
    void fixedKeysOpenAlbumsSwitchViewsAndReorder();
    void familyToggleAsksForTheRoomType();
    void produceShowsAndHidesTheProductPanel();
    void productPanelFitsASmallScreen_data();
    void productPanelFitsASmallScreen();
    void fullHdWindowKeepsTheViewerBesideTheGoods();
    void templatesShowWholeOnASmallScreen_data();
    void templatesShowWholeOnASmallScreen();
    void modelOutsideTheAlbumsOnlyTellsTheViewer();
    void comparisonOfSelectedPhotosReachesTheViewer();
    void cropInTheViewerIsPostedAndUndone();
    void viewerAndLibraryAgreeAfterReordering_data();
    void viewerAndLibraryAgreeAfterReordering();
    void oneClickShowsItsPhotoOnce_data();
    void oneClickShowsItsPhotoOnce();
    void uprightIconsLandOnTheirOwnRows();
    void filteredListKeepsTheViewerInIt_data();
    void filteredListKeepsTheViewerInIt();
    void goodsRepliesRefreshTheUseMarks_data();
    void goodsRepliesRefreshTheUseMarks();
    void fullScreenDeletionDuringAListingLeavesEveryRowItsPicture();
    // Last: its post changes the stand-in's goods.
    void closingWhileAPhotoListPostIsOnItsWay();

private:
    // Source of every file path the tests create: order folders, the share root behind
    // Config::mountRoot, and the templates.
    TestSandbox m_sandbox;
    // Server process the window talks to. Its records are what the request-checking tests compare
    // against, and holdAnswers delays its replies on one URL.
    StandinProcess m_server;
};

// Stops the whole run at once if the server process did not start, since almost every test waits
// on its replies.
void TestSelectPhotoView::initTestCase()
{
    QVERIFY(m_server.isRunning());
    // Called once for the whole run, before any test opens a window.
    SelectPhotoView::registerWithOrderDesk();
}

// Puts back the global state that tests change, so each test starts from the same demo order with
// two shops and shop 101 current.
void TestSelectPhotoView::init()
{
    // Points the Config URLs back at m_server. goodsRepliesRefreshTheUseMarks redirects one of
    // them to a silent server, and this call undoes that.
    m_server.useForConfig();
    // Cleared so that recordsFor and the size checks count only this test's requests.
    m_server.clearRecords();
    Config::uid = QStringLiteral("1001");
    Config::names = QStringList { "旗舰店", "万达店" };
    Config::ids = QStringList { "101", "102" };
    Config::shop_id = QStringLiteral("101");
    useDemoOrder();
    Config::show_mode = 4;
    Config::orderMode = 0;
    // Share paths such as share/photos/家居模板 resolve inside the sandbox, as
    // remarkAndTemplateFoldersAreStored checks.
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    // Empty means the order folder comes from the server's reply. Tests that set it use a local
    // folder instead.
    ProductData::localOrderPath.clear();
}

void TestSelectPhotoView::cleanup()
{
    closeAll();
}

// Modes 0 to 5 each add a suffix to the title. The rows for -1 and 6 check that values outside
// that range give the bare title.
void TestSelectPhotoView::titleFollowsShowMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("-1") << -1 << "影楼选片系统";
    QTest::newRow("0") << 0 << "影楼选片系统(缩略图+原图)";
    QTest::newRow("1") << 1 << "影楼选片系统(只原图)";
    QTest::newRow("2") << 2 << "影楼选片系统(只缩略图)";
    QTest::newRow("3") << 3 << "影楼选片系统(缩略图+小图)";
    QTest::newRow("4") << 4 << "影楼选片系统(缩略图+中图)";
    QTest::newRow("5") << 5 << "影楼选片系统(缩略图+大图)";
    QTest::newRow("6") << 6 << "影楼选片系统";
}

void TestSelectPhotoView::titleFollowsShowMode()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    Config::show_mode = mode;
    // Only constructed, never shown: the title must be set by the constructor itself.
    SelectPhotoView window(nullptr);
    QCOMPARE(window.windowTitle(), title);
}

void TestSelectPhotoView::lockedOrderIsAnnounced_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("unlocked") << false;
}

// Constructing the window alone must raise the lock warning when Config::isLocked is set, and
// raise nothing otherwise.
void TestSelectPhotoView::lockedOrderIsAnnounced()
{
    QFETCH(bool, locked);
    // Records every box the window asks for and answers it, so nothing waits for a click.
    ScriptedMessageBoxes boxes;
    Config::isLocked = locked;
    SelectPhotoView window(nullptr);
    QCOMPARE(boxes.shown().size(), locked ? 1 : 0);
    if (locked) {
        QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(
            boxes.shown().first().text, QStringLiteral("该订单已锁定，仅能查看选片结果，如需修改请先解锁"));
    }
}

// Answering No to the close question must leave the window open and must not open a new order
// desk.
void TestSelectPhotoView::closeAnsweredNoKeepsTheWindow()
{
    ScriptedMessageBoxes boxes;
    // Scripts only the next box, which is the close question asked by close().
    boxes.answerNext(QMessageBox::No);
    // An empty order list and a bare token body are enough to open the window here.
    SelectPhotoView *window = SelectPhotoView::openOrder({}, QByteArray("token=x"));
    // close() returns false when the close event is ignored, which is how a refused close shows.
    QVERIFY(!window->close());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QString());
    QCOMPARE(boxes.shown().first().text, QStringLiteral("确认关闭选片系统？"));
    // The question offers Yes and No with Yes as the default, so a plain Enter would close the
    // window.
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.shown().first().defaultButton, QMessageBox::Yes);
    QVERIFY(window->isVisible());
    QVERIFY(topLevels<SearchOrder>().isEmpty());
}

// A closed window must leave behind a visible, self-deleting SearchOrder. That desk is primed with
// the two orders and the query body the window was opened with. It then re-sends that body to
// order/ordermessage, and the server's reply narrows the list to one order.
void TestSelectPhotoView::closeHandsTheSearchBackToANewDesk()
{
    ScriptedMessageBoxes boxes;
    QList<order> orders { order::fromReplyRow({ { "orderpayforkey", "XP100001" } }),
        order::fromReplyRow({ { "orderpayforkey", "XP100002" } }) };
    // The query body the window keeps and hands back; it is compared byte for byte with what the
    // new desk stores and posts.
    const QByteArray kept = FormBody::withToken()
                                .add("uid", QStringLiteral("2001"))
                                .add("shopid", QStringLiteral("101"))
                                .add("type", QStringLiteral("1"))
                                .add("orderpayforkey", QStringLiteral("XP100001"))
                                .add("companyid", QStringLiteral("9"));
    QPointer<SelectPhotoView> window = SelectPhotoView::openOrder(orders, kept);
    // Either form of the maximized state is accepted.
    QVERIFY(window->isMaximized() || window->windowState() & Qt::WindowMaximized);
    QVERIFY(window->close());
    // The QPointer turning null shows the window deleted itself after the close.
    QTRY_VERIFY(window.isNull());

    QCOMPARE(topLevels<SearchOrder>().size(), 1);
    SearchOrder *desk = topLevels<SearchOrder>().first();
    QVERIFY(desk->isVisible());
    QVERIFY(desk->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(desk->repeatLastQuery);
    QCOMPARE(desk->lastQueryBody, kept);
    // Right after the close the desk still shows the two orders handed over, before its own search
    // comes back.
    QCOMPARE(desk->orderList.size(), 2);
    QCOMPARE(desk->findChild<QComboBox *>(QStringLiteral("comboBox_shops"))->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.recordsFor("order", "ordermessage").size(), 1, 10000);
    // The desk posts the kept body unchanged, not a rebuilt one.
    QCOMPARE(m_server.firstRecordFor("order", "ordermessage").value("body").toString().toUtf8(), kept);
    // The server's answer to the repeated search replaces the two handed-over orders with one.
    QTRY_COMPARE_WITH_TIMEOUT(desk->orderList.size(), 1, 10000);
}

// Constructing and deleting a window, never shown, must empty the raw photos of the ImageData
// singleton.
void TestSelectPhotoView::photoLibraryIsEmptiedWithTheWindow()
{
    const QString orderFolder = m_sandbox.filePath(QStringLiteral("order/"));
    QVERIFY(QDir().mkpath(orderFolder + QStringLiteral("照片")));
    // An empty file is enough: the check counts the library's entries, not decoded images.
    QFile photo(orderFolder + QStringLiteral("照片/0001.jpg"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.close();
    DirServer::setOrderPath(orderFolder);
    ImageData::getInstance()->importImage(PHOTO_RAW);
    QCOMPARE(ImageData::getInstance()->getRawImageNum(), 1);
    // The window is built and destroyed in one statement, so only its constructor and destructor
    // act on the library.
    delete new SelectPhotoView(nullptr);
    QCOMPARE(ImageData::getInstance()->getRawImageNum(), 0);
}

// Runs the whole road inside QCoreApplication::exec(): desk, search, order window, close, and a
// new desk. This checks that the program never quits in the gaps when no window is visible. A 50
// ms timer moves through four steps, each waiting until the state before it is reached.
void TestSelectPhotoView::programKeepsRunningAlongTheWholeRoad()
{
    // Real boxes run an event loop of their own; the lock notice shows while no window is visible.
    AlbumOrder opened(m_sandbox.filePath(QStringLiteral("share/photos/orders/XP100004")));
    // The texts of the boxes in the order they were asked, compared at the end.
    QStringList shown;
    MessageBox::setScript([&shown](const MessageBox::Request &request) {
        shown.append(request.text);
        // Spinning an event loop here gives the scripted box the same nested-loop behaviour that
        // the existing comment describes for a real box.
        QTest::qWait(100);
        return request.defaultButton;
    });
    int step = 0;
    QPointer<SearchOrder> firstDesk;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        switch (step) {
        // Opens a desk that deletes itself on close and searches for order number XP100004.
        case 0:
            firstDesk = new SearchOrder(nullptr);
            firstDesk->setAttribute(Qt::WA_DeleteOnClose);
            firstDesk->showMaximized();
            firstDesk->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(0);
            firstDesk->findChild<QLineEdit *>(QStringLiteral("orderNumber"))
                ->setText(QStringLiteral("XP100004"));
            firstDesk->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
            step = 1;
            break;
        // Once the search has returned exactly one order, opening it stands in for the user's
        // double click.
        case 1:
            if (firstDesk && firstDesk->orderList.size() == 1) {
                auto *table = firstDesk->findChild<QTableView *>(QStringLiteral("tableView"));
                firstDesk->on_tableView_doubleClicked(table->model()->index(0, 0));
                step = 2;
            }
            break;
        // The desk must be gone and exactly one visible order window present before that window is
        // closed.
        case 2:
            if (firstDesk.isNull() && topLevels<SelectPhotoView>().size() == 1
                && topLevels<SelectPhotoView>().first()->isVisible()) {
                topLevels<SelectPhotoView>().first()->close();
                step = 3;
            }
            break;
        // Success needs no order window left and exactly one desk holding the order list from its
        // repeated search.
        case 3:
            if (topLevels<SelectPhotoView>().isEmpty() && topLevels<SearchOrder>().size() == 1
                && topLevels<SearchOrder>().first()->orderList.size() == 1)
                QCoreApplication::exit(42);
            break;
        }
    });
    // A poll every 50 ms drives the steps above.
    driver.start(50);
    // Tied to the driver: a give-up left pending would end the event loops of the tests that follow.
    QTimer::singleShot(20000, &driver, [] { QCoreApplication::exit(1); });
    // Exit code 0 would mean the program ended as a window closed before the next one showed.
    const int exitCode = QCoreApplication::exec();
    // Called outside exec(), its exit would end every event loop the tests that follow start.
    driver.stop();
    MessageBox::clearScript();
    QCOMPARE(exitCode, 42);
    // The desk opened again searches with the last search: on a busy machine that search could
    // otherwise reach the server after the next test has cleared its records.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.recordsFor("order", "ordermessage").size(), 2, 10000);
    // The window opened through the desk has made XP100004 the current order.
    QCOMPARE(Config::orderpayforkey, QStringLiteral("XP100004"));
    // The lock notice comes first, when the window opens, and the close question last. No other
    // box appears on the way.
    QCOMPARE(
        shown, (QStringList { "该订单已锁定，仅能查看选片结果，如需修改请先解锁", "确认关闭选片系统？" }));
}

// Runs once with the order folder named by the server and once with a local folder set through
// ProductData::localOrderPath.
void TestSelectPhotoView::fiveRequestsAtStartInOrder_data()
{
    QTest::addColumn<bool>("localFolder");
    QTest::newRow("order folder from the server") << false;
    QTest::newRow("local order folder") << true;
}

// Checks that opening the window sends its five start requests in a fixed order, and that each
// request carries exactly the expected fields and ids. With a server folder, the order's picture
// path is asked for only after the photo reply.
void TestSelectPhotoView::fiveRequestsAtStartInOrder()
{
    QFETCH(bool, localFolder);
    ScriptedMessageBoxes boxes;
    AlbumOrder order(localFolder ? m_sandbox.filePath(QStringLiteral("local/XP100001"))
                                 : m_sandbox.filePath(QStringLiteral("share/photos/orders/XP100001")));
    // One finished photo is enough for albumListed(…, 1) and for the viewer to show something.
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1001.jpg"), Qt::red);
    if (localFolder)
        ProductData::localOrderPath = order.folder();

    // The requests travel on connections of their own, so the server may see them in any order:
    // the order of sending is read from the client's request log.
    static QStringList sent;
    sent.clear();
    // Kept static for the same reason: the filter calls the filter that was installed before it,
    // and it is put back at the end.
    static QLoggingCategory::CategoryFilter previousFilter = nullptr;
    // Lets the earlier filter decide first, then forces debug output on for the request-log
    // category, so the log lines exist whatever rules were already set.
    const QLoggingCategory::CategoryFilter enableRequestLog = [](QLoggingCategory *category) {
        if (previousFilter)
            previousFilter(category);
        if (qstrcmp(category->categoryName(), "xuanpian.net") == 0)
            category->setEnabled(QtDebugMsg, true);
    };
    previousFilter = QLoggingCategory::installFilter(enableRequestLog);
    // The first installation ran before the earlier rules were known; run again on top of them.
    QLoggingCategory::installFilter(enableRequestLog);
    // Every message while the handler is installed is either turned into a log entry or dropped;
    // none reaches the previous handler.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
              // A request's address line, whatever its label.
              static const QRegularExpression url(QStringLiteral("https?://\\S*[?&]m=(\\w+)&a=(\\w+)"));
              // A URL such as "…?m=order&a=ordergoods" becomes "order/ordergoods". The line logged
              // when the photo reply arrives becomes a marker entry.
              const QRegularExpressionMatch match = url.match(message);
              if (match.hasMatch())
                  sent.append(match.captured(1) + QLatin1Char('/') + match.captured(2));
              else if (message.startsWith(QStringLiteral("picCut info {")))
                  sent.append(QStringLiteral("reply of order/getorderpic"));
          });
    SelectPhotoView window(nullptr);
    // Waits until the single photo is listed with its picture and the progress window has gone.
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 1), 10000);
    // A short pause lets requests that follow the listing reach the log before the handler is
    // removed.
    QTest::qWait(200);
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(previousFilter);

    QStringList expected { "order/ordergoods", "systemset/getcutsize", "order/getorderpic",
        "order/getorderdescr", "systemset/getpicpath" };
    // The first five entries must be the five start requests in exactly this order.
    QCOMPARE(sent.mid(0, 5), expected);
    const int reply = sent.indexOf(QStringLiteral("reply of order/getorderpic"));
    // The photo reply cannot be logged before all five requests have gone out.
    QVERIFY(reply >= 5);
    // With a server folder the order's picture path is requested right after the photo reply. With
    // a local folder it is never requested.
    if (!localFolder) {
        QCOMPARE(sent.indexOf(QStringLiteral("order/getpicpath")), reply + 1);
        expected << "reply of order/getorderpic"
                 << "order/getpicpath";
    } else {
        expected << "reply of order/getorderpic";
    }
    // Compared as a whole, so any extra request or a repeated one fails the test.
    QCOMPARE(sent, expected);

    // Field names in the order the server recorded them, shared by all four order routes.
    const QStringList orderFields { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" };
    const QList<QPair<QString, QString>> routes { { "order", "ordergoods" }, { "order", "getorderpic" },
        { "order", "getorderdescr" }, { "order", "getpicpath" } };
    for (const auto &route : routes) {
        const QList<QJsonObject> records = m_server.recordsFor(route.first, route.second);
        // The local folder run sends no order/getpicpath at all, so that route has zero records
        // there.
        QCOMPARE(records.size(), route.second == QLatin1String("getpicpath") && localFolder ? 0 : 1);
        if (!records.isEmpty())
            QCOMPARE(StandinProcess::fieldNames(records.first()), orderFields);
    }
    const QList<QJsonObject> cutSizes = m_server.recordsFor("systemset", "getcutsize");
    QCOMPARE(cutSizes.size(), 1);
    // The cut-size query is the only one with superid and without the order ids.
    QCOMPARE(StandinProcess::fieldNames(cutSizes.first()), (QStringList { "token", "shopid", "superid" }));
    const QList<QJsonObject> shopPaths = m_server.recordsFor("systemset", "getpicpath");
    QCOMPARE(shopPaths.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(shopPaths.first()),
        (QStringList { "token", "shopid", "companyid", "order_photo_id", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(cutSizes.first(), "shopid"), QStringLiteral("101"));
    // superid carries the same 9 that the other requests send as companyid.
    QCOMPARE(StandinProcess::fieldValue(cutSizes.first(), "superid"), QStringLiteral("9"));
    // Every record except the cut-size query must carry the demo order's photo id, sample id, shop
    // and company.
    for (const QJsonObject &record : m_server.records()) {
        if (record == cutSizes.first())
            continue;
        QCOMPARE(StandinProcess::fieldValue(record, "order_photo_id"), QStringLiteral("5001"));
        QCOMPARE(StandinProcess::fieldValue(record, "order_sample_infoid"), QStringLiteral("8001"));
        QCOMPARE(StandinProcess::fieldValue(record, "shopid"), QStringLiteral("101"));
        QCOMPARE(StandinProcess::fieldValue(record, "companyid"), QStringLiteral("9"));
    }
    // Whichever way the folder was learned, DirServer ends up pointing at the AlbumOrder folder.
    QCOMPARE(DirServer::getOrderPath(), order.folder());
    QCOMPARE(boxes.shown().size(), 0);
    // The viewer shows the first finished photo.
    QTRY_VERIFY(window.viewer()->isShownImage());
}

// The order's remark and the share folders derived from Config::mountRoot reach the static stores
// once the server replies.
void TestSelectPhotoView::remarkAndTemplateFoldersAreStored()
{
    ScriptedMessageBoxes boxes;
    // Both are cleared first so the QTRY checks can only pass on values written by this window.
    ProductData::all_product_requirement.clear();
    DirServer::setHomeModelPath(QString());
    SelectPhotoView window(nullptr);
    QTRY_COMPARE(ProductData::all_product_requirement,
        QStringLiteral("整体色调偏暖，皮肤通透自然；全家福请保留背景道具。"));
    const QString share = m_sandbox.filePath(QStringLiteral("share"));
    // The home model path ends with a slash and the background music path does not. The living
    // room path extends the home model path.
    QTRY_COMPARE(DirServer::getHomeModelPath(), share + QStringLiteral("/photos/家居模板/"));
    QCOMPARE(DirServer::getBackgroundMusicPath(), share + QStringLiteral("/photos/背景音乐"));
    QCOMPARE(DirServer::getLivingRoomHomeModelPath(), share + QStringLiteral("/photos/家居模板/模板/客厅/"));
}

// Checks the fixed keys. F1 to F3 switch between the 照片, 成品 and 汰片 albums, with photo counts in
// the label. F11 swaps the table for the thumbnail list. F12 changes the ordering mode and lists
// 成品 again.
void TestSelectPhotoView::fixedKeysOpenAlbumsSwitchViewsAndReorder()
{
    ScriptedMessageBoxes boxes;
    // 成品 has two photos, and 汰片 and 照片 one each, so the label count tells which album is listed.
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("keys/XP100001")));
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), Qt::red);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), Qt::green);
    order.add(QStringLiteral("汰片"), QStringLiteral("z.jpg"), Qt::blue);
    order.add(QStringLiteral("照片"), QStringLiteral("r.jpg"), Qt::gray);
    ProductData::localOrderPath = order.folder();
    ProductData::m_products.clear();
    // Not reset by init(), hence the reset at the end of the test.
    Config::isshow_photonum = true;
    SelectPhotoView window(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 2), 10000);

    // F3 lists the 汰片 album, which the library reports as PHOTO_DELETED.
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_VERIFY(albumListed(&window, 1) && albumLabel(&window) == QStringLiteral("当前相册：汰片(1)"));
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_DELETED);
    QTest::keyClick(&window, Qt::Key_F1);
    QTRY_VERIFY(albumListed(&window, 1) && albumLabel(&window) == QStringLiteral("当前相册：照片(1)"));
    QTest::keyClick(&window, Qt::Key_F2);
    QTRY_VERIFY(albumListed(&window, 2) && albumLabel(&window) == QStringLiteral("当前相册：成品(2)"));

    auto *table = window.albumPanel()->findChild<QWidget *>(QStringLiteral("tableView"));
    auto *list = window.albumPanel()->findChild<QWidget *>(QStringLiteral("listWidget"));
    QVERIFY(!table->isHidden() && list->isHidden());
    QTest::keyClick(&window, Qt::Key_F11);
    // isHidden rather than isVisible because the window is never shown here.
    QVERIFY(table->isHidden() && !list->isHidden());

    QTest::keyClick(&window, Qt::Key_F12);
    // Starting from mode 0, as set by init(), F12 moves to mode 1.
    QCOMPARE(Config::getOrderMode(), 1);
    QCOMPARE(window.albumPanel()->findChild<QLabel *>(QStringLiteral("orderModeLabel"))->text(),
        QStringLiteral(".."));
    // Changing the ordering mode puts the library back on the finished photos, and they are listed
    // again.
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_FINE);
    QTRY_VERIFY(albumListed(&window, 2));
    Config::isshow_photonum = false;
}

// Checks the family toggle. The first click opens the room-type chooser and turns familyOpen on.
// Closing the chooser keeps the toggle on but shows no panel. A second click turns the toggle off
// without asking, and a third click plus a choice shows the panel with the living room's
// templates.
void TestSelectPhotoView::familyToggleAsksForTheRoomType()
{
    ScriptedMessageBoxes boxes;
    const QString living = m_sandbox.filePath(QStringLiteral("share/photos/家居模板/模板/客厅/"));
    AlbumOrder templates(m_sandbox.filePath(QStringLiteral("templates")));
    QDir().mkpath(living);
    // One file has an upper-case extension; the panel's two paths show that it is taken as well.
    for (const char *name : { "sofa.jpg", "window.PNG" }) {
        QImage room(200, 120, QImage::Format_RGB32);
        room.fill(Qt::darkYellow);
        QVERIFY(room.save(living + QLatin1String(name)));
    }
    SelectPhotoView window(nullptr);
    // The home model path arrives with a server reply. Clicking before it arrives would leave the
    // templates unfound.
    QTRY_VERIFY(!DirServer::getHomeModelPath().isEmpty());
    PhotoOperation *album = window.albumPanel();

    album->clickFamily();
    QCOMPARE(topLevels<SelectFamilyTypeDialog>().size(), 1);
    QVERIFY(album->familyOpen);
    // Closed without a choice: the toggle stays on, the panel stays hidden.
    topLevels<SelectFamilyTypeDialog>().first()->close();
    QTRY_VERIFY(topLevels<SelectFamilyTypeDialog>().isEmpty());
    QVERIFY(album->familyOpen);
    QVERIFY(window.familyPanel()->isHidden());

    album->clickFamily();
    QVERIFY(!album->familyOpen);
    QVERIFY(topLevels<SelectFamilyTypeDialog>().isEmpty());

    album->clickFamily();
    QCOMPARE(topLevels<SelectFamilyTypeDialog>().size(), 1);
    // Emitting the chooser's signal stands in for the user picking a room type.
    emit topLevels<SelectFamilyTypeDialog>().first()->sendType(1);
    QVERIFY(!window.familyPanel()->isHidden());
    QCOMPARE(window.familyPanel()->paths().size(), 2);
    QCOMPARE(boxes.shown().size(), 0);
    // The chooser is a top-level window that closeAll() does not collect, so it is deleted here.
    for (SelectFamilyTypeDialog *chooser : topLevels<SelectFamilyTypeDialog>())
        delete chooser;
}

// clickProduce toggles the product panel. The goods load even while the panel is hidden and fill
// both the panel's model and ProductData::m_products.
void TestSelectPhotoView::produceShowsAndHidesTheProductPanel()
{
    SelectPhotoView window(nullptr);
    window.show();
    QVERIFY(window.productPanel()->isHidden());
    window.albumPanel()->clickProduce();
    QVERIFY(!window.productPanel()->isHidden());
    window.albumPanel()->clickProduce();
    QVERIFY(window.productPanel()->isHidden());
    // The goods arrive by themselves and feed the album panel's marks.
    QTRY_VERIFY(window.productPanel()->model()->rowCount() == 7);
    QCOMPARE(ProductData::m_products.size(), 7);
    // Created only now, so the close question raised by close() is answered by the script.
    ScriptedMessageBoxes boxes;
    window.close();
}

// Screens the window must fit with every button shown, from 1280 x 720 up to 1600 x 900.
void TestSelectPhotoView::productPanelFitsASmallScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1280 x 720") << QSize(1280, 720);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    // Wider than a laptop, yet beside the viewer the panel would show fewer goods columns than on
    // a full-HD screen.
    QTest::newRow("1440 x 900") << QSize(1440, 900);
    QTest::newRow("1600 x 900") << QSize(1600, 900);
}

// With every album button and the product panel shown (as the demo employee has them), the window
// needs no more than a studio laptop's screen, and there and on screens up to 1600 pixels wide its
// panels show their texts whole; a window of that size on a larger screen does not grow either (run
// on one by the wide-screen test). The desktop's usual 9-point font, not the larger one of the
// tests' offscreen platform.
void TestSelectPhotoView::productPanelFitsASmallScreen()
{
    QFETCH(QSize, screen);
    ScriptedMessageBoxes boxes;
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), 9));
    // Kept as pointers, so the same list switches every button on here and off again at the end.
    bool *const switches[] = { &Config::isShowRawButton, &Config::isShowDeleteButton,
        &Config::isShowDesignButton, &Config::isShowModelButton, &Config::isShowSelectedButton,
        &Config::isShowUnselectButton, &Config::isShowRefreshButton, &Config::isOpenN8,
        &Config::isShowSpVideo, &Config::isShowJxVideo };
    for (bool *shown : switches)
        *shown = true;
    SelectPhotoView window(nullptr);
    window.albumPanel()->clickProduce();
    QTRY_VERIFY(window.productPanel()->model()->rowCount() == 7);
    // The window's smallest size must fit the screen before it is even shown.
    const QSize least = window.minimumSizeHint();
    QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
        qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    window.resize(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window takes exactly the screen size and does not grow past it.
    QCOMPARE(window.size(), screen);
    // cutTexts lists texts that do not fit their widgets; an empty list means every text shows
    // whole.
    QCOMPARE(cutTexts(window.productPanel()), QStringList());
    QCOMPARE(cutTexts(window.albumPanel()), QStringList());
    QCOMPARE(cutTexts(window.viewer()), QStringList());
    // Every column of the goods table lies inside what the table shows, without scrolling sideways;
    // a cell cut short carries its whole text as its tool tip.
    auto *goods = window.productPanel()->findChild<QTableView *>(QStringLiteral("tableView"));
    // Retried because the column widths settle after the panel lays out its rows.
    QTRY_COMPARE(outOfSight(window.productPanel()), QStringList());
    QCOMPARE(goods->horizontalScrollBar()->value(), 0);
    QStringList cutWithoutTip;
    for (int row = 0; row < goods->model()->rowCount(); ++row) {
        for (int column = 0; column < goods->model()->columnCount(); ++column) {
            // cutCells describes each cut cell as "row,column: text". Only cells named there need
            // a tool tip.
            const QModelIndex cell = goods->model()->index(row, column);
            if (!cutCells(goods).contains(
                    QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(cell.data().toString())))
                continue;
            // The tool tip must be the cell's own text as plainToolTip formats it, not just any
            // tip.
            if (cell.data(Qt::ToolTipRole).toString() != plainToolTip(cell.data().toString()))
                cutWithoutTip << cell.data().toString();
        }
    }
    QCOMPARE(cutWithoutTip, QStringList());
    // Lines that need no scroll bar leave its room to the photos.
    QVERIFY(!goods->verticalScrollBar()->isVisible());
    int columns = 0;
    for (int column = 0; column < goods->model()->columnCount(); ++column)
        columns += goods->isColumnHidden(column) ? 0 : goods->columnWidth(column);
    // The table's minimum width equals its visible columns plus the vertical header and one frame
    // on each side. The layout therefore cannot squeeze it below its columns.
    QCOMPARE(goods->minimumWidth(), columns + goods->verticalHeader()->width() + 2 * goods->frameWidth());
    for (bool *shown : switches)
        *shown = false;
    window.close();
    QApplication::setFont(testFont);
}

// On a full-HD screen the product panel opens beside the viewer, its goods columns at their usual
// widths.
void TestSelectPhotoView::fullHdWindowKeepsTheViewerBesideTheGoods()
{
    // At 1920 x 1080 the viewer ends left of the product panel, and the goods table has no forced
    // minimum width.
    ScriptedMessageBoxes boxes;
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), 9));
    SelectPhotoView window(nullptr);
    window.resize(1920, 1080);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.albumPanel()->clickProduce();
    QTRY_VERIFY(window.productPanel()->model()->rowCount() == 7);
    // A short pause lets the layout settle after the goods rows arrive.
    QTest::qWait(50);
    QVERIFY(window.viewer()->isVisible());
    QVERIFY(window.viewer()->x() + window.viewer()->width() < window.productPanel()->x());
    auto *goods = window.productPanel()->findChild<QTableView *>(QStringLiteral("tableView"));
    // Zero here, unlike the small screens, where the minimum width is set from the columns.
    QCOMPARE(goods->minimumWidth(), 0);
    // Column 1 keeps a width of at least 200 pixels here.
    QVERIFY(goods->columnWidth(1) >= 200);
    window.close();
    QApplication::setFont(testFont);
}

void TestSelectPhotoView::templatesShowWholeOnASmallScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1280 x 720") << QSize(1280, 720);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
}

// The room templates under the viewer show whole, thumbnail and name, on a studio laptop's screen.
void TestSelectPhotoView::templatesShowWholeOnASmallScreen()
{
    // Each room template under the viewer must lie wholly inside the list's viewport and keep its
    // full item height. The viewer must stay taller than the template panel.
    QFETCH(QSize, screen);
    ScriptedMessageBoxes boxes;
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), 9));
    const QString living = m_sandbox.filePath(QStringLiteral("share/photos/家居模板/模板/客厅/"));
    // Constructed for its folder setup only; nothing below uses it by name.
    AlbumOrder templates(m_sandbox.filePath(QStringLiteral("templates")));
    // The living room of this test alone: another test lays templates there too.
    QDir(living).removeRecursively();
    QDir().mkpath(living);
    for (const char *name : { "客厅_沙发墙.jpg", "客厅_餐边柜.jpg" }) {
        QImage room(300, 200, QImage::Format_RGB32);
        room.fill(Qt::darkYellow);
        QVERIFY(room.save(living + QString::fromUtf8(name)));
    }
    SelectPhotoView window(nullptr);
    // As in familyToggleAsksForTheRoomType, the server's share path must be known before the
    // family button can find the templates.
    QTRY_VERIFY(!DirServer::getHomeModelPath().isEmpty());
    window.resize(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.albumPanel()->clickFamily();
    // Type 1 is the choice that lists the living room folder filled above.
    emit topLevels<SelectFamilyTypeDialog>().first()->sendType(1);
    auto *list = window.familyPanel()->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QCOMPARE(list->count(), 2);
    // Icons load after the rows appear; the row geometry is checked only once the first icon
    // exists.
    QTRY_VERIFY(!list->item(0)->icon().isNull());
    for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        QVERIFY2(list->viewport()->rect().contains(item),
            qPrintable(QStringLiteral("%1 in %2 x %3")
                           .arg(item.bottom())
                           .arg(list->viewport()->width())
                           .arg(list->viewport()->height())));
        // A row squeezed to fit would report a height below its size hint.
        QCOMPARE(item.height(), list->item(row)->sizeHint().height());
    }
    QVERIFY(window.viewer()->height() > window.familyPanel()->height());
    for (SelectFamilyTypeDialog *chooser : topLevels<SelectFamilyTypeDialog>())
        delete chooser;
    window.close();
    QApplication::setFont(testFont);
}

// A model value the album panel does not use for an album, 7 here, goes to the viewer's
// currentType only and leaves the library's photo type unchanged. MODEL_RAW changes both.
void TestSelectPhotoView::modelOutsideTheAlbumsOnlyTellsTheViewer()
{
    ScriptedMessageBoxes boxes;
    SelectPhotoView window(nullptr);
    // The library starts on PHOTO_DELETED, so an unchanged type after the first signal is visible.
    ImageData::getInstance()->setType(PHOTO_DELETED, SELE_ALL);
    emit window.albumPanel()->sendPhotoModel(static_cast<PHOTOMODEL>(7), 7, SELE_ALL);
    QCOMPARE(window.viewer()->currentType, 7);
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_DELETED);
    emit window.albumPanel()->sendPhotoModel(MODEL_RAW, 0, SELE_USED);
    QCOMPARE(window.viewer()->currentType, 0);
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_RAW);
}

// Selecting every row and triggering the first action of the table's context menu puts the viewer
// into state 1.
void TestSelectPhotoView::comparisonOfSelectedPhotosReachesTheViewer()
{
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("compare/XP100001")));
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), Qt::red);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), Qt::green);
    ProductData::localOrderPath = order.folder();
    SelectPhotoView window(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 2), 10000);
    QTRY_VERIFY(window.viewer()->isShownImage());
    auto *table = window.albumPanel()->findChild<QTableView *>(QStringLiteral("tableView"));
    table->selectAll();
    window.albumPanel()->findChild<QMenu *>(QStringLiteral("contextMenu"))->actions().first()->trigger();
    QCOMPARE(window.viewer()->state(), 1);
}

// Committing a crop posts updateorderpic with the full field list, a picture type of 1 and a
// positive size, and writes a clip thumbnail. The chooser's cancel button posts a second update
// with every crop value at 0 and removes that thumbnail.
void TestSelectPhotoView::cropInTheViewerIsPostedAndUndone()
{
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("crop/XP100001")));
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), Qt::red);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), Qt::green);
    ProductData::localOrderPath = order.folder();
    SelectPhotoView window(nullptr);
    window.resize(1600, 900);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 2), 10000);
    QTRY_VERIFY(window.viewer()->isShownImage());
    PhotoView *viewer = window.viewer();
    const QString name = viewer->shownName();
    // The clip thumbnail is named after the shown photo inside DirServer's clip thumbnail folder.
    const QString thumb = DirServer::getClipThumbPath() + name;
    const QStringList fields { "token", "order_photo_id", "shopid", "picname", "descr", "picx", "picy",
        "picwidth", "picheight", "companyid", "order_sample_infoid", "pictype" };

    // Emitted as the chooser would after a choice, then committed through the viewer's button
    // handler.
    emit viewer->cropChooser()->SendSelectedrcPara(8, 10, true);
    viewer->on_BottomButton_CommitClip_clicked();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpic").size(), 1);
    const QJsonObject committed = m_server.firstRecordFor("order", "updateorderpic");
    QCOMPARE(StandinProcess::fieldNames(committed), fields);
    QCOMPARE(StandinProcess::fieldValue(committed, "picname"), name);
    QCOMPARE(StandinProcess::fieldValue(committed, "pictype"), QStringLiteral("1"));
    QVERIFY(StandinProcess::fieldValue(committed, "picwidth").toInt() > 0);
    QVERIFY(StandinProcess::fieldValue(committed, "picheight").toInt() > 0);
    // The thumbnail is written after the post, hence the retry.
    QTRY_VERIFY(QFileInfo::exists(thumb));

    // The chooser's "取消裁剪" removes it again: the photo goes back to no crop, and so does its thumbnail.
    viewer->cropChooser()->findChild<QPushButton *>(QStringLiteral("CANCELBUTTON"))->click();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpic").size(), 2);
    const QJsonObject removed = m_server.recordsFor("order", "updateorderpic").at(1);
    QCOMPARE(StandinProcess::fieldNames(removed), fields);
    for (const char *field : { "picx", "picy", "picwidth", "picheight", "pictype" })
        QCOMPARE(StandinProcess::fieldValue(removed, QString::fromLatin1(field)), QStringLiteral("0"));
    QVERIFY(!QFileInfo::exists(thumb));
    QCOMPARE(boxes.shown().size(), 0);
}

// F12 moves ordering mode 0 to 1, which puts the used IMG_1021.jpg first, and mode 2 to 0, which
// puts a.jpg first. Either way the first photo must be the one both the library and the viewer
// show.
void TestSelectPhotoView::viewerAndLibraryAgreeAfterReordering_data()
{
    QTest::addColumn<int>("modeBefore");
    QTest::addColumn<QString>("first");
    // IMG_1021.jpg is used by two of the demo order's goods lines; F12 moves it in front in mode 1.
    QTest::newRow("ordering mode 1") << 0 << "IMG_1021.jpg";
    QTest::newRow("ordering mode 0") << 2 << "a.jpg";
}

// After reordering, every viewer action must act on the photo the library has as current. These
// are crop, remark, product add, rotate and delete. A delete is refused for a photo a goods line
// uses and moves any other photo to 汰片.
void TestSelectPhotoView::viewerAndLibraryAgreeAfterReordering()
{
    QFETCH(int, modeBefore);
    QFETCH(QString, first);
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("reorder%1/XP100001").arg(modeBefore)));
    const QStringList names { "a.jpg", "b.jpg", "IMG_1021.jpg" };
    // Each photo sits in both 成品 and 照片, so a move to 汰片 can be told apart from a copy.
    for (const QString &name : names) {
        order.add(QStringLiteral("成品"), name, Qt::red);
        order.add(QStringLiteral("照片"), name, Qt::green);
    }
    ProductData::localOrderPath = order.folder();
    Config::orderMode = modeBefore;
    Config::show_mode = 0;
    // No delete warning box, and delete style "1", so the delete key acts at once and shows only
    // its timed notice.
    Config::isDelWarn = false;
    Config::delete_style = QStringLiteral("1");
    SelectPhotoView window(nullptr);
    window.resize(1600, 900);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 3), 10000);
    // The goods must be loaded before F12, because mode 1 orders by goods use.
    QTRY_COMPARE(ProductData::m_products.size(), 7);
    settle();

    QTest::keyClick(&window, Qt::Key_F12);
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 3), 10000);
    settle();
    PhotoView *viewer = window.viewer();
    ImageData *library = ImageData::getInstance();
    QCOMPARE(library->getCurrentImage().GetImageName(), first);
    QCOMPARE(viewer->shownName(), first);
    QCOMPARE(viewer->canvas()->shownPath(), first);
    // The viewer shows the full-size photo, not a thumbnail.
    QVERIFY(viewer->showsFullSize());

    // Crop and remark post the photo on screen.
    m_server.clearRecords();
    emit viewer->cropChooser()->SendSelectedrcPara(3, 2, false);
    viewer->on_BottomButton_CommitClip_clicked();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpic").size(), 1);
    const QJsonObject cropped = m_server.firstRecordFor("order", "updateorderpic");
    QCOMPARE(StandinProcess::fieldValue(cropped, "picname"), first);
    QVERIFY(StandinProcess::fieldValue(cropped, "picwidth").toInt() > 0);
    viewer->on_BottomButton_Remark_clicked();
    QCOMPARE(topLevels<addFrontDlg>().size(), 1);
    // Opening the remark dialog first asks the server for that photo's existing remark.
    QTRY_COMPARE(m_server.recordsFor("order", "getorderpicmark").size(), 1);
    QCOMPARE(
        StandinProcess::fieldValue(m_server.firstRecordFor("order", "getorderpicmark"), "picname"), first);
    // Saving the remark posts a second updateorderpic, again for the first photo.
    emit topLevels<addFrontDlg>().first()->sendNeedMessage();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpic").size(), 2);
    QCOMPARE(
        StandinProcess::fieldValue(m_server.recordsFor("order", "updateorderpic").at(1), "picname"), first);
    // The remark dialog is a top-level window that closeAll() does not collect.
    deleteTopLevels<addFrontDlg>();

    QSignalSpy added(viewer, &PhotoView::sendProAddImg);
    viewer->on_pb_proadd_clicked();
    QCOMPARE(added.size(), 1);
    // Adding to a product announces a list holding only the shown photo.
    QCOMPARE(added.first().first().toStringList(), QStringList { first });

    // A turn rewrites the photo on screen and no other.
    viewer->on_BottomButton_RotateClockWise_clicked();
    viewer->on_rotateSaveBtn_clicked();
    // The button's label returning to "旋转保存" marks the end of the save.
    QTRY_COMPARE(viewer->findChild<QPushButton *>(QStringLiteral("rotateSaveBtn"))->text(),
        QStringLiteral("旋转保存"));
    settle();
    for (const QString &name : names) {
        const QSize size = QImageReader(order.folder() + QStringLiteral("成品/") + name).size();
        // The files start at 300 x 200, so only the turned photo reads as 200 x 300.
        QCOMPARE(size, name == first ? QSize(200, 300) : QSize(300, 200));
    }

    // Delete: the used photo is refused, the other one moves.
    settle();
    QCOMPARE(viewer->shownName(), first);
    // The delete shortcut as the per-user settings of an earlier test may have left it.
    const ShortcutKey remove = Config::shotCutKey[8];
    QTest::keyClick(viewer, Qt::Key(remove.key), Qt::KeyboardModifiers(remove.modifiers));
    const QList<TipDialog *> notices = viewer->findChildren<TipDialog *>();
    QCOMPARE(notices.size(), 1);
    // IMG_1021.jpg is the photo the demo goods use, so only that data row expects the refusal
    // notice.
    const bool used = first == QLatin1String("IMG_1021.jpg");
    QCOMPARE(
        TipDialog::tip, used ? QStringLiteral("照片已指定制作，无法移至汰片") : QStringLiteral("删除成功"));
    // Fires the notice's timer by hand instead of waiting for it to close.
    notices.first()->onTimer();
    settle();
    // A refused delete leaves the file in 成品; an accepted one moves it to 汰片.
    QCOMPARE(QFileInfo::exists(order.folder() + QStringLiteral("成品/") + first), used);
    QCOMPARE(QFileInfo::exists(order.folder() + QStringLiteral("汰片/") + first), !used);
    for (const QString &name : names) {
        if (name != first)
            QVERIFY(QFileInfo::exists(order.folder() + QStringLiteral("成品/") + name));
    }
    // Neither value is reset by init(), so they are put back here.
    Config::delete_style.clear();
    Config::orderMode = 0;
}

// Each way of choosing a photo must make the viewer show it exactly once. The "next" row expects
// a.jpg, the photo already shown before the action.
void TestSelectPhotoView::oneClickShowsItsPhotoOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::newRow("row click") << "row"
                               << "b.jpg";
    QTest::newRow("thumbnail click") << "thumbnail"
                                     << "b.jpg";
    QTest::newRow("next thumbnail shortcut") << "next"
                                             << "a.jpg";
    QTest::newRow("arrow key in the table") << "key"
                                            << "b.jpg";
}

// After the chosen action, exactly one SendImage must be emitted and the shown file opened exactly
// once. The library's current image must match the viewer.
void TestSelectPhotoView::oneClickShowsItsPhotoOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    ScriptedMessageBoxes boxes;
    // Each data row gets its own folder, so file-open counts are not shared between rows.
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("clicks/%1/XP100001").arg(how)));
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        order.add(QStringLiteral("成品"), QLatin1String(name), Qt::red);
    ProductData::localOrderPath = order.folder();
    // The photo itself only: one decode of it is one opening of its file.
    Config::show_mode = 1;
    SelectPhotoView window(nullptr);
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 3), 10000);
    PhotoOperation *album = window.albumPanel();
    auto *table = album->findChild<QTableView *>(QStringLiteral("tableView"));
    auto *list = album->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The thumbnail and next rows work in the thumbnail list, so it is switched on first.
    if (how == QLatin1String("thumbnail") || how == QLatin1String("next"))
        album->clickSwitchView();
    // Row 0 is made current with the table focused, so the Down key lands on row 1, b.jpg.
    if (how == QLatin1String("key")) {
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, 0));
    }
    settle();
    // The viewer must settle on a.jpg before counting starts, so the first photo's own load is not
    // counted.
    QTRY_COMPARE(window.viewer()->canvas()->shownPath(), QStringLiteral("a.jpg"));

    // Starts counting only now, so only the opens caused by the action below are seen.
    FolderListingCounter opens;
    const QString photos = order.folder() + QStringLiteral("成品");
    QVERIFY(opens.watch(photos));
    QSignalSpy announced(album, &PhotoOperation::SendImage);
    if (how == QLatin1String("row")) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
            table->visualRect(table->model()->index(1, 0)).center());
    } else if (how == QLatin1String("thumbnail")) {
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    } else if (how == QLatin1String("next")) {
        album->clickNextThumb();
    } else {
        QTest::keyClick(table, Qt::Key_Down);
    }
    settle();
    QTRY_COMPARE(window.viewer()->canvas()->shownPath(), shown);
    settle();
    QVERIFY(window.viewer()->showsFullSize());
    QCOMPARE(announced.size(), 1);
    QCOMPARE(opens.fileOpens(photos, shown), 1);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), shown);
}

// A photo whose JPEG carries an EXIF orientation is rewritten upright by the viewer's all-photo
// turn. Its new icon must land on its own row of the 未选 list, and the row below keeps its own
// picture.
void TestSelectPhotoView::uprightIconsLandOnTheirOwnRows()
{
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("upright/XP100001")));
    // IMG_1021.jpg is used by the demo goods; the other two make the 未选 list.
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1021.jpg"), Qt::red);
    QImage sideways(300, 200, QImage::Format_RGB32);
    sideways.fill(Qt::green);
    // A 300 x 200 green picture whose EXIF orientation tag is 6, written in Intel (little-endian)
    // byte order.
    QVERIFY(JpegFixture::write(order.folder() + QStringLiteral("成品/IMG_3001.jpg"),
        JpegFixture::withOrientation(JpegFixture::encode(sideways), 6, JpegFixture::ByteOrder::Intel)));
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_3002.jpg"), Qt::blue);
    ProductData::localOrderPath = order.folder();
    SelectPhotoView window(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 3), 10000);
    QTRY_COMPARE(ProductData::m_products.size(), 7);
    PhotoOperation *album = window.albumPanel();
    album->clickUnusedPhoto();
    // With IMG_1021.jpg used by the goods, 未选 holds IMG_3001.jpg and IMG_3002.jpg.
    QTRY_VERIFY(albumListed(&window, 2) && albumLabel(&window) == QStringLiteral("当前相册：未选(2)"));
    album->clickSwitchView();
    auto *list = album->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The sideways photo is in row 0, so its icon is the one that must change.
    QCOMPARE(list->item(0)->toolTip(), QStringLiteral("IMG_3001.jpg"));
    settle();

    window.viewer()->on_BottomButton_AllPhotoForward_clicked();
    settle();
    // The turn runs behind a progress indicator; its hiding marks the end.
    QTRY_VERIFY(!window.viewer()->uprightProgress()->isVisible());
    // The file on disk is rewritten to 200 x 300, upright.
    QCOMPARE(QImageReader(order.folder() + QStringLiteral("成品/IMG_3001.jpg")).size(), QSize(200, 300));
    // The turned photo's new icon is on its own row; the row below keeps its blue one.
    const QImage turned = list->item(0)->icon().pixmap(100, 100).toImage();
    QVERIFY(turned.pixelColor(50, 50).green() > 150);
    // In the square icon the portrait photo leaves margins at the sides, so a point near the left
    // edge differs from the green centre.
    QVERIFY(turned.pixelColor(10, 50) != turned.pixelColor(50, 50));
    const QColor below = AlbumOrder::centreColour(list->item(1)->icon());
    // Row 1 still shows IMG_3002.jpg's blue, not the turned photo's icon.
    QVERIFY2(below.blue() > 150 && below.green() < 100, qPrintable(below.name()));
    QCOMPARE(boxes.shown().size(), 0);
}

// 已选 holds only IMG_1021.jpg, so a step stays on it. 未选 holds A.jpg and c.jpg, so two steps go to
// c.jpg and back to A.jpg.
void TestSelectPhotoView::filteredListKeepsTheViewerInIt_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("shown");
    // IMG_1021.jpg is used by the demo order's goods; A.jpg comes first in 成品.
    QTest::newRow("已选") << true << "当前相册：已选(1)" << QStringList { "IMG_1021.jpg", "IMG_1021.jpg" };
    QTest::newRow("未选") << false << "当前相册：未选(2)" << QStringList { "A.jpg", "c.jpg", "A.jpg" };
}

// After 已选 or 未选 the viewer shows a photo of that list and >> steps within it.
void TestSelectPhotoView::filteredListKeepsTheViewerInIt()
{
    QFETCH(bool, used);
    QFETCH(QString, label);
    QFETCH(QStringList, shown);
    ScriptedMessageBoxes boxes;
    // The data tag names the folder, so each row lists only its own photos.
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("filtered/") + QTest::currentDataTag() + "/XP100001"));
    for (const char *name : { "A.jpg", "IMG_1021.jpg", "c.jpg" })
        order.add(QStringLiteral("成品"), QLatin1String(name), Qt::red);
    ProductData::localOrderPath = order.folder();
    SelectPhotoView window(nullptr);
    window.resize(1600, 900);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 3), 10000);
    // The used and unused filters depend on the goods, so they must be loaded first.
    QTRY_COMPARE(ProductData::m_products.size(), 7);
    settle();
    PhotoOperation *album = window.albumPanel();
    if (used)
        album->clickUsedPhoto();
    else
        album->clickUnusedPhoto();
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, used ? 1 : 2) && albumLabel(&window) == label, 10000);
    settle();
    PhotoView *viewer = window.viewer();
    QStringList seen { viewer->shownName() };
    // Records the shown name after each step of the viewer's next button, starting with the photo
    // shown after the filter.
    for (int step = 1; step < shown.size(); ++step) {
        viewer->on_BottomButton_Next_clicked();
        seen.append(viewer->shownName());
    }
    QCOMPARE(seen, shown);
    // The library's current image follows the viewer to the last photo stepped to.
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), shown.last());
}

// Closed while the product panel's photo list of a goods line is on its way, the window stays,
// without asking, until the answer is in; then it closes as usual.
void TestSelectPhotoView::closingWhileAPhotoListPostIsOnItsWay()
{
    // Checks that close() is refused, with no box and no desk, while a product-panel post to
    // updategoodpicpath is still waiting for its reply. The test then retries close() until the
    // reply is in, and the usual close question follows.
    ScriptedMessageBoxes boxes;
    QPointer<SelectPhotoView> window = SelectPhotoView::openOrder({}, QByteArray("token=x"));
    ProductDlg *panel = window->productPanel();
    // Row 6 exists only after the seven goods lines have arrived.
    QTRY_COMPARE(panel->model()->rowCount(), 7);
    // The demo order's last line, 7005.
    panel->findChild<QTableView *>(QStringLiteral("tableView"))->setCurrentIndex(panel->model()->index(6, 0));
    // m_server delays its replies on that URL by 1500 ms, keeping the post in flight while close()
    // is tried.
    QVERIFY(m_server.holdAnswers(Config::url_post_productpicpath, 1500));
    QStringList names { QStringLiteral("IMG_1001.jpg") };
    // Adds IMG_1001.jpg to the current goods line, which posts its photo list.
    panel->setPicNames(names);
    panel->addToProduct1();
    // The post has reached the server, but its answer is still held back.
    QTRY_COMPARE(m_server.recordsFor("order", "updategoodpicpath").size(), 1);
    // What opening an order without its folder says is not this test's business.
    boxes.clear();

    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(topLevels<SearchOrder>().isEmpty());

    // Closed once the answer is in: the usual question, then the desk.
    QVERIFY(QTest::qWaitFor([&window] { return window->close(); }, 10000));
    // The answer landed before the close went through: the line's photo list now ends with the
    // added name.
    QCOMPARE(ProductData::m_products.at(6).picpath.last(), names.first());
    // Held answers are switched off again, so later tests get prompt replies.
    QVERIFY(m_server.holdAnswers(Config::url_post_productpicpath, 0));
    QVERIFY(!boxes.shown().isEmpty());
    QCOMPARE(boxes.shown().first().text, QStringLiteral("确认关闭选片系统？"));
    QTRY_VERIFY(window.isNull());
    // Waiting to close sent nothing again; the photo list was posted once.
    QCOMPARE(m_server.recordsFor("order", "updategoodpicpath").size(), 1);
}

// The use marks can come from the first goods reply of the window, received after its listing.
// They can also come from a later reply that carries a new assignment. Each case is run with both
// the table and the thumbnail list showing.
void TestSelectPhotoView::goodsRepliesRefreshTheUseMarks_data()
{
    QTest::addColumn<bool>("resync");
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("first goods reply after listing, table") << false << false;
    QTest::newRow("first goods reply after listing, thumbnails") << false << true;
    QTest::newRow("a reply with a new assignment, table") << true << false;
    QTest::newRow("a reply with a new assignment, thumbnails") << true << true;
}

// The album panel refuses to reject a photo a goods line uses; whatever goods reply brought the
// use, the refusal knows of it.
void TestSelectPhotoView::goodsRepliesRefreshTheUseMarks()
{
    // The test brings in a photo's use through one goods reply or the other, then drops the
    // selection on 汰片. The panel must refuse the drop with the "in use" box, and the file must
    // stay in 成品.
    QFETCH(bool, resync);
    QFETCH(bool, thumbnails);
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("goods/") + QTest::currentDataTag() + "/XP100001"));
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1001.jpg"), Qt::red);
    order.add(QStringLiteral("成品"), QStringLiteral("free.jpg"), Qt::green);
    ProductData::localOrderPath = order.folder();
    // Cleared so the first case can check that no goods have arrived before it asks again.
    ProductData::m_products.clear();
    // The window's own first goods query gets no answer.
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    if (!resync)
        Config::url_query_change_product = silent.url();
    SelectPhotoView window(nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 2), 10000);
    if (thumbnails)
        window.albumPanel()->clickSwitchView();
    QString used = QStringLiteral("IMG_1001.jpg");
    if (resync) {
        QTRY_COMPARE_WITH_TIMEOUT(ProductData::m_products.size(), 7, 10000);
        // The server assigns free.jpg to the U盘 line, as an N8 result may, and the goods come again.
        QVERIFY(postForm(Config::url_post_productpicpath,
            FormBody::withToken()
                .add("order_photo_id", Config::order_id)
                .add("id", QStringLiteral("7005"))
                .add("picpath", QStringLiteral("free.jpg"))));
        // Re-fetches the goods, so the new assignment arrives through a later reply.
        window.productPanel()->refreshProduct(2);
        used = QStringLiteral("free.jpg");
    } else {
        QVERIFY(ProductData::m_products.isEmpty());
        // Points the goods URL back at m_server, so the query asked for on the next line gets an
        // answer.
        m_server.useForConfig();
        window.productPanel()->on_newUrgency();
    }
    // Waits until the library of goods reports at least one use of the photo.
    QTRY_VERIFY_WITH_TIMEOUT(ProductData::useMarks(used).size() > 0, 10000);

    selectPhoto(&window, used);
    QSignalSpy rejecting(window.albumPanel(), &PhotoOperation::showCryPicture);
    // A drop on 汰片 rejects the selection, as the delete key does.
    window.albumPanel()->dropButtonSlot(USAGE_REJECT);
    // No showCryPicture signal means the reject did not go ahead.
    QCOMPARE(rejecting.count(), 0);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("照片已经被使用，不能删除！"));
    // The used photo is still in 成品 after the refused drop.
    QVERIFY(QFile::exists(order.folder() + QStringLiteral("成品/") + used));
    window.close();
}

// The full-screen view closes after moving photos to 汰片 while the album's listing still delivers
// its pictures: the rows go, every other row gets its own picture and the progress window closes.
void TestSelectPhotoView::fullScreenDeletionDuringAListingLeavesEveryRowItsPicture()
{
    ScriptedMessageBoxes boxes;
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("fullscreen/XP100001")));
    QStringList names;
    QMap<QString, QColor> colours;
    for (int i = 0; i < 6; ++i) {
        names.append(QStringLiteral("p%1.jpg").arg(i));
        // Hues 0, 50, … 250 at full saturation give six clearly different centre colours.
        colours.insert(names.last(), QColor::fromHsv(i * 50, 255, 230));
        order.add(QStringLiteral("成品"), names.last(), colours.value(names.last()));
    }
    ProductData::localOrderPath = order.folder();
    SelectPhotoView window(nullptr);
    // Goods and the first full listing are waited for, so only the listing started below is still
    // under way during the move.
    QTRY_COMPARE_WITH_TIMEOUT(ProductData::m_products.size(), 7, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, 6), 10000);
    settle();
    PhotoOperation *album = window.albumPanel();
    album->clickSwitchView();
    auto *list = album->findChild<QListWidget *>(QStringLiteral("listWidget"));

    // Starts the new listing whose pictures arrive while the photos move.
    album->refreshThumb(true);
    // What the full-screen view does with Delete, then its closing, all before the first picture.
    const QStringList moved = ImageData::getInstance()->fineImageToDeleted({ "p1.jpg", "p2.jpg" });
    QCOMPARE(moved.size(), 2);
    // Tells the viewer about the moved photos, as the full-screen view does when it closes.
    window.viewer()->onUpdate(moved);

    const QStringList stayed { "p0.jpg", "p3.jpg", "p4.jpg", "p5.jpg" };
    // Four rows, each with its picture, and no progress window left.
    QTRY_VERIFY_WITH_TIMEOUT(albumListed(&window, stayed.size()), 10000);
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->item(row)->toolTip(), stayed.at(row));
        const QColor centre = AlbumOrder::centreColour(list->item(row)->icon());
        const QColor expected = colours.value(stayed.at(row));
        // Each channel may differ by less than 40 from the colour written, which leaves room for
        // JPEG loss and scaling.
        QVERIFY2(qAbs(centre.red() - expected.red()) < 40 && qAbs(centre.green() - expected.green()) < 40
                && qAbs(centre.blue() - expected.blue()) < 40,
            qPrintable(stayed.at(row) + QLatin1Char(' ') + centre.name()));
    }
    // The count in the label follows the removal: four photos left.
    QCOMPARE(albumLabel(&window), QStringLiteral("当前相册：成品(4)"));
    QCOMPARE(boxes.shown().size(), 0);
}

// Creates the QApplication and runs the test slots in declaration order. The moc include below is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSelectPhotoView)
#include "tst_selectphotoview.moc"
