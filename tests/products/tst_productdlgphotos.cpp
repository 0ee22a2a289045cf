#include "albumorder.h"
#include "core/dirserver.h"
#include "core/unconfirmedchanges.h"
#include "photos/imagedata.h"
#include "productpanel.h"
#include "products/droplistwidget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

using namespace ProductPanel;

// The photos of a goods line: the three roads of adding with the duplicate rule, removing and
// cutting, the whole-list post (one per line in flight), the thumbnails, and the lock.
class TestProductDlgPhotos : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dropAddsTheAlbumSelection();
    void addRefusals_data();
    void addRefusals();
    void allDuplicatesStillPostTheList();
    void lockedOrderTakesNoPhotos_data();
    void lockedOrderTakesNoPhotos();
    void deleteTakesTheFirstOfEqualNames();
    void cutAndPasteIntoTwoLines();
    void photoListPostsOneAtATime();
    void silentPhotoListPostLetsTheNextGo();
    void failedPhotoListPutsTheLineBack_data();
    void failedPhotoListPutsTheLineBack();
    void storedListIsWhatAFailureGoesBackTo();
    void lostAnswerShowsWhatTheServerHolds_data();
    void lostAnswerShowsWhatTheServerHolds();
    void goodsReloadKeepsTheListOnItsWay();
    void goodsThatCannotTellKeepTheLines_data();
    void goodsThatCannotTellKeepTheLines();
    void pressAfterCannotTellLooksUpFirst_data();
    void pressAfterCannotTellLooksUpFirst();
    void panelOpenedAgainKnowsTheLostChange_data();
    void panelOpenedAgainKnowsTheLostChange();
    void readSentBeforeTheLossDoesNotSettle();
    void thumbnailsOfTheLineShown();

private:
    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
};

namespace
{
// What the selection window answers to getPicNamelist: the album panel's selection.
void answerDropsWith(ProductDlg &panel, const QStringList &selection)
{
    QObject::connect(&panel, &ProductDlg::getPicNamelist, &panel, [&panel, selection] {
        QStringList names = selection;
        panel.setPicNames(names);
    });
}

// Drops something unrelated on the photo list, as a drag from the album panel would.
void dropOnList(ProductDlg &panel)
{
    QMimeData data;
    data.setText(QStringLiteral("whatever the drag carried"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.photoList()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.photoList()->viewport(), &drop);
}

QList<QJsonObject> photoPosts(StandinProcess &server)
{
    return server.recordsFor("order", "updategoodpicpath");
}

// How a photo-list post ends when its answer does not come back whole.
enum LostEnding { StoredAnswerLate, NeverAnswered, NotJson };

void selectPhotos(ProductDlg &panel, const QList<int> &indexes)
{
    panel.photoList()->clearSelection();
    for (int index : indexes)
        panel.photoList()->item(index)->setSelected(true);
}

void addPhotos(ProductDlg &panel, QStringList names)
{
    panel.setPicNames(names);
    panel.addToProduct1();
}

// The goods reads that cannot tell what a lost post left, each with the box it shows of its own.
void goodsReadsThatCannotTell()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure"); // empty: none
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"忙"})") << "查询产品信息错误：忙";
    QTest::newRow("garbled") << 200 << QByteArray("<html>busy</html>") << QString();
    QTest::newRow("bad gateway") << 502 << QByteArray("bad gateway") << "网络请求错误\n502";
    QTest::newRow("without the goods") << 200 << QByteArray(R"({"code":"1"})") << QString();
}

QString cannotTell()
{
    return UnconfirmedChanges::cannotTellText(QStringLiteral("产品信息"));
}

QStringList texts(const ScriptedMessageBoxes &boxes)
{
    QStringList shown;
    for (const MessageBox::Request &box : boxes.shown())
        shown.append(box.text);
    return shown;
}

bool lineUnconfirmed(int row)
{
    return UnconfirmedChanges::isOpen(
        UnconfirmedChanges::Kind::GoodsLine, ProductData::m_products.at(row).id);
}

