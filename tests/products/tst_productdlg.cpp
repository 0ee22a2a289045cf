#include "changes/changeproducts.h"
#include "changes/replaceoldproduct.h"
#include "changes/seturgency.h"
#include "core/unconfirmedchanges.h"
#include "delivery/uploadphotolistdialog.h"
#include "productpanel.h"
#include "products/consumptionremark.h"
#include "products/droplistwidget.h"
#include "submit/submitandprint.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>

using namespace ProductPanel;

class TestProductDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goodsQueryAtStart();
    void tableFromTheGoodsReply();
    void textsShowWholeInTheNarrowestPanel();
    void failedRepliesKeepTheGoods_data();
    void failedRepliesKeepTheGoods();
    void changedPhotosAnnouncedOnce();
    void viewSwitchKey_data();
    void viewSwitchKey();
    void lockDisablesTheEditButtons();
    void printAndThumbnailTicksStayLocal_data();
    void printAndThumbnailTicksStayLocal();
    void expressFlagIsPostedAndStored();
    void expressRefusals_data();
    void expressRefusals();
    void expressTransferErrorReloads();
    void expressAfterCannotTellLooksUpFirst();
    void rowsFollowTheirLinesWhenTheListIsReplaced();
    void stockCheckHandsOver_data();
    void stockCheckHandsOver();
    void uploaderSuccessOpensTheSubmission();
    void stockRefusalShowsTheMessageAlone();
    void twoQuickPressesCheckOnce_data();
    void twoQuickPressesCheckOnce();
    void refreshAfterAnAlbumResult_data();
    void refreshAfterAnAlbumResult();
    void changeWindowReloadsTheGoods();
    void urgencyWindowReloadsTheGoods();
    void statementReadOnceAndStoredLast();
    void orderWindowsGoWithThePanel_data();
    void orderWindowsGoWithThePanel();
    void panelStaysWhileAnOrderWindowPosts_data();
    void panelStaysWhileAnOrderWindowPosts();
    void silentServerGivesTheButtonBack_data();
    void silentServerGivesTheButtonBack();

private:
    TestSandbox m_sandbox;
    // Replaced in each init, which destroys the previous test's server, so request counts start
    // from the panel's own traffic.
    std::unique_ptr<StandinProcess> m_server;
};

void TestProductDlg::init()
{
    m_server = startedOrder();
    QVERIFY(m_server);
}

void TestProductDlg::cleanup()
{
    // Closes windows a test left open so that later openWindows counts begin at zero.
    closeWindows<ChangeProducts>();
    closeWindows<SetUrgency>();
    closeWindows<UploadPhotoListDialog>();
    closeWindows<ConsumptionRemark>();
    closeWindows<SubmitandPrint>();
    // Resets the Config globals that tests set directly (lock, DPI scale, service number).
    // shotCutKey is restored inside viewSwitchKey itself.
    Config::isLocked = false;
    Config::scaleDpi = 1.0;
    Config::orderServNum.clear();
}

