/*
 * Exercises rejecting (成品 to 汰片), recovering (汰片 to 成品, 设计汰片 to 设计), permanent deletion in 照片, and
 * drops on album buttons, in sandbox order folders. The putMoveImg requests in the server
 * process's record serve as the move log. Each photo is written in a given colour, so
 * picturesMatch can check that thumbnails still show their own photo after rows shift. select()
 * works in whichever view is shown, and show() waits until both views list exactly the album's
 * files on disk. Tests that reject connect showCryPicture to deletePhotoSlot. init gives every
 * test a fresh numbered order folder, and cleanup empties the image library and waits for pool
 * jobs.
 */
#include "albumorder.h"
#include "core/config.h"
#include "core/movicedialog.h"
#include "core/progresswindow.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/photooperation.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace
{

// Colour for photos whose picture no test compares.
const QColor kRed(220, 30, 30);

// Hues 40 degrees apart at full saturation: i = 0 gives (230, 0, 0) and i = 1 gives (230, 153, 0),
// far enough apart for near() to tell them apart.
QColor photoColour(int i)
{
    return QColor::fromHsv(i * 40, 255, 230);
}

// Each channel within 39 of the other, leaving room for scaling and compression of the thumbnail.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// A goods line whose picture path names the photo; listed in ProductData::m_products it makes that
// photo count as used.
Product goodsLine(const QString &picpath)
{
    Product line;
    line.setPicpathText(picpath);
    return line;
}

// Filled by keepLine while moveLogAddressIsMasked has it installed as the message handler.
QStringList loggedLines;
// Keeps only the message text; type and context are dropped.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines.append(message);
}

} // namespace

// Rejecting, recovering and deleting photos from the album panel, on sandbox order folders with
// the stand-in server's request record. The viewer's notice is stood in for by connecting the
// panel's announcement straight to the move.
class TestPhotoOperationMoves : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rejectByKey_data();
    void rejectByKey();
    void aSelectionWithAUsedPhotoIsRefusedWhole_data();
    void aSelectionWithAUsedPhotoIsRefusedWhole();
    void recover_data();
    void recover();
    void designMovesPostNoMoveLog();
    void designDeletionNeedsTheShopsPermission();
    void rawDeletionAsksAndDeletesForGood_data();
    void rawDeletionAsksAndDeletesForGood();
    void lockedOrderMovesNothing_data();
    void lockedOrderMovesNothing();
    void dropsActOnlyFromTheAlbumTheyLeave_data();
    void dropsActOnlyFromTheAlbumTheyLeave();
    void aPhotoThatCannotMoveStaysAndIsNotLogged();
    void theNoticeTellsOfPhotosThatMoved_data();
    void theNoticeTellsOfPhotosThatMoved();
    void theMoveConfirmedIsTheMoveMade();
    void moveLogAddressIsMasked_data();
    void moveLogAddressIsMasked();
    void aMoveDuringAListingLeavesEveryRowItsPicture_data();
    void aMoveDuringAListingLeavesEveryRowItsPicture();
    void goodsChangeSwappingTheUsedPhotoKeepsTheViewsTogether_data();
    void goodsChangeSwappingTheUsedPhotoKeepsTheViewsTogether();
    void aPhotoNamedLikeMarkupLeavesOnlyItsRow_data();
    void aPhotoNamedLikeMarkupLeavesOnlyItsRow();

private:
    // Waits until exactly photos thumbnails are listed with icons.
    std::unique_ptr<PhotoOperation> openPanel(int photos);
    // Clicks the album button and waits until both views name exactly that album's files on disk.
    void show(PhotoOperation *panel, const char *button, int photos);
    // Makes current the row given and selects rows, in the thumbnails or the table, whichever is
    // shown.
    void select(PhotoOperation *panel, const QList<int> &rows, int current);
    static QListWidget *list(PhotoOperation *panel) { return panel->findChild<QListWidget *>("listWidget"); }
    static QTableView *tableView(PhotoOperation *panel)
    {
        return panel->findChild<QTableView *>("tableView");
    }
    // Names in table order, or the single entry "views differ" when the table and thumbnails
    // disagree.
    static QStringList shownNames(PhotoOperation *panel);
    // Unlike the count-free check in the keys tests, this takes the expected row count.
    static bool listed(PhotoOperation *panel, int count);
    // Every thumbnail shows the picture of the photo its row names.
    static bool picturesMatch(PhotoOperation *panel, const QMap<QString, QColor> &colours);
    // The album folder's *.jpg files sorted by name.
    QStringList onDisk(const QString &album) const;
    // Move logs the panel sent, in the order the server recorded them.
    QList<QJsonObject> moveLogs() const { return m_server.recordsFor("order", "putMoveImg"); }

    TestSandbox m_sandbox;
    StandinProcess m_server;
    std::unique_ptr<AlbumOrder> m_order;
    // Numbers the order folders, so each test works in its own orders/N/.
    int m_orders = 0;
};

void TestPhotoOperationMoves::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestPhotoOperationMoves::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    useDemoOrder();
    // The uid expected in every move log.
    Config::manager_id = QStringLiteral("2001");
    AlbumOrder::useQuietAlbumSettings();
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    ProductData::m_products.clear();
    ProductData::localOrderPath = m_sandbox.filePath(QStringLiteral("orders/%1/").arg(++m_orders));
    m_order = std::make_unique<AlbumOrder>(ProductData::localOrderPath);
}

void TestPhotoOperationMoves::cleanup()
{
    ImageData::getInstance()->clearImages();
    ImageData::changedImages.clear();
    QThreadPool::globalInstance()->waitForDone();
    Config::isLocked = false;
}