const QString lostAnswer = QStringLiteral("网络请求错误\n服务器 1 秒无应答");

// The list of the line without photos is stored and its answer lost; the goods read after the loss
// goes to `readUrl`, is refused, and the question is answered "稍后". False when that did not happen.
bool loseTheListAnswer(
    ProductDlg &panel, ScriptedMessageBoxes &boxes, StandinProcess &server, const QString &readUrl)
{
    clickCell(panel, UsbRow, 0);
    if (!server.holdAnswers(Config::url_post_productpicpath, 2500))
        return false;
    Config::url_query_change_product = readUrl;
    for (int i = 0; i < 3; ++i)
        boxes.answerNext(QMessageBox::No);
    addPhotos(panel, { QStringLiteral("IMG_2001.jpg") });
    const bool stored = QTest::qWaitFor([&server] { return photoPosts(server).size() == 1; }, 5000);
    return server.holdAnswers(Config::url_post_productpicpath, 0) && stored
        && QTest::qWaitFor([&boxes] { return boxes.shown().size() == 3; }, 10000)
        && texts(boxes) == QStringList { lostAnswer, "查询产品信息错误：忙", cannotTell() };
}
} // namespace

void TestProductDlgPhotos::init()
{
    m_server = startedOrder();
    QVERIFY(m_server);
}

void TestProductDlgPhotos::cleanup()
{
    Config::isLocked = false;
    DirServer::setOrderPath(QString());
    ImageData::getInstance()->clearImages();
}

void TestProductDlgPhotos::dropAddsTheAlbumSelection()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    answerDropsWith(*panel, { "IMG_1003.jpg", "IMG_2001.jpg", "IMG_1005.jpg", "IMG_2002.jpg" });
    clickCell(*panel, AlbumRow, 0);
    QCOMPARE(panel->photoList()->count(), 20);
    QSignalSpy announced(panel.get(), &ProductDlg::updateImage);

    dropOnList(*panel);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("照片已存在"));
    QCOMPARE(
        boxes.shown().first().text, QStringLiteral("以下照片在该产品中已存在\nIMG_1003.jpg,IMG_1005.jpg,"));
    const QStringList picpath = ProductData::m_products.at(AlbumRow).picpath;
    QCOMPARE(picpath.size(), 22);
    QCOMPARE(picpath.mid(20), (QStringList { "IMG_2001.jpg", "IMG_2002.jpg" }));
    QCOMPARE(panel->photoList()->count(), 22);
    QCOMPARE(panel->photoList()->item(21)->toolTip(), QStringLiteral("IMG_2002.jpg"));
    QCOMPARE(panel->model()->item(AlbumRow, 1)->text(), QStringLiteral("婚纱精修相册(22)"));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().toStringList(), picpath);

    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    const QJsonObject post = photoPosts(*m_server).first();
    QCOMPARE(StandinProcess::fieldNames(post),
        (QStringList { "token", "order_photo_id", "shopid", "uid", "id", "companyid", "order_sample_infoid",
            "picpath" }));
    QCOMPARE(StandinProcess::fieldValue(post, "id"), QStringLiteral("7001"));
    QCOMPARE(StandinProcess::fieldValue(post, "picpath"), picpath.join(QLatin1Char('|')));

    // A reload shows what was stored.
    ProductDlg reloaded(nullptr);
    QTRY_COMPARE(reloaded.model()->rowCount(), demoRows);
    QCOMPARE(reloaded.model()->item(AlbumRow, 1)->text(), QStringLiteral("婚纱精修相册(22)"));
}

void TestProductDlgPhotos::addRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QString>("box");
    QTest::newRow("drop without a line") << -1 << false << "请选择一项产品";
    QTest::newRow("viewer without a line") << -1 << true << "请选择一项产品";
    QTest::newRow("drop on a sent line") << int(SentRow) << false << "产品已发件，不可修改";
    QTest::newRow("viewer on a sent line") << int(SentRow) << true << "产品已发件，不可修改";
    QTest::newRow("drop on a package") << int(PackageRow) << false << "";
    QTest::newRow("viewer on a package") << int(PackageRow) << true << "";
}

