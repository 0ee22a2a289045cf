#include "albumorder.h"
#include "core/config.h"
#include "core/dirserver.h"
#include "core/progresswindow.h"
#include "jpegfixture.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "photos/thumbnailthread.h"
#include "selection/albumtablefill.h"
#include "selection/photooperation.h"
#include "selection/thumbnaillisting.h"
#include "testutils.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace
{

// The three colours are far apart: red and green differ by 170 in both red and green. A
// thumbnail's centre colour therefore tells which photo it was made from, even within the
// 40-per-channel tolerance of near().
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 200, 30);
const QColor kBlue(30, 30, 220);

// Fourteen names: the five album folders plus the nine thumbnail folders a prepared order is
// expected to hold. The list is sorted so it can be compared directly with
// AlbumOrder::subFolders().
QStringList fineFolders()
{
    QStringList folders { "thumbnail", "thumbnail100", "thumbnail2250", "设计缩略图", "设计缩略图100",
        "设计缩略图2250", "成品缩略图", "成品缩略图100", "成品缩略图2250", "照片", "成品", "汰片", "设计",
        "设计汰片" };
    folders.sort();
    return folders;
}

// An invalid colour never matches. Otherwise each channel may be off by up to 39, which absorbs
// JPEG drift: (205, 42, 25) still counts as kRed.
bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
        && qAbs(a.blue() - b.blue()) < 40;
}

// The picpath text is a '|'-separated list of photo names, and a name may appear more than once.
Product goodsLine(const QString &picpath)
{
    Product line;
    line.setPicpathText(picpath);
    return line;
}

// Returns the first top-level ProgressWindow, or null. listed() treats null the same as a hidden
// window.
ProgressWindow *progressWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *progress = qobject_cast<ProgressWindow *>(window))
            return progress;
    }
    return nullptr;
}

// Returns the first ThumbnailListing that QApplication::allWidgets() reports. The tests that call
// it have only one panel alive, so this is that panel's listing.
ThumbnailListing *currentListing()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *listing = qobject_cast<ThumbnailListing *>(widget))
            return listing;
    }
    return nullptr;
}

} // namespace

// m_sandbox and m_server are members, so they live for the whole run and are shared by every test
// and data row. init and cleanup reset what the tests change between them.
class TestPhotoOperation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void localFolderGetsItsNineThumbnailFoldersAndNothingElse();
    void serverFolderRoad_data();
    void serverFolderRoad();
    void cropsAndRequirementsFromPhotoInformation();
    void repliesOfTheWrongShape_data();
    void repliesOfTheWrongShape();
    void goodsMarksAndSubLists_data();
    void goodsMarksAndSubLists();
    void goodsChangeThatMovesTheCurrentPhotoIsAnnounced();
    void contextMenuPerAlbum_data();
    void contextMenuPerAlbum();
    void menuActionRunsOnceAfterAlbumChanges();
    void lateThumbnailOfAnEarlierListingLandsNowhere();
    void thumbnailMadeOfAnotherPhotoIsNotPutOnTheRow();
    void nextAndPreviousWrap();
    void reloadRemakesOnlyTheConfirmedOrdersFolders();
    void reloadLeavesLinkedFoldersAlone_data();
    void reloadLeavesLinkedFoldersAlone();
    void produceAlternates();
    void slicedTableEndsWithTheRowsOfTheList();
    void newTableMidFillDropsTheOldRows();
    void rowsPickedMidFillAreTheirPhotos();
    void albumsAskedInTurnAreShownInTurn();
    void panelClosedWhileItsFoldersAreRead();

private:
    // The panel has no parent and is owned by the returned pointer. With the default of -1 it
    // returns at once, for tests that expect a failure or need to act before loading ends.
    std::unique_ptr<PhotoOperation> openPanel(int photos = -1);
    QString newOrderFolder();
    // These lookups go by object name, so they depend on the panel naming its widgets listWidget,
    // tableView and albumLabel.
    static QListWidget *list(PhotoOperation *panel) { return panel->findChild<QListWidget *>("listWidget"); }
    static QStandardItemModel *table(PhotoOperation *panel)
    {
        return qobject_cast<QStandardItemModel *>(panel->findChild<QTableView *>("tableView")->model());
    }
    static QString label(PhotoOperation *panel) { return panel->findChild<QLabel *>("albumLabel")->text(); }
    // Meant for polling in QTRY loops. It turns true only once loading has finished: exactly
    // `count` rows, every row with an icon, and no visible progress window.
    static bool listed(PhotoOperation *panel, int count);
    // `count` finished photos whose list thumbnails exist, and a goods line using some of them.
    QStringList largeFinishedAlbum(int count);
    // The table's rows as the finished list gives them: name, goods marks, requirement, crop.
    static QStringList tableRows(PhotoOperation *panel);
    // Builds rows in the same format as tableRows, taken from ImageData's SELE_ALL list. Comparing
    // the two checks that the table matches the library in both content and order.
    static QStringList expectedRows();

    TestSandbox m_sandbox;
    StandinProcess m_server;
    int m_orders = 0;
};

