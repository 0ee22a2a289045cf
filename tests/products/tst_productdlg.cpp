#include "core/config.h"
#include "photos/productdata.h"
#include "products/productdlg.h"
#include "testutils.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class TestProductDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void goodsQueryAtStart();
    void tableFromTheGoodsReply();
    void failedRepliesKeepTheGoods_data();
    void failedRepliesKeepTheGoods();
    void changedPhotosAnnouncedOnce();
    void viewSwitchKey_data();
    void viewSwitchKey();
    void lockDisablesTheEditButtons();

private:
    TestSandbox m_sandbox;
    StandinProcess m_server;
};

void TestProductDlg::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestProductDlg::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    useDemoOrder();
    ProductData::m_products.clear();
    ProductData::m_changedPhotos.clear();
}

void TestProductDlg::goodsQueryAtStart()
{
    ProductDlg panel(nullptr);
    QTRY_COMPARE(m_server.recordsFor("order", "ordergoods").size(), 1);
    const QJsonObject record = m_server.recordsFor("order", "ordergoods").first();
    QCOMPARE(StandinProcess::fieldNames(record),
        (QStringList { "token", "order_photo_id", "shopid", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(record, "order_photo_id"), QStringLiteral("5001"));
    QCOMPARE(StandinProcess::fieldValue(record, "order_sample_infoid"), QStringLiteral("8001"));
}

void TestProductDlg::tableFromTheGoodsReply()
{
    ProductDlg panel(nullptr);
    QStandardItemModel *goods = panel.model();
    QTRY_COMPARE(goods->rowCount(), 7);
    QCOMPARE(goods->columnCount(), 17);
    QCOMPARE(ProductData::m_products.size(), 7);

    // The package line, then its two sub-items, then the lines after it.
    const QStringList names { "婚纱精修相册(20)", "全家福套餐(4)", "-->12寸水晶摆台(1)", "-->6寸相片(3)",
        "36寸油画框(1)", "选片产品--入册精修(5)", "电子相册U盘(0)" };
    for (int row = 0; row < 7; ++row)
        QCOMPARE(goods->item(row, 1)->text(), names.at(row));
    QVERIFY(ProductData::m_products.at(2).isChild);
    QCOMPARE(ProductData::m_products.at(2).parent_goodname, QStringLiteral("全家福套餐"));
    QCOMPARE(ProductData::m_products.at(3).picpath, (QStringList { "IMG_1022.jpg", "IMG_1023.jpg", "IMG_1024.jpg" }));

    // Counts of album lines only; sub-items without urgency and without tick cells.
    QCOMPARE(goods->item(0, 6)->text(), QStringLiteral("30"));
    QCOMPARE(goods->item(1, 6)->text(), QString());
    QCOMPARE(goods->item(2, 10)->text(), QString());
    QVERIFY(!goods->item(2, 11) && !goods->item(2, 12) && !goods->item(2, 13));
    QCOMPARE(goods->item(2, 14)->text(), QStringLiteral("否"));
    QCOMPARE(goods->item(0, 11)->checkState(), Qt::Checked);
    QVERIFY(!(goods->item(0, 11)->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(goods->item(0, 13)->checkState(), Qt::Checked);
    QCOMPARE(goods->item(1, 13)->checkState(), Qt::Unchecked);

    // The urgent package line: 是 and its requirement in red; the sent line: 是 in red.
    QCOMPARE(goods->item(1, 10)->text(), QStringLiteral("是"));
    QCOMPARE(goods->item(1, 9)->foreground().color(), QColor(255, 0, 0));
    QCOMPARE(goods->item(0, 10)->text(), QStringLiteral("否"));
    QVERIFY(goods->item(0, 9)->foreground().color() != QColor(255, 0, 0));
    QCOMPARE(goods->item(4, 14)->text(), QStringLiteral("是"));
    QCOMPARE(goods->item(4, 14)->foreground().color(), QColor(255, 0, 0));
}

void TestProductDlg::failedRepliesKeepTheGoods_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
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
    QTest::qWait(300);
    QCOMPARE(panel.model()->rowCount(), 7);
    QCOMPARE(ProductData::m_products.size(), 7);
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(boxes.shown().first().text, box);
}

void TestProductDlg::changedPhotosAnnouncedOnce()
{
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
    panel.setLocked();
    for (const char *name : { "pushButton", "requireButton", "urgentButton", "pb_xfsm", "submitButton" })
        QVERIFY(panel.findChild<QWidget *>(name)->isEnabled());
    Config::isLocked = true;
    panel.setLocked();
    for (const char *name : { "pushButton", "requireButton", "urgentButton", "pb_xfsm" })
        QVERIFY(!panel.findChild<QWidget *>(name)->isEnabled());
    QVERIFY(panel.findChild<QWidget *>("submitButton")->isEnabled());
    Config::isLocked = false;
}

QTEST_MAIN(TestProductDlg)
#include "tst_productdlg.moc"
