/*
 * Drives the album panel (PhotoOperation) against a sandbox order folder and a local server
 * process's request record. Each test fills albums with AlbumOrder and opens the panel. It then
 * waits until every thumbnail has an icon and no progress window is visible before pressing keys
 * or buttons. shortcutTable overrides entries of Config::shotCutKey from Pair rows and sends one
 * key press. It turns every observable change (album button, getorderpic request, signals, Config
 * values, files on disk, current thumbnail, message boxes) into words and compares them with the
 * row's list. init restores the saved shortcut table and a fresh order folder before each test,
 * and cleanup removes players and image data so nothing carries over.
 */
#include "albumorder.h"
#include "core/config.h"
#include "core/progresswindow.h"
#include "media/player.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/photooperation.h"
#include "testutils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace
{

// Fill colour for every photo this file writes; no test here reads the colours back.
const QColor kBlue(30, 30, 220);

// A shortcut pair set for one row: index, modifiers, key.
struct Pair {
    // Position in Config::shotCutKey to overwrite; the rows below use 2 and 6.
    int index;
    // Qt::KeyboardModifiers as an int; 0 means the pair needs no modifier.
    int modifiers;
    // A Qt::Key value.
    int key;
};

// Lets data rows write pairs({ { 6, 0, Qt::Key_Delete } }) where a QList<Pair> column value is
// needed.
QList<Pair> pairs(std::initializer_list<Pair> list)
{
    return QList<Pair>(list);
}

} // namespace

// Registers the list type so QTest::addColumn and QFETCH can carry it in a data row.
Q_DECLARE_METATYPE(QList<Pair>)

// The album panel's shortcut table: which pairs a press matches, in which order they are tested
// and where the handling stops; and the two video buttons.
class TestPhotoOperationKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortcutTable_data();
    void shortcutTable();
    void rejectedOrderingListsAnew();
    void shiftShowsTheCounterUntilReleased();
    void videos_data();
    void videos();

private:
    // Builds a parentless panel and waits until its first album is fully listed.
    std::unique_ptr<PhotoOperation> openPanel();
    // True once the thumbnails match the library's whole list, each has an icon and no progress
    // window is visible.
    static bool listed(PhotoOperation *panel);
    // Every file in the five album folders as "album/name", used to see whether a press moved
    // anything.
    QStringList filesOnDisk() const;

    // Temporary directory holding the mount root and the numbered order folders.
    TestSandbox m_sandbox;
    // Server process whose request record counts getorderpic loads; initTestCase checks it is
    // running.
    StandinProcess m_server;
    // Rebuilt by init for each test on a new folder under the sandbox.
    std::unique_ptr<AlbumOrder> m_order;
    // Numbers the order folders, so the first test uses orders/1/, the second orders/2/, and no
    // test sees another's files.
    int m_orders = 0;
    // Config::shotCutKey as it was before any test, written back in init so a row's overridden
    // pairs do not leak into the next row.
    ShortcutKey m_defaults[16];
};

void TestPhotoOperationKeys::initTestCase()
{
    QVERIFY(m_server.isRunning());
    // Taken once, before any row has written into the shortcut table.
    std::copy(std::begin(Config::shotCutKey), std::end(Config::shotCutKey), std::begin(m_defaults));
}

void TestPhotoOperationKeys::init()
{
    m_server.useForConfig();
    // Empties the request record, so counts taken with recordsFor cover only this test.
    m_server.clearRecords();
    useDemoOrder();
    // Restores the shortcut defaults saved in initTestCase.
    std::copy(std::begin(m_defaults), std::end(m_defaults), std::begin(Config::shotCutKey));
    AlbumOrder::useQuietAlbumSettings();
    // Both video buttons start hidden; videos() turns them on for its own rows.
    Config::isShowSpVideo = false;
    Config::isShowJxVideo = false;
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    // No goods line names a photo, so none counts as used.
    ProductData::m_products.clear();
    // m_orders is incremented first, so the folder numbers start at 1.
    ProductData::localOrderPath = m_sandbox.filePath(QStringLiteral("orders/%1/").arg(++m_orders));
    m_order = std::make_unique<AlbumOrder>(ProductData::localOrderPath);
}