void TestProductDlg::goodsQueryAtStart()
{
    ProductDlg panel(nullptr);
    // Building the panel alone sends the goods query. QTRY waits for it because the request goes
    // out asynchronously.
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    const QJsonObject record = m_server->firstRecordFor("order", "ordergoods");
    QCOMPARE(StandinProcess::fieldNames(record),
        (QStringList { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(record, "order_photo_id"), QStringLiteral("5001"));
    QCOMPARE(StandinProcess::fieldValue(record, "order_sample_infoid"), QStringLiteral("8001"));
}

void TestProductDlg::tableFromTheGoodsReply()
{
    ProductDlg panel(nullptr);
    QStandardItemModel *goods = panel.model();
    // The reply arrives asynchronously, so the row count is polled. Table rows and m_products then
    // hold the same seven lines in the same order.
    QTRY_COMPARE(goods->rowCount(), 7);
    QCOMPARE(goods->columnCount(), 17);
    QCOMPARE(ProductData::m_products.size(), 7);

    // The package line, then its two sub-items, then the lines after it.
    const QStringList names { "婚纱精修相册(20)", "全家福套餐(4)", "-->12寸水晶摆台(1)", "-->6寸相片(3)",
        "36寸油画框(1)", "选片产品--入册精修(5)", "电子相册U盘(0)" };
    // Column 1 shows each name with its count in parentheses, and each package sub-item is
    // prefixed with "-->" and follows its package.
    for (int row = 0; row < 7; ++row)
        QCOMPARE(goods->item(row, 1)->text(), names.at(row));
    QVERIFY(ProductData::m_products.at(2).isChild);
    QCOMPARE(ProductData::m_products.at(2).parent_goodname, QStringLiteral("全家福套餐"));
    QCOMPARE(ProductData::m_products.at(3).picpath,
        (QStringList { "IMG_1022.jpg", "IMG_1023.jpg", "IMG_1024.jpg" }));

    // Counts of album lines only; sub-items without urgency and without tick cells.
    QCOMPARE(goods->item(0, 6)->text(), QStringLiteral("30"));
    // Column 6 is filled only for the album line: the package line at row 1 leaves it empty.
    QCOMPARE(goods->item(1, 6)->text(), QString());
    QCOMPARE(goods->item(2, 10)->text(), QString());
    // A sub-item row has no print, thumbnail or express cells at all, yet it does get the 否 text
    // in column 14.
    QVERIFY(!goods->item(2, 11) && !goods->item(2, 12) && !goods->item(2, 13));
    QCOMPARE(goods->item(2, 14)->text(), QStringLiteral("否"));
    QCOMPARE(goods->item(0, 11)->checkState(), Qt::Checked);
    // The print tick is shown checked but is not user-checkable, so any toggling on click is done
    // by the panel's own handler, as printAndThumbnailTicksStayLocal shows.
    QVERIFY(!(goods->item(0, 11)->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(goods->item(0, 13)->checkState(), Qt::Checked);
    QCOMPARE(goods->item(1, 13)->checkState(), Qt::Unchecked);

    // The urgent package line: 是 and its requirement in red; the sent line: 是 in red.
    QCOMPARE(goods->item(1, 10)->text(), QStringLiteral("是"));
    // Red (255, 0, 0) marks the requirement of an urgent line. The album line, which is not
    // urgent, keeps another colour.
    QCOMPARE(goods->item(1, 9)->foreground().color(), QColor(255, 0, 0));
    QCOMPARE(goods->item(0, 10)->text(), QStringLiteral("否"));
    QVERIFY(goods->item(0, 9)->foreground().color() != QColor(255, 0, 0));
    QCOMPARE(goods->item(4, 14)->text(), QStringLiteral("是"));
    QCOMPARE(goods->item(4, 14)->foreground().color(), QColor(255, 0, 0));
}

// Beside the viewer and the album panel on a small screen, the panel is as narrow as its least width:
// the buttons (制作要求 with room for its menu) show their texts whole there, and the goods columns
// grow to their headings and cells, the table scrolling sideways.
void TestProductDlg::textsShowWholeInTheNarrowestPanel()
{
    std::unique_ptr<ProductDlg> panel = loadedPanel();
    // The panel is resized to its least width. cutTexts and cutCells list texts that do not fit,
    // so empty lists mean every button text and cell shows whole.
    panel->resize(panel->minimumSizeHint().width(), 720);
    QVERIFY(panel->minimumSizeHint().width() < 300);
    QCOMPARE(cutTexts(panel.get()), QStringList());
    // QTRY because column widths can settle after the resize has been processed.
    QTRY_COMPARE(cutCells(goodsTable(*panel)), QStringList());
    QCOMPARE(goodsTable(*panel)->columnWidth(1), 200);
}

void TestProductDlg::failedRepliesKeepTheGoods_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    // A reply with code "0" shows "查询产品信息错误：" followed by the server's message. A body that is not
    // JSON, or is a JSON array, shows no box. In all three cases the loaded goods stay.
    QTest::newRow("refusal") << QByteArray(R"({"code": "0", "message": "订单不存在"})")
                             << QStringLiteral("查询产品信息错误：订单不存在");
    QTest::newRow("not JSON") << QByteArray("oops") << QString();
    QTest::newRow("JSON array") << QByteArray("[]") << QString();
}

void TestProductDlg::failedRepliesKeepTheGoods()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    ProductDlg panel(nullptr);
    QTRY_COMPARE(panel.model()->rowCount(), 7);
    CannedHttpServer canned(200, body);
    Config::url_query_change_product = canned.url();
    panel.queryProducts();
    // The failure leaves nothing to poll for, so a fixed wait lets the reply arrive before the
    // checks.
    QTest::qWait(300);
    QCOMPARE(panel.model()->rowCount(), 7);
    QCOMPARE(ProductData::m_products.size(), 7);
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(boxes.shown().first().text, box);
}

void TestProductDlg::changedPhotosAnnouncedOnce()
{
    // Set before construction: the panel's first load emits updateImage with this list and then
    // empties it, so a later reload has nothing to announce.
    ProductData::m_changedPhotos = QStringList { "IMG_1001.jpg", "IMG_1002.jpg" };
    ProductDlg panel(nullptr);
    QSignalSpy announced(&panel, &ProductDlg::updateImage);
    QTRY_COMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().toStringList(), (QStringList { "IMG_1001.jpg", "IMG_1002.jpg" }));
    QVERIFY(ProductData::m_changedPhotos.isEmpty());
    panel.queryProducts();
    QTest::qWait(300);
    QCOMPARE(announced.count(), 1);
}

void TestProductDlg::viewSwitchKey_data()
{
    // Shortcut entry 6 switches the view. An entry without modifiers fires on F11 with or without
    // Ctrl held. An entry with Ctrl fires only when Ctrl is held: the third row sends nothing.
    QTest::addColumn<int>("entryModifiers");
    QTest::addColumn<int>("pressedModifiers");
    QTest::addColumn<bool>("switches");
    QTest::newRow("F11 alone") << 0 << 0 << true;
    QTest::newRow("F11 entry, Ctrl held") << 0 << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+F11 entry, F11 alone") << int(Qt::ControlModifier) << 0 << false;
    QTest::newRow("Ctrl+F11 entry, Ctrl held")
        << int(Qt::ControlModifier) << int(Qt::ControlModifier) << true;
}

void TestProductDlg::viewSwitchKey()
{
    QFETCH(int, entryModifiers);
    QFETCH(int, pressedModifiers);
    QFETCH(bool, switches);
    // Kept so that the shared shortcut table can be set back once the test is done.
    const ShortcutKey kept = Config::shotCutKey[6];
    Config::shotCutKey[6] = { entryModifiers, Qt::Key_F11 };
    ProductDlg panel(nullptr);
    panel.show();
    QSignalSpy switched(&panel, &ProductDlg::changeView);
    QTest::keyClick(&panel, Qt::Key_F11, Qt::KeyboardModifiers(pressedModifiers));
    QCOMPARE(switched.count(), switches ? 1 : 0);
    // Escape stays in the embedded panel.
    QTest::keyClick(&panel, Qt::Key_Escape);
    QVERIFY(panel.isVisible());
    Config::shotCutKey[6] = kept;
}

void TestProductDlg::lockDisablesTheEditButtons()
{
    ProductDlg panel(nullptr);
    // setLocked reads Config::isLocked. With it false, every edit button is enabled and photos can
    // be dropped.
    panel.setLocked();
    for (const char *name : { "pushButton", "requireButton", "urgentButton", "pb_xfsm", "submitButton" })
        QVERIFY(panel.findChild<QWidget *>(name)->isEnabled());
    QVERIFY(panel.photoList()->acceptDrops());
    Config::isLocked = true;
    panel.setLocked();
    for (const char *name : { "pushButton", "requireButton", "urgentButton", "pb_xfsm" })
        QVERIFY(!panel.findChild<QWidget *>(name)->isEnabled());
    // Locking leaves the submit button usable while it disables the four edit buttons and turns
    // off drops, drags and the context menu of the photo list.
    QVERIFY(panel.findChild<QWidget *>("submitButton")->isEnabled());
    QVERIFY(!panel.photoList()->acceptDrops());
    QVERIFY(!panel.photoList()->dragEnabled());
    QCOMPARE(panel.photoList()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestProductDlg::printAndThumbnailTicksStayLocal_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("switches");
    // The print and thumbnail ticks toggle even on a locked order, but not on a sent line, and
    // they never reach the server.
    QTest::newRow("打印") << int(AlbumRow) << 11 << false << true;
    QTest::newRow("缩略图") << int(AlbumRow) << 12 << false << true;
    QTest::newRow("打印 of a locked order") << int(AlbumRow) << 11 << true << true;
    QTest::newRow("打印 of a sent line") << int(SentRow) << 11 << false << false;
}

void TestProductDlg::printAndThumbnailTicksStayLocal()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, locked);
    QFETCH(bool, switches);
    auto panel = loadedPanel();
    Config::isLocked = locked;
    const int before = m_server->records().size();
    // A pointer to member picks the Product flag behind the clicked column: column 11 is isPrint
    // and any other is isThumbnail.
    bool Product::*flag = column == 11 ? &Product::isPrint : &Product::isThumbnail;

    // The flag starts true. On the album line a click turns it to false and a second click back to
    // true. On the sent line both clicks leave it true, which is why the second check expects true
    // for every row.
    clickCell(*panel, row, column);
    QCOMPARE(ProductData::m_products.at(row).*flag, !switches);
    QCOMPARE(panel->model()->item(row, column)->checkState(), switches ? Qt::Unchecked : Qt::Checked);
    // The click shows the line's photos whatever the column.
    QCOMPARE(panel->photoList()->count(), ProductData::m_products.at(row).picpath.size());
    clickCell(*panel, row, column);
    QCOMPARE(ProductData::m_products.at(row).*flag, true);
    QCOMPARE(panel->model()->item(row, column)->checkState(), Qt::Checked);
    // expectNothingMore waits out any late request. The record count must not have grown from the
    // two clicks.
    expectNothingMore(100);
    QCOMPARE(m_server->records().size(), before);
}

