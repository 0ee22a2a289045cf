/*
 * Tests how SheetHandOver copies an order's JSON detail into the production sheet, the express
 * form and the thumbnail sheet. Each test builds a JSON object, calls one fill function on a sheet
 * window made on the stack, and compares the window's public fields. The fill functions also read
 * process-wide Config values and ProductData product lists, so initTestCase sets those once for
 * every test. The JSON shapes show which keys are joined, which ones win over others, and what a
 * missing or wrongly typed key turns into.
 */
#include "core/config.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/sheethandover.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QJsonArray>
#include <QThreadPool>
#include <QtTest>

class TestSheetHandOver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void productionSheet();
    void photoType_data();
    void photoType();
    void retouchViewingWay_data();
    void retouchViewingWay();
    void missingKeys();
    void expressForm();
    void expressFormWithoutGoods();
    void thumbnailSheet();

private:
    TestSandbox m_sandbox;
    // Nothing answers: the sheets' own requests fail quietly, their boxes are answered.
    ScriptedMessageBoxes m_boxes;
};

void TestSheetHandOver::initTestCase()
{
    // The host is a loopback port that nothing listens on, so any request a sheet makes fails
    // without reaching a server.
    Config::url_host = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    // Called after url_host is changed so that the endpoints the sheets use are built from the
    // closed-port host.
    Config::buildEndpoints();
    Config::orderpayforkey = "XP100001";
    Config::orderServNum = "2";
    Config::order_photodate = "2024-06-09";
    // A single product whose id is the one named in productionSheet's servicetime goods, so the
    // sheets end up with exactly one product.
    Product line;
    line.id = "7001";
    ProductData::m_products = { line };
}

void TestSheetHandOver::cleanup()
{
    // A sheet's picture job outlives the sheet: it must not log into the next test, nor after the
    // test log has gone at exit.
    QThreadPool::globalInstance()->waitForDone();
}

void TestSheetHandOver::productionSheet()
{
    // Each date is paired with a time-area key, and the fill joins each pair with one space. The
    // order also has a selectphotoname that differs from selectphoto, to show which of the two the
    // sheet takes.
    const QJsonObject order { { "selectphotodate", "2024-06-01" }, { "sampledate_timearea", "上午" },
        { "getphotodate_html", "2024-06-20" }, { "pickuptime_timearea", "下午" },
        { "checktruing", "2024-06-10" }, { "kanjingxiu_timearea", "10:00-11:00" }, { "kjxway", "2" },
        { "comparedate", "2024-06-12" }, { "kanban_timearea", "14:00" }, { "selectphoto", "秦选片" },
        { "selectphotoname", "别的名字" }, { "provinceid", QJsonObject { { "areaname", "广东省" } } },
        { "cityid", QJsonObject { { "areaname", "广州市" } } },
        { "areaid", QJsonObject { { "areaname", "天河区" } } }, { "address", "天河路385号" },
        { "count", "3" }, { "wname", "张浩然" }, { "morephotonumber", "5" }, { "sjrname", "林雨桐" },
        { "phototype", "3" } };
    const QJsonObject detail { { "order", order }, { "count_order_sample_infoservicetimes", "2" },
        { "servicetime",
            QJsonArray { QJsonObject { { "goods", QJsonArray { QJsonObject { { "id", "7001" } } } } } } } };
    WebViewWindow sheet;
    SheetHandOver::fillProductionSheet(
        &sheet, detail, QStringLiteral("<p>页面</p>"), { "2024-06-05", false, true });
    QCOMPARE(sheet.samepleresulthtml, QStringLiteral("<p>页面</p>"));
    QCOMPARE(sheet.selectphotodate, QStringLiteral("2024-06-01 上午"));
    QCOMPARE(sheet.getphotodate_html, QStringLiteral("2024-06-20 下午"));
    // The retouch field is the date, a space and the time, then four spaces and a label chosen by
    // kjxway, here code 2.
    QCOMPARE(sheet.checktruing, QStringLiteral("2024-06-10 10:00-11:00    看精修方式:到店看"));
    QCOMPARE(sheet.comparedate, QStringLiteral("2024-06-12 14:00"));
    QCOMPARE(sheet.selectphoto, QStringLiteral("秦选片"));
    // The name field is filled from selectphoto, not from the order's own selectphotoname.
    QCOMPARE(sheet.selectphotoname, QStringLiteral("秦选片"));
    // Province, city and area names are read from the areaname of their nested objects and put in
    // front of the street address with no separator.
    QCOMPARE(sheet.address, QStringLiteral("广东省广州市天河区天河路385号"));
    // orderpayforkey and servicetimes come from Config, set in initTestCase, not from the order
    // object.
    QCOMPARE(sheet.orderpayforkey, QStringLiteral("XP100001"));
    QCOMPARE(sheet.servicetimes, QStringLiteral("2"));
    QCOMPARE(sheet.count, QStringLiteral("3"));
    QCOMPARE(sheet.urgentdate, QStringLiteral("2024-06-05"));
    QCOMPARE(sheet.count_order_sample_infoservicetimes, QStringLiteral("2"));
    QCOMPARE(sheet.wname, QStringLiteral("张浩然"));
    QCOMPARE(sheet.morephotonumber, QStringLiteral("5"));
    QCOMPARE(sheet.sjrname, QStringLiteral("林雨桐"));
    QVERIFY(!sheet.isPrintThumbnails);
    QVERIFY(sheet.isPrintFinishedArea);
    QCOMPARE(sheet.servicetime.size(), 1);
    QCOMPARE(sheet.products.size(), 1);
}