void TestPhotoOperation::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestPhotoOperation::init()
{
    m_server.useForConfig();
    // Clears the records so that the recordsFor counts only see requests from the current test.
    m_server.clearRecords();
    useDemoOrder();
    Config::isShowThumbName = false;
    Config::orderMode = 0;
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    // Goods lines from an earlier test would otherwise add marks and fill the used and unused
    // lists.
    ProductData::m_products.clear();
    // A fresh folder per test keeps photos and thumbnails from earlier tests out of the listing.
    ProductData::localOrderPath = newOrderFolder();
}

void TestPhotoOperation::cleanup()
{
    ImageData::getInstance()->clearImages();
    ImageData::changedImages.clear();
    // A destroyed panel may still have thumbnail jobs queued. Waiting here lets them finish before
    // the next test resets the shared state.
    QThreadPool::globalInstance()->waitForDone();
}

QString TestPhotoOperation::newOrderFolder()
{
    // Pre-incremented, so the first folder is orders/1/. The trailing slash lets callers append a
    // sub-folder name directly.
    return m_sandbox.filePath(QStringLiteral("orders/%1/").arg(++m_orders));
}

bool TestPhotoOperation::listed(PhotoOperation *panel, int count)
{
    QListWidget *thumbnails = list(panel);
    if (thumbnails->count() != count)
        return false;
    for (int row = 0; row < count; ++row) {
        // A row without an icon is still waiting for its thumbnail.
        if (thumbnails->item(row)->icon().isNull())
            return false;
    }
    ProgressWindow *progress = progressWindow();
    return !progress || !progress->isVisible();
}

std::unique_ptr<PhotoOperation> TestPhotoOperation::openPanel(int photos)
{
    auto panel = std::make_unique<PhotoOperation>(nullptr);
    // The QTRY macros end the enclosing function with a plain return on failure, which cannot
    // compile in a function returning a unique_ptr; the lambda supplies a void function. A failure
    // marks the test failed, but the caller carries on.
    if (photos >= 0)
        [&] { QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), photos), 10000); }();
    return panel;
}

void TestPhotoOperation::localFolderGetsItsNineThumbnailFoldersAndNothingElse()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    auto panel = openPanel(1);
    // The test expects exactly these fourteen folders, meaning the panel adds the nine thumbnail
    // folders and nothing else.
    QCOMPARE(order.subFolders(), fineFolders());
    QCOMPARE(DirServer::getOrderPath(), order.folder());
    // The local road asks the server for no folder.
    QCOMPARE(m_server.recordsFor("order", "getorderpic").size(), 1);
    QVERIFY(m_server.recordsFor("order", "getpicpath").isEmpty());
}

void TestPhotoOperation::serverFolderRoad_data()
{
    QTest::addColumn<QString>("picpath");
    QTest::addColumn<bool>("opens");
    // Only a path naming an existing folder inside the share should open. The test expects this
    // one to resolve to share/photos/orders/XP1 under Config::mountRoot.
    QTest::newRow("share path") << R"(\\nas\photos\orders\XP1\)" << true;
    QTest::newRow("no closing separator") << R"(\\nas\photos\orders\XP1)" << true;
    QTest::newRow("two backslashes") << R"(\\)" << false;
    QTest::newRow("missing folder") << R"(\\nas\photos\orders\XP9\)" << false;
    QTest::newRow("climbs out of the share") << R"(\\nas\photos\..\..\outside\)" << false;
    // The dot part names the same XP1 folder, yet the test still expects it to be refused.
    QTest::newRow("dot part") << R"(\\nas\photos\.\orders\XP1\)" << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPhotoOperation::serverFolderRoad()
{
    QFETCH(QString, picpath);
    QFETCH(bool, opens);
    ScriptedMessageBoxes boxes;
    // With no local order path, the panel must take the folder from the server's picpath reply.
    ProductData::localOrderPath.clear();
    // The share and outside folders lie outside the per-test order folder, so each data row
    // removes what the previous row left.
    QDir(m_sandbox.filePath("share")).removeRecursively();
    QDir(m_sandbox.filePath("outside")).removeRecursively();
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("share/photos/orders/XP1")));
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    // Target for the row that climbs out of the share. On a failed open, both orders must still
    // have only five sub-folders, so no thumbnail folders were added to either.
    AlbumOrder outside(m_sandbox.filePath(QStringLiteral("outside")));
    outside.add(QStringLiteral("成品"), QStringLiteral("x.jpg"), kBlue);

    // One canned reply, with code as the string "1", answers both the picture-information query
    // and the order-path query.
    const QByteArray body = QJsonDocument(QJsonObject { { "code", "1" }, { "picpath", picpath } }).toJson();
    CannedHttpServer canned(200, body);
    Config::url_query_picinfo = canned.url();
    Config::url_query_orderpicpath = canned.url();

    auto panel = openPanel();
    if (opens) {
        QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), 1), 10000);
        QCOMPARE(boxes.shown().size(), 0);
        QCOMPARE(DirServer::getOrderPath(), order.folder());
        QCOMPARE(panel->confirmedOrderFolder(), order.folder());
        QCOMPARE(order.subFolders(), fineFolders());
        // Only XP1 exists, so opening created no other order folder.
        QCOMPARE(QDir(m_sandbox.filePath("share/photos/orders")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList { "XP1" });
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("温馨提示"));
        // The message wraps the path in blue font tags between a fixed prefix and suffix. Only the
        // ends are checked, so the exact path text shown is left open.
        QVERIFY(boxes.shown().first().text.startsWith(QStringLiteral("订单路径<font color=\"blue\">")));
        QVERIFY(boxes.shown().first().text.endsWith(QStringLiteral("</font>打开失败，请检查路径是否正确！")));
        expectNothingMore();
        QCOMPARE(list(panel.get())->count(), 0);
        QCOMPARE(table(panel.get())->rowCount(), 0);
        QVERIFY(panel->confirmedOrderFolder().isEmpty());
        QVERIFY(DirServer::getOrderPath().isEmpty());
        // Still five sub-folders: the failed open did not prepare the outside folder.
        QCOMPARE(outside.subFolders().size(), 5);
        QCOMPARE(order.subFolders().size(), 5);
    }
}