void TestProductDlgPhotos::addRefusals()
{
    QFETCH(int, row);
    QFETCH(bool, viewer);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    answerDropsWith(*panel, { "IMG_2001.jpg" });
    if (row >= 0)
        clickCell(*panel, row, 0);
    const QList<Product> before = ProductData::m_products;
    if (viewer) {
        QStringList names { "IMG_2001.jpg" };
        panel->setPicNames(names);
        panel->addToProduct1();
    } else {
        dropOnList(*panel);
    }
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(boxes.shown().first().title, QString());
        QCOMPARE(boxes.shown().first().text, box);
    }
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(ProductData::m_products.at(i).picpath, before.at(i).picpath);
    expectNothingMore(100);
    QVERIFY(photoPosts(*m_server).isEmpty());
}

void TestProductDlgPhotos::allDuplicatesStillPostTheList()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    clickCell(*panel, SelectionRow, 0);
    QStringList names { "IMG_1027.jpg" };
    panel->setPicNames(names);
    panel->addToProduct1();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(ProductData::m_products.at(SelectionRow).picpath.size(), 5);
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    QCOMPARE(StandinProcess::fieldValue(photoPosts(*m_server).first(), "picpath"),
        QStringLiteral("IMG_1026.jpg|IMG_1027.jpg|IMG_1028.jpg|IMG_1029.jpg|IMG_1030.jpg"));
}

void TestProductDlgPhotos::lockedOrderTakesNoPhotos_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("drop") << "drop";
    QTest::newRow("viewer") << "viewer";
    QTest::newRow("paste") << "paste";
    QTest::newRow("delete") << "delete";
}

void TestProductDlgPhotos::lockedOrderTakesNoPhotos()
{
    QFETCH(QString, road);
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    answerDropsWith(*panel, { "IMG_2001.jpg" });
    // A cut made before the lock, the photos of a line on show.
    clickCell(*panel, AlbumRow, 0);
    selectPhotos(*panel, { 0 });
    panel->cutImgAction();
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    clickCell(*panel, UsbRow, 0);
    const QList<Product> before = ProductData::m_products;

    Config::isLocked = true;
    panel->setLocked();
    if (road == QLatin1String("drop")) {
        dropOnList(*panel);
    } else if (road == QLatin1String("viewer")) {
        QStringList names { "IMG_2001.jpg" };
        panel->setPicNames(names);
        panel->addToProduct1();
    } else if (road == QLatin1String("paste")) {
        panel->tbCopyAction();
    } else {
        clickCell(*panel, AlbumRow, 0);
        selectPhotos(*panel, { 0 });
        panel->deletePhoto();
    }
    expectNothingMore(100);
    QVERIFY(boxes.shown().isEmpty());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(ProductData::m_products.at(i).picpath, before.at(i).picpath);
    QCOMPARE(photoPosts(*m_server).size(), 1);
}

void TestProductDlgPhotos::deleteTakesTheFirstOfEqualNames()
{
    auto panel = loadedPanel();
    QList<Product> lines = ProductData::m_products;
    lines[UsbRow].picpath = QStringList { "IMG_1001.jpg", "IMG_1002.jpg", "IMG_1001.jpg" };
    panel->refreshTabel(lines);
    clickCell(*panel, UsbRow, 0);
    QCOMPARE(panel->photoList()->count(), 3);
    QSignalSpy announced(panel.get(), &ProductDlg::updateImage);
    selectPhotos(*panel, { 2 });
    panel->deletePhoto();
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, (QStringList { "IMG_1002.jpg", "IMG_1001.jpg" }));
    QCOMPARE(panel->photoList()->count(), 2);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(2)"));
    QCOMPARE(announced.first().first().toStringList(), QStringList { "IMG_1001.jpg" });
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    QCOMPARE(StandinProcess::fieldValue(photoPosts(*m_server).first(), "picpath"),
        QStringLiteral("IMG_1002.jpg|IMG_1001.jpg"));
}

