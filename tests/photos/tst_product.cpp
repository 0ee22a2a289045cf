/*
 * Checks how Product turns order-goods JSON objects into lines, through four analysis_goods
 * variants and searchGoods. The parsed helper starts every case from a default Product, so each
 * check sees only what one parser sets. The tests fix four things: text fields copy only JSON
 * strings, and flags come from exact string matches. They also fix when son_good entries become
 * child Products and how children differ between parsers. Last, copying a Product copies its
 * children too.
 */
#include "photos/product.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{

// Invalid JSON gives a null document, whose object() is empty, so a malformed literal would parse
// like {}.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// There is one value per Product parsing method, so data-driven rows can pick the parser.
enum class Parse { Goods0, Goods1, Goods2, Goods3, Search };

Product parsed(Parse parse, const QJsonObject &obj)
{
    Product product;
    switch (parse) {
    case Parse::Goods0:
        product.analysis_goods0(obj);
        break;
    case Parse::Goods1:
        product.analysis_goods1(obj);
        break;
    case Parse::Goods2:
        product.analysis_goods2(obj);
        break;
    case Parse::Goods3:
        product.analysis_goods3(obj);
        break;
    case Parse::Search:
        product.searchGoods(obj);
        break;
    }
    return product;
}

// A package line with two sub-items as the order goods reply sends it.
const char *packageLine = R"({
    "id": "501", "goodname": "婚纱套系", "isexist": "1", "parentid": "0", "type": "1",
    "sendtofactorytime": "0", "picpath": "a.jpg|b.jpg", "isems": "1",
    "orderaddress": {"name": "张三", "phone": "13800000000", "cityid": "12"},
    "son_good": [
        {"id": "601", "goodname": "相册", "servicetime": "2", "parentid": "501", "type": "4",
         "parent_goodname": "婚纱套系", "sendtofactorytime": "2024-01-02",
         "son_good": [{"id": "999"}], "isexist": "1"},
        {"id": "602", "goodname": "摆台", "servicetime": "5", "parentid": "501"}
    ]
})";

} // namespace

// This lets Parse serve as a QTest column type in flags_data.
Q_DECLARE_METATYPE(Parse)

class TestProduct : public QObject
{
    Q_OBJECT
private slots:
    void textsOnly_data();
    void textsOnly();
    void flags_data();
    void flags();
    void goods0SubItems();
    void goods3SubItems();
    void subItemsIgnoredWithoutIsexist();
    void oddSubItems();
    void searchResult();
    void address();
    void copiesAreIndependent();
};

void TestProduct::textsOnly_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("goodamount");
    // Only a JSON string is copied, and verbatim. Numbers, null, booleans and a missing key all
    // leave the field empty, and " 02 " keeps its spaces.
    QTest::newRow("string") << QByteArray(R"({"goodamount": "2"})") << QStringLiteral("2");
    QTest::newRow("number") << QByteArray(R"({"goodamount": 2})") << QString();
    QTest::newRow("null") << QByteArray(R"({"goodamount": null})") << QString();
    QTest::newRow("bool") << QByteArray(R"({"goodamount": true})") << QString();
    QTest::newRow("missing") << QByteArray(R"({})") << QString();
    QTest::newRow("untrimmed") << QByteArray(R"({"goodamount": " 02 "})") << QStringLiteral(" 02 ");
}

void TestProduct::textsOnly()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, goodamount);
    // The four goods parsers must all agree on this text handling.
    for (Parse parse : { Parse::Goods0, Parse::Goods1, Parse::Goods2, Parse::Goods3 })
        QCOMPARE(parsed(parse, QJsonDocument::fromJson(json).object()).goodamount, goodamount);
}