void TestPhotoOperationKeys::cleanup()
{
    // Players opened by videos() are top-level windows; deleting them keeps topLevels<Player>()
    // empty for the next row's count.
    for (Player *player : topLevels<Player>())
        delete player;
    // The image library is shared by all tests, so its photos and changed list are emptied here.
    ImageData::getInstance()->clearImages();
    ImageData::changedImages.clear();
    // Lets jobs queued on the global thread pool finish before the next test replaces the folders
    // they read.
    QThreadPool::globalInstance()->waitForDone();
    // A row that locked the order must not leave the next test locked.
    Config::isLocked = false;
}

bool TestPhotoOperationKeys::listed(PhotoOperation *panel)
{
    QListWidget *thumbnails = panel->findChild<QListWidget *>("listWidget");
    // Compares with the library's full list rather than a fixed count, so the check works for
    // whichever album is shown.
    if (thumbnails->count() != ImageData::getInstance()->getImagelist(SELE_ALL).size())
        return false;
    for (int row = 0; row < thumbnails->count(); ++row) {
        if (thumbnails->item(row)->icon().isNull())
            return false;
    }
    // A visible progress window means a listing is still running, even if every row already has an
    // icon.
    for (ProgressWindow *progress : topLevels<ProgressWindow>()) {
        if (progress->isVisible())
            return false;
    }
    return true;
}

std::unique_ptr<PhotoOperation> TestPhotoOperationKeys::openPanel()
{
    auto panel = std::make_unique<PhotoOperation>(nullptr);
    // The QTRY macros return on failure, which a function returning a value cannot do, so they run
    // in a lambda returning void.
    [&] {
        // Waits for some rows first: with an empty library and no rows yet, listed() would already
        // hold before the listing started.
        QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QListWidget *>("listWidget")->count() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get()), 10000);
    }();
    return panel;
}

QStringList TestPhotoOperationKeys::filesOnDisk() const
{
    QStringList files;
    for (const char *album : { "照片", "成品", "汰片", "设计", "设计汰片" }) {
        const QString folder = m_order->folder() + QString::fromUtf8(album);
        // Only files, sorted by name, so two calls over unchanged folders give equal lists.
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names)
            files.append(QString::fromUtf8(album) + QLatin1Char('/') + name);
    }
    return files;
}