void TestProductDlgPhotos::cutAndPasteIntoTwoLines()
{
    auto panel = loadedPanel();
    clickCell(*panel, AlbumRow, 0);
    selectPhotos(*panel, { 1, 3 });
    panel->cutImgAction();
    QCOMPARE(ProductData::m_products.at(AlbumRow).picpath.size(), 18);
    QVERIFY(!ProductData::m_products.at(AlbumRow).picpath.contains(QStringLiteral("IMG_1002.jpg")));

    // Into the plain line by the table's menu road, then into the package, which takes pastes.
    clickCell(*panel, UsbRow, 0);
    panel->tbCopyAction();
    clickCell(*panel, PackageRow, 0);
    panel->tbCopyAction();
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, (QStringList { "IMG_1002.jpg", "IMG_1004.jpg" }));
    QCOMPARE(ProductData::m_products.at(PackageRow).picpath.mid(4),
        (QStringList { "IMG_1002.jpg", "IMG_1004.jpg" }));
    QCOMPARE(panel->photoList()->count(), 6);
    QTRY_COMPARE(photoPosts(*m_server).size(), 3);
    QStringList ids;
    for (const QJsonObject &post : photoPosts(*m_server))
        ids << StandinProcess::fieldValue(post, "id");
    ids.sort();
    QCOMPARE(ids, (QStringList { "7001", "7002", "7005" }));
}

void TestProductDlgPhotos::photoListPostsOneAtATime()
{
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    SentRequests sent;
    // Three adds before any reply can come back: the first list leaves, the next waits and is
    // replaced by the last.
    for (const char *name : { "IMG_2001.jpg", "IMG_2002.jpg", "IMG_2003.jpg" }) {
        QStringList names { QString::fromLatin1(name) };
        panel->setPicNames(names);
        panel->addToProduct1();
    }
    QCOMPARE(sent.sent(), QStringList { "updategoodpicpath" });
    QTRY_COMPARE(photoPosts(*m_server).size(), 2);
    QTest::qWait(200);
    QCOMPARE(photoPosts(*m_server).size(), 2);
    QCOMPARE(
        StandinProcess::fieldValue(photoPosts(*m_server).first(), "picpath"), QStringLiteral("IMG_2001.jpg"));
    QCOMPARE(StandinProcess::fieldValue(photoPosts(*m_server).last(), "picpath"),
        QStringLiteral("IMG_2001.jpg|IMG_2002.jpg|IMG_2003.jpg"));

    ProductDlg reloaded(nullptr);
    QTRY_COMPARE(reloaded.model()->rowCount(), demoRows);
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath.size(), 3);
}

// A list post the server never answers ends after its time limit, and the list that waited for it
// goes then; the silent one is not sent again.
void TestProductDlgPhotos::silentPhotoListPostLetsTheNextGo()
{
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(2000);
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    QVERIFY(m_server->holdAnswers(Config::url_post_productpicpath, 10000));
    QStringList first { QStringLiteral("IMG_2001.jpg") };
    panel->setPicNames(first);
    panel->addToProduct1();
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    QVERIFY(m_server->holdAnswers(Config::url_post_productpicpath, 0));
    QStringList second { QStringLiteral("IMG_2002.jpg") };
    panel->setPicNames(second);
    panel->addToProduct1();

    QTRY_COMPARE_WITH_TIMEOUT(photoPosts(*m_server).size(), 2, 10000);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 2 秒无应答"));
    QCOMPARE(StandinProcess::fieldValue(photoPosts(*m_server).last(), "picpath"),
        QStringLiteral("IMG_2001.jpg|IMG_2002.jpg"));
    QTest::qWait(300);
    QCOMPARE(photoPosts(*m_server).size(), 2);
}

