/*
 * Parses the server's JSON goods lines into Product values. readCommon fills the fields that all
 * lists share, and each analysis_goods* entry point adds the fields and flags of its own list.
 * readChildren runs only when "isexist" is "1": it copies "son_good" and builds childProducts
 * through a per-list rule function. orderGoodsLines instead flattens each parsed line and its
 * sub-items into one list. Every call overwrites what it reads, so a Product can be parsed again.
 */
#include "photos/product.h"

#include "core/logging.h"

#include <QJsonValue>

namespace
{

// Only a JSON string has a text; numbers, booleans, null, arrays and objects read as empty.
QString text(const QJsonObject &obj, const char *key)
{
    // A missing key gives an undefined value, which also reads as empty.
    return obj.value(QLatin1String(key)).toString();
}

// Only the exact text "1" is true: "isems": 1 sent as a number reads as empty, so it gives false.
bool isOne(const QJsonObject &obj, const char *key)
{
    return text(obj, key) == QLatin1String("1");
}

OrderAddress readAddress(const QJsonObject &obj)
{
    // A missing or non-object "orderaddress" reads as an empty object, so every address field
    // comes out empty.
    const QJsonObject address = obj.value(QLatin1String("orderaddress")).toObject();
    OrderAddress result;
    result.id = text(address, "id");
    result.province = text(address, "province");
    result.provinceid = text(address, "provinceid");
    result.city = text(address, "city");
    result.cityid = text(address, "cityid");
    result.county = text(address, "county");
    result.countyid = text(address, "countyid");
    result.address = text(address, "address");
    result.name = text(address, "name");
    result.phone = text(address, "phone");
    result.postcode = text(address, "postcode");
    return result;
}

bool hasParent(const QString &parentid)
{
    // An empty id and "0" both mean a top-level line: "12" gives true, "" and "0" give false.
    return !parentid.isEmpty() && parentid != QLatin1String("0");
}

} // namespace

void Product::readCommon(const QJsonObject &obj)
{
    goodid = text(obj, "goodid");
    number = text(obj, "number");
    goodname = text(obj, "goodname");
    goodsizename = text(obj, "goodsizename");
    goodtype = text(obj, "goodtype");
    costing = text(obj, "costing");
    weight = text(obj, "weight");
    id = text(obj, "id");
    descr = text(obj, "descr");
    isurgent = text(obj, "isurgent");
    goodpnumber = text(obj, "goodpnumber");
    p_num = text(obj, "p_num");
    source_remarks = text(obj, "source_remarks");
    stock = text(obj, "stock");
    servicetime = text(obj, "servicetime");
    goodamount = text(obj, "goodamount");
    goodpagenumber = text(obj, "goodpagenumber");
    goodtypeid = text(obj, "goodtypeid");
    factoryname = text(obj, "factoryname");
    factorykeyx = text(obj, "factorykeyx");
    goodremark = text(obj, "goodremark");
    auth_remark = text(obj, "auth_remark");
    remarks = text(obj, "remarks");

    // Set true on every parse, whatever the JSON says; refillPrintProducts keeps only lines with
    // isPrint set.
    isPrint = true;
    isThumbnail = true;
    isems = isOne(obj, "isems");
    // An empty "picpath" keeps the photos already listed.
    setPicpathText(text(obj, "picpath"));
    // Must be read before readSubItems or readChildren, which only look at sub-items when this is
    // set.
    isexist = isOne(obj, "isexist");
    orderaddress = readAddress(obj);
}

void Product::readSubItems(const QJsonObject &obj)
{
    // When isexist is false, son_good keeps its previous value, which is empty for a fresh
    // Product.
    if (isexist)
        son_good = obj.value(QLatin1String("son_good")).toArray();
}

void Product::readChildren(const QJsonObject &obj, ChildRule rule)
{
    if (!isexist)
        return;
    readSubItems(obj);
    // Cleared first so that parsing the same Product twice does not append the children again.
    childProducts.clear();
    // A sub-item's own "son_good" is never read, so child lines have no children.
    for (const QJsonValue &value : qAsConst(son_good)) {
        Product child;
        rule(child, value.toObject());
        // Forced after the rule, so a child counts as one even when its own parentid is empty or
        // "0".
        child.isChild = true;
        childProducts.append(child);
    }
}

void Product::analysis_goods0_paras(QJsonObject obj)
{
    parentid = text(obj, "parentid");
    readCommon(obj);
    isChild = hasParent(parentid);
}

void Product::analysis_goods0(QJsonObject obj)
{
    analysis_goods0_paras(obj);
    readChildren(obj, [](Product &child, const QJsonObject &element) {
        child.parentid = text(element, "parentid");
        child.readCommon(element);
    });
}

void Product::analysis_goods1(QJsonObject obj)
{
    readCommon(obj);
    isChild = hasParent(parentid);
    // Sub-items are kept in son_good, but no childProducts are built for this list.
    readSubItems(obj);
}

void Product::analysis_goods2(QJsonObject obj)
{
    analysis_goods1(obj);
    isSelectionProduct = true;
}

void Product::analysis_goods3_paras(QJsonObject obj)
{
    readCommon(obj);
    type = text(obj, "type");
    isSelectionProduct = type == QLatin1String("4");
    // A top-level line counts as sent unless the server says exactly "0".
    isSent = text(obj, "sendtofactorytime") != QLatin1String("0");
    isChild = hasParent(parentid);
    qCDebug(lcPhotos) << "ItemName" << goodname;
}

QList<Product> Product::orderGoodsLines(const QJsonArray &ordergoods3)
{
    QList<Product> lines;
    for (const QJsonValue &element : ordergoods3) {
        Product line;
        // Each line also builds its childProducts here; the entries below parse the same sub-items
        // again. They go through the top-level rule, so a sub-item with no "sendtofactorytime"
        // counts as sent here but not in childProducts.
        line.analysis_goods3(element.toObject());
        lines.append(line);
        if (!line.isexist)
            continue;
        // One level only: a sub-item's own sub-items are not listed.
        for (const QJsonValue &son : qAsConst(line.son_good)) {
            Product child;
            child.analysis_goods3(son.toObject());
            // The parent's name replaces any "parent_goodname" the sub-item carries.
            child.parent_goodname = line.goodname;
            child.isChild = true;
            lines.append(child);
        }
    }
    return lines;
}

void Product::analysis_goods3(QJsonObject obj)
{
    analysis_goods3_paras(obj);
    readChildren(obj, [](Product &child, const QJsonObject &element) {
        child.readCommon(element);
        child.type = text(element, "type");
        child.parent_goodname = text(element, "parent_goodname");
        child.isSelectionProduct = child.type == QLatin1String("4");
        // A sub-item counts as sent only when the server names a time.
        const QString sent = text(element, "sendtofactorytime");
        child.isSent = !sent.isEmpty() && sent != QLatin1String("0");
    });
}

void Product::searchGoods(QJsonObject obj)
{
    // This list uses other keys: the good's id comes from "id" and its number from "goodnumber".
    // readCommon is not called, so isPrint stays false on a fresh Product.
    goodid = text(obj, "id");
    number = text(obj, "goodnumber");
    goodname = text(obj, "goodname");
    goodsizename = text(obj, "goodsizename");
    goodtype = text(obj, "goodtype");
    stock = text(obj, "stock");
    factoryname = text(obj, "factoryname");
    factorykeyx = text(obj, "factorykeyx");
    isexist = isOne(obj, "isexist");
    isChild = hasParent(parentid);
    readSubItems(obj);
}

void Product::setPicpathText(const QString &text)
{
    if (!text.isEmpty())
        picpath = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}