void TestPhotoOperationKeys::shortcutTable_data()
{
    QTest::addColumn<QString>("album"); // the album button clicked before the press
    // Whether to switch to the thumbnail view before the press; otherwise the table is shown.
    QTest::addColumn<bool>("thumbnails");
    // Value given to Config::isLocked just before the press.
    QTest::addColumn<bool>("locked");
    // Leaves 汰片 without photos instead of y.jpg and z.jpg.
    QTest::addColumn<bool>("emptyRejected");
    // Shortcut pairs written over the defaults before the panel opens.
    QTest::addColumn<QList<Pair>>("shortcuts");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Effect words in the fixed order shortcutTable collects them, not the order the panel acts.
    QTest::addColumn<QStringList>("effects");

    // An empty list leaves every default pair in place.
    const QList<Pair> standard;
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const QString fine = QStringLiteral("fineButton");
    const QString rejected = QStringLiteral("deleteButton");
    const QString raw = QStringLiteral("rawButton");
    const QString design = QStringLiteral("designButton");
    // clang-format off
    QTest::newRow("F1 opens 照片") << fine << false << false << false << standard << int(Qt::Key_F1) << none << QStringList { "album:rawButton", "load" };
    // The row starts in 汰片, so pressing F2 for 成品 changes the checked button.
    QTest::newRow("F2 opens 成品") << rejected << false << false << false << standard << int(Qt::Key_F2) << none << QStringList { "album:fineButton", "load" };
    QTest::newRow("F3 opens 汰片") << fine << false << false << false << standard << int(Qt::Key_F3) << none << QStringList { "album:deleteButton", "load" };
    QTest::newRow("F6 opens 设计") << fine << false << false << false << standard << int(Qt::Key_F6) << none << QStringList { "album:designButton", "load" };
    QTest::newRow("F5 reloads") << fine << false << false << false << standard << int(Qt::Key_F5) << none << QStringList { "load" };
    // Only the true emission of producePhoto counts, so this row requires the goods to be shown,
    // not hidden.
    QTest::newRow("F4 in 成品 shows the goods") << fine << false << false << false << standard << int(Qt::Key_F4) << none << QStringList { "produce" };
    QTest::newRow("F4 in 汰片 does nothing") << rejected << false << false << false << standard << int(Qt::Key_F4) << none << QStringList();
    QTest::newRow("F11 switches the view") << fine << false << false << false << standard << int(Qt::Key_F11) << none << QStringList { "view" };
    QTest::newRow("F12 orders anew") << fine << false << false << false << standard << int(Qt::Key_F12) << none << QStringList { "orderMode" };
    QTest::newRow("F7 outside 汰片 shows names") << fine << false << false << false << standard << int(Qt::Key_F7) << none << QStringList { "names" };
    QTest::newRow("F7 in 汰片 orders 汰片 only") << rejected << false << false << false << standard << int(Qt::Key_F7) << none << QStringList { "ordering" };
    // The files move although nothing here answers showCryPicture, so the move comes with the key
    // press itself.
    QTest::newRow("Delete in 成品 rejects") << fine << false << false << false << standard << int(Qt::Key_Delete) << none << QStringList { "reject", "moved" };
    // Pair 6 also set to Delete switches the view, and the press still goes on to reject, so one
    // key can match several pairs.
    QTest::newRow("Delete in 成品 goes on to later pairs") << fine << false << false << false << pairs({ { 6, 0, Qt::Key_Delete } }) << int(Qt::Key_Delete) << none << QStringList { "view", "reject", "moved" };
    // The lock ends the handling: not even the view switch from pair 6 happens, and nothing moves.
    QTest::newRow("Delete in a locked 成品 stops") << fine << false << true << false << pairs({ { 6, 0, Qt::Key_Delete } }) << int(Qt::Key_Delete) << none << QStringList();
    // Config gives no right to delete from 照片 here, so a box explains the refusal.
    QTest::newRow("Delete in 照片 without the right") << raw << false << false << false << standard << int(Qt::Key_Delete) << none << QStringList { "box:无权限删除，请和后台管理员联系" };
    QTest::newRow("other keys in 照片 without a message") << raw << false << false << false << standard << int(Qt::Key_F11) << none << QStringList { "view" };
    QTest::newRow("in 设计 other keys do nothing") << design << false << false << false << standard << int(Qt::Key_F11) << none << QStringList();
    // Without the design permission the press does nothing and shows no box either.
    QTest::newRow("in 设计 Delete needs the right") << design << false << false << false << standard << int(Qt::Key_Delete) << none << QStringList();
    QTest::newRow("Return in 成品 does nothing") << fine << false << false << false << standard << int(Qt::Key_Return) << none << QStringList();
    QTest::newRow("Return in 汰片 recovers") << rejected << false << false << false << standard << int(Qt::Key_Return) << none << QStringList { "moved" };
    // With 汰片 empty there is nothing to recover, and a box says so.
    QTest::newRow("Return in an empty 汰片") << rejected << false << false << true << standard << int(Qt::Key_Return) << none << QStringList { "box:汰片已经全部恢复" };
    QTest::newRow("Return in a locked 汰片 stops") << rejected << false << true << false << pairs({ { 6, 0, Qt::Key_Return } }) << int(Qt::Key_Return) << none << QStringList();
    QTest::newRow("Right with the table shown") << fine << false << false << false << standard << int(Qt::Key_Right) << none << QStringList();
    // In thumbnail view the current row starts at 0; Right moves it to row 1.
    QTest::newRow("Right with the thumbnails shown") << fine << true << false << false << standard << int(Qt::Key_Right) << none << QStringList { "thumb:1" };
    // Left from row 0 of the three 成品 photos wraps round to row 2.
    QTest::newRow("Left with the thumbnails shown") << fine << true << false << false << standard << int(Qt::Key_Left) << none << QStringList { "thumb:2" };
    // Pair 2 opens 汰片 (see the Ctrl+Z row below); it needs Ctrl, so Z alone does nothing.
    QTest::newRow("a pair with modifiers: key alone") << fine << false << false << false << pairs({ { 2, ctrl, Qt::Key_Z } }) << int(Qt::Key_Z) << none << QStringList();
    QTest::newRow("a pair with modifiers: with them") << fine << false << false << false << pairs({ { 2, ctrl, Qt::Key_Z } }) << int(Qt::Key_Z) << ctrl << QStringList { "album:deleteButton", "load" };
    // An extra Shift on top of the needed Ctrl stops the match: modifiers must be equal, not
    // merely included.
    QTest::newRow("a pair with modifiers: with more") << fine << false << false << false << pairs({ { 2, ctrl, Qt::Key_Z } }) << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringList();
    // A pair without modifiers still fires with Ctrl held.
    QTest::newRow("a pair without modifiers: with some") << fine << false << false << false << standard << int(Qt::Key_F1) << ctrl << QStringList { "album:rawButton", "load" };
    // Shift is handled before the pair table: pair 6 on Shift would switch the view, yet only the
    // counter shows.
    QTest::newRow("a pair on Shift: Shift comes first") << fine << false << false << false << pairs({ { 6, 0, Qt::Key_Shift } }) << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << QStringList { "counter:true" };
    // clang-format on
}