void TestProductDlg::expressFlagIsPostedAndStored()
{
    auto panel = loadedPanel();
    clickCell(*panel, AlbumRow, 13);
    QTRY_COMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 1);
    const QJsonObject first = m_server->firstRecordFor("ordernew", "updateisems");
    QCOMPARE(StandinProcess::fieldNames(first),
        (QStringList { "token", "ordergoodid", "typeid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(first, "ordergoodid"), QStringLiteral("7001"));
    QCOMPARE(StandinProcess::fieldValue(first, "typeid"), QStringLiteral("2"));
    QVERIFY(!ProductData::m_products.at(AlbumRow).isems);
    QCOMPARE(panel->model()->item(AlbumRow, 13)->checkState(), Qt::Unchecked);

    // The package line's flag was clear: ticked and posted as "1"; a reload keeps both.
    clickCell(*panel, PackageRow, 13);
    QTRY_COMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 2);
    QCOMPARE(StandinProcess::fieldValue(m_server->lastRecordFor("ordernew", "updateisems"), "typeid"),
        QStringLiteral("1"));
    QCOMPARE(panel->model()->item(PackageRow, 13)->checkState(), Qt::Checked);

    ProductDlg reloaded(nullptr);
    QTRY_COMPARE(reloaded.model()->rowCount(), demoRows);
    QCOMPARE(reloaded.model()->item(AlbumRow, 13)->checkState(), Qt::Unchecked);
    QCOMPARE(reloaded.model()->item(PackageRow, 13)->checkState(), Qt::Checked);
}

void TestProductDlg::expressRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("locked");
    // A package sub-item, a sent line and any line of a locked order refuse the express click: no
    // updateisems post goes out and the flag keeps its value.
    QTest::newRow("sub-item") << int(StandRow) << false;
    QTest::newRow("sent line") << int(SentRow) << false;
    QTest::newRow("locked order") << int(PackageRow) << true;
}