void TestSheetHandOver::photoType_data()
{
    QTest::addColumn<QJsonValue>("phototype");
    QTest::addColumn<QString>("userType");
    QTest::newRow("3") << QJsonValue("3") << "1";
    QTest::newRow("1") << QJsonValue("1") << "0";
    QTest::newRow("empty") << QJsonValue("") << "0";
    // Only the string "3" sets user type 1; the number 3 is treated like any other value and gives
    // 0.
    QTest::newRow("number 3") << QJsonValue(3) << "0";
}

void TestSheetHandOver::photoType()
{
    QFETCH(QJsonValue, phototype);
    QFETCH(QString, userType);
    // The sentinel is set first so that each row proves the fill overwrote user_type rather than
    // left it unchanged.
    Config::user_type = "x";
    WebViewWindow sheet;
    SheetHandOver::fillProductionSheet(
        &sheet, { { "order", QJsonObject { { "phototype", phototype } } } }, QString(), {});
    QCOMPARE(Config::user_type, userType);
}

void TestSheetHandOver::retouchViewingWay_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("way");
    QTest::newRow("3") << "3"
                       << "未定";
    QTest::newRow("1") << "1"
                       << "在线看";
    QTest::newRow("2") << "2"
                       << "到店看";
    // Any code other than 1, 2 or 3 leaves the label empty.
    QTest::newRow("other") << "9"
                           << "";
}

void TestSheetHandOver::retouchViewingWay()
{
    QFETCH(QString, code);
    QFETCH(QString, way);
    WebViewWindow sheet;
    SheetHandOver::fillProductionSheet(
        &sheet, { { "order", QJsonObject { { "kjxway", code } } } }, QString(), {});
    // With no date and no time the field is one joining space plus the four spaces before the
    // label, which makes five spaces.
    QCOMPARE(sheet.checktruing, QStringLiteral("     看精修方式:") + way);
}

void TestSheetHandOver::missingKeys()
{
    WebViewWindow sheet;
    SheetHandOver::fillProductionSheet(&sheet,
        { { "order",
            QJsonObject { { "address", "文三路90号" }, { "cityid", QJsonObject { { "areaname", "杭州市" } } },
                { "wname", 12 } } } },
        QString(), {});
    // The missing province and area add nothing, so only the city and the street remain.
    QCOMPARE(sheet.address, QStringLiteral("杭州市文三路90号"));
    QCOMPARE(sheet.wname, QString());
    // The empty date and empty time-area are still joined by their single space.
    QCOMPARE(sheet.selectphotodate, QStringLiteral(" "));
    QVERIFY(sheet.servicetime.isEmpty());
}