void TestPhotoOperation::cropsAndRequirementsFromPhotoInformation()
{
    AlbumOrder order(ProductData::localOrderPath);
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        order.add(QStringLiteral("成品"), QLatin1String(name), kGreen);
    // a.jpg has a string crop and three marks. b.jpg has no mark key. c.jpg uses numbers instead
    // of strings and pictype "1". gone.jpg is not in the folder.
    CannedHttpServer canned(200, R"({"code": "1", "orderpicdescr": [
        {"picname": "a.jpg", "pictype": "0", "picx": "10", "picy": "20", "picwidth": "300", "picheight": "200",
         "mark": ["1-0-1-#ff0000-x", "2-0-2-#ff0000-y", "3-0-3-#ff0000-z"]},
        {"picname": "b.jpg", "pictype": "0", "picx": "0", "picy": "0", "picwidth": "1", "picheight": "500"},
        {"picname": "c.jpg", "pictype": "1", "picx": 10, "picy": 20, "picwidth": 300, "picheight": 200,
         "mark": []},
        {"picname": "gone.jpg", "pictype": "0", "picwidth": "300", "picheight": "200", "mark": ["1"]}]})");
    Config::url_query_picinfo = canned.url();
    auto panel = openPanel(4);
    QStandardItemModel *rows = table(panel.get());
    // Four rows, not five: an entry for a photo that is not on disk adds no row.
    QCOMPARE(rows->rowCount(), 4);
    // Only a.jpg gets crop and requirement text. The text follows its 300 by 200 rectangle and its
    // three marks.
    const QStringList crops { "宽：300||高：200", "", "", "" };
    const QStringList requirements { "已有3个标注", "", "", "" };
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(rows->item(row, 3)->text(), crops.at(row));
        QCOMPARE(rows->item(row, 2)->text(), requirements.at(row));
    }
    // c.jpg shows no crop text but is still given an ellipse shape, because its pictype is "1".
    QVERIFY(ImageData::getInstance()->getFineImage(QStringLiteral("c.jpg"), SELE_ALL).isEllipse());
}

void TestPhotoOperation::repliesOfTheWrongShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<QString>("box");
    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false << QString();
    QTest::newRow("JSON array") << QByteArray(R"([{"code": "1"}])") << false << QString();
    // A numeric code counts as a refusal. The box shows the prefix with an empty message after it.
    QTest::newRow("code as a number")
        << QByteArray(R"({"code": 1})") << false << QStringLiteral("查询裁剪信息错误：");
    QTest::newRow("refusal") << QByteArray(R"({"code": "0", "message": "订单不存在"})") << false
                             << QStringLiteral("查询裁剪信息错误：订单不存在");
    // Fields of the wrong type are ignored rather than refused, so the album still lists.
    QTest::newRow("lists of the wrong type")
        << QByteArray(R"({"code": "1", "orderpicdescr": "x", "shipai": 5, "jingxiu": {}})") << true
        << QString();
}

void TestPhotoOperation::repliesOfTheWrongShape()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, lists);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    Image earlier;
    QString name = QStringLiteral("a.jpg");
    earlier.Setpath(name);
    earlier.SetStrneed(QStringLiteral("earlier"));
    // A pending edit for a.jpg stands in for earlier work. A refused reply must leave it in place;
    // an accepted reply clears it.
    ImageData::changedImages = { earlier };
    CannedHttpServer canned(200, body);
    Config::url_query_picinfo = canned.url();

    auto panel = openPanel();
    if (lists) {
        QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), 1), 10000);
        QVERIFY(ImageData::changedImages.isEmpty());
        // The requirement cell is empty because orderpicdescr was a string, not a list.
        QCOMPARE(table(panel.get())->item(0, 2)->text(), QString());
    } else {
        expectNothingMore(500);
        QCOMPARE(list(panel.get())->count(), 0);
        QCOMPARE(ImageData::changedImages.size(), 1);
        QCOMPARE(ImageData::changedImages.first().GetStrneed(), QStringLiteral("earlier"));
        QVERIFY(panel->confirmedOrderFolder().isEmpty());
    }
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(boxes.shown().first().text, box);
}