void TestProductDlgPhotos::failedPhotoListPutsTheLineBack_data()
{
    QTest::addColumn<int>("status"); // 0: the server never answers
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure"); // the start of the box each failed post shows
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"产品已锁定"})")
                             << "提交图片路径错误：产品已锁定";
    QTest::newRow("server error") << 502 << QByteArray("bad gateway") << "网络请求错误\n502";
}

// Two adds to a line whose posts both fail: the line goes back to the photos the server holds,
// the album panel hears of every photo whose marks change, and the user is told.
void TestProductDlgPhotos::failedPhotoListPutsTheLineBack()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    CannedHttpServer canned(status, answer);
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    Config::url_post_productpicpath = status == 0 ? silent.url() : canned.url();
    QSignalSpy announced(panel.get(), &ProductDlg::updateImage);
    for (const char *name : { "IMG_2001.jpg", "IMG_2002.jpg" }) {
        QStringList names { QString::fromLatin1(name) };
        panel->setPicNames(names);
        panel->addToProduct1();
    }
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, (QStringList { "IMG_2001.jpg", "IMG_2002.jpg" }));

    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    QVERIFY2(boxes.shown().at(0).text.startsWith(failure), qPrintable(boxes.shown().at(0).text));
    QVERIFY2(boxes.shown().at(1).text.startsWith(failure), qPrintable(boxes.shown().at(1).text));
    QCOMPARE(boxes.shown().at(2).title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().at(2).text,
        QStringLiteral("电子相册U盘 的照片未能保存到服务器，已恢复为服务器上的照片。"));
    QVERIFY(ProductData::m_products.at(UsbRow).picpath.isEmpty());
    QCOMPARE(panel->photoList()->count(), 0);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(0)"));
    QVERIFY(announced.size() >= 3);
    const QStringList last = announced.at(announced.size() - 2).first().toStringList();
    QVERIFY(last.contains(QStringLiteral("IMG_2001.jpg")) && last.contains(QStringLiteral("IMG_2002.jpg")));
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), 3);
}

// After a stored list a failure goes back to that list, not to the goods first read.
void TestProductDlgPhotos::storedListIsWhatAFailureGoesBackTo()
{
    ScriptedMessageBoxes boxes;
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    QStringList first { QStringLiteral("IMG_2001.jpg") };
    panel->setPicNames(first);
    panel->addToProduct1();
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    expectNothingMore();
    CannedHttpServer refusing(200, QByteArray(R"({"code":"0","message":"忙"})"));
    Config::url_post_productpicpath = refusing.url();
    QStringList second { QStringLiteral("IMG_2002.jpg") };
    panel->setPicNames(second);
    panel->addToProduct1();
    QTRY_COMPARE(boxes.shown().size(), 2);
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, first);
    QCOMPARE(panel->photoList()->count(), 1);
    QCOMPARE(panel->photoList()->item(0)->toolTip(), first.first());
}

void TestProductDlgPhotos::lostAnswerShowsWhatTheServerHolds_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("failure"); // the box of the post; empty: none
    QTest::addColumn<QStringList>("held"); // the line's photos on the server afterwards
    const QString late = QStringLiteral("网络请求错误\n服务器 1 秒无应答");
    QTest::newRow("stored, answered late") << int(StoredAnswerLate) << late << QStringList { "IMG_2001.jpg" };
    QTest::newRow("never answered") << int(NeverAnswered) << late << QStringList();
    QTest::newRow("answer not JSON") << int(NotJson) << QString() << QStringList();
}

