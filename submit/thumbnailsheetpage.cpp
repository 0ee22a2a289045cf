/*
 * Builds the HTML of the thumbnail sheet. It starts with a header of the shop name and barcode,
 * then a seven-column order table of four heading and value row pairs. When asked, a
 * finished-album grid follows, six photos to a row, with or without thumbnails. The page ends with
 * the terms, signatures, a second barcode and the print time. The ThumbnailSheetFields helpers
 * prepare the customer texts: joinedNames and customerCell give the lines that customerMarkup
 * later turns into unbreakable pieces with break points. Every value goes through SheetHtml::text
 * or SheetHtml::unbroken before it enters the markup.
 */
#include "submit/thumbnailsheetpage.h"

#include "core/config.h"
#include "submit/sheethtml.h"

#include <QStringList>

using SheetHtml::text;

namespace
{
// markup is HTML ready to insert; thin puts the cell in the td_thin class with its small padding.
struct Cell {
    QString markup;
    bool thin;
};

// Six columns at 14.3% and the seventh, index 6, at 14.2% add up to exactly 100%. thin applies to
// every heading of the row.
QString headingRow(const QStringList &headings, bool thin)
{
    QString row = QStringLiteral("<tr bgcolor=\"#CCCCCC\">");
    for (int i = 0; i < headings.size(); ++i) {
        row += QStringLiteral("<td align=\"center\" width=\"%1\"%2>%3</td>")
                   .arg(i == 6 ? QStringLiteral("14.2%") : QStringLiteral("14.3%"),
                       thin ? QStringLiteral(" class=\"td_thin\"") : QString(),
                       SheetHtml::unbroken(headings.at(i)));
    }
    return row + QStringLiteral("</tr>\n");
}

// The customers' names each kept whole; the line may break after the "-" between two of them, and
// before the order number that follows the shooting day.
QString customerMarkup(const QString &customer, const QString &orderNumber)
{
    // Each line becomes one <BR>-separated line of the cell.
    QStringList lines = customer.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // customerCell ends its second line with the order number. The size test leaves a line
        // that is only the number to the name splitting below.
        if (!orderNumber.isEmpty() && line.size() > orderNumber.size() && line.endsWith(orderNumber)) {
            // The zero-width space between the two unbroken parts is the only place this line may
            // wrap.
            line = SheetHtml::unbroken(line.left(line.size() - orderNumber.size()))
                + QStringLiteral("&#8203;") + SheetHtml::unbroken(orderNumber);
            continue;
        }
        // A line without the order number is split into names, each kept whole, with a break
        // allowed after every "-".
        QStringList names = line.split(QLatin1Char('-'));
        for (QString &name : names)
            name = SheetHtml::unbroken(name);
        line = names.join(QStringLiteral("-&#8203;"));
    }
    return lines.join(QStringLiteral("<BR>"));
}

// Cells are written in the given order, so each row needs seven cells to line up with its
// headings.
QString valueRow(const QList<Cell> &cells)
{
    QString row = QStringLiteral("<tr>");
    for (const Cell &cell : cells) {
        row += QStringLiteral("<td align=\"center\"%1>%2</td>")
                   .arg(cell.thin ? QStringLiteral(" class=\"td_thin\"") : QString(), cell.markup);
    }
    return row + QStringLiteral("</tr>\n");
}
} // namespace

// Empty names are skipped, so the result has no leading, doubled or trailing "-"; with all three
// empty it is empty.
QString ThumbnailSheetFields::joinedNames(const QString &baby, const QString &mother, const QString &father)
{
    QStringList names;
    for (const QString &name : { baby, mother, father }) {
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QLatin1Char('-'));
}

// Two values go on two lines, one value alone goes as it is, and two empty values give empty.
QString ThumbnailSheetFields::pairOf(const QString &first, const QString &second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + QLatin1Char('\n') + second;
    return first.isEmpty() ? second : first;
}

QString ThumbnailSheetFields::customerCell(
    const QString &names, const QString &photoDate, const QString &orderNumber)
{
    // toInt drops the month's leading zero while the day keeps its own. Second and third parts
    // "07" and "05" give "705" before the order number. A month that is not a number stays as
    // written.
    const QStringList parts = photoDate.split(QLatin1Char('-'));
    QString month;
    if (parts.size() > 1) {
        bool ok = false;
        const int number = parts.at(1).toInt(&ok, 10);
        month = ok ? QString::number(number) : parts.at(1);
    }
    // With no "-" in photoDate, month and day are empty and the second line is just the order
    // number.
    return names + QLatin1Char('\n') + month + parts.value(2) + orderNumber;
}

