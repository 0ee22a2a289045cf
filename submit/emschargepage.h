#pragma once

#include "photos/product.h"

#include <QList>
#include <QString>

// The customer and pick-up record of the express charge form, from the express print data.
struct EmsInfo {
    QString name; // "wname / mname"
    QString phone; // "wphone / mphone"
    QString getgooddate; // pick-up date of the ordinary goods
    QString address;
    QString postcode;
    QString provincename;
    QString cityname;
    QString countyname;
};

// What the express charge form "快递服务收费单" prints besides the goods. Plain texts: the page
// escapes them.
struct EmsChargeFields {
    EmsInfo emsInfo;
    QString selectername;
    QString selecterphon;
    QString emsdescr;
    int count = 0;
    QString orderpayforkey;
    QString comboname;
    QString servicetimes;
    QString urgentdate;
};

// The express charge form: the express goods among the given lines (marked for printing and for
// express), one block per delivery address in the order the addresses are first met.
class EmsChargePage
{
public:
    static QString build(const EmsChargeFields &fields, const QList<Product> &lines);

private:
    struct Group {
        QList<Product> lines;
        bool urgent = false;
    };
    static QString groupBlock(const EmsChargeFields &fields, const Group &group);
};