// A post whose answer never came whole may have been stored or not: the panel takes the goods
// from the server again and shows the line as the server holds it, without saying the photos
// were not saved.
void TestProductDlgPhotos::lostAnswerShowsWhatTheServerHolds()
{
    QFETCH(int, ending);
    QFETCH(QString, failure);
    QFETCH(QStringList, held);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    CannedHttpServer notJson(200, QByteArray("<html>busy</html>"));
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    if (ending == StoredAnswerLate)
        QVERIFY(m_server->holdAnswers(Config::url_post_productpicpath, 3000));
    else
        Config::url_post_productpicpath = ending == NeverAnswered ? silent.url() : notJson.url();
    m_server->clearRecords();
    QStringList names { QStringLiteral("IMG_2001.jpg") };
    panel->setPicNames(names);
    panel->addToProduct1();

    QTRY_COMPARE_WITH_TIMEOUT(m_server->recordsFor("order", "ordergoods").size(), 1, 10000);
    QTRY_COMPARE(ProductData::m_products.at(UsbRow).picpath, held);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(%1)").arg(held.size()));
    QCOMPARE(panel->photoList()->count(), held.size());
    expectNothingMore(300);
    QStringList texts;
    for (const auto &box : boxes.shown())
        texts.append(box.text);
    QCOMPARE(texts, failure.isEmpty() ? QStringList() : QStringList { failure });
    QCOMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
}

void TestProductDlgPhotos::goodsThatCannotTellKeepTheLines_data()
{
    goodsReadsThatCannotTell();
}

// The photo list is stored and its answer lost; the goods read to show what the server holds cannot
// tell. The panel keeps its lines, as the employee left them, shows the read's own error and asks
// the one question; "稍后" leaves the line's change unconfirmed.
void TestProductDlgPhotos::goodsThatCannotTellKeepTheLines()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer cannotTellServer(status, answer);
    auto panel = loadedPanel();
    const int lines = ProductData::m_products.size();
    clickCell(*panel, UsbRow, 0);
    QVERIFY(m_server->holdAnswers(Config::url_post_productpicpath, 2500));
    Config::url_query_change_product = cannotTellServer.url();
    QStringList expected { lostAnswer };
    if (!failure.isEmpty())
        expected << failure;
    expected << cannotTell();
    for (int i = 0; i < expected.size(); ++i)
        boxes.answerNext(QMessageBox::No);
    const QStringList names { QStringLiteral("IMG_2001.jpg") };
    addPhotos(*panel, names);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), expected.size(), 10000);
    QCOMPARE(texts(boxes), expected);
    QCOMPARE(boxes.shown().last().title, QStringLiteral("提示"));
    QCOMPARE(ProductData::m_products.size(), lines);
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, names);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(1)"));
    QVERIFY(lineUnconfirmed(UsbRow));
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), expected.size());
    QCOMPARE(photoPosts(*m_server).size(), 1);
    QVERIFY(m_server->holdAnswers(Config::url_post_productpicpath, 0));
}

void TestProductDlgPhotos::pressAfterCannotTellLooksUpFirst_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("still cannot tell, not now") << "not now";
    QTest::newRow("still cannot tell, sent anyway") << "send anyway";
    QTest::newRow("the read tells") << "tells";
}