void TestPhotoOperationKeys::shortcutTable()
{
    QFETCH(QString, album);
    QFETCH(bool, thumbnails);
    QFETCH(bool, locked);
    QFETCH(bool, emptyRejected);
    QFETCH(QList<Pair>, shortcuts);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, effects);
    // Records message boxes instead of showing them; each row reads what was shown.
    ScriptedMessageBoxes boxes;
    // Three photos in 成品 and one each in 照片 and 设计, so every album has something to list.
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        m_order->add(QStringLiteral("成品"), QLatin1String(name), kBlue);
    m_order->add(QStringLiteral("照片"), QStringLiteral("r.jpg"), kBlue);
    m_order->add(QStringLiteral("设计"), QStringLiteral("d.jpg"), kBlue);
    if (!emptyRejected) {
        m_order->add(QStringLiteral("汰片"), QStringLiteral("y.jpg"), kBlue);
        m_order->add(QStringLiteral("汰片"), QStringLiteral("z.jpg"), kBlue);
    }
    // Written before openPanel so the panel reads the overridden table.
    for (const Pair &pair : shortcuts)
        Config::shotCutKey[pair.index] = { pair.modifiers, pair.key };

    auto panel = openPanel();
    // Counted after the panel's first load, so the wait below sees exactly the load the album
    // click causes.
    const int loadsBefore = m_server.recordsFor("order", "getorderpic").size();
    // The album is listed anew when the photo information is back; the old list may already look
    // complete before that.
    QSignalSpy relisted(panel.get(), &PhotoOperation::sendPhotoModel);
    // Clicking the album that is already checked still reloads it, which the wait for one more
    // request relies on.
    panel->findChild<QPushButton *>(album)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.recordsFor("order", "getorderpic").size(), loadsBefore + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!relisted.isEmpty(), 10000);
    // Button name to library type; the wait below holds until the library reports the clicked
    // album's type.
    const QMap<QString, int> albums { { "rawButton", PHOTO_RAW }, { "fineButton", PHOTO_FINE },
        { "deleteButton", PHOTO_DELETED }, { "designButton", PHOTO_DESIGN } };
    QTRY_COMPARE_WITH_TIMEOUT(int(ImageData::getInstance()->getType()), albums.value(album), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get()), 10000);
    auto *list = panel->findChild<QListWidget *>("listWidget");
    auto *table = panel->findChild<QTableView *>("tableView");
    // Gives the press a current photo, in whichever view the row wants, so moves and arrow keys
    // have a row to act on.
    if (thumbnails) {
        panel->clickSwitchView();
        list->setCurrentRow(0);
    } else if (table->model()->rowCount() > 0) {
        table->setCurrentIndex(table->model()->index(0, 0));
    }
    // Config::isLocked must be set before setLocked, which applies it to the panel.
    Config::isLocked = locked;
    panel->setLocked();

    // Every value an effect could change is taken after the setup above, so setup itself counts as
    // no effect.
    QAbstractButton *checkedBefore = panel->findChild<QPushButton *>("fineButton")->group()->checkedButton();
    const bool tableShown = !table->isHidden();
    const bool names = Config::isShowThumbName;
    const QString ordering = Config::recoverPhotoSortType;
    const int orderMode = Config::getOrderMode();
    const QStringList files = filesOnDisk();
    const int currentRow = list->currentRow();
    const int loads = m_server.recordsFor("order", "getorderpic").size();
    QSignalSpy produce(panel.get(), &PhotoOperation::producePhoto);
    QSignalSpy reject(panel.get(), &PhotoOperation::showCryPicture);
    QSignalSpy counter(panel.get(), &PhotoOperation::sign_sendPhotoViewPhotoNumLabVisable);

    // Sent straight to the panel, so focus does not matter; a QEvent starts accepted, and the
    // check fails if the handling ignores it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(panel.get(), &press);
    QVERIFY(press.isAccepted());
    // Leaves time for loads, moves and queued signals the press started.
    QTest::qWait(300);

    // The words are appended in this fixed order, which the effects column follows.
    QStringList seen;
    QAbstractButton *checked = panel->findChild<QPushButton *>("fineButton")->group()->checkedButton();
    if (checked != checkedBefore)
        seen.append(QStringLiteral("album:") + checked->objectName());
    if (m_server.recordsFor("order", "getorderpic").size() != loads)
        seen.append(QStringLiteral("load"));
    // Listing another album hides the goods; only showing them counts here.
    if (produce.contains(QVariantList { true }))
        seen.append(QStringLiteral("produce"));
    // Equal means the table's visibility flipped, in either direction.
    if (tableShown == table->isHidden())
        seen.append(QStringLiteral("view"));
    if (Config::getOrderMode() != orderMode)
        seen.append(QStringLiteral("orderMode"));
    if (Config::isShowThumbName != names)
        seen.append(QStringLiteral("names"));
    if (Config::recoverPhotoSortType != ordering)
        seen.append(QStringLiteral("ordering"));
    if (!reject.isEmpty())
        seen.append(QStringLiteral("reject"));
    // Box texts in the order the boxes were shown.
    for (const MessageBox::Request &box : boxes.shown())
        seen.append(QStringLiteral("box:") + box.text);
    if (filesOnDisk() != files)
        seen.append(QStringLiteral("moved"));
    // Only in thumbnail view; the number is the new current row.
    if (thumbnails && list->currentRow() != currentRow)
        seen.append(QStringLiteral("thumb:%1").arg(list->currentRow()));
    // One word per emission of the counter signal, with the visibility it carried.
    for (const QList<QVariant> &shown : qAsConst(counter))
        seen.append(QStringLiteral("counter:") + (shown.first().toBool() ? "true" : "false"));
    // On mismatch the message lists the words seen, joined with '|'.
    QVERIFY2(seen == effects, qPrintable(seen.join(QLatin1Char('|'))));
    // F12 changes the order mode, which init does not restore.
    Config::orderMode = 0;
}