void TestProductDlg::expressRefusals()
{
    QFETCH(int, row);
    QFETCH(bool, locked);
    auto panel = loadedPanel();
    Config::isLocked = locked;
    const bool before = ProductData::m_products.at(row).isems;
    clickCell(*panel, row, 13);
    expectNothingMore();
    QCOMPARE(ProductData::m_products.at(row).isems, before);
    QVERIFY(m_server->recordsFor("ordernew", "updateisems").isEmpty());
}

void TestProductDlg::expressTransferErrorReloads()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    // A 500 reply on the express URL: the tick is cleared at once, then the error box shows the
    // status and a goods reload puts back the server's checked flag.
    CannedHttpServer broken(500, QByteArray("{}"));
    Config::url_query_ispartems = broken.url();
    m_server->clearRecords();
    clickCell(*panel, AlbumRow, 13);
    QCOMPARE(panel->model()->item(AlbumRow, 13)->checkState(), Qt::Unchecked);
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n500"));
    // The goods query brings the server's flag back; no stock update goes with it.
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    QTRY_COMPARE(panel->model()->item(AlbumRow, 13)->checkState(), Qt::Checked);
    QVERIFY(m_server->recordsFor("order", "updatestock").isEmpty());
}

// The express flag is stored and its answer lost, and the goods read cannot tell. After "稍后" the
// next click on the line's 快递 cell reads the goods first instead of sending the flag.
void TestProductDlg::expressAfterCannotTellLooksUpFirst()
{
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    QVERIFY(m_server->holdAnswers(Config::url_query_ispartems, 2500));
    Config::url_query_change_product = refused.url();
    for (int i = 0; i < 3; ++i)
        boxes.answerNext(QMessageBox::No);
    clickCell(*panel, AlbumRow, 13);
    QTRY_COMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 1);
    // A delay of 0 ends the hold, so later express answers come at once.
    QVERIFY(m_server->holdAnswers(Config::url_query_ispartems, 0));
    const QString cannotTell = UnconfirmedChanges::cannotTellText(QStringLiteral("产品信息"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    QCOMPARE(boxes.shown().last().text, cannotTell);
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::GoodsLine, QStringLiteral("7001")));
    boxes.clear();

    boxes.answerNext(QMessageBox::No);
    boxes.answerNext(QMessageBox::No);
    // With the change still open, the click first reads the goods (refused again with 忙), reaches
    // cannot-tell once more and posts no second flag.
    clickCell(*panel, AlbumRow, 13);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("查询产品信息错误：忙"));
    QCOMPARE(boxes.shown().last().text, cannotTell);
    expectNothingMore();
    QCOMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 1);
}