void TestPhotoOperation::goodsMarksAndSubLists_data()
{
    QTest::addColumn<int>("orderMode");
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QStringList>("marks");
    // Mode 0 keeps file order. Mode 1 puts the most-used photo first, so c.jpg with three uses
    // leads.
    QTest::newRow("file order") << 0 << QStringList { "a.jpg", "b.jpg", "c.jpg" }
                                << QStringList { "", "用1", "用1用1用2" };
    QTest::newRow("most used first") << 1 << QStringList { "c.jpg", "b.jpg", "a.jpg" }
                                     << QStringList { "用1用1用2", "用1", "" };
}

void TestPhotoOperation::goodsMarksAndSubLists()
{
    QFETCH(int, orderMode);
    QFETCH(QStringList, finished);
    QFETCH(QStringList, marks);
    Config::orderMode = orderMode;
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    order.add(QStringLiteral("成品"), QStringLiteral("c.jpg"), kBlue);
    ProductData::m_products
        = { goodsLine(QStringLiteral("c.jpg|c.jpg|b.jpg")), goodsLine(QStringLiteral("c.jpg")) };

    auto panel = openPanel(3);
    QStandardItemModel *rows = table(panel.get());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(rows->item(row, 0)->text(), finished.at(row));
        QCOMPARE(rows->item(row, 1)->text(), marks.at(row));
    }
    // useImages holds each used name once, however many times it appears.
    QCOMPARE(ProductData::useImages, (QSet<QString> { "b.jpg", "c.jpg" }));
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：成品(3)"));

    // The sub-lists keep the file order they were built in, before the finished list is sorted.
    const QStringList used { "b.jpg", "c.jpg" };
    panel->clickUsedPhoto();
    QTRY_VERIFY(listed(panel.get(), 2));
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：已选(2)"));
    QCOMPARE(rows->item(0, 0)->text(), used.at(0));
    QCOMPARE(rows->item(1, 0)->text(), used.at(1));
    QCOMPARE(list(panel.get())->item(0)->toolTip(), used.at(0));

    panel->clickUnusedPhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：未选(1)"));
    QCOMPARE(rows->item(0, 0)->text(), QStringLiteral("a.jpg"));
    // The single unused row shows a.jpg's own thumbnail, identified by its red centre.
    QVERIFY(near(AlbumOrder::centreColour(list(panel.get())->item(0)->icon()), kRed));

    // A goods change for one photo rebuilds the lists; only that photo's thumbnail is remade.
    ProductData::m_products.append(goodsLine(QStringLiteral("a.jpg")));
    panel->refreshImageProduct(QStringList { "a.jpg" });
    // a.jpg is now used too, so the unused list is empty.
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：未选(0)"));
}

void TestPhotoOperation::goodsChangeThatMovesTheCurrentPhotoIsAnnounced()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    order.add(QStringLiteral("成品"), QStringLiteral("c.jpg"), kBlue);
    ProductData::m_products = { goodsLine(QStringLiteral("b.jpg|c.jpg")) };
    auto panel = openPanel(3);
    panel->clickUsedPhoto();
    QTRY_VERIFY(listed(panel.get(), 2));
    // Emitting the signal directly makes row 1, c.jpg, current without a real mouse click.
    emit list(panel.get())->itemClicked(list(panel.get())->item(1));
    ImageData *library = ImageData::getInstance();
    QCOMPARE(library->getCurrentImage().GetImageName(), QStringLiteral("c.jpg"));

    // c.jpg leaves its goods line and so the 已选 list it was current in: the viewer is told.
    QSignalSpy shown(panel.get(), &PhotoOperation::SendImage);
    ProductData::m_products = { goodsLine(QStringLiteral("b.jpg")) };
    panel->refreshImageProduct(QStringList { "c.jpg" });
    // One SendImage is expected, and the current photo moves to b.jpg, the remaining used photo.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(library->getCurrentImage().GetImageName(), QStringLiteral("b.jpg"));

    // A change that leaves the current photo current says nothing.
    ProductData::m_products = { goodsLine(QStringLiteral("a.jpg|b.jpg")) };
    panel->refreshImageProduct(QStringList { "a.jpg" });
    QCOMPARE(shown.size(), 1);
    QCOMPARE(library->getCurrentImage().GetImageName(), QStringLiteral("b.jpg"));
}

