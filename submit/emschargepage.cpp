/*
 * Builds the HTML of a courier charge sheet from the order's product lines that are both printed
 * and shipped. build groups those lines by delivery-address id in order of first appearance, and a
 * group is urgent when any of its lines is urgent. It then writes the header with the selector and
 * the customer, one block per group through groupBlock, and the notes and signature footer.
 * groupBlock prints the contact taken from the group's first line, the normal and urgent pickup
 * dates, and a numbered row per listed line.
 */
#include "submit/emschargepage.h"

#include "submit/sheethtml.h"
#include "submit/submitlogging.h"

#include <QMap>
#include <QStringList>

using SheetHtml::text;

namespace
{
// An empty string and "1970-01-01" both count as no pickup date.
bool isPickupDate(const QString &date)
{
    return !date.isEmpty() && date != QLatin1String("1970-01-01");
}

// Passes the value through SheetHtml::text and sets it in blue.
QString blue(const QString &value)
{
    return QStringLiteral("<font color=\"#0000FF\">") + text(value) + QStringLiteral("</font>");
}
} // namespace

QString EmsChargePage::build(const EmsChargeFields &fields, const QList<Product> &lines)
{
    QStringList order;
    QMap<QString, Group> groups;
    QStringList urgentIds;
    for (const Product &line : lines) {
        // Only lines with both isPrint and isems set appear on the sheet.
        if (!line.isPrint || !line.isems)
            continue;
        const QString id = line.orderaddress.id;
        qCDebug(lcSubmit) << "-----------" << line.goodname << "循环的产品：" << line.isurgent << id;
        // The map orders groups by id, so this list keeps the order in which each address first
        // appears.
        if (!groups.contains(id))
            order << id;
        Group &group = groups[id];
        group.lines << line;
        // Only the string "1" marks a line urgent. urgentIds is used only for the log line below.
        if (line.isurgent == QLatin1String("1")) {
            group.urgent = true;
            if (!urgentIds.contains(id))
                urgentIds << id;
        }
    }
    qCDebug(lcSubmit) << "要加急的快递地址: " << urgentIds;

    QString html = SheetHtml::pageStart(QStringLiteral(
        ".style1 {font-size: 24px; font-weight: bold; font-family: \"微软雅黑\",\"Tahoma\";}\n"
        ".thinborder {border-collapse: collapse; border-spacing: 0; border-left: 1px solid #888; "
        "border-top: 1px solid #000;}\n"
        ".td_thin {border-right: 1px solid #000; border-bottom: 1px solid #000; padding: 5px 15px;}\n"));
    html += QStringLiteral(
                "<p><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">"
                "<tr bgcolor=\"#FFFFFF\"><td width=\"27%\"></td>"
                "<td width=\"46%\" align=\"center\"><span class=\"style1\">快递服务收费单</span></td>"
                "<td width=\"27%\" align=\"right\">"
                "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                "<td align=\"left\" class=\"style2\">选片师姓名：")
        + text(fields.selectername) + QStringLiteral("</td></tr></table></td></tr></table></p><BR>\n");
    html += QStringLiteral(
                "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td "
                "align=\"center\">"
                "<table width=\"100%\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\"><tr>"
                "<td align=\"left\">订单号</td><td align=\"left\">")
        + text(fields.orderpayforkey) + QLatin1Char('-') + text(fields.servicetimes)
        + QStringLiteral("</td><td align=\"left\">客人姓名</td><td align=\"left\">")
        + text(fields.emsInfo.name)
        + QStringLiteral("</td><td align=\"left\">客人电话</td><td align=\"left\">")
        + text(fields.emsInfo.phone) + QStringLiteral("</td></tr></table></td></tr></table><BR>\n");

    // A break goes between blocks, not after the last one.
    for (int g = 0; g < order.size(); ++g) {
        html += groupBlock(fields, groups.value(order.at(g)));
        if (g + 1 < order.size())
            html += QStringLiteral("<BR>\n");
    }

    html += QStringLiteral("<BR><table width=\"100%\" border=\"0\"><tr><td align=\"left\">")
        + text(fields.emsdescr)
        + QStringLiteral("<br></td></tr></table><BR>\n"
                         "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                         "<td width=\"50%\" align=\"left\" class=\"style2\">费用合计：________________</td>"
                         "<td width=\"50%\" align=\"left\" class=\"style2\">客户签字：________________</td>"
                         "</tr></table>\n"
                         "<div align=\"center\" style=\"font-size: 12px;\"><p align=\"right\">")
        + SheetHtml::printTime() + QStringLiteral("</p></div>\n</div></body></HTML>");
    return html;
}