void TestProductDlg::rowsFollowTheirLinesWhenTheListIsReplaced()
{
    // Another window (the urgency window does) replaces the shared lines with a shorter list in
    // another order while the table still shows the goods.
    auto panel = loadedPanel();
    // The replaced list has the USB line at index 0 and the album line at index 1, so table row
    // AlbumRow no longer matches its list index.
    QList<Product> replaced { ProductData::m_products.at(UsbRow), ProductData::m_products.at(AlbumRow) };
    ProductData::m_products = replaced;

    clickCell(*panel, AlbumRow, 13);
    QTRY_COMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server->firstRecordFor("ordernew", "updateisems"), "ordergoodid"),
        QStringLiteral("7001"));
    QVERIFY(!ProductData::m_products.at(1).isems);
    QVERIFY(!ProductData::m_products.at(0).isems);

    // A row whose line is not in the list at all does nothing.
    clickCell(*panel, PackageRow, 13);
    clickCell(*panel, PackageRow, 11);
    QTest::qWait(100);
    QCOMPARE(m_server->recordsFor("ordernew", "updateisems").size(), 1);
    QCOMPARE(ProductData::m_products.size(), 2);
}

void TestProductDlg::stockCheckHandsOver_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("uploaderOpens");
    QTest::addColumn<double>("scale");
    // The uploader opens only for an unlocked order with isUpOss set. Every other row hands over
    // to SubmitandPrint directly. The scaled row checks that the submission size follows
    // Config::scaleDpi.
    QTest::newRow("unlocked, uploads asked") << false << true << true << 1.0;
    QTest::newRow("locked, uploads asked") << true << true << false << 1.0;
    QTest::newRow("unlocked, no uploads") << false << false << false << 1.0;
    QTest::newRow("unlocked, no uploads, scaled") << false << false << false << 1.5;
}