bool TestPhotoOperationMoves::listed(PhotoOperation *panel, int count)
{
    QListWidget *thumbnails = list(panel);
    if (thumbnails->count() != count)
        return false;
    for (int row = 0; row < count; ++row) {
        if (thumbnails->item(row)->icon().isNull())
            return false;
    }
    // A visible progress window means the listing is not over.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<ProgressWindow *>(window) && window->isVisible())
            return false;
    }
    return true;
}

bool TestPhotoOperationMoves::picturesMatch(PhotoOperation *panel, const QMap<QString, QColor> &colours)
{
    QListWidget *thumbnails = list(panel);
    for (int row = 0; row < thumbnails->count(); ++row) {
        const QListWidgetItem *item = thumbnails->item(row);
        // Compares the centre colour of each icon with the colour recorded for the name in the
        // row's tooltip.
        if (!near(AlbumOrder::centreColour(item->icon()), colours.value(item->toolTip())))
            return false;
    }
    return true;
}

std::unique_ptr<PhotoOperation> TestPhotoOperationMoves::openPanel(int photos)
{
    auto panel = std::make_unique<PhotoOperation>(nullptr);
    // The QTRY macro returns on failure, so it runs in a lambda returning void.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), photos), 10000); }();
    return panel;
}

void TestPhotoOperationMoves::show(PhotoOperation *panel, const char *button, int photos)
{
    // Button object name to album folder.
    static const QMap<QString, QString> folders { { "rawButton", "照片" }, { "fineButton", "成品" },
        { "deleteButton", "汰片" }, { "designButton", "设计" }, { "designDeleteButton", "设计汰片" } };
    const QStringList expected = onDisk(folders.value(QLatin1String(button)));
    // Fails early when the album on disk does not hold the count the test expects.
    QCOMPARE(expected.size(), photos);
    panel->findChild<QPushButton *>(QLatin1String(button))->click();
    // The album before may hold as many photos: wait for this album's own names.
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel, photos) && shownNames(panel) == expected, 10000);
}

void TestPhotoOperationMoves::select(PhotoOperation *panel, const QList<int> &rows, int current)
{
    QTableView *table = tableView(panel);
    // A hidden table means the thumbnail view is shown.
    if (table->isHidden()) {
        // The current row is set first, then the other rows are added to the selection.
        list(panel)->setCurrentRow(current);
        for (int row : rows)
            list(panel)->item(row)->setSelected(true);
        return;
    }
    table->setCurrentIndex(table->model()->index(current, 0));
    for (int row : rows)
        table->selectionModel()->select(
            table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList TestPhotoOperationMoves::shownNames(PhotoOperation *panel)
{
    QStringList names;
    // Column 0 of the table model holds the photo name.
    auto *model = qobject_cast<QStandardItemModel *>(tableView(panel)->model());
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->item(row, 0)->text());
    QStringList thumbnails;
    for (int row = 0; row < list(panel)->count(); ++row)
        thumbnails.append(list(panel)->item(row)->toolTip());
    // Both views always hold the same photos.
    return names == thumbnails ? names : QStringList { QStringLiteral("views differ") };
}

QStringList TestPhotoOperationMoves::onDisk(const QString &album) const
{
    return QDir(m_order->folder() + album).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
}

void TestPhotoOperationMoves::rejectByKey_data()
{
    QTest::addColumn<bool>("thumbnails");
    // Rows to select; current is the row made current.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    // Comma-joined names expected both in the announcement and the move log's picpath.
    QTest::addColumn<QString>("picpath");
    // Name of the library's current photo after the move; empty once every photo is gone.
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("table, the first two") << false << QList<int> { 0, 1 } << 0 << "a.jpg,b.jpg"
                                          << "c.jpg";
    QTest::newRow("thumbnails, the first two") << true << QList<int> { 0, 1 } << 0 << "a.jpg,b.jpg"
                                               << "c.jpg";
    QTest::newRow("table, a middle one") << false << QList<int> { 2 } << 2 << "c.jpg"
                                         << "d.jpg";
    // The next photo after the last is missing, so the current photo goes back to a.jpg.
    QTest::newRow("table, the last two") << false << QList<int> { 2, 3 } << 2 << "c.jpg,d.jpg"
                                         << "a.jpg";
    QTest::newRow("thumbnails, the last two") << true << QList<int> { 2, 3 } << 2 << "c.jpg,d.jpg"
                                              << "a.jpg";
    // Rejecting every photo leaves no current photo, so its name is empty.
    QTest::newRow("thumbnails, all") << true << QList<int> { 0, 1, 2, 3 } << 0 << "a.jpg,b.jpg,c.jpg,d.jpg"
                                     << QString();
}

void TestPhotoOperationMoves::rejectByKey()
{
    QFETCH(bool, thumbnails);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, picpath);
    QFETCH(QString, shownAfter);
    ScriptedMessageBoxes boxes;
    const QStringList all { "a.jpg", "b.jpg", "c.jpg", "d.jpg" };
    for (const QString &name : all)
        m_order->add(QStringLiteral("成品"), name, kRed);
    auto panel = openPanel(4);
    if (thumbnails)
        panel->clickSwitchView();
    select(panel.get(), selected, current);
    QSignalSpy announced(panel.get(), &PhotoOperation::showCryPicture);
    QSignalSpy shown(panel.get(), &PhotoOperation::SendImage);
    // deletePhotoSlot answers the announcement as the viewer would.
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    QTest::keyClick(panel.get(), Qt::Key_Delete);

    const QStringList moved = picpath.split(QLatin1Char(','));
    QCOMPARE(announced.count(), 1);
    // One announcement carrying the moved names, in the same order as picpath.
    QCOMPARE(announced.first().first().toStringList(), moved);
    QCOMPARE(onDisk(QStringLiteral("汰片")), moved);
    QStringList stayed = all;
    for (const QString &name : moved)
        stayed.removeAll(name);
    QCOMPARE(onDisk(QStringLiteral("成品")), stayed);
    QCOMPARE(shownNames(panel.get()), stayed);
    // The panel sends the photo to show at least once.
    QVERIFY(shown.count() >= 1);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), shownAfter);
    // The photo shown is also current in the view in use, e.g. stayed {a.jpg, b.jpg} with a.jpg
    // shown gives row 0.
    if (!shownAfter.isEmpty()) {
        const int row = stayed.indexOf(shownAfter);
        QCOMPARE(
            thumbnails ? list(panel.get())->currentRow() : tableView(panel.get())->currentIndex().row(), row);
    }
    QCOMPARE(boxes.shown().size(), 0);

    // The log is sent in the background, so the record is polled.
    QTRY_COMPARE(moveLogs().size(), 1);
    const QJsonObject log = moveLogs().first();
    // Field names in the order the request sends them.
    QCOMPARE(StandinProcess::fieldNames(log),
        (QStringList { "token", "order_photo_id", "shopid", "companyid", "uid", "type", "picpath",
            "order_sample_infoid" }));
    // uid is the manager_id set in init; type 1 is the reject, against type 2 for recovering in
    // recover().
    const QStringList values { Config::token, "5001", "101", "9", "2001", "1", picpath, "8001" };
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(StandinProcess::fields(log).at(i).second, values.at(i));
    // The address carries the token as well.
    QVERIFY(log.value("query").toString().contains(QStringLiteral("token=") + Config::token));
}