void TestSheetHandOver::expressForm()
{
    // The express form takes its products from m_printProducts, so the one product line is copied
    // in before filling.
    ProductData::m_printProducts = ProductData::m_products;
    const QJsonObject data { { "selectername", "秦选片" }, { "selecterphon", "135" }, { "emsdescr", "说明" },
        { "count", 2 },
        { "order",
            QJsonObject { { "wname", "张浩然" }, { "mname", "林雨桐" }, { "wphone", "139" },
                { "mphone", "138" }, { "orderpayforkey", "XP100001" }, { "comboname", "婚纱套系" },
                { "servicetimes", "1" } } },
        { "orderaddress",
            QJsonObject { { "postcode", "510620" }, { "address", "天河路" }, { "provincename", "广东省" },
                { "cityname", "广州市" }, { "countyname", "天河区" } } },
        { "ordergoods",
            QJsonArray { QJsonObject { { "getgooddate", "2024-06-20" } },
                QJsonObject { { "getgooddate", "2024-06-22" } } } } };
    PrintEmsInfo form;
    // The fill reports success here because ordergoods is present, as expressFormWithoutGoods
    // shows from the other side.
    QVERIFY(SheetHandOver::fillEmsForm(&form, data, "2024-06-05"));
    QCOMPARE(form.selectername, QStringLiteral("秦选片"));
    QCOMPARE(form.selecterphon, QStringLiteral("135"));
    QCOMPARE(form.emsdescr, QStringLiteral("说明"));
    QCOMPARE(form.count, 2);
    QCOMPARE(form.urgentdate, QStringLiteral("2024-06-05"));
    // Both names and both phones are joined as the w value, " / ", then the m value.
    QCOMPARE(form.emsInfo.name, QStringLiteral("张浩然 / 林雨桐"));
    QCOMPARE(form.emsInfo.phone, QStringLiteral("139 / 138"));
    // Of the two ordergoods entries, the second, later pickup date is the one kept.
    QCOMPARE(form.emsInfo.getgooddate, QStringLiteral("2024-06-22"));
    QCOMPARE(form.emsInfo.postcode, QStringLiteral("510620"));
    QCOMPARE(form.emsInfo.provincename, QStringLiteral("广东省"));
    QCOMPARE(form.emsInfo.countyname, QStringLiteral("天河区"));
    QCOMPARE(form.orderpayforkey, QStringLiteral("XP100001"));
    QCOMPARE(form.comboname, QStringLiteral("婚纱套系"));
    QCOMPARE(form.servicetimes, QStringLiteral("1"));
    QCOMPARE(form.products.size(), 1);
}

void TestSheetHandOver::expressFormWithoutGoods()
{
    PrintEmsInfo form;
    // With no ordergoods the fill returns false, and count given as a string reads as 0, not 2.
    QVERIFY(!SheetHandOver::fillEmsForm(&form, { { "count", "2" } }, QString()));
    QCOMPARE(form.count, 0);
    // Both missing names still leave the separator behind.
    QCOMPARE(form.emsInfo.name, QStringLiteral(" / "));
    QCOMPARE(form.emsInfo.getgooddate, QString());
}

void TestSheetHandOver::thumbnailSheet()
{
    const QJsonObject order { { "shopname", "旗舰店" }, { "babyname", "" }, { "momname", "林雨桐" },
        { "dadname", "张浩然" }, { "dadtel", "139" }, { "momtel", "138" }, { "dadqq", "" },
        { "momqq", "12345" }, { "orderprice", "12999" }, { "selectphoto", "秦选片" },
        { "selectphotoname", "别的" }, { "twosales", "3000" }, { "terms_of_service", "条款" } };
    ThumbnailViewWindow sheet;
    SheetHandOver::fillThumbnailSheet(&sheet, { { "order", order } }, { "2024-06-05", true, false });
    QCOMPARE(sheet.shopname, QStringLiteral("旗舰店"));
    // The empty babyname is skipped, so the names join as mother-father. The second line is the
    // month and day of Config::order_photodate, with the month's leading zero dropped and the
    // day's kept (giving 609), followed by Config::orderpayforkey.
    QCOMPARE(sheet.customer, QStringLiteral("林雨桐-张浩然\n609XP100001"));
    QCOMPARE(sheet.orderpayforkey, QStringLiteral("XP100001"));
    QCOMPARE(sheet.servicetimes, QStringLiteral("2"));
    // The dad's phone comes first, then the mom's.
    QCOMPARE(sheet.phones, QStringLiteral("139\n138"));
    // dadqq is empty, so only momqq shows.
    QCOMPARE(sheet.qq, QStringLiteral("12345"));
    QCOMPARE(sheet.wx, QString());
    // As on the production sheet, selectphoto wins over selectphotoname.
    QCOMPARE(sheet.selectphotoname, QStringLiteral("秦选片"));
    QCOMPARE(sheet.orderprice, QStringLiteral("12999"));
    QCOMPARE(sheet.twosales, QStringLiteral("3000"));
    QCOMPARE(sheet.terms_of_service, QStringLiteral("条款"));
    QVERIFY(sheet.isPrintThumbnails);
    QVERIFY(!sheet.isPrintFinishedArea);
    QCOMPARE(sheet.products.size(), 1);
    QVERIFY(sheet.photoCounts.startsWith(QStringLiteral("毛底")));
}

QTEST_MAIN(TestSheetHandOver)
#include "tst_sheethandover.moc"