void TestPhotoOperationKeys::rejectedOrderingListsAnew()
{
    // Newest first by date is the reverse of the numbers here.
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kBlue);
    // Number order, which the modification times below make the reverse of newest-first.
    const QStringList byNumber { "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg" };
    for (int i = 0; i < byNumber.size(); ++i) {
        m_order->add(QStringLiteral("汰片"), byNumber.at(i), kBlue);
        QFile file(m_order->folder() + QStringLiteral("汰片/") + byNumber.at(i));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // IMG_1 gets now minus 1000 s, IMG_2 minus 900 s, IMG_3 minus 800 s, so IMG_3 is newest.
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addSecs(-1000 + 100 * i), QFileDevice::FileModificationTime));
    }
    // Set before the panel opens, so 汰片 is listed by date from the first F3.
    Config::recoverPhotoSortType = QStringLiteral("创建日期排序");
    auto panel = openPanel();
    auto *list = panel->findChild<QListWidget *>("listWidget");
    // Tooltips hold the photo names in row order.
    const auto shown = [list] {
        QStringList names;
        for (int row = 0; row < list->count(); ++row)
            names.append(list->item(row)->toolTip());
        return names;
    };
    QSignalSpy relisted(panel.get(), &PhotoOperation::sendPhotoModel);
    // F3 opens 汰片; sendPhotoModel marks the new listing, since the old one may already look
    // complete.
    QTest::keyClick(panel.get(), Qt::Key_F3);
    QTRY_VERIFY_WITH_TIMEOUT(!relisted.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get()), 10000);
    QCOMPARE(shown(), (QStringList { "IMG_3.jpg", "IMG_2.jpg", "IMG_1.jpg" }));

    // From date ordering, F7 switches to number ordering and lists the album again.
    QTest::keyClick(panel.get(), Qt::Key_F7);
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get()), 10000);
    QCOMPARE(Config::recoverPhotoSortType, QStringLiteral("编号排序"));
    QCOMPARE(shown(), byNumber);

    // The shop's fixed shuffle gives way to the date at the first press.
    Config::recoverPhotoSortType = QStringLiteral("固定规则乱序");
    QTest::keyClick(panel.get(), Qt::Key_F7);
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get()), 10000);
    QCOMPARE(Config::recoverPhotoSortType, QStringLiteral("创建日期排序"));
    QCOMPARE(shown(), (QStringList { "IMG_3.jpg", "IMG_2.jpg", "IMG_1.jpg" }));
}