void TestPhotoOperationMoves::aSelectionWithAUsedPhotoIsRefusedWhole_data()
{
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("table") << false;
    QTest::newRow("thumbnails") << true;
}

void TestPhotoOperationMoves::aSelectionWithAUsedPhotoIsRefusedWhole()
{
    QFETCH(bool, thumbnails);
    ScriptedMessageBoxes boxes;
    // The deletion question would come now; the test shows the refusal comes before it.
    Config::isDelWarn = true;
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        m_order->add(QStringLiteral("成品"), QLatin1String(name), kRed);
    // b.jpg is used by a goods line, so selecting all three refuses the whole selection.
    ProductData::m_products = { goodsLine(QStringLiteral("b.jpg")) };
    auto panel = openPanel(3);
    if (thumbnails)
        panel->clickSwitchView();
    select(panel.get(), { 0, 1, 2 }, 0);
    QSignalSpy announced(panel.get(), &PhotoOperation::showCryPicture);
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    QTest::keyClick(panel.get(), Qt::Key_Delete);

    // The refusal alone: no question, no notice, no move, no log.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("照片已经被使用，不能删除！"));
    QCOMPARE(announced.count(), 0);
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    QVERIFY(onDisk(QStringLiteral("汰片")).isEmpty());
    // Gives a late request time to arrive before the record is checked.
    expectNothingMore(300);
    QVERIFY(moveLogs().isEmpty());
}

void TestPhotoOperationMoves::recover_data()
{
    // Names in 汰片 before the press; row 0, the first by name, is selected.
    QTest::addColumn<QStringList>("rejected");
    QTest::addColumn<bool>("recoverWarn");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("recovered");
    // Asked when recovering the last photo of 汰片.
    const QString last = QStringLiteral("是否恢复最后一张至 成品 吗？");
    const QString warn = QStringLiteral("确定要将选中的照片移至 成品 吗？");
    // Yes to the last photo: it moves and a box says 汰片 is now empty.
    QTest::newRow("the last, yes") << QStringList { "z.jpg" } << false << int(QMessageBox::Yes)
                                   << QStringList { last, "汰片已经全部恢复" } << QStringList { "z.jpg" };
    QTest::newRow("the last, no") << QStringList { "z.jpg" } << false << int(QMessageBox::No)
                                  << QStringList { last } << QStringList();
    // With a photo left behind and no recover warning, nothing is asked.
    QTest::newRow("one of two, without asking")
        << QStringList { "y.jpg", "z.jpg" } << false << int(QMessageBox::Yes) << QStringList()
        << QStringList { "y.jpg" };
    QTest::newRow("one of two, warned") << QStringList { "y.jpg", "z.jpg" } << true << int(QMessageBox::Yes)
                                        << QStringList { warn } << QStringList { "y.jpg" };
}

