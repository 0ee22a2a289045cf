#pragma once

#include "photos/image.h"
#include "photos/product.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the production sheet "明细制作单" prints of the order, filled from the order detail by the
// submission window. Every text is plain: the page escapes it. allreq alone is markup already
// (the escaped overall requirement with its line breaks).
struct ProductionSheetFields {
    QString shopname, bname, bsex, birthday, wname, mname, wphone, mphone, wmail, mmail, count, s2_name,
        booksuccess, mssid, servershopid, wxname, tuiguangname, tiaose, sheji, role9name, tiaoxiu, role6name,
        order_price, role1, role2, role3, role4, role16, role17, selectphoto, booktime, photodate, designnum,
        dept, totaltwosales, pay_type, morephotonumber, activenumber, vipphotonumber, goodpnumber, yx_number,
        yqnumber, terms_of_service, buynumber, sjrname, sjrphone, consumption_statement;
    QString address;
    QString selectphotodate;
    QString getphotodate_html;
    QString checktruing;
    QString comparedate;
    QString selectphotoname;
    QString orderpayforkey;
    QString servicetimes;
    QString urgentdate;
    QString count_order_sample_infoservicetimes;
    QString allreq;
    bool isPrintThumbnails = true;
    bool isPrintFinishedArea = true;
    QJsonArray servicetime;
    // The server's ready page; when not empty it is the whole sheet.
    QString samepleresulthtml;
    // One entry per marked photo: its picture name, then its mark strings.
    QList<QStringList> picMarks;
    QString barcodePath;
    QString qrcodePath;
};

// Builds the production sheet from its fields, the goods marked for printing
// (ProductData::m_printProducts, sub-items completed from ProductData::m_products), the finished
// photos and the pictures in the sheet's folder.
class ProductionSheetPage
{
public:
    ProductionSheetPage(
        const ProductionSheetFields &fields, const QString &sheetFolder, QList<Image> finished);
    QString build();

    // One retouch mark as the sheet lists it: "number. text". A mark string with fewer fields
    // shows what it has.
    static QString markItem(const QString &mark);
    // The label the submission window puts inside the 看精修日期 value, before the viewing way.
    static QString retouchViewingLabel();

private:
    enum class Kind { Urgent, Normal };

    void header();
    void informationGrid();
    void requirementBlock(const QString &heading, const QString &markup);
    void retouchMarks();
    void goodsTables();
    void goodsTable(Kind kind, int entryIndex, const QJsonObject &entry);
    void goodsRow(const Product &line, int number);
    void photoTable(const Product &line);
    void selectedPhotos();
    void closing();
    void addSheets(const Product &line);

    const ProductionSheetFields &m_fields;
    QString m_folder;
    QList<Image> m_finished;
    QMap<QString, Product> m_printProducts;
    QString m_html;
    int sheetTotal = 0;
};