void TestPhotoOperationKeys::shiftShowsTheCounterUntilReleased()
{
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kBlue);
    auto panel = openPanel();
    QSignalSpy counter(panel.get(), &PhotoOperation::sign_sendPhotoViewPhotoNumLabVisable);
    // Pressing Shift shows the counter.
    QTest::keyPress(panel.get(), Qt::Key_Shift);
    // Releasing another key must leave the counter shown; the count of two below proves it emitted
    // nothing.
    QTest::keyRelease(panel.get(), Qt::Key_A);
    // Only Shift's own release hides the counter.
    QTest::keyRelease(panel.get(), Qt::Key_Shift);
    QCOMPARE(counter.count(), 2);
    QCOMPARE(counter.at(0).first().toBool(), true);
    QCOMPARE(counter.at(1).first().toBool(), false);
}

void TestPhotoOperationKeys::videos_data()
{
    QTest::addColumn<bool>("retouched");
    QTest::addColumn<QStringList>("listed"); // server paths
    QTest::addColumn<QStringList>("onShare"); // files that exist, under the mount root
    QTest::addColumn<QStringList>("played"); // under the mount root
    // Server paths in the order's 试拍视频 folder; the player shows share files under the mount root.
    const QString first = QStringLiteral(R"(\\nas\photos\orders\XP1\试拍视频\MVI_3001.MP4)");
    const QString second = QStringLiteral(R"(\\nas\photos\orders\XP1\试拍视频\MVI_3002.MP4)");
    // Climbs out of the share with "..", so it must play nothing.
    const QString outside = QStringLiteral(R"(\\nas\photos\..\..\outside.mp4)");
    // Where first and second lie below the mount root when written to the share.
    const QString firstFile = QStringLiteral("photos/orders/XP1/试拍视频/MVI_3001.MP4");
    const QString secondFile = QStringLiteral("photos/orders/XP1/试拍视频/MVI_3002.MP4");
    // Only the second file exists, so only it is played and the missing one is skipped.
    QTest::newRow("试拍, one of two missing")
        << false << QStringList { first, second } << QStringList { secondFile } << QStringList { secondFile };
    QTest::newRow("试拍, both") << false << QStringList { first, second }
                                << QStringList { firstFile, secondFile }
                                << QStringList { firstFile, secondFile };
    QTest::newRow("试拍, none on the share")
        << false << QStringList { first, second } << QStringList() << QStringList();
    QTest::newRow("试拍, none listed") << false << QStringList() << QStringList() << QStringList();
    QTest::newRow("试拍, a path out of the share")
        << false << QStringList { outside } << QStringList() << QStringList();
    QTest::newRow("精修, one") << true << QStringList { first } << QStringList { firstFile }
                               << QStringList { firstFile };
    QTest::newRow("精修, none on the share")
        << true << QStringList { first } << QStringList() << QStringList();
}