// The first column holds the name of the slot that switches album. An empty entry list means no
// menu should appear for that album.
void TestPhotoOperation::contextMenuPerAlbum_data()
{
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("照片") << "clickRawPhoto" << QStringList();
    QTest::newRow("成品") << "clickFinePhoto" << QStringList { "多图对比", "刷新缩略图" };
    QTest::newRow("汰片") << "clickDeletePhoto" << QStringList { "恢复至成品" };
    QTest::newRow("设计") << "clickDesignPhoto" << QStringList();
    QTest::newRow("设计汰片") << "clickDesignDeletePhoto" << QStringList { "恢复至设计" };
    QTest::newRow("已选") << "clickUsedPhoto" << QStringList { "多图对比" };
    QTest::newRow("未选") << "clickUnusedPhoto" << QStringList { "多图对比" };
}

void TestPhotoOperation::contextMenuPerAlbum()
{
    QFETCH(QString, album);
    QFETCH(QStringList, entries);
    AlbumOrder order(ProductData::localOrderPath);
    // An empty order: the wait ends once the list shows zero rows and no progress window.
    auto panel = openPanel(0);
    // Twice, so a second connection would show the menu twice.
    for (int i = 0; i < 2; ++i)
        QVERIFY(QMetaObject::invokeMethod(panel.get(), album.toLatin1().constData()));
    // Gives queued work from the album switches time to run before the menu is read.
    QTest::qWait(300);

    QMenu *menu = panel->findChild<QMenu *>("contextMenu");
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        texts.append(action->text());
    // For albums without a menu the actions are not checked; only the absence of a popup is.
    if (!entries.isEmpty())
        QCOMPARE(texts, entries);

    for (const char *view : { "tableView", "listWidget" }) {
        // Counted as it opens: a popup of a panel that is not on screen may be closed by the
        // platform before any poll would see it up.
        int shown = 0;
        const QMetaObject::Connection counting = connect(menu, &QMenu::aboutToShow, [&] {
            ++shown;
            // The close is queued so it runs after the menu has opened, so the test never stays
            // inside the popup.
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        emit panel->findChild<QWidget *>(view)->customContextMenuRequested(QPoint(1, 1));
        if (entries.isEmpty()) {
            expectNothingMore(100);
            QCOMPARE(shown, 0);
        } else {
            QTRY_COMPARE(shown, 1);
            expectNothingMore(100);
            QCOMPARE(shown, 1);
        }
        disconnect(counting);
    }
}

void TestPhotoOperation::menuActionRunsOnceAfterAlbumChanges()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("汰片"), QStringLiteral("z.jpg"), kBlue);
    ProductData::m_products = { goodsLine(QStringLiteral("a.jpg")) };
    auto panel = openPanel(1);
    // comparePhoto is overloaded; this picks the QStringList version for the spy.
    QSignalSpy compared(panel.get(), QOverload<QStringList>::of(&PhotoOperation::comparePhoto));
    // The action is taken once, while the 成品 album is shown. The same pointer is then triggered in
    // other albums.
    QAction *first = panel->findChild<QMenu *>("contextMenu")->actions().first();

    panel->clickDeletePhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    panel->clickDeletePhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    panel->findChild<QTableView *>("tableView")->selectRow(0);
    // In the 汰片 album, after two switches there, the action must emit nothing.
    first->trigger();
    QCOMPARE(compared.count(), 0);

    panel->clickFinePhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    panel->clickUsedPhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    panel->clickFinePhoto();
    QTRY_VERIFY(listed(panel.get(), 1));
    panel->findChild<QTableView *>("tableView")->selectRow(0);
    first->trigger();
    // After switching 成品, 已选 and back to 成品, one trigger must give exactly one comparison.
    // Repeated switches must not stack connections.
    QCOMPARE(compared.count(), 1);
    QCOMPARE(compared.first().first().toStringList(),
        QStringList { DirServer::getFineImageMidThumbPath() + QStringLiteral("a.jpg") });
}

void TestPhotoOperation::lateThumbnailOfAnEarlierListingLandsNowhere()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    order.add(QStringLiteral("成品"), QStringLiteral("c.jpg"), kBlue);
    auto panel = openPanel(3);

    // A job of this listing that has not reported yet when the album is listed anew.
    const Image red = ImageData::getInstance()->getFineImage(QStringLiteral("a.jpg"), SELE_ALL);
    // A thumbnail job for a.jpg at row 0, aimed at the listing, created before the album is listed
    // again.
    std::unique_ptr<ThumbnailThread> late(
        new ThumbnailThread(red, 0, static_cast<QWidget *>(currentListing())));
    // The test owns the job through the unique_ptr and runs it by hand, so it must not delete
    // itself.
    late->setAutoDelete(false);

    order.remove(QStringLiteral("成品"), QStringLiteral("a.jpg"));
    panel->showWhichType(PHOTO_FINE);
    QTRY_VERIFY(listed(panel.get(), 2));
    // Runs on the test thread after relisting. Row 0 now shows b.jpg, so the red result must land
    // nowhere.
    late->run();
    // Gives any queued delivery from the job time to arrive before the icons are checked.
    QTest::qWait(100);

    QListWidget *thumbnails = list(panel.get());
    QCOMPARE(thumbnails->item(0)->toolTip(), QStringLiteral("b.jpg"));
    QVERIFY(near(AlbumOrder::centreColour(thumbnails->item(0)->icon()), kGreen));
    QVERIFY(near(AlbumOrder::centreColour(thumbnails->item(1)->icon()), kBlue));
}

