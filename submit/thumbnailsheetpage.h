#pragma once

#include "photos/image.h"

#include <QList>
#include <QString>

// What the finished-product thumbnail sheet "成品缩略图" prints of the order. Plain texts; a line
// feed in one becomes a line break on the page.
struct ThumbnailSheetFields {
    QString shopname, customer, orderpayforkey, servicetimes, phones, s2_name, booksuccess, photoCounts,
        orderprice, selectphotoname, photodate, selectphotodate, getphotodate_html, checktruing, comparedate,
        qq, wx, email, vipphotonumber, twosales, morephotonumber, activenumber, terms_of_service;
    bool isPrintThumbnails = true;
    bool isPrintFinishedArea = true;
    QString barcodePath;

    // The non-empty ones of the baby's, the mother's and the father's name, joined by "-".
    static QString joinedNames(const QString &baby, const QString &mother, const QString &father);
    // Two values of the parents: both on two lines, else the one that is set.
    static QString pairOf(const QString &first, const QString &second);
    // The 客人 cell: the names, then on the next line the shooting month (no leading zero), its
    // day and the order number. A date without month or day part leaves that part out.
    static QString customerCell(const QString &names, const QString &photoDate, const QString &orderNumber);
};

// The thumbnail sheet: the order's four header tables, the finished photos six to a row with
// their requirements, the terms, the signature row and the order's barcode.
class ThumbnailSheetPage
{
public:
    static QString build(
        const ThumbnailSheetFields &fields, const QString &sheetFolder, const QList<Image> &finished);
};