void TestPhotoOperationMoves::recover()
{
    QFETCH(QStringList, rejected);
    QFETCH(bool, recoverWarn);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, recovered);
    ScriptedMessageBoxes scripted;
    // The next box shown gets this answer.
    scripted.answerNext(static_cast<QMessageBox::StandardButton>(answer));
    Config::isRecoverWarn = recoverWarn;
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    for (const QString &name : rejected)
        m_order->add(QStringLiteral("汰片"), name, kRed);
    auto panel = openPanel(1);
    // The panel opens on 成品; the test switches to 汰片 before selecting.
    show(panel.get(), "deleteButton", rejected.size());
    select(panel.get(), { 0 }, 0);

    QTest::keyClick(panel.get(), Qt::Key_Return);

    QStringList texts;
    for (const MessageBox::Request &box : scripted.shown())
        texts.append(box.text);
    QCOMPARE(texts, boxes);
    // The question box has title 提示; a second box, after the last photo went, is a 提醒 with only
    // Ok.
    if (!boxes.isEmpty())
        QCOMPARE(scripted.shown().first().title, QStringLiteral("提示"));
    if (boxes.size() == 2) {
        QCOMPARE(scripted.shown().last().title, QStringLiteral("提醒"));
        QCOMPARE(scripted.shown().last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QStringList fine { "a.jpg" };
    // Sorted to compare with onDisk's name order.
    fine += recovered;
    fine.sort();
    QCOMPARE(onDisk(QStringLiteral("成品")), fine);
    QStringList stayed = rejected;
    for (const QString &name : recovered)
        stayed.removeAll(name);
    QCOMPARE(onDisk(QStringLiteral("汰片")), stayed);
    QCOMPARE(shownNames(panel.get()), stayed);

    // Nothing moved, so no move log may come.
    if (recovered.isEmpty()) {
        expectNothingMore(300);
        QVERIFY(moveLogs().isEmpty());
        return;
    }
    QTRY_COMPARE(moveLogs().size(), 1);
    // type 2 marks the recovery; picpath lists the recovered names.
    QCOMPARE(StandinProcess::fieldValue(moveLogs().first(), "type"), QStringLiteral("2"));
    QCOMPARE(StandinProcess::fieldValue(moveLogs().first(), "picpath"), recovered.join(QLatin1Char(',')));
}

void TestPhotoOperationMoves::designMovesPostNoMoveLog()
{
    ScriptedMessageBoxes boxes;
    // Without this permission a Delete in 设计 does nothing.
    Config::is_del_design_photo = true;
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    for (const char *name : { "d1.jpg", "d2.jpg", "d3.jpg" })
        m_order->add(QStringLiteral("设计"), QLatin1String(name), kRed);
    auto panel = openPanel(1);
    show(panel.get(), "designButton", 3);
    // d2.jpg, row 1.
    select(panel.get(), { 1 }, 1);

    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(onDisk(QStringLiteral("设计")), (QStringList { "d1.jpg", "d3.jpg" }));
    QCOMPARE(onDisk(QStringLiteral("设计汰片")), QStringList { "d2.jpg" });
    QCOMPARE(shownNames(panel.get()), (QStringList { "d1.jpg", "d3.jpg" }));
    // The photo after the one removed becomes current.
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), QStringLiteral("d3.jpg"));
    auto *notice = panel->findChild<MoviceDialog *>();
    QVERIFY(notice);
    // Shown inside the panel, which this test never puts on screen.
    QVERIFY(!notice->isHidden());
    // The notice's text is kept in a static member of MoviceDialog.
    QCOMPARE(MoviceDialog::tip, QStringLiteral("删除完成"));
    QCOMPARE(boxes.shown().size(), 0);

    // Back from 设计汰片: the last photo there, asked about and announced.
    show(panel.get(), "designDeleteButton", 1);
    // d2.jpg is the last photo in 设计汰片, so recovering it asks first and then reports the album
    // empty.
    select(panel.get(), { 0 }, 0);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    QCOMPARE(onDisk(QStringLiteral("设计")), (QStringList { "d1.jpg", "d2.jpg", "d3.jpg" }));
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(0).text, QStringLiteral("是否恢复最后一张至 设计 吗？"));
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("设计汰片已经全部恢复"));

    // The library logs the design deletion itself; the panel's move log stays out of it.
    QTRY_COMPARE(m_server.recordsFor("Ordernew", "del_photo").size(), 1);
    expectNothingMore(300);
    QVERIFY(moveLogs().isEmpty());
}

void TestPhotoOperationMoves::designDeletionNeedsTheShopsPermission()
{
    ScriptedMessageBoxes boxes;
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    m_order->add(QStringLiteral("设计"), QStringLiteral("d1.jpg"), kRed);
    auto panel = openPanel(1);
    show(panel.get(), "designButton", 1);
    select(panel.get(), { 0 }, 0);
    // No permission: nothing moves, and the single box counted below shows this press opened none.
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(onDisk(QStringLiteral("设计")), QStringList { "d1.jpg" });

    // With the permission and the prompt, No keeps the photo.
    Config::is_del_design_photo = true;
    Config::is_del_design_prompt = true;
    // The prompt's No must keep the photo.
    boxes.answerNext(QMessageBox::No);
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("确定要删除吗？"));
    QCOMPARE(onDisk(QStringLiteral("设计")), QStringList { "d1.jpg" });
}

void TestPhotoOperationMoves::rawDeletionAsksAndDeletesForGood_data()
{
    QTest::addColumn<int>("answer");
    // Photos left in 照片 after the answer.
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList { "r1.jpg", "r3.jpg" };
    QTest::newRow("no") << int(QMessageBox::No) << QStringList { "r1.jpg", "r2.jpg", "r3.jpg" };
}

void TestPhotoOperationMoves::rawDeletionAsksAndDeletesForGood()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    ScriptedMessageBoxes boxes;
    boxes.answerNext(static_cast<QMessageBox::StandardButton>(answer));
    // Turns on deletion in 照片, which asks before deleting.
    Config::isDelOrigin = true;
    for (const char *name : { "r1.jpg", "r2.jpg", "r3.jpg" })
        m_order->add(QStringLiteral("照片"), QLatin1String(name), kRed);
    // No photos in 成品, where the panel opens.
    auto panel = openPanel(0);
    show(panel.get(), "rawButton", 3);
    // The thumbnail file goes together with the photo.
    const QString thumbnail = m_order->folder() + QStringLiteral("thumbnail/r2.jpg");
    QVERIFY(QFile::exists(thumbnail));
    select(panel.get(), { 1 }, 1);

    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QString());
    QCOMPARE(boxes.shown().first().text, QStringLiteral("是否删除照片？\n（注意：删除后无法恢复！）"));
    QCOMPARE(onDisk(QStringLiteral("照片")), left);
    // The thumbnail remains only when the answer kept r2.jpg.
    QCOMPARE(QFile::exists(thumbnail), left.size() == 3);
    // Deleting lists 照片 again, so the check waits for that listing.
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), left.size()), 10000);
    QCOMPARE(shownNames(panel.get()), left);
    expectNothingMore();
    // A permanent deletion sends no move log.
    QVERIFY(moveLogs().isEmpty());
}

