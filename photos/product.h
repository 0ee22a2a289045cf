#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The delivery address of a goods line, as the server's "orderaddress" object holds it.
struct OrderAddress {
    QString id;
    QString province;
    QString provinceid;
    QString city;
    QString cityid;
    QString county;
    QString countyid;
    QString address;
    QString name;
    QString phone;
    QString postcode;
};

// One goods line of the opened order, copied by value. Each goods list of the server has its own
// parse operation because the lists carry different keys and their lines play different roles.
// Every value is read as text: a count the server sends as a number reads as empty.
class Product
{
public:
    QString isurgent;
    QString goodid;
    QString number;
    QString parentid;
    QString goodname;
    QString goodtype;
    QString goodtypeid;
    QString goodsizename;
    QString parent_goodname;
    QString costing;
    QString weight;
    // Set only by the urgency window, which shows its own goods list's quantity from here.
    QString urgencyAmount;
    QString id;
    QString descr;
    QString goodpnumber;
    QString p_num;
    QString goodpagenumber;
    QString goodamount;
    QString stock;
    QString source_remarks;
    // The names of the photos assigned to the line, in order; the server sends them as one text.
    QStringList picpath;
    QString factoryname;
    QString factorykeyx;
    bool isPrint = false;
    bool isThumbnail = false;
    bool isems = false;
    OrderAddress orderaddress;
    bool isSent = false;
    bool isSelectionProduct = false;
    QString type;
    QString remarks;
    QString servicetime;
    QString auth_remark;
    QString goodremark;
    bool isexist = false;
    bool isChild = false;
    QJsonArray son_good;
    QList<Product> childProducts;

    // "ordergoods0": the goods of the order's package, with their sub-items as child lines.
    void analysis_goods0(QJsonObject obj);
    void analysis_goods0_paras(QJsonObject obj);
    // "ordergoods1": package goods taken out of the order.
    void analysis_goods1(QJsonObject obj);
    // "ordergoods2": goods added to the order; each is a photo-selection product.
    void analysis_goods2(QJsonObject obj);
    // "ordergoods3": the lines the product panel works on, with their sub-items as child lines.
    void analysis_goods3(QJsonObject obj);
    void analysis_goods3_paras(QJsonObject obj);
    // The lines of an "ordergoods3" list as the windows show them: each package line followed by
    // its sub-items as lines of their own (parsed again, marked as children, named after it).
    static QList<Product> orderGoodsLines(const QJsonArray &ordergoods3);
    // One result of the catalogue search.
    void searchGoods(QJsonObject obj);

    // The server's "picpath" text split at every "|", empty parts kept; an empty text keeps the
    // current list.
    void setPicpathText(const QString &text);
    bool usesPhoto(const QString &name) const { return picpath.contains(name, Qt::CaseSensitive); }

private:
    void readCommon(const QJsonObject &obj);
    void readSubItems(const QJsonObject &obj);
    using ChildRule = void (*)(Product &child, const QJsonObject &element);
    void readChildren(const QJsonObject &obj, ChildRule rule);
};