void TestProductDlg::stockCheckHandsOver()
{
    QFETCH(bool, locked);
    QFETCH(bool, upload);
    QFETCH(bool, uploaderOpens);
    QFETCH(double, scale);
    auto panel = loadedPanel();
    Config::scaleDpi = scale;
    Config::isLocked = locked;
    Config::isUpOss = upload;
    // A print tick cleared by a click stays out of the printed lines.
    clickCell(*panel, SelectionRow, 11);
    // Cleared after the print click so that only the submission's own requests are counted.
    m_server->clearRecords();

    panel->findChild<QPushButton *>(QStringLiteral("submitButton"))->click();
    QTRY_COMPARE(m_server->recordsFor("order", "checkstock").size(), 1);
    QCOMPARE(fieldNamesOf(m_server->recordsFor("order", "checkstock")),
        (QStringList { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QTRY_COMPARE(ProductData::m_printProducts.size(), 6);
    QStringList printed;
    for (const Product &line : qAsConst(ProductData::m_printProducts))
        printed << line.id;
    // Six of the seven lines, in table order with the sub-items after their package: the line
    // whose print tick was cleared is left out.
    QCOMPARE(printed, (QStringList { "7001", "7002", "7021", "7022", "7003", "7005" }));
    QTest::qWait(100);
    QCOMPARE(openWindows<UploadPhotoListDialog>().size(), uploaderOpens ? 1 : 0);
    QCOMPARE(openWindows<SubmitandPrint>().size(), uploaderOpens ? 0 : 1);
    if (uploaderOpens) {
        QVERIFY(openWindows<UploadPhotoListDialog>().first()->isModal());
        return;
    }
    SubmitandPrint *submission = openWindows<SubmitandPrint>().first();
    QVERIFY(submission->isModal());
    QVERIFY(submission->testAttribute(Qt::WA_DeleteOnClose));
    // The submission is fixed at 1200x300 scaled by the DPI factor: 1.5 gives 1800x450 for both
    // the minimum and the maximum.
    const QSize size(static_cast<int>(1200 * scale), static_cast<int>(300 * scale));
    QCOMPARE(submission->minimumSize(), size);
    QCOMPARE(submission->maximumSize(), size);
    // The order locked by the submission locks the panes through the panel.
    QSignalSpy lockSpy(panel.get(), &ProductDlg::sendSetLocked);
    emit submission->sendSetLocked();
    // The panel passes the submission's lock on as its own sendSetLocked, once.
    QCOMPARE(lockSpy.size(), 1);
}

void TestProductDlg::uploaderSuccessOpensTheSubmission()
{
    auto panel = loadedPanel();
    Config::isUpOss = true;
    panel->queryCheckStock();
    QTRY_COMPARE(openWindows<UploadPhotoListDialog>().size(), 1);
    UploadPhotoListDialog *uploader = openWindows<UploadPhotoListDialog>().first();
    // Closed without success: nothing else opens, and the button works again.
    uploader->close();
    expectNothingMore(50);
    QVERIFY(openWindows<UploadPhotoListDialog>().isEmpty());
    QVERIFY(openWindows<SubmitandPrint>().isEmpty());
    panel->queryCheckStock();
    QTRY_COMPARE(openWindows<UploadPhotoListDialog>().size(), 1);
    QCOMPARE(m_server->recordsFor("order", "checkstock").size(), 2);
    // Its success opens the submission, once.
    uploader = openWindows<UploadPhotoListDialog>().first();
    emit uploader->upLoadSuccess();
    uploader->close();
    QTRY_COMPARE(openWindows<SubmitandPrint>().size(), 1);
    // With the submission already open, another check sends no request and opens no second window:
    // the count stays at 2.
    panel->queryCheckStock();
    QTest::qWait(200);
    QCOMPARE(openWindows<SubmitandPrint>().size(), 1);
    QCOMPARE(m_server->recordsFor("order", "checkstock").size(), 2);
}

void TestProductDlg::stockRefusalShowsTheMessageAlone()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    Config::isUpOss = true;
    // Seeded by hand because no stock check has filled the print list before the direct
    // queryCheckStock call.
    ProductData::m_printProducts = { ProductData::m_products.at(AlbumRow) };
    CannedHttpServer refusing(200, QByteArray(R"({"code": "0", "message": "入册精修库存不足"})"));
    Config::url_post_promptstock = refusing.url();
    panel->queryCheckStock();
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    // A stock refusal shows the server message alone under 警告, opens no uploader and leaves the
    // print list as it was.
    QCOMPARE(boxes.shown().first().text, QStringLiteral("入册精修库存不足"));
    expectNothingMore(50);
    QVERIFY(openWindows<UploadPhotoListDialog>().isEmpty());
    QCOMPARE(ProductData::m_printProducts.size(), 1);
}

void TestProductDlg::twoQuickPressesCheckOnce_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("to the uploader") << true;
    QTest::newRow("to the submission") << false;
}

void TestProductDlg::twoQuickPressesCheckOnce()
{
    QFETCH(bool, upload);
    auto panel = loadedPanel();
    Config::isUpOss = upload;
    m_server->clearRecords();
    QPushButton *submit = panel->findChild<QPushButton *>(QStringLiteral("submitButton"));
    // The second press comes before the first reply, yet only one checkstock goes out and one
    // window opens, whichever way the order is handed over.
    submit->click();
    submit->click();
    QTRY_COMPARE(openWindows<UploadPhotoListDialog>().size() + openWindows<SubmitandPrint>().size(), 1);
    // While its window is open the button brings that window forward instead.
    submit->click();
    QTest::qWait(200);
    QCOMPARE(openWindows<UploadPhotoListDialog>().size(), upload ? 1 : 0);
    QCOMPARE(openWindows<SubmitandPrint>().size(), upload ? 0 : 1);
    QCOMPARE(m_server->recordsFor("order", "checkstock").size(), 1);
}

void TestProductDlg::refreshAfterAnAlbumResult_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("sent");
    // refreshProduct(1) sends updatestock, ordergoods and checkstock in that order and ends with
    // the submission open. Type 2 stops after the goods reload.
    QTest::newRow("with submission") << 1 << QStringList { "updatestock", "ordergoods", "checkstock" };
    QTest::newRow("goods only") << 2 << QStringList { "updatestock", "ordergoods" };
}

void TestProductDlg::refreshAfterAnAlbumResult()
{
    QFETCH(int, type);
    QFETCH(QStringList, sent);
    auto panel = loadedPanel();
    clickCell(*panel, AlbumRow, 0);
    QCOMPARE(panel->photoList()->count(), 20);
    {
        // Only the requests sent while this block is in scope are recorded, so the initial load is
        // not counted.
        SentRequests requests;
        panel->refreshProduct(type);
        QCOMPARE(requests.sent(), sent);
    }
    // The refresh clears the photo list at once. The second ordergoods record is the reload after
    // the one made at construction.
    QCOMPARE(panel->photoList()->count(), 0);
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 2);
    QTest::qWait(300);
    QCOMPARE(openWindows<SubmitandPrint>().size(), type == 1 ? 1 : 0);
}

void TestProductDlg::changeWindowReloadsTheGoods()
{
    auto panel = loadedPanel();
    clickCell(*panel, AlbumRow, 0);
    QCOMPARE(panel->photoList()->count(), 20);
    panel->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(openWindows<ChangeProducts>().size(), 1);
    ChangeProducts *change = openWindows<ChangeProducts>().first();
    // The change window is not modal and deletes itself when closed. Its changeAllProducts signal
    // empties the photo list and reloads the goods.
    QVERIFY(!change->isModal());
    QVERIFY(change->testAttribute(Qt::WA_DeleteOnClose));
    m_server->clearRecords();
    emit change->changeAllProducts({});
    QCOMPARE(panel->photoList()->count(), 0);
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
}