void TestPhotoOperationMoves::lockedOrderMovesNothing_data()
{
    QTest::addColumn<QString>("album");
    // "key:" presses a key, "drop:" with a button name emits that button's drop, and "menu"
    // triggers the first context menu action.
    QTest::addColumn<QString>("path");
    QTest::newRow("delete key in 成品") << "fineButton"
                                        << "key:Delete";
    QTest::newRow("drop on 汰片 in 成品") << "fineButton"
                                          << "drop:deleteButton";
    QTest::newRow("restore key in 汰片") << "deleteButton"
                                         << "key:Return";
    QTest::newRow("drop on 成品 in 汰片") << "deleteButton"
                                          << "drop:fineButton";
    QTest::newRow("menu in 汰片") << "deleteButton"
                                  << "menu";
    QTest::newRow("drop on 成品 in 设计汰片") << "designDeleteButton"
                                              << "drop:fineButton";
    QTest::newRow("menu in 设计汰片") << "designDeleteButton"
                                      << "menu";
    QTest::newRow("delete key in 设计") << "designButton"
                                        << "key:Delete";
    QTest::newRow("delete key in 照片") << "rawButton"
                                        << "key:Delete";
}

void TestPhotoOperationMoves::lockedOrderMovesNothing()
{
    QFETCH(QString, album);
    QFETCH(QString, path);
    ScriptedMessageBoxes boxes;
    // Every permission and warning is on, so only the lock explains why nothing is asked or moved.
    Config::isDelOrigin = true;
    Config::is_del_design_photo = true;
    Config::isRecoverWarn = true;
    // Each album holds a.jpg, so whichever album is shown has a row to act on.
    for (const char *folder : { "照片", "成品", "汰片", "设计", "设计汰片" })
        m_order->add(QString::fromUtf8(folder), QStringLiteral("a.jpg"), kRed);
    auto panel = openPanel(1);
    show(panel.get(), album.toLatin1().constData(), 1);
    select(panel.get(), { 0 }, 0);
    // Locked only after listing, and applied by setLocked after Config::isLocked is set.
    Config::isLocked = true;
    panel->setLocked();
    QSignalSpy announced(panel.get(), &PhotoOperation::showCryPicture);
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    if (path == QLatin1String("key:Delete"))
        QTest::keyClick(panel.get(), Qt::Key_Delete);
    else if (path == QLatin1String("key:Return"))
        QTest::keyClick(panel.get(), Qt::Key_Return);
    else if (path == QLatin1String("menu"))
        panel->findChild<QMenu *>("contextMenu")->actions().first()->trigger();
    else {
        // mid(5) drops "drop:", leaving the button's object name.
        auto *button = panel->findChild<DropButton *>(path.mid(5));
        // Emitted with the button's own usage, as a real drop on it would be.
        emit button->dropMessage(button->usage);
    }

    QCOMPARE(announced.count(), 0);
    QCOMPARE(boxes.shown().size(), 0);
    // Every album still holds its a.jpg.
    for (const char *folder : { "照片", "成品", "汰片", "设计", "设计汰片" })
        QCOMPARE(onDisk(QString::fromUtf8(folder)), QStringList { "a.jpg" });
    QCOMPARE(shownNames(panel.get()), QStringList { "a.jpg" });
    expectNothingMore();
    QVERIFY(moveLogs().isEmpty());
}

void TestPhotoOperationMoves::dropsActOnlyFromTheAlbumTheyLeave_data()
{
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("target");
    // Only three pairs move: 成品 to 汰片, 汰片 to 成品 and 设计汰片 to 成品.
    QTest::addColumn<bool>("moves");
    QTest::newRow("汰片 while 成品 is shown") << "fineButton"
                                              << "deleteButton" << true;
    QTest::newRow("成品 while 汰片 is shown") << "deleteButton"
                                              << "fineButton" << true;
    QTest::newRow("成品 while 设计汰片 is shown") << "designDeleteButton"
                                                  << "fineButton" << true;
    QTest::newRow("汰片 while 照片 is shown") << "rawButton"
                                              << "deleteButton" << false;
    QTest::newRow("汰片 while 汰片 is shown") << "deleteButton"
                                              << "deleteButton" << false;
    QTest::newRow("汰片 while 设计 is shown") << "designButton"
                                              << "deleteButton" << false;
    QTest::newRow("汰片 while 设计汰片 is shown") << "designDeleteButton"
                                                  << "deleteButton" << false;
    QTest::newRow("成品 while 成品 is shown") << "fineButton"
                                              << "fineButton" << false;
    QTest::newRow("成品 while 照片 is shown") << "rawButton"
                                              << "fineButton" << false;
    QTest::newRow("成品 while 设计 is shown") << "designButton"
                                              << "fineButton" << false;
}