QString ThumbnailSheetPage::build(
    const ThumbnailSheetFields &f, const QString &sheetFolder, const QList<Image> &finished)
{
    // Seven columns leave a cell little room: the thin cells' padding is kept small, so that a
    // package name or an order number fits its cell on one line.
    QString html = SheetHtml::pageStart(
        SheetHtml::fullStyleRules() + QStringLiteral(".td_thin {padding: 5px 4px;}\n"));
    // Three columns at 33%, 34% and 33%: an empty left cell, the shop name in the middle and the
    // barcode on the right.
    html += QStringLiteral("<p><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">"
                           "<tr bgcolor=\"#FFFFFF\"><td width=\"33%\" align=\"center\"></td>"
                           "<td width=\"34%\" align=\"center\"><span class=\"style1\">")
        + text(f.shopname)
        + QStringLiteral("</span></td><td width=\"33%\" align=\"center\"><div align=\"center\"><img src=\"")
        + SheetHtml::pictureUrl(f.barcodePath) + QStringLiteral("\"></div></td></tr></table></p><BR>\n");

    html += QStringLiteral(
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"center\">"
        "<table class=\"thinborder\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\">\n");
    html += headingRow(
        { QStringLiteral("客人"), QStringLiteral("订单号"), QStringLiteral("联系电话"),
            QStringLiteral("套系"), QStringLiteral("门市"), QStringLiteral("调色"), QStringLiteral("初修") },
        true);
    // The order number cell joins orderpayforkey and servicetimes with "-" and keeps the whole
    // text on one line.
    html += valueRow({ { customerMarkup(f.customer, f.orderpayforkey), true },
        { SheetHtml::unbroken(f.orderpayforkey + QLatin1Char('-') + f.servicetimes), true },
        { SheetHtml::unbroken(f.phones), true }, { text(f.s2_name), true }, { text(f.booksuccess), true },
        { text(Config::order_tiaose), true }, { text(Config::order_chuxiu), true } });
    html += headingRow({ QStringLiteral("精修"), QStringLiteral("设计"), QStringLiteral("选片结果"),
                           QStringLiteral("摄影师"), QStringLiteral("化妆师"), QStringLiteral("选片师"),
                           QStringLiteral("金额") },
        false);
    // The headings of this row are not thin, yet its first two values are, as in the row above.
    html += valueRow({ { text(Config::order_jingxiu), true }, { text(Config::order_sheji), true },
        { text(f.photoCounts), false }, { text(Config::order_cameraman), false },
        { text(Config::order_dresser), false }, { text(f.selectphotoname), false },
        { text(f.orderprice), false } });
    html += headingRow({ QStringLiteral("二销总额"), QStringLiteral("拍照日期"), QStringLiteral("选片日期"),
                           QStringLiteral("发货日期"), QStringLiteral("精修日期"), QStringLiteral("看版日期"),
                           QStringLiteral("购买精修张数") },
        false);
    html += valueRow({ { text(f.twosales), false }, { text(f.photodate), false },
        { text(f.selectphotodate), false }, { text(f.getphotodate_html), false },
        { text(f.checktruing), false }, { text(f.comparedate), false }, { text(f.morephotonumber), false } });
    // Two blank headings and cells pad the last row to seven columns.
    html += headingRow({ QStringLiteral("赠送精修张数"), QStringLiteral("QQ"), QStringLiteral("微信"),
                           QStringLiteral("邮箱"), QStringLiteral("套系原有精修数"), QString(), QString() },
        false);
    html += valueRow({ { text(f.activenumber), false }, { SheetHtml::unbroken(f.qq), false },
        { SheetHtml::unbroken(f.wx), false }, { SheetHtml::emailAddresses(f.email), false },
        { text(f.vipphotonumber), false }, { QString(), false }, { QString(), false } });
    html += QStringLiteral("</table></td></tr></table><BR>\n");

    if (f.isPrintFinishedArea) {
        // One line break is used with thumbnails and two without.
        html += f.isPrintThumbnails ? QStringLiteral("<BR>") : QStringLiteral("<BR><BR>");
        html += QStringLiteral("<p align=\"center\"><span class=\"style2\">成品相册 （")
            + QString::number(finished.size())
            + QStringLiteral("张）&nbsp;</span></p>\n"
                             "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">\n");
        // A row opens at every sixth photo and closes after the sixth photo in it.
        for (int i = 0; i < finished.size(); ++i) {
            const Image &photo = finished.at(i);
            if (i % 6 == 0)
                html += QStringLiteral("<tr bgcolor=\"#FFFFFF\">");
            html += QStringLiteral("<td><div align=\"center\">");
            // The thumbnail path is the folder and the image name joined as plain text, so
            // sheetFolder has to end with its separator.
            if (f.isPrintThumbnails) {
                html += QStringLiteral("<img src=\"")
                    + SheetHtml::pictureUrl(sheetFolder + photo.GetImageName()) + QStringLiteral("\"><br>");
            }
            html += text(photo.GetImageName()) + QStringLiteral("<BR>") + text(photo.GetStrneed())
                + QStringLiteral("&nbsp;</div></td>");
            if (i % 6 == 5)
                html += QStringLiteral("</tr>\n");
        }
        // Closes a partial last row. With 8 photos, rows open at 0 and 6, the first closes at 5,
        // and 8 % 6 = 2 closes the second here. With no photos, only the heading and an empty
        // table are written.
        if (finished.size() % 6 != 0)
            html += QStringLiteral("</tr>\n");
        html += QStringLiteral("</table><BR>\n");
    }

    // The barcode appears again at the foot, under the terms and signatures, with the print time
    // set to the right below it.
    html += SheetHtml::termsAndSignatures(f.terms_of_service, f.selectphotoname)
        + QStringLiteral("</div><BR>\n<div align=\"center\"><img src=\"")
        + SheetHtml::pictureUrl(f.barcodePath)
        + QStringLiteral("\"></div>\n<div align=\"center\" style=\"font-size: 12px;\"><p align=\"right\">")
        + SheetHtml::printTime() + QStringLiteral("</p></div>\n</body></HTML>");
    return html;
}
