#pragma once

#include <QJsonObject>
#include <QString>

// One row of an order search, copied by value between the order desk and the selection window.
struct order {
    bool islock = false;
    QString order_photo_id;
    QString orderid;
    QString servicetimes;
    QString storesname;
    QString name;
    QString phone;
    QString combotypeid;
    QString comboid;
    QString order_price;
    QString role1;
    QString role2;
    QString shotdate;
    QString otherdate;
    QString orderpayforkey;
    QString ishavepinguan;
    QString pinguanfinish;
    QString role8;
    QString role9;
    QString role7;
    QString role10;
    QString phototype;
    QString samplingTile;
    QString imagebooktime;
    QString selectphotodate;
    QString sampletime;
    QString ordersampleinfoservicetimes;
    QString sampledate;
    QString role12finish;
    QString role12;
    QString order_sample_infoid;
    QString photo_sort;

    // Fills a record from one element of the search reply's "order" array.
    static order fromReplyRow(const QJsonObject &row);
    // The order still waits for its quality check and must not be opened.
    bool awaitsQualityCheck() const;
    // Copies the order's identifiers, people and dates into Config as the order being opened.
    void becomeOpenedOrder() const;
};