void TestProductDlg::urgencyWindowReloadsTheGoods()
{
    auto panel = loadedPanel();
    QPushButton *urgent = panel->findChild<QPushButton *>(QStringLiteral("urgentButton"));
    // A second press opens no second urgency window. Opening it already costs at least one goods
    // reload beyond the first load.
    urgent->click();
    urgent->click();
    QCOMPARE(openWindows<SetUrgency>().size(), 1);
    QTRY_VERIFY(m_server->recordsFor("order", "ordergoods").size() >= 2);
    const int before = m_server->recordsFor("order", "ordergoods").size();
    // Closing the window sends exactly one more goods query.
    openWindows<SetUrgency>().first()->close();
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), before + 1);
    // The reload gives the panel its own lines back.
    QTRY_COMPARE(ProductData::m_products.size(), demoRows);
    QCOMPARE(ProductData::m_products.at(StandRow).id, QStringLiteral("7021"));
}

void TestProductDlg::statementReadOnceAndStoredLast()
{
    auto panel = loadedPanel();
    QPushButton *statement = panel->findChild<QPushButton *>(QStringLiteral("pb_xfsm"));
    // A double click and a click while the read is under way give one window and one
    // getconsumption_statement read.
    QTest::mouseDClick(statement, Qt::LeftButton);
    statement->click();
    QTRY_COMPARE(openWindows<ConsumptionRemark>().size(), 1);
    QTest::qWait(100);
    QCOMPARE(openWindows<ConsumptionRemark>().size(), 1);
    QCOMPARE(m_server->recordsFor("order", "getconsumption_statement").size(), 1);

    ConsumptionRemark *window = openWindows<ConsumptionRemark>().first();
    window->findChild<QTextEdit *>(QStringLiteral("te"))
        ->setPlainText(QStringLiteral("含精修20张，加急费已付"));
    window->findChild<QPushButton *>(QStringLiteral("pb_submit"))->click();
    QTRY_COMPARE(m_server->recordsFor("order", "update_consumption_statement").size(), 1);
    const QJsonObject stored = m_server->firstRecordFor("order", "update_consumption_statement");
    // The text is posted as the last field of update_consumption_statement. A successful store
    // closes the window.
    QCOMPARE(StandinProcess::fieldNames(stored).last(), QStringLiteral("consumption_statement"));
    QCOMPARE(StandinProcess::fieldValue(stored, "consumption_statement"),
        QStringLiteral("含精修20张，加急费已付"));
    QTRY_VERIFY(openWindows<ConsumptionRemark>().isEmpty());

    // Opening it again reads the stored text.
    statement->click();
    QTRY_COMPARE(openWindows<ConsumptionRemark>().size(), 1);
    QCOMPARE(
        openWindows<ConsumptionRemark>().first()->findChild<QTextEdit *>(QStringLiteral("te"))->toPlainText(),
        QStringLiteral("含精修20张，加急费已付"));
}

namespace
{
// Returns the first visible top-level widget whose class inherits the given name, or nullptr when
// there is none. inherits compares meta-object class names.
QWidget *shownWindowOf(const QString &className)
{
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget *widget : all) {
        if (widget->inherits(qPrintable(className)) && widget->isVisible())
            return widget;
    }
    return nullptr;
}
} // namespace

void TestProductDlg::orderWindowsGoWithThePanel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    // The change and urgency windows stay single on a second press, while a second press on 消费说明
    // opens a second window.
    QTest::addColumn<int>("afterSecondPress"); // windows open after a second press
    QTest::newRow("修改产品") << "pushButton"
                              << "ChangeProducts" << 1;
    QTest::newRow("设置加急") << "urgentButton"
                              << "SetUrgency" << 1;
    QTest::newRow("消费说明") << "pb_xfsm"
                              << "ConsumptionRemark" << 2;
}

// A window that changes the order goes with the order's panel (the selection window): it never
// stays to post for the next order the desk opens.
void TestProductDlg::orderWindowsGoWithThePanel()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, afterSecondPress);
    auto panel = loadedPanel();
    auto *pressed = panel->findChild<QPushButton *>(button);
    pressed->click();
    // QPointer turns null when its widget is destroyed. The checks after panel.reset rely on this
    // to prove that every window went with the panel.
    QPointer<QWidget> first;
    QTRY_VERIFY((first = shownWindowOf(windowClass)));
    pressed->click();
    QList<QPointer<QWidget>> windows;
    // Each call rebuilds the list, so the QPointers checked at the end are those of the last
    // count.
    const auto countWindows = [&] {
        windows.clear();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits(qPrintable(windowClass)) && widget->isVisible())
                windows.append(widget);
        }
        return windows.size();
    };
    QTRY_COMPARE(countWindows(), afterSecondPress);
    expectNothingMore();
    QCOMPARE(countWindows(), afterSecondPress);
    panel.reset();
    for (const QPointer<QWidget> &window : qAsConst(windows))
        QVERIFY(!window);
    QVERIFY(!first);
}