void TestProduct::flags_data()
{
    QTest::addColumn<Parse>("parse");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isChild");
    QTest::addColumn<bool>("isSelectionProduct");
    QTest::addColumn<bool>("isSent");
    QTest::addColumn<bool>("isems");

    // For goods0, isChild needs a parentid that is neither empty nor "0". "77" sets it.
    QTest::newRow("goods0 parent 0") << Parse::Goods0 << QByteArray(R"({"parentid": "0"})") << false << false
                                     << false << false;
    QTest::newRow("goods0 parent empty")
        << Parse::Goods0 << QByteArray(R"({"parentid": ""})") << false << false << false << false;
    QTest::newRow("goods0 parent id")
        << Parse::Goods0 << QByteArray(R"({"parentid": "77"})") << true << false << false << false;
    // goods1 does not derive isChild from parentid at all.
    QTest::newRow("goods1 ignores parentid")
        << Parse::Goods1 << QByteArray(R"({"parentid": "77"})") << false << false << false << false;
    // goods2 marks the line as a selection product even for type "1".
    QTest::newRow("goods2 always selection")
        << Parse::Goods2 << QByteArray(R"({"type": "1"})") << false << true << false << false;
    // goods3 tests the type against the exact string "4", so "04" is not a selection product.
    QTest::newRow("goods3 type 4") << Parse::Goods3
                                   << QByteArray(R"({"type": "4", "sendtofactorytime": "0"})") << false
                                   << true << false << false;
    QTest::newRow("goods3 type 04") << Parse::Goods3
                                    << QByteArray(R"({"type": "04", "sendtofactorytime": "0"})") << false
                                    << false << false << false;
    // isSent is false only for a sendtofactorytime of "0". A missing time or a date both count as
    // sent.
    QTest::newRow("goods3 no sent time")
        << Parse::Goods3 << QByteArray(R"({})") << false << false << true << false;
    QTest::newRow("goods3 sent time") << Parse::Goods3 << QByteArray(R"({"sendtofactorytime": "2024-03-01"})")
                                      << false << false << true << false;
    // isems needs exactly the string "1". "01", " 1" and the number 1 all leave it false.
    QTest::newRow("isems 1") << Parse::Goods1 << QByteArray(R"({"isems": "1"})") << false << false << false
                             << true;
    QTest::newRow("isems 01") << Parse::Goods1 << QByteArray(R"({"isems": "01"})") << false << false << false
                              << false;
    QTest::newRow("isems space") << Parse::Goods1 << QByteArray(R"({"isems": " 1"})") << false << false
                                 << false << false;
    QTest::newRow("isems number") << Parse::Goods1 << QByteArray(R"({"isems": 1})") << false << false << false
                                  << false;
}

void TestProduct::flags()
{
    QFETCH(Parse, parse);
    QFETCH(QByteArray, json);
    QFETCH(bool, isChild);
    QFETCH(bool, isSelectionProduct);
    QFETCH(bool, isSent);
    QFETCH(bool, isems);
    const Product line = parsed(parse, QJsonDocument::fromJson(json).object());
    QCOMPARE(line.isChild, isChild);
    QCOMPARE(line.isSelectionProduct, isSelectionProduct);
    QCOMPARE(line.isSent, isSent);
    QCOMPARE(line.isems, isems);
    // Every goods parser row expects print and thumbnail on by default. Search results differ, as
    // searchResult shows.
    QVERIFY(line.isPrint);
    QVERIFY(line.isThumbnail);
}

void TestProduct::goods0SubItems()
{
    // Both son_good entries become child lines in order, each keeping its own servicetime.
    const Product line = parsed(Parse::Goods0, object(packageLine));
    QVERIFY(line.isexist);
    QCOMPARE(line.son_good.size(), 2);
    QCOMPARE(line.childProducts.size(), 2);
    QCOMPARE(line.childProducts.at(0).servicetime, QStringLiteral("2"));
    QCOMPARE(line.childProducts.at(1).servicetime, QStringLiteral("5"));
    for (const Product &child : line.childProducts) {
        QVERIFY(child.isChild);
        QVERIFY(!child.isSelectionProduct);
        QVERIFY(!child.isSent);
        QVERIFY(child.isPrint);
        // goods0 children drop type and parent_goodname even when the entry has them, as the first
        // sub-item does with "4" and its parent's name.
        QVERIFY(child.type.isEmpty());
        QVERIFY(child.parent_goodname.isEmpty());
        QCOMPARE(child.parentid, QStringLiteral("501"));
        // The nested son_good of sub-item 601 is neither kept nor expanded, so children are one
        // level deep.
        QVERIFY(child.son_good.isEmpty());
        QVERIFY(child.childProducts.isEmpty());
    }
}

void TestProduct::goods3SubItems()
{
    const Product line = parsed(Parse::Goods3, object(packageLine));
    // The package's sendtofactorytime is "0", so the line itself is not sent.
    QVERIFY(!line.isSent);
    // picpath is split at '|' into separate paths.
    QCOMPARE(line.picpath, (QStringList { "a.jpg", "b.jpg" }));
    QCOMPARE(line.childProducts.size(), 2);
    const Product &album = line.childProducts.at(0);
    QVERIFY(album.isChild);
    // goods3 children take the selection flag from type "4" and the sent flag from their own date,
    // and keep parent_goodname. Unlike goods0, they leave parentid empty.
    QVERIFY(album.isSelectionProduct);
    QVERIFY(album.isSent);
    QCOMPARE(album.parent_goodname, QStringLiteral("婚纱套系"));
    QVERIFY(album.parentid.isEmpty());
    QVERIFY(album.son_good.isEmpty());
    QVERIFY(album.childProducts.isEmpty());
    // Without a sent time the sub-item is not sent, unlike a line of its own.
    QVERIFY(!line.childProducts.at(1).isSent);
}