void TestPhotoOperation::thumbnailMadeOfAnotherPhotoIsNotPutOnTheRow()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    auto panel = openPanel(2);
    const Image red = ImageData::getInstance()->getFineImage(QStringLiteral("a.jpg"), SELE_ALL);

    // Row 0 now shows b.jpg: a job queued for a.jpg at row 0 before the move reports afterwards,
    // to the listing itself and to the panel by the slot's name.
    order.remove(QStringLiteral("成品"), QStringLiteral("a.jpg"));
    panel->showWhichType(PHOTO_FINE);
    QTRY_VERIFY(listed(panel.get(), 1));
    for (QWidget *receiver :
        { static_cast<QWidget *>(currentListing()), static_cast<QWidget *>(panel.get()) }) {
        // The same stale a.jpg result is sent once to the listing and once to the panel. Both
        // times row 0 must keep b.jpg's green icon.
        ThumbnailThread late(red, 0, receiver);
        late.setAutoDelete(false);
        late.run();
        QTest::qWait(100);
        QVERIFY(near(AlbumOrder::centreColour(list(panel.get())->item(0)->icon()), kGreen));
    }
    // A stale result must not bring the progress window back or change the list's selection mode.
    QVERIFY(!progressWindow()->isVisible());
    QCOMPARE(list(panel.get())->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestPhotoOperation::nextAndPreviousWrap()
{
    AlbumOrder order(ProductData::localOrderPath);
    auto empty = openPanel(0);
    empty->clickNextThumb();
    empty->clickPreviousThumb();
    // On an empty list both steps do nothing and no row becomes current.
    QCOMPARE(list(empty.get())->currentRow(), -1);
    empty.reset();

    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    order.add(QStringLiteral("成品"), QStringLiteral("c.jpg"), kBlue);
    auto panel = openPanel(3);
    panel->clickSwitchView();
    QSignalSpy shown(panel.get(), &PhotoOperation::SendImage);
    // Starting with no current row, four steps visit rows 0, 1 and 2, then wrap to 0. The one step
    // back from 0 wraps to 2.
    const QList<int> nextRows { 0, 1, 2, 0 };
    for (int expected : nextRows) {
        panel->clickNextThumb();
        QCOMPARE(list(panel.get())->currentRow(), expected);
        QCOMPARE(ImageData::getInstance()->getCurrentIndex(), expected);
        QCOMPARE(list(panel.get())->selectedItems().size(), 1);
    }
    panel->clickPreviousThumb();
    QCOMPARE(list(panel.get())->currentRow(), 2);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), QStringLiteral("c.jpg"));
    // One announcement per step: the selection change shows the photo, the click after it nothing more.
    QCOMPARE(shown.count(), 5);
}

void TestPhotoOperation::reloadRemakesOnlyTheConfirmedOrdersFolders()
{
    ScriptedMessageBoxes boxes;
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    auto panel = openPanel(1);
    const QString stale = order.folder() + QStringLiteral("成品缩略图100/stale.jpg");
    QVERIFY(writeTestFile(stale, "x"));
    panel->clickReloadThumb();
    // Checked at once, not polled: reload empties the thumbnail folder before it returns. The
    // a.jpg thumbnail is then made again in the background.
    QVERIFY(!QFile::exists(stale));
    QTRY_VERIFY(QFile::exists(order.folder() + QStringLiteral("成品缩略图100/a.jpg")));
    QTRY_VERIFY(listed(panel.get(), 1));
    panel.reset();

    // A panel whose order never arrived leaves an earlier order's folders alone.
    AlbumOrder earlier(newOrderFolder());
    const QString kept = earlier.folder() + QStringLiteral("成品缩略图100/kept.jpg");
    QVERIFY(writeTestFile(kept, "x"));
    // A refusal means this panel never confirms an order, even after DirServer is pointed at the
    // earlier folder by hand.
    CannedHttpServer refusing(200, R"({"code": "0", "message": "no"})");
    Config::url_query_picinfo = refusing.url();
    auto unloaded = openPanel();
    QTRY_COMPARE(boxes.shown().size(), 1);
    DirServer::setOrderPath(earlier.folder());
    unloaded->clickReloadThumb();
    // The unconfirmed panel must not touch another order's thumbnails. It shows a second message
    // box instead.
    QVERIFY(QFile::exists(kept));
    QTRY_COMPARE(boxes.shown().size(), 2);
}

void TestPhotoOperation::reloadLeavesLinkedFoldersAlone_data()
{
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("target");
    // One row links a thumbnail folder to the order's own photo folder, the other to a folder
    // outside the order. Reload must not delete through either link.
    QTest::newRow("list thumbnails linked to the finished photos") << "成品缩略图100"
                                                                   << "成品";
    QTest::newRow("small thumbnails linked out of the order") << "成品缩略图"
                                                              << "outside";
}