// After "稍后" the line's next change is not sent blind: the press reads the goods first. When the
// read tells, the panel shows what the server holds and says the change was not sent; when it cannot
// tell, the employee chooses, and only "仍然提交" sends.
void TestProductDlgPhotos::pressAfterCannotTellLooksUpFirst()
{
    QFETCH(QString, ending);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    const QString goodsUrl = Config::url_query_change_product;
    QVERIFY(loseTheListAnswer(*panel, boxes, *m_server, refused.url()));
    boxes.clear();
    m_server->clearRecords();

    if (ending == QLatin1String("tells"))
        Config::url_query_change_product = goodsUrl;
    else
        boxes.answerNext(QMessageBox::Yes);
    boxes.answerNext(ending == QLatin1String("send anyway") ? QMessageBox::Ignore : QMessageBox::No);
    addPhotos(*panel, { QStringLiteral("IMG_2002.jpg") });
    if (ending == QLatin1String("tells")) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
        QCOMPARE(boxes.shown().first().text,
            QStringLiteral("已从服务器重新读取产品信息，刚才的修改未发送，请核对后重新修改。"));
        QCOMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
        // The server holds the first photo, stored once; the second was never sent.
        QCOMPARE(ProductData::m_products.at(UsbRow).picpath, QStringList { "IMG_2001.jpg" });
        QCOMPARE(panel->photoList()->count(), 1);
        QVERIFY(!lineUnconfirmed(UsbRow));
        expectNothingMore();
        QVERIFY(photoPosts(*m_server).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(texts(boxes), (QStringList { "查询产品信息错误：忙", cannotTell() }));
    if (ending == QLatin1String("not now")) {
        expectNothingMore();
        QVERIFY(photoPosts(*m_server).isEmpty());
        QVERIFY(lineUnconfirmed(UsbRow));
        return;
    }
    QTRY_COMPARE(photoPosts(*m_server).size(), 1);
    QCOMPARE(StandinProcess::fieldValue(photoPosts(*m_server).first(), "picpath"),
        QStringLiteral("IMG_2001.jpg|IMG_2002.jpg"));
    QVERIFY(!lineUnconfirmed(UsbRow));
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(photoPosts(*m_server).size(), 1);
}

void TestProductDlgPhotos::panelOpenedAgainKnowsTheLostChange_data()
{
    QTest::addColumn<bool>("readTells");
    QTest::addColumn<bool>("sendAnyway"); // the answer to the question when the read cannot tell
    QTest::newRow("its goods read cannot tell") << false << false;
    // Nothing of the line was asked for in the new panel: nothing goes, and nothing is forgotten.
    QTest::newRow("its goods read cannot tell, sent anyway") << false << true;
    QTest::newRow("its goods read tells") << true << false;
}

// The panel goes with its selection window and is built anew when the order is opened again: what
// was lost stays with the order. The new panel's goods read is the look at the server: when it cannot
// tell, the panel says so at once; when it tells, the line is as the server holds it, stored once.
void TestProductDlgPhotos::panelOpenedAgainKnowsTheLostChange()
{
    QFETCH(bool, readTells);
    QFETCH(bool, sendAnyway);
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    const QString goodsUrl = Config::url_query_change_product;
    QVERIFY(loseTheListAnswer(*panel, boxes, *m_server, refused.url()));
    panel.reset();
    boxes.clear();

    if (readTells)
        Config::url_query_change_product = goodsUrl;
    boxes.answerNext(QMessageBox::No);
    boxes.answerNext(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    ProductDlg again(nullptr);
    again.show();
    if (!readTells) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
        QCOMPARE(texts(boxes), (QStringList { "查询产品信息错误：忙", cannotTell() }));
        QVERIFY(lineUnconfirmed(UsbRow));
        // The order's goods are not emptied by a read that tells nothing.
        QCOMPARE(ProductData::m_products.size(), demoRows);
        expectNothingMore();
        QVERIFY(lineUnconfirmed(UsbRow));
        QCOMPARE(photoPosts(*m_server).size(), 1);
        return;
    }
    QTRY_COMPARE(again.model()->rowCount(), demoRows);
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, QStringList { "IMG_2001.jpg" });
    QVERIFY(!lineUnconfirmed(UsbRow));
    expectNothingMore();
    QVERIFY(boxes.shown().isEmpty());
}

// A goods read that went out before the photo list's answer was lost cannot tell what the list left,
// even when it brings the goods: the line stays as the employee left it, and unconfirmed.
void TestProductDlgPhotos::readSentBeforeTheLossDoesNotSettle()
{
    ScriptedMessageBoxes boxes;
    // The connection drops once the list has gone: its answer is lost at once.
    MisbehavingHttpServer dropping(MisbehavingHttpServer::ResetAfterBody);
    CannedHttpServer refused(200, QByteArray(R"({"code":"0","message":"忙"})"));
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    QVERIFY(m_server->holdAnswers(Config::url_query_change_product, 1500));
    m_server->clearRecords();
    panel->queryProducts();
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    Config::url_query_change_product = refused.url();
    Config::url_post_productpicpath = dropping.url();
    for (int i = 0; i < 3; ++i)
        boxes.answerNext(QMessageBox::No);
    const QStringList names { QStringLiteral("IMG_2001.jpg") };
    addPhotos(*panel, names);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 3, 10000);
    QCOMPARE(texts(boxes).mid(1), (QStringList { "查询产品信息错误：忙", cannotTell() }));
    QVERIFY(lineUnconfirmed(UsbRow));
    // The early read arrives after the loss, with the goods the server held before the list.
    QTest::qWait(1800);
    QVERIFY(m_server->holdAnswers(Config::url_query_change_product, 0));
    QVERIFY(lineUnconfirmed(UsbRow));
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, names);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(1)"));
    QCOMPARE(boxes.shown().size(), 3);
}