void TestProduct::subItemsIgnoredWithoutIsexist()
{
    QJsonObject obj = object(packageLine);
    // The insert replaces the package's "1", so only isexist differs from packageLine.
    obj.insert(QStringLiteral("isexist"), QStringLiteral("0"));
    for (Parse parse : { Parse::Goods0, Parse::Goods1, Parse::Goods2, Parse::Goods3, Parse::Search }) {
        const Product line = parsed(parse, obj);
        QVERIFY(!line.isexist);
        QVERIFY(line.son_good.isEmpty());
        QVERIFY(line.childProducts.isEmpty());
    }
    // The lists of taken-out and added goods keep the objects but make no child lines.
    for (Parse parse : { Parse::Goods1, Parse::Goods2, Parse::Search }) {
        const Product line = parsed(parse, object(packageLine));
        QCOMPARE(line.son_good.size(), 2);
        // goods1, goods2 and search store son_good but never build childProducts from it.
        QVERIFY(line.childProducts.isEmpty());
    }
}

void TestProduct::oddSubItems()
{
    // A son_good that is not an array produces no children.
    const Product notArray = parsed(Parse::Goods3, object(R"({"isexist": "1", "son_good": "x"})"));
    QVERIFY(notArray.childProducts.isEmpty());
    // A non-object array entry still yields one child, parsed as if from an empty object.
    const Product notObject = parsed(Parse::Goods0, object(R"({"isexist": "1", "son_good": [3]})"));
    QCOMPARE(notObject.childProducts.size(), 1);
    const Product &child = notObject.childProducts.first();
    QVERIFY(child.goodname.isEmpty());
    // That blank child still gets the default print and thumbnail flags and is marked as a child.
    QVERIFY(child.isPrint && child.isThumbnail && child.isChild);
}

void TestProduct::searchResult()
{
    const Product line = parsed(Parse::Search, object(R"({"id": "88", "goodnumber": "G-1",
        "goodname": "水晶框", "number": "ignored", "goodid": "ignored", "stock": "3",
        "isems": "1", "descr": "ignored", "orderaddress": {"name": "李四"}})"));
    // searchGoods reads id into goodid and goodnumber into number. The source keys named number,
    // goodid and descr are ignored.
    QCOMPARE(line.goodid, QStringLiteral("88"));
    QCOMPARE(line.number, QStringLiteral("G-1"));
    QCOMPARE(line.goodname, QStringLiteral("水晶框"));
    QCOMPARE(line.stock, QStringLiteral("3"));
    QVERIFY(line.descr.isEmpty());
    // Search results start with print and thumbnail off, and isems is not read even when it is
    // "1".
    QVERIFY(!line.isPrint && !line.isThumbnail && !line.isems);
    // searchGoods does not read orderaddress.
    QVERIFY(line.orderaddress.name.isEmpty());
}

void TestProduct::address()
{
    const Product line = parsed(Parse::Goods3, object(packageLine));
    QCOMPARE(line.orderaddress.name, QStringLiteral("张三"));
    QCOMPARE(line.orderaddress.phone, QStringLiteral("13800000000"));
    QCOMPARE(line.orderaddress.cityid, QStringLiteral("12"));
    // Address fields absent from the object stay empty.
    QVERIFY(line.orderaddress.province.isEmpty());
    // An orderaddress that is a string rather than an object leaves every address field empty.
    const Product noObject = parsed(Parse::Goods3, object(R"({"orderaddress": "somewhere"})"));
    QVERIFY(noObject.orderaddress.address.isEmpty());
}

void TestProduct::copiesAreIndependent()
{
    const Product original = parsed(Parse::Goods3, object(packageLine));
    Product copy = original;
    // Changing the copy's child must not reach the original's child, whose goodamount and picpath
    // start empty.
    copy.childProducts[0].goodamount = QStringLiteral("9");
    copy.childProducts[0].picpath.append(QStringLiteral("c.jpg"));
    QVERIFY(original.childProducts.at(0).goodamount.isEmpty());
    QVERIFY(original.childProducts.at(0).picpath.isEmpty());
}

// Product parsing needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