void TestPhotoOperation::reloadLeavesLinkedFoldersAlone()
{
    QFETCH(QString, linked);
    QFETCH(QString, target);
    ScriptedMessageBoxes boxes;
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    auto panel = openPanel(2);
    const QString targetFolder = target == QLatin1String("outside")
        ? m_sandbox.filePath(QStringLiteral("outside"))
        : order.folder() + target;
    QVERIFY(writeTestFile(m_sandbox.filePath(QStringLiteral("outside/keep.jpg")), "not the order's"));
    const QByteArray photoA = readTestFile(order.folder() + QStringLiteral("成品/a.jpg"));
    const QByteArray photoB = readTestFile(order.folder() + QStringLiteral("成品/b.jpg"));

    // Another station has put a link where the thumbnail folder was.
    QVERIFY(QDir(order.folder() + linked).removeRecursively());
    QVERIFY(QFile::link(targetFolder, order.folder() + linked));
    panel->clickReloadThumb();
    QTRY_VERIFY(listed(panel.get(), 2));

    // The photos behind the link keep their exact bytes, and the link itself is still in place
    // afterwards.
    QCOMPARE(readTestFile(order.folder() + QStringLiteral("成品/a.jpg")), photoA);
    QCOMPARE(readTestFile(order.folder() + QStringLiteral("成品/b.jpg")), photoB);
    QCOMPARE(
        readTestFile(m_sandbox.filePath(QStringLiteral("outside/keep.jpg"))), QByteArray("not the order's"));
    QVERIFY(QFileInfo(order.folder() + linked).isSymLink());
}

void TestPhotoOperation::produceAlternates()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    auto panel = openPanel(1);
    QSignalSpy produce(panel.get(), &PhotoOperation::producePhoto);
    // Each click flips the shown state, starting at true.
    for (int i = 0; i < 3; ++i)
        panel->clickProduce();
    panel->clickDeletePhoto();
    QTRY_VERIFY(listed(panel.get(), 0));
    panel->clickProduce();
    QList<bool> shown;
    for (const QList<QVariant> &call : qAsConst(produce))
        shown.append(call.first().toBool());
    // Four clicks and the switch to the empty 汰片 album give five values, alternating from true.
    // Afterwards the button is disabled.
    QCOMPARE(shown, (QList<bool> { true, false, true, false, true }));
    QVERIFY(!panel->findChild<QPushButton *>("produceButton")->isEnabled());
}

QStringList TestPhotoOperation::largeFinishedAlbum(int count)
{
    AlbumOrder order(ProductData::localOrderPath);
    // The list thumbnails are written directly, so the panel need not generate them for a large
    // album.
    QDir().mkpath(order.folder() + QStringLiteral("成品缩略图100"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(kGreen);
    const QByteArray jpeg = JpegFixture::encode(picture);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Zero-padded to four digits: i = 7 gives IMG_0007.jpg, so name order equals index order.
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        names.append(name);
        for (const char *folder : { "成品/", "成品缩略图100/" })
            JpegFixture::write(order.folder() + QString::fromUtf8(folder) + name, jpeg);
    }
    // One goods line uses the fourth and the second-to-last photo, so count must be at least four.
    // Both a row in the first slice and one in the last slice carry a mark.
    ProductData::m_products = { goodsLine(names.at(3) + QLatin1Char('|') + names.at(count - 2)) };
    return names;
}

QStringList TestPhotoOperation::tableRows(PhotoOperation *panel)
{
    QStringList rows;
    QStandardItemModel *model = table(panel);
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column) {
            const QStandardItem *item = model->item(row, column);
            // A missing cell shows as (none), so a short row never compares equal to a row with
            // empty text.
            cells.append(item ? item->text() : QStringLiteral("(none)"));
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList TestPhotoOperation::expectedRows()
{
    QStringList rows;
    for (const Image &photo : ImageData::getInstance()->getImagelist(SELE_ALL)) {
        // The crop goes through the panel's own cropText, so both sides use the same wording.
        rows.append(QStringList { photo.GetImageName(), photo.getProductId(), photo.GetStrneed(),
            PhotoOperation::cropText(photo.GetTrimrc()) }
                        .join(QLatin1Char('|')));
    }
    return rows;
}

void TestPhotoOperation::slicedTableEndsWithTheRowsOfTheList()
{
    // Fifty rows beyond two full slices, so filling takes at least three slices.
    const int count = 2 * AlbumTableFill::kSliceRows + 50;
    const QStringList names = largeFinishedAlbum(count);
    CannedHttpServer canned(200,
        QStringLiteral(R"({"code": "1", "orderpicdescr": [
        {"picname": "%1", "pictype": "0", "picx": "1", "picy": "2", "picwidth": "300", "picheight": "200",
         "mark": ["1-0-1-#ff0000-x"]}]})")
            .arg(names.at(count - 1))
            .toUtf8());
    Config::url_query_picinfo = canned.url();
    auto panel = openPanel(count);
    QTRY_COMPARE(table(panel.get())->rowCount(), count);
    QCOMPARE(tableRows(panel.get()), expectedRows());
    QCOMPARE(table(panel.get())->item(3, 1)->text(), QStringLiteral("用1"));
    QCOMPARE(table(panel.get())->item(count - 1, 3)->text(), QStringLiteral("宽：300||高：200"));

    // Filled anew, a slice at a time, to the same rows.
    panel->refreshWholeTable();
    // Right after the call the table is only partly filled, yet the label already shows the full
    // count.
    QVERIFY(table(panel.get())->rowCount() < count);
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：成品(%1)").arg(count));
    QTRY_COMPARE(table(panel.get())->rowCount(), count);
    QCOMPARE(tableRows(panel.get()), expectedRows());
}