// Goods that arrive while a line's photo list is on its way do not take that list back: the
// server's last word on the line is the list being sent, or, once its answer is lost, what a new
// look at the goods finds.
void TestProductDlgPhotos::goodsReloadKeepsTheListOnItsWay()
{
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    auto panel = loadedPanel();
    clickCell(*panel, UsbRow, 0);
    Config::url_post_productpicpath = silent.url();
    QStringList names { QStringLiteral("IMG_2001.jpg") };
    panel->setPicNames(names);
    panel->addToProduct1();
    m_server->clearRecords();
    panel->queryProducts();
    QTRY_COMPARE(m_server->recordsFor("order", "ordergoods").size(), 1);
    QTest::qWait(200);
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(ProductData::m_products.at(UsbRow).picpath, names);
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(1)"));
    QCOMPARE(panel->photoList()->count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(m_server->recordsFor("order", "ordergoods").size(), 2, 10000);
    QTRY_VERIFY(ProductData::m_products.at(UsbRow).picpath.isEmpty());
    QCOMPARE(panel->model()->item(UsbRow, 1)->text(), QStringLiteral("电子相册U盘(0)"));
    QCOMPARE(panel->photoList()->count(), 0);
    expectNothingMore();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("网络请求错误\n服务器 1.5 秒无应答"));
}

void TestProductDlgPhotos::thumbnailsOfTheLineShown()
{
    AlbumOrder order(m_sandbox.filePath(QStringLiteral("local/XP100001")));
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1021.jpg"), Qt::red);
    order.add(QStringLiteral("成品"), QStringLiteral("IMG_1022.jpg"), Qt::blue);
    DirServer::setOrderPath(order.folder());
    ImageData::getInstance()->importImage(PHOTO_RAW);
    auto panel = loadedPanel();
    clickCell(*panel, PackageRow, 0);
    QCOMPARE(panel->photoList()->count(), 4);
    QTRY_VERIFY(!panel->photoList()->item(1)->icon().isNull());
    QTRY_VERIFY(!panel->photoList()->item(0)->icon().isNull());
    QVERIFY(AlbumOrder::centreColour(panel->photoList()->item(0)->icon()).red() > 200);
    QVERIFY(AlbumOrder::centreColour(panel->photoList()->item(1)->icon()).blue() > 200);
    // Photos not among the finished ones stay without an icon.
    QTest::qWait(100);
    QVERIFY(panel->photoList()->item(3)->icon().isNull());

    // A thumbnail made for another line, or past the list, is dropped.
    QPixmap green(20, 20);
    green.fill(Qt::green);
    panel->updateThumbIcon(AlbumRow, 3, green, 0);
    panel->updateThumbIcon(PackageRow, 7, green, 0);
    QVERIFY(panel->photoList()->item(3)->icon().isNull());

    // A click on a thumbnail shows that photo.
    QSignalSpy shown(panel.get(), &ProductDlg::showImage);
    emit panel->photoList()->itemClicked(panel->photoList()->item(1));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), QStringLiteral("IMG_1022.jpg"));
    emit panel->photoList()->itemClicked(panel->photoList()->item(3));
    QCOMPARE(shown.size(), 1);
}

QTEST_MAIN(TestProductDlgPhotos)
#include "tst_productdlgphotos.moc"