QString EmsChargePage::groupBlock(const EmsChargeFields &fields, const Group &group)
{
    // A group always has at least one line, since it is created when its first line is added.
    // Every line in it shares this address id.
    const OrderAddress &contact = group.lines.first().orderaddress;
    const QString normalDate = fields.emsInfo.getgooddate;
    QString html = QStringLiteral(
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"center\">"
        "<table width=\"100%\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n");
    html += QStringLiteral(
                "<tr><td colspan=\"6\" class=\"style2\"><font color=\"#000000\"> 快递信息： 联系人: ")
        + blue(contact.name) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;联系电话:&nbsp;&nbsp;")
        + blue(contact.phone) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;邮编: ")
        + blue(contact.postcode) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;地址： ")
        + blue(contact.province + contact.city + contact.county + contact.address)
        + QStringLiteral("</font></td></tr>\n");

    html += QStringLiteral("<tr><td colspan=\"6\" class=\"style2\"><font color=\"#000000\">普通件：");
    if (isPickupDate(normalDate))
        html += text(normalDate) + QStringLiteral("取件");
    html += QStringLiteral("</font>");
    // The urgent pickup date appears only when the group is urgent and an urgent date was given.
    if (group.urgent && !fields.urgentdate.isEmpty()) {
        html += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"#DC143C\">加急件：")
            + text(fields.urgentdate) + QStringLiteral("取件</font>");
    }
    html += QStringLiteral("&nbsp;</td></tr>\n");

    html += QStringLiteral(
        "<tr bgcolor=\"#CCCCCC\"><td align=\"center\" width=\"10%\">序号</td>"
        "<td align=\"center\" width=\"40%\">产品名称</td><td align=\"center\" width=\"10%\">类别</td>"
        "<td align=\"center\" width=\"10%\">数量</td><td align=\"center\" width=\"10%\">P数</td>"
        "<td align=\"center\" width=\"20%\">发货日期</td></tr>\n");
    int number = 0;
    for (const Product &line : group.lines) {
        // A line that carries sub-items is listed through them.
        if (line.isexist)
            continue;
        // A sub-item is shown as "parent-child" so that its rows can be told apart.
        const QString name
            = line.isChild ? line.parent_goodname + QLatin1Char('-') + line.goodname : line.goodname;
        QString date;
        // An urgent line shows the urgent date in red even when that date is empty. Other lines
        // show the normal date only when it is a real pickup date.
        if (line.isurgent == QLatin1String("1")) {
            date = QStringLiteral("<td align=\"center\" class=\"style2\"><font color=\"#DC143C\">")
                + text(fields.urgentdate) + QStringLiteral("</font></td>");
        } else {
            date = QStringLiteral("<td align=\"center\">")
                + (isPickupDate(normalDate) ? text(normalDate) : QString()) + QStringLiteral("</td>");
        }
        // The P count is filled in only for lines whose goodtypeid is "33", and is blank for all
        // others.
        html += QStringLiteral("<tr><td align=\"center\">") + QString::number(++number)
            + QStringLiteral("</td><td align=\"left\">") + text(name)
            + QStringLiteral("</td><td align=\"left\">") + text(line.goodtype)
            + QStringLiteral("</td><td align=\"center\">") + text(line.goodamount)
            + QStringLiteral("</td><td align=\"center\">")
            + (line.goodtypeid == QLatin1String("33") ? text(line.goodpnumber) : QString())
            + QStringLiteral("</td>") + date + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("<tr><td align=\"center\">总计</td><td colspan=\"5\">产品总数:")
        + QString::number(group.lines.size()) + QStringLiteral("件</td></tr>\n</table></td></tr></table>\n");
    return html;
}