void TestPhotoOperationMoves::dropsActOnlyFromTheAlbumTheyLeave()
{
    QFETCH(QString, album);
    QFETCH(QString, target);
    QFETCH(bool, moves);
    ScriptedMessageBoxes boxes;
    // Every album holds a photo of the same name and one more, so a move by name from the wrong
    // album would show.
    const QStringList folders { "照片", "成品", "汰片", "设计", "设计汰片" };
    for (const QString &folder : folders) {
        m_order->add(folder, QStringLiteral("a.jpg"), kRed);
        m_order->add(folder, QStringLiteral("k-") + folder + QStringLiteral(".jpg"), kRed);
    }
    // What goes back must find its place free.
    QDir(m_order->folder()).rename(QStringLiteral("汰片/a.jpg"), QStringLiteral("汰片/t.jpg"));
    QDir(m_order->folder()).rename(QStringLiteral("设计汰片/a.jpg"), QStringLiteral("设计汰片/u.jpg"));
    auto panel = openPanel(2);
    show(panel.get(), album.toLatin1().constData(), 2);
    select(panel.get(), { 0 }, 0);
    // Name of the selected first row, which a move takes out of the list.
    const QString selected = shownNames(panel.get()).first();
    QMap<QString, QStringList> before;
    for (const QString &folder : folders)
        before.insert(folder, onDisk(folder));
    // deletePhotoSlot answers the announcement, so a drop completes its move here.
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    auto *button = panel->findChild<DropButton *>(target);
    emit button->dropMessage(button->usage);

    // A move changes exactly two folders, the one left and the one entered.
    int changed = 0;
    for (const QString &folder : folders)
        changed += before.value(folder) != onDisk(folder) ? 1 : 0;
    QCOMPARE(changed, moves ? 2 : 0);
    QCOMPARE(shownNames(panel.get()).contains(selected), !moves);
    if (!moves) {
        QCOMPARE(boxes.shown().size(), 0);
        expectNothingMore();
        QVERIFY(moveLogs().isEmpty());
    }
}

void TestPhotoOperationMoves::aPhotoThatCannotMoveStaysAndIsNotLogged()
{
    ScriptedMessageBoxes boxes;
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        m_order->add(QStringLiteral("成品"), QLatin1String(name), kRed);
    // 汰片 already holds another b.jpg: it is never overwritten, so b.jpg cannot go there.
    QVERIFY(writeTestFile(m_order->folder() + QStringLiteral("汰片/b.jpg"), "the customer's other b"));
    auto panel = openPanel(3);
    select(panel.get(), { 0, 1 }, 0);
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    QTest::keyClick(panel.get(), Qt::Key_Delete);

    // a.jpg moved; b.jpg stayed in 成品.
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "b.jpg", "c.jpg" }));
    QCOMPARE(
        readTestFile(m_order->folder() + QStringLiteral("汰片/b.jpg")), QByteArray("the customer's other b"));
    // The photo is still the written picture, much larger than the test text, so nothing overwrote
    // it.
    QVERIFY(QFileInfo(m_order->folder() + QStringLiteral("成品/b.jpg")).size() > 100);
    QCOMPARE(shownNames(panel.get()), (QStringList { "b.jpg", "c.jpg" }));
    // The user is told which photo stayed.
    QCOMPARE(boxes.shown().size(), 1);
    // The box names the photo that stayed.
    QVERIFY(boxes.shown().first().text.contains(QStringLiteral("b.jpg")));
    QTRY_COMPARE(moveLogs().size(), 1);
    // The log names only the photo that moved.
    QCOMPARE(StandinProcess::fieldValue(moveLogs().first(), "picpath"), QStringLiteral("a.jpg"));
}

void TestPhotoOperationMoves::theNoticeTellsOfPhotosThatMoved_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("one of two moves") << QList<int> { 0, 1 } << QStringList { "a.jpg" };
    // Selecting only b.jpg moves nothing, so nothing is announced.
    QTest::newRow("only the namesake") << QList<int> { 1 } << QStringList();
}

// The viewer's "删除成功" answers the announcement: it comes once the photos are in 汰片, and
// only for those; a photo that could not move has its box and no success word.
void TestPhotoOperationMoves::theNoticeTellsOfPhotosThatMoved()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, announced);
    ScriptedMessageBoxes boxes;
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        m_order->add(QStringLiteral("成品"), QLatin1String(name), kRed);
    // 汰片 already holds its own b.jpg, so 成品's b.jpg cannot move there.
    QVERIFY(writeTestFile(m_order->folder() + QStringLiteral("汰片/b.jpg"), "the customer's other b"));
    auto panel = openPanel(3);
    // The first selected row is made current.
    select(panel.get(), selected, selected.first());
    QList<QStringList> inRejectedWhenAnnounced;
    // Connected before deletePhotoSlot, so it runs first and records 汰片 as it stood when the
    // announcement came.
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(),
        [&] { inRejectedWhenAnnounced.append(onDisk(QStringLiteral("汰片"))); });
    QSignalSpy announcements(panel.get(), &PhotoOperation::showCryPicture);
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    QTest::keyClick(panel.get(), Qt::Key_Delete);

    if (announced.isEmpty()) {
        QCOMPARE(announcements.count(), 0);
    } else {
        QCOMPARE(announcements.count(), 1);
        QCOMPARE(announcements.first().first().toStringList(), announced);
        // At announcement time 汰片 already holds a.jpg next to the other b.jpg, so the move came
        // before the notice.
        QCOMPARE(inRejectedWhenAnnounced.first(), announced + QStringList { "b.jpg" });
    }
    QCOMPARE(boxes.shown().size(), 1);
    // The failure box names the album, the photo and the clash.
    QCOMPARE(boxes.shown().first().text, QStringLiteral("成品b.jpg移至汰片失败，汰片中已有同名照片"));
    QCOMPARE(
        readTestFile(m_order->folder() + QStringLiteral("汰片/b.jpg")), QByteArray("the customer's other b"));
}