// Builds the share and the picinfo reply for one row, clicks the row's video button and checks
// either the player's list or the single box.
void TestPhotoOperationKeys::videos()
{
    QFETCH(bool, retouched);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, onShare);
    QFETCH(QStringList, played);
    ScriptedMessageBoxes boxes;
    // Both buttons are shown, so each row can find its own.
    Config::isShowSpVideo = true;
    Config::isShowJxVideo = true;
    // A real file outside the mount root, so the climbing path would find something to play if it
    // were followed.
    QVERIFY(writeTestFile(m_sandbox.filePath(QStringLiteral("outside.mp4")), "not the customer's"));
    // Clears files from the previous row before writing this row's.
    QDir(Config::mountRoot).removeRecursively();
    for (const QString &file : onShare)
        QVERIFY(writeTestFile(Config::mountRoot + QLatin1Char('/') + file, "video"));
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kBlue);

    QJsonArray videos;
    for (const QString &path : listed)
        videos.append(QJsonObject { { "videopath", path } });
    // The videos of the other kind are there, so that a mix-up shows.
    const QJsonArray others { QJsonObject {
        { "videopath", R"(\\nas\photos\orders\XP1\试拍视频\other.mp4)" } } };
    // The other kind's video exists on the share, so playing the wrong list would give a player.
    QVERIFY(writeTestFile(Config::mountRoot + QStringLiteral("/photos/orders/XP1/试拍视频/other.mp4"), "v"));
    // shipai carries the 试拍 list and jingxiu the 精修 list; the row's list goes under its own key
    // and the other key gets others.
    const QJsonObject reply { { "code", "1" }, { "orderpicdescr", QJsonArray() },
        { "shipai", retouched ? others : videos }, { "jingxiu", retouched ? videos : others } };
    // Serves the reply with status 200 at the address the panel queries for photo information.
    CannedHttpServer canned(200, QJsonDocument(reply).toJson());
    Config::url_query_picinfo = canned.url();
    auto panel = openPanel();

    auto *button = panel->findChild<QPushButton *>(retouched ? "retouchVideoButton" : "testVideoButton");
    QVERIFY(button);
    QCOMPARE(button->text(), retouched ? QStringLiteral("精修视频") : QStringLiteral("试拍视频"));
    // Drops boxes shown while the panel opened, so only the click's boxes are counted.
    boxes.clear();
    button->click();

    const QList<Player *> players = topLevels<Player>();
    // Nothing playable: no player, and one 提醒 box with only Ok naming the missing kind.
    if (played.isEmpty()) {
        QCOMPARE(players.size(), 0);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("提醒"));
        QCOMPARE(boxes.shown().first().text,
            retouched ? QStringLiteral("该订单尚未导入精修视频") : QStringLiteral("该订单尚未导入试拍视频"));
        QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        return;
    }
    QCOMPARE(players.size(), 1);
    Player *player = players.first();
    QVERIFY(player->isVisible());
    // The player deletes itself when closed, as it has no owner.
    QVERIFY(player->testAttribute(Qt::WA_DeleteOnClose));
    // 1400 pixels wide, or the screen's width where that is less.
    QCOMPARE(player->width(), qMin(1400, player->screen()->availableGeometry().width()));
    // Rows hold absolute paths in the order listed; the row after the last holds an empty string.
    for (int row = 0; row < played.size(); ++row)
        QCOMPARE(player->videoAtRow(row),
            QFileInfo(Config::mountRoot + QLatin1Char('/') + played.at(row)).absoluteFilePath());
    QCOMPARE(player->videoAtRow(played.size()), QString());
}

QTEST_MAIN(TestPhotoOperationKeys)
#include "tst_photooperationkeys.moc"