void TestProductDlg::panelStaysWhileAnOrderWindowPosts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("action");
    // Each row opens a window of the order, sends its change and holds the answer for 1500 ms: a
    // package-line deletion, a replacement by a product found by searching for 相框, or a stored
    // statement.
    QTest::newRow("增删改") << "change"
                            << "changegoods";
    QTest::newRow("替换产品") << "replace"
                              << "replacegood";
    QTest::newRow("消费说明") << "statement"
                              << "update_consumption_statement";
}

// The panel's window (the selection window) does not close while a window of its order still
// waits for the answer of a change: the answer is handled, and the change is not lost.
void TestProductDlg::panelStaysWhileAnOrderWindowPosts()
{
    QFETCH(QString, window);
    QFETCH(QString, action);
    ScriptedMessageBoxes boxes;
    // The package lines of this visit offer 删除 and 替换.
    Config::orderServNum = QStringLiteral("1");
    auto panel = loadedPanel();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 1500));
    if (window == QLatin1String("statement")) {
        panel->findChild<QPushButton *>(QStringLiteral("pb_xfsm"))->click();
        QTRY_COMPARE(openWindows<ConsumptionRemark>().size(), 1);
        openWindows<ConsumptionRemark>()
            .first()
            ->findChild<QPushButton *>(QStringLiteral("pb_submit"))
            ->click();
    } else {
        panel->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        QTRY_COMPARE(openWindows<ChangeProducts>().size(), 1);
        auto *package = openWindows<ChangeProducts>().first()->findChild<QTableWidget *>("tableWidget");
        QTRY_VERIFY(package->item(0, 5));
        // Column 5 of the package table starts the deletion and column 6 the replacement. The
        // signal is emitted directly instead of simulating a mouse click.
        emit package->itemClicked(package->item(0, window == QLatin1String("change") ? 5 : 6));
        if (window == QLatin1String("replace")) {
            QTRY_COMPARE(openWindows<ReplaceOldProduct>().size(), 1);
            ReplaceOldProduct *replace = openWindows<ReplaceOldProduct>().first();
            replace->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("相框"));
            replace->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
            auto *found = replace->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            QTRY_VERIFY(found->rowCount() > 0);
            found->selectRow(0);
            replace->findChild<QPushButton *>(QStringLiteral("submitButton"))->click();
        }
    }
    QTRY_COMPARE(m_server->recordsFor(QStringLiteral("order"), action).size(), 1);
    // close() returns false while the change is waiting for its answer. qWaitFor retries until the
    // panel accepts closing, within 10 s.
    QVERIFY(!panel->close());
    QVERIFY(QTest::qWaitFor([&panel] { return panel->close(); }, 10000));
    QVERIFY(boxes.shown().isEmpty());
    // No box appeared and the change was posted once: it was neither repeated nor dropped by the
    // refused close.
    QCOMPARE(m_server->recordsFor(QStringLiteral("order"), action).size(), 1);
}

void TestProductDlg::silentServerGivesTheButtonBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::newRow("提交选片结果") << "submitButton"
                                  << "checkstock";
    QTest::newRow("消费说明") << "pb_xfsm"
                              << "getconsumption_statement";
}

// A request the server never answers ends after its time limit; the button works again and a
// press while it was under way sent nothing.
void TestProductDlg::silentServerGivesTheButtonBack()
{
    QFETCH(QString, button);
    QFETCH(QString, action);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(2000);
    auto panel = loadedPanel();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 10000));
    auto *pressed = panel->findChild<QPushButton *>(button);
    pressed->click();
    pressed->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 2 秒无应答"));
    // The press made while the request was under way sent nothing: a single record, and no window
    // opened.
    QCOMPARE(m_server->recordsFor("order", action).size(), 1);
    QVERIFY(openWindows<SubmitandPrint>().isEmpty());
    QVERIFY(openWindows<ConsumptionRemark>().isEmpty());

    // After the hold ends, the same button sends a second request and opens its window.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), action, 0));
    pressed->click();
    QTRY_COMPARE(openWindows<SubmitandPrint>().size() + openWindows<ConsumptionRemark>().size(), 1);
    QCOMPARE(m_server->recordsFor("order", action).size(), 2);
}

QTEST_MAIN(TestProductDlg)
#include "tst_productdlg.moc"