void TestPhotoOperationMoves::theMoveConfirmedIsTheMoveMade()
{
    ScriptedMessageBoxes boxes;
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        m_order->add(QStringLiteral("成品"), QLatin1String(name), kRed);
    auto panel = openPanel(3);

    // The end of a notice that no move of the panel asked for moves nothing.
    select(panel.get(), { 0 }, 0);
    // No move was asked for, so answering the notice now moves nothing.
    panel->deletePhotoSlot();
    QCOMPARE(onDisk(QStringLiteral("成品")).size(), 3);

    // The confirmed move is made once, before its notice; the notice's end, with b.jpg selected
    // afterwards, moves nothing more.
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    // The key press made the move; a.jpg is in 汰片 before any answer.
    QCOMPARE(onDisk(QStringLiteral("汰片")), QStringList { "a.jpg" });
    QCOMPARE(shownNames(panel.get()), (QStringList { "b.jpg", "c.jpg" }));
    // b.jpg is now current, yet the answer must move nothing more.
    panel->deletePhotoSlot();
    QCOMPARE(onDisk(QStringLiteral("汰片")), QStringList { "a.jpg" });
    // The single move logs once.
    QTRY_COMPARE(moveLogs().size(), 1);
}

void TestPhotoOperationMoves::moveLogAddressIsMasked_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("stored") << true;
    QTest::newRow("server unreachable") << false;
}

void TestPhotoOperationMoves::moveLogAddressIsMasked()
{
    QFETCH(bool, reachable);
    // The rules set below could be overridden by rules set in the environment.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("the environment decides which lines are logged");
    ScriptedMessageBoxes boxes;
    m_order->add(QStringLiteral("成品"), QStringLiteral("a.jpg"), kRed);
    m_order->add(QStringLiteral("汰片"), QStringLiteral("z.jpg"), kRed);
    auto panel = openPanel(1);
    show(panel.get(), "deleteButton", 1);
    // Points the move log at a closed local port, so sending it fails.
    if (!reachable)
        Config::update_img_log
            = QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=order&a=putMoveImg&token=%2")
                  .arg(closedPort())
                  .arg(Config::token);
    select(panel.get(), { 0 }, 0);

    // Turns on the xuanpian logging categories for the press only; cleared again below.
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*=true"));
    loggedLines.clear();
    // keepLine collects every line until the previous handler is put back.
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    if (reachable)
        QTRY_COMPARE(moveLogs().size(), 1);
    else
        QTRY_VERIFY(loggedLines.filter(QStringLiteral("move log not stored")).size() == 1);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // z.jpg, the last photo in 汰片, went back to 成品.
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "a.jpg", "z.jpg" }));
    // A failed log is neither shown nor retried; only the question and the last-photo box came.
    QCOMPARE(boxes.shown().size(), 2);
    const QString all = loggedLines.join(QLatin1Char('\n'));
    // The request is named in the log, yet the token never appears.
    QVERIFY(all.contains(QStringLiteral("putMoveImg")));
    QVERIFY2(!all.contains(Config::token), qPrintable(all));
}

void TestPhotoOperationMoves::aMoveDuringAListingLeavesEveryRowItsPicture_data()
{
    QTest::addColumn<QString>("album");
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("reject from 成品, thumbnails") << "成品" << true;
    QTest::newRow("reject from 成品, table") << "成品" << false;
    QTest::newRow("recover from 汰片, thumbnails") << "汰片" << true;
}

// A move made while a listing still delivers its pictures takes rows out from under the listing's
// jobs: each picture still reaches its own photo, and the progress window closes.
void TestPhotoOperationMoves::aMoveDuringAListingLeavesEveryRowItsPicture()
{
    QFETCH(QString, album);
    QFETCH(bool, thumbnails);
    ScriptedMessageBoxes boxes;
    // Recovering works from 汰片 with Return; rejecting from 成品 with Delete.
    const bool recovering = album == QStringLiteral("汰片");
    QStringList names;
    QMap<QString, QColor> colours;
    // Eight photos p0.jpg to p7.jpg, each in its own hue.
    for (int i = 0; i < 8; ++i) {
        names.append(QStringLiteral("p%1.jpg").arg(i));
        colours.insert(names.last(), photoColour(i));
        m_order->add(album, names.last(), photoColour(i));
    }
    // 成品 needs a photo so the panel can open on it when the photos sit in 汰片.
    if (recovering)
        m_order->add(QStringLiteral("成品"), QStringLiteral("kept.jpg"), kRed);
    auto panel = openPanel(recovering ? 1 : 8);
    if (recovering)
        show(panel.get(), "deleteButton", 8);
    if (thumbnails)
        panel->clickSwitchView();
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    // The listing starts again (as 刷新 has it); the move comes before any of its pictures.
    panel->refreshThumb(true);
    // p1.jpg, p2.jpg and p4.jpg, with p1.jpg current.
    select(panel.get(), { 1, 2, 4 }, 1);
    QTest::keyClick(panel.get(), recovering ? Qt::Key_Return : Qt::Key_Delete);

    // p0, p3, p5, p6 and p7 remain.
    QStringList stayed = names;
    for (const char *name : { "p1.jpg", "p2.jpg", "p4.jpg" })
        stayed.removeAll(QLatin1String(name));
    QCOMPARE(onDisk(album), stayed);
    QCOMPARE(shownNames(panel.get()), stayed);
    // Once the five rows all have icons, each must show its own colour.
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), stayed.size()), 10000);
    QVERIFY(picturesMatch(panel.get(), colours));
    QCOMPARE(boxes.shown().size(), 0);
}