void TestPhotoOperation::newTableMidFillDropsTheOldRows()
{
    const int count = 2 * AlbumTableFill::kSliceRows + 50;
    const QStringList names = largeFinishedAlbum(count);
    auto panel = openPanel(count);
    panel->refreshWholeTable();
    QVERIFY(table(panel.get())->rowCount() < count);

    // The goods of a photo past the first slice change while the table fills.
    ProductData::m_products.append(goodsLine(names.at(count - 10)));
    panel->refreshImageProduct(QStringList { names.at(count - 10) });
    QTRY_COMPARE(table(panel.get())->rowCount(), count);
    // The extra wait makes sure no slice of the abandoned fill adds rows beyond count.
    QTest::qWait(100);
    QCOMPARE(table(panel.get())->rowCount(), count);
    // The new line is the second goods line, so the mark is 用2.
    QCOMPARE(table(panel.get())->item(count - 10, 1)->text(), QStringLiteral("用2"));
    QCOMPARE(tableRows(panel.get()), expectedRows());
}

void TestPhotoOperation::rowsPickedMidFillAreTheirPhotos()
{
    const int count = 2 * AlbumTableFill::kSliceRows + 50;
    const QStringList names = largeFinishedAlbum(count);
    auto panel = openPanel(count);
    QSignalSpy shown(panel.get(), &PhotoOperation::SendImage);

    panel->refreshWholeTable();
    // A row inside the first slice, which exists as soon as the refill starts.
    const int row = AlbumTableFill::kSliceRows / 2;
    emit panel->findChild<QTableView *>("tableView")->clicked(table(panel.get())->index(row, 0));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), names.at(row));

    // Thumbnails past the rows filled so far: their names are those of their photos.
    panel->clickSwitchView();
    panel->refreshWholeTable();
    QVERIFY(table(panel.get())->rowCount() < count);
    // These rows lie beyond the table rows filled so far, yet their selected names must be those
    // of their photos.
    list(panel.get())->item(count - 5)->setSelected(true);
    list(panel.get())->item(count - 1)->setSelected(true);
    QCOMPARE(panel->GetSelectedItems(false), (QStringList { names.at(count - 5), names.at(count - 1) }));
    QCOMPARE(tableRows(panel.get()), expectedRows());
}

void TestPhotoOperation::albumsAskedInTurnAreShownInTurn()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    order.add(QStringLiteral("成品"), QStringLiteral("b.jpg"), kGreen);
    order.add(QStringLiteral("汰片"), QStringLiteral("z.jpg"), kBlue);
    auto panel = openPanel(2);
    QSignalSpy models(panel.get(), &PhotoOperation::sendPhotoModel);

    panel->showWhichType(PHOTO_DELETED);
    // The folders are read off the GUI thread; until the album arrives the user waits.
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_FINE);
    QVERIFY(progressWindow()->isVisible());
    panel->showWhichType(PHOTO_FINE);
    // Two requests give two models, delivered in the order they were asked.
    QTRY_COMPARE(models.count(), 2);
    // The album again, as a plain number (the spy cannot keep the enumerations).
    QCOMPARE(models.at(0).at(1).toInt(), int(PHOTO_DELETED));
    QCOMPARE(models.at(1).at(1).toInt(), int(PHOTO_FINE));
    QTRY_VERIFY(listed(panel.get(), 2));
    QCOMPARE(ImageData::getInstance()->getType(), PHOTO_FINE);
    // The later request wins: the list ends on 成品 with both of its photos.
    QCOMPARE(label(panel.get()), QStringLiteral("当前相册：成品(2)"));
    QCOMPARE(list(panel.get())->item(1)->toolTip(), QStringLiteral("b.jpg"));
}

void TestPhotoOperation::panelClosedWhileItsFoldersAreRead()
{
    AlbumOrder order(ProductData::localOrderPath);
    order.add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    auto panel = openPanel(1);
    QSignalSpy models(panel.get(), &PhotoOperation::sendPhotoModel);
    panel->showWhichType(PHOTO_FINE);
    // Destroying the panel while its folders are being read must produce no model afterwards.
    // cleanup then waits for the leftover job.
    panel.reset();
    expectNothingMore();
    QCOMPARE(models.count(), 0);
}

// QTEST_MAIN creates a QApplication because widgets are linked. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPhotoOperation)
#include "tst_photooperation.moc"