void TestPhotoOperationMoves::goodsChangeSwappingTheUsedPhotoKeepsTheViewsTogether_data()
{
    QTest::addColumn<QString>("filter");
    // Names listed before and after the goods change.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("未选") << "unselectButton" << QStringList { "b.jpg", "c.jpg" }
                          << QStringList { "a.jpg", "c.jpg" };
    // 已选 holds only the used photo, so it swaps a.jpg for b.jpg.
    QTest::newRow("已选") << "selectedButton" << QStringList { "a.jpg" } << QStringList { "b.jpg" };
}

// A goods line that takes b.jpg in place of a.jpg swaps one photo of 已选 or 未选 for another at
// an equal count: every row of the thumbnails, the table and the library names the same photo,
// and what the user selects is what a move takes.
void TestPhotoOperationMoves::goodsChangeSwappingTheUsedPhotoKeepsTheViewsTogether()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    ScriptedMessageBoxes boxes;
    const QStringList names { "a.jpg", "b.jpg", "c.jpg" };
    QMap<QString, QColor> colours;
    for (int i = 0; i < names.size(); ++i) {
        // Hues 0, 80 and 160, far apart for near().
        colours.insert(names.at(i), photoColour(i * 2));
        m_order->add(QStringLiteral("成品"), names.at(i), photoColour(i * 2));
    }
    // a.jpg starts as the used photo, so 未选 lists b.jpg and c.jpg.
    ProductData::m_products = { goodsLine(QStringLiteral("a.jpg")) };
    auto panel = openPanel(3);
    // Clicks 未选 or 已选 and waits for its names.
    panel->findChild<QPushButton *>(filter)->click();
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), before.size()) && shownNames(panel.get()) == before, 10000);
    panel->clickSwitchView();
    QListWidget *thumbnails = list(panel.get());
    select(panel.get(), { 0 }, 0);

    // What the product panel reports after the line changed.
    ProductData::m_products = { goodsLine(QStringLiteral("b.jpg")) };
    // Tells the panel both photos changed, the one freed and the one now used.
    panel->refreshImageProduct(QStringList { "a.jpg", "b.jpg" });

    QCOMPARE(shownNames(panel.get()), after);
    QStringList library;
    // The library's list for the same filter must name the same photos as the views.
    const QList<Image> &shown = ImageData::getInstance()->getImagelist(
        filter == QLatin1String("selectedButton") ? SELE_USED : SELE_UNUSED);
    for (const Image &photo : shown)
        library.append(photo.GetImageName());
    QCOMPARE(library, after);
    QTRY_VERIFY_WITH_TIMEOUT(listed(panel.get(), after.size()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picturesMatch(panel.get(), colours), 10000);
    // The photo selected has left the list: no row that now shows another photo stays selected.
    QVERIFY(thumbnails->selectedItems().isEmpty());

    // Selecting a row now takes the photo it shows.
    thumbnails->item(0)->setSelected(true);
    QCOMPARE(
        panel->GetSelectedItems(filter == QLatin1String("unselectButton")), QStringList { after.first() });
    QCOMPARE(boxes.shown().size(), 0);
}

void TestPhotoOperationMoves::aPhotoNamedLikeMarkupLeavesOnlyItsRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("thumbnails");
    // Names whose text would read as markup if shown as rich text.
    QTest::newRow("bold, table") << "<b>a.jpg" << false;
    QTest::newRow("bold, thumbnails") << "<b>a.jpg" << true;
    QTest::newRow("entity, thumbnails") << "a&amp;<i>.jpg" << true;
}

// A rejected photo whose name looks like markup takes out its own row: the other rows keep their
// pictures, and the album is not listed again behind the progress window.
void TestPhotoOperationMoves::aPhotoNamedLikeMarkupLeavesOnlyItsRow()
{
    QFETCH(QString, name);
    QFETCH(bool, thumbnails);
    ScriptedMessageBoxes boxes;
    const QStringList names { name, "m.jpg", "z.jpg" };
    for (int i = 0; i < names.size(); ++i)
        m_order->add(QStringLiteral("成品"), names.at(i), photoColour(i * 2));
    auto panel = openPanel(3);
    if (thumbnails)
        panel->clickSwitchView();
    auto *model = qobject_cast<QStandardItemModel *>(tableView(panel.get())->model());
    // Found by name, since name order puts the markup name anywhere among the rows.
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->item(r, 0)->text() == name)
            row = r;
    }
    QVERIFY(row >= 0);
    // Pointers to the other items, to check later that they were kept and not rebuilt.
    QList<QListWidgetItem *> others;
    for (int r = 0; r < list(panel.get())->count(); ++r) {
        if (r != row)
            others.append(list(panel.get())->item(r));
    }
    select(panel.get(), { row }, row);
    connect(panel.get(), &PhotoOperation::showCryPicture, panel.get(), &PhotoOperation::deletePhotoSlot);

    QTest::keyClick(panel.get(), Qt::Key_Delete);

    QCOMPARE(onDisk(QStringLiteral("汰片")), QStringList { name });
    QCOMPARE(list(panel.get())->count(), 2);
    QCOMPARE(model->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The same items stay, in order, so the album was not listed again.
        QCOMPARE(list(panel.get())->item(r), others.at(r));
        QVERIFY(!others.at(r)->icon().isNull());
    }
    // No progress window from a new listing is visible.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<ProgressWindow *>(window) && window->isVisible()));
    QCOMPARE(boxes.shown().size(), 0);
}

QTEST_MAIN(TestPhotoOperationMoves)
#include "tst_photooperationmoves.moc"
