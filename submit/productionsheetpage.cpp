/*
 * Builds the production sheet as one HTML string, appending its sections to m_html in a fixed
 * order: header, information grid, requirement blocks, retouch marks, one or two goods tables per
 * service entry, selected photos and the closing part. A ready page from the server replaces all
 * of this. The goods tables look each good's id up in a map rebuilt from
 * ProductData::m_printProducts, and sheetTotal collects the sheet counts of one table at a time.
 * The fields are held by reference, so the fields object must outlive the page.
 */
#include "submit/productionsheetpage.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formpost.h"
#include "core/picturelimit.h"
#include "photos/productdata.h"
#include "submit/sheethtml.h"
#include "submit/submitlogging.h"

#include <QDir>
#include <QImageReader>
#include <QSet>

using SheetHtml::text;

namespace
{
// Three non-breaking spaces that keep a label apart from its value without letting the line break
// there.
const QString threeBlanks = QStringLiteral("&nbsp;&nbsp;&nbsp;");
// The goodtypeid whose lines fill the P, added P and sheet columns and add their sheets to the
// table's total.
const QString typeWithCounts = QStringLiteral("33");

// The sides of a picture, read from its header only; empty when it cannot be read.
QSize pictureSize(const QString &path)
{
    // A relative path gives an invalid QSize whose sides are both -1; callers then fall back to
    // sizing by height.
    if (!QDir::isAbsolutePath(path))
        return QSize();
    QImageReader reader(FileOperation::existingPath(path));
    return PictureLimit::declaredSize(reader);
}

// One of the four 25% cells of an information row. With wholeValue the value can never wrap. With
// an empty label the cell holds only the blanks and the escaped value, so passing two empty
// strings gives a blank filler cell.
QString gridCell(
    const QString &label, const QString &value, const QString &colour = QString(), bool wholeValue = false)
{
    // The line may break between label and value (a zero-width space), never inside the label;
    // the same holds for a label inside the value, glued to what follows it.
    const QString inner = ProductionSheetPage::retouchViewingLabel();
    const QString valueMarkup = wholeValue
        ? SheetHtml::unbroken(value)
        : text(value).replace(inner, SheetHtml::unbroken(inner) + QStringLiteral("&#8203;"));
    QString content = label.isEmpty()
        ? threeBlanks + text(value)
        : SheetHtml::unbroken(label) + threeBlanks + QStringLiteral("&#8203;") + valueMarkup;
    if (!colour.isEmpty())
        content = QStringLiteral("<font color=\"%1\">%2</font>").arg(colour, content);
    return QStringLiteral("<td class=\"td_thin\" width=\"25%\"><div align=\"left\">") + content
        + QStringLiteral("</div></td>");
}

// Callers always pass four cells, which fills the four columns of the information table.
QString gridRow(const QStringList &cells)
{
    return QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>\n");
}

// Parses goodpagenumber as decimal. An empty or non-numeric value counts as 0: "12" gives 12,
// while "12张" gives 0.
int sheetCount(const Product &line)
{
    bool ok = false;
    const int sheets = line.goodpagenumber.toInt(&ok, 10);
    return ok ? sheets : 0;
}

// Collects the "id" text of every goods element; repeated ids collapse into one entry.
QSet<QString> idsOf(const QJsonArray &goods)
{
    QSet<QString> ids;
    for (const QJsonValue &element : goods)
        ids.insert(FormPost::text(element.toObject(), QStringLiteral("id")));
    return ids;
}
} // namespace

// The folder is joined to file names with no separator added, so it is expected to end in one.
ProductionSheetPage::ProductionSheetPage(
    const ProductionSheetFields &fields, const QString &sheetFolder, QList<Image> finished)
    : m_fields(fields)
    , m_folder(sheetFolder)
    , m_finished(std::move(finished))
{
}

// Splits on '-' and keeps empty parts, so field positions stay fixed. The third field is printed
// as a number, which drops leading zeros and turns non-digits into 0. The fifth field follows it.
// Example: "a-b-007-c-smooth skin" gives "7. smooth skin". With only three or four fields the
// result is "7.", and with fewer than three it is empty.
QString ProductionSheetPage::markItem(const QString &mark)
{
    const QStringList parts = mark.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    QString item;
    if (parts.size() >= 3)
        item = QString::number(parts.at(2).toInt(nullptr, 10)) + QStringLiteral(". ");
    if (parts.size() >= 5)
        item += parts.at(4);
    return item.trimmed();
}

QString ProductionSheetPage::retouchViewingLabel()
{
    return QStringLiteral("看精修方式:");
}

QString ProductionSheetPage::build()
{
    // A server page is returned as it is; no other section is built.
    if (!m_fields.samepleresulthtml.isEmpty())
        return m_fields.samepleresulthtml;

    // Assigns rather than appends, so a second call to build starts from a fresh page instead of
    // doubling the first one.
    m_html = SheetHtml::pageStart(SheetHtml::fullStyleRules());
    header();
    informationGrid();
    requirementBlock(QStringLiteral("总体要求"), m_fields.allreq);
    requirementBlock(QStringLiteral("消费说明"), text(m_fields.consumption_statement));
    retouchMarks();
    goodsTables();
    selectedPhotos();
    closing();
    m_html += QStringLiteral("</div><BR></body></HTML>");
    qCDebug(lcSubmit) << "总的html:" << m_html.size() << "characters";
    return m_html;
}

void ProductionSheetPage::header()
{
    m_html += QStringLiteral("<p><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">"
                             "<tr bgcolor=\"#FFFFFF\">"
                             "<td width=\"33%\" align=\"left\"><BR><BR><BR><BR>")
        + SheetHtml::printTime()
        + QStringLiteral("</td><td width=\"34%\" align=\"center\"><span class=\"style1\">")
        + text(m_fields.shopname)
        + QStringLiteral("</span></td><td width=\"33%\" align=\"center\"><img src=\"")
        + SheetHtml::pictureUrl(m_fields.barcodePath) + QStringLiteral("\"></td></tr></table></p><BR>\n");
}

void ProductionSheetPage::informationGrid()
{
    const ProductionSheetFields &f = m_fields;
    // Example: orderpayforkey "A1", servicetimes "2" and count "3" give "A1(成长次:2/3)". The cell
    // shows it whole, so it never wraps.
    const QString orderNumber = f.orderpayforkey + QStringLiteral("(成长次:") + f.servicetimes
        + QLatin1Char('/') + f.count + QLatin1Char(')');
    m_html += QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                             "<td align=\"center\">"
                             "<table class=\"thinborder\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
                             "cellpadding=\"1\">\n");
    // A user_type of "1" puts the baby's name, sex and birthday beside the order number. Any other
    // value gives the number a row of its own across all four columns.
    if (Config::user_type == QLatin1String("1")) {
        m_html += gridRow({ gridCell(QStringLiteral("单号:"), orderNumber, QString(), true),
            gridCell(QStringLiteral("宝宝姓名:"), f.bname), gridCell(QStringLiteral("宝宝性别:"), f.bsex),
            gridCell(QStringLiteral("宝宝生日:"), f.birthday) });
    } else {
        m_html += QStringLiteral("<tr><td class=\"td_thin\" colspan=\"4\" align=\"center\">单号:")
            + threeBlanks + SheetHtml::unbroken(orderNumber) + QStringLiteral("</td></tr>\n");
    }
    m_html
        += gridRow({ gridCell(QStringLiteral("男士:"), f.mname), gridCell(QStringLiteral("手机:"), f.mphone),
            gridCell(QStringLiteral("女士:"), f.wname), gridCell(QStringLiteral("手机:"), f.wphone) });
    m_html += gridRow({ gridCell(QStringLiteral("套系:"), f.s2_name),
        gridCell(QStringLiteral("预约店:"), f.mssid), gridCell(QStringLiteral("服务店:"), f.servershopid),
        gridCell(QStringLiteral("预约日期:"), f.booktime) });
    m_html += gridRow({ gridCell(QStringLiteral("拍照日期:"), f.photodate),
        gridCell(QStringLiteral("选片日期:"), f.selectphotodate),
        gridCell(QStringLiteral("看精修日期:"), f.checktruing, QStringLiteral("#CC0000")),
        gridCell(QStringLiteral("看版日期:"), f.comparedate) });
    m_html += gridRow({ gridCell(QStringLiteral("门市:"), f.booksuccess),
        gridCell(QStringLiteral("网销:"), f.wxname), gridCell(QStringLiteral("推广:"), f.tuiguangname),
        gridCell(QStringLiteral("选片师:"), f.selectphoto) });
    m_html += gridRow({ gridCell(QStringLiteral("对比片选中张数:"), f.yqnumber),
        gridCell(QStringLiteral("相册P数:"), f.goodpnumber),
        gridCell(QStringLiteral("套系约定精修:"), f.vipphotonumber),
        gridCell(QStringLiteral("已选张数:"), f.yx_number) });
    m_html += gridRow(
        { gridCell(QStringLiteral("摄影师:"), f.role1), gridCell(QStringLiteral("摄像师:"), f.role17),
            gridCell(QStringLiteral("化妆师:"), f.role2), gridCell(QStringLiteral("男士邮箱:"), f.mmail) });
    m_html += gridRow(
        { gridCell(QStringLiteral("摄助:"), f.role3), gridCell(QStringLiteral("剪辑师:"), f.role16),
            gridCell(QStringLiteral("化助:"), f.role4), gridCell(QStringLiteral("女士邮箱:"), f.wmail) });
    m_html += gridRow({ gridCell(QStringLiteral("预约金额:"), f.order_price),
        gridCell(QStringLiteral("二销总额:"), f.totaltwosales), gridCell(QStringLiteral("二销欠款:"), f.dept),
        gridCell(QStringLiteral("支付方式:"), f.pay_type) });
    m_html += gridRow({ gridCell(QStringLiteral("样前对比片:"), f.tiaose),
        gridCell(QStringLiteral("样后修片师:"), f.tiaoxiu), gridCell(QStringLiteral("设计师:"), f.sheji),
        gridCell(QStringLiteral("发货日期:"), f.getphotodate_html) });
    // Two empty cells pad this row to four columns.
    m_html += gridRow(
        { gridCell(QStringLiteral("转档师:"), f.role6name), gridCell(QStringLiteral("精修师:"), f.role9name),
            gridCell(QString(), QString()), gridCell(QString(), QString()) });
    m_html += gridRow({ gridCell(QStringLiteral("购买毛底张数:"), f.buynumber),
        gridCell(QStringLiteral("赠送精修张数:"), f.activenumber),
        gridCell(QStringLiteral("购买精修张数:"), f.morephotonumber),
        gridCell(QStringLiteral("设计版:"), f.designnum) });
    // The recipient row spans all four columns and escapes each of its three values.
    m_html += QStringLiteral("<tr><td class=\"td_thin\" colspan=\"4\"><div align=\"left\">收件人姓名:")
        + threeBlanks + text(f.sjrname) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;电话: ") + text(f.sjrphone)
        + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;地址：") + text(f.address)
        + QStringLiteral("</div></td></tr>\n");
    m_html += QStringLiteral("</table></td></tr></table><BR>\n");
}

// Puts the markup in unescaped, so the caller must escape it: allreq comes already as markup,
// while the consumption statement is escaped at the call. An empty markup adds no block at all,
// not even its heading.
void ProductionSheetPage::requirementBlock(const QString &heading, const QString &markup)
{
    if (markup.isEmpty())
        return;
    m_html
        += QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td align=\"left\"><span class=\"style2\">")
        + heading
        + QStringLiteral("</span></td></tr></table>"
                         "<table class=\"thinborder\" width=\"100%\" border=\"1\" cellspacing=\"0\"><tr>"
                         "<td class=\"td_thin\" align=\"left\">")
        + markup + QStringLiteral("&nbsp;</td></tr></table><BR>\n");
}

// Places two marked photos per row, each as a picture cell followed by a cell of its marks, so a
// row has four cells. When the number of entries is odd, the last row is closed after the loop.
void ProductionSheetPage::retouchMarks()
{
    if (m_fields.picMarks.isEmpty())
        return;
    m_html
        += QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td align=\"left\"><span class=\"style2\">"
                          "调修要求</span></td></tr></table>"
                          "<table width=\"100%\" frame=\"box\" cellspacing=\"0\" cellpadding=\"10\">\n");
    for (int i = 0; i < m_fields.picMarks.size(); ++i) {
        const QStringList &entry = m_fields.picMarks.at(i);
        if (i % 2 == 0)
            m_html += QStringLiteral("<tr>");
        // The picture and its texts in cells of their own: the printed page ignores the picture's
        // margin, and the cells' padding keeps the texts off its edge. The picture's cell is as wide
        // as the picture is at most.
        m_html += QStringLiteral("<td valign=\"top\" width=\"150\">");
        // value(0) gives an empty string for an empty entry, which leaves the picture cell blank.
        const QString name = SheetHtml::fileNameOnly(entry.value(0));
        if (!name.isEmpty()) {
            const QString markPath = DirServer::getMarkerPath() + name;
            const QString sheetPath = m_folder + QStringLiteral("marks/") + name;
            qCDebug(lcSubmit) << "markPath+imgName: " << markPath << "tempPath Path:" << sheetPath;
            // The size is read from the copy in the marker folder, while the page shows the copy
            // under the sheet folder's "marks/".
            const QSize size = pictureSize(markPath);
            // Pins the longer side at 150. A square picture, or an unreadable one (both sides -1),
            // is pinned by height.
            const QString side
                = size.width() > size.height() ? QStringLiteral("width") : QStringLiteral("height");
            m_html
                += QStringLiteral("<img src=\"%1\" align=\"left\" style=\"margin-right: 10px;\" %2=\"150\">")
                       .arg(SheetHtml::pictureUrl(sheetPath), side);
        }
        m_html += QStringLiteral("</td><td valign=\"top\"><ul style=\"list-style-type: none;\">");
        // Index 0 is the picture name, so the marks begin at index 1.
        for (int m = 1; m < entry.size(); ++m)
            m_html += QStringLiteral("<li>") + text(markItem(entry.at(m))) + QStringLiteral("</li>");
        m_html += QStringLiteral("</ul></td>");
        if (i % 2 == 1)
            m_html += QStringLiteral("</tr>\n");
    }
    if (m_fields.picMarks.size() % 2 == 1)
        m_html += QStringLiteral("</tr>\n");
    m_html += QStringLiteral("</table><BR>\n");
}

void ProductionSheetPage::goodsTables()
{
    // Rebuilt on each call. When an id repeats, QMap::insert keeps the last line with that id.
    m_printProducts.clear();
    for (const Product &line : qAsConst(ProductData::m_printProducts))
        m_printProducts.insert(line.id, line);

    m_html += QStringLiteral("<p><span class=\"style2\">指定制作</span></p>\n");
    // For each service entry, a table of urgent goods comes before a table of normal goods. An
    // entry whose goods arrays are empty adds no table.
    for (int k = 0; k < m_fields.servicetime.size(); ++k) {
        const QJsonObject entry = m_fields.servicetime.at(k).toObject();
        if (!entry.value(QStringLiteral("urgentgoods")).toArray().isEmpty())
            goodsTable(Kind::Urgent, k, entry);
        if (!entry.value(QStringLiteral("goods")).toArray().isEmpty())
            goodsTable(Kind::Normal, k, entry);
    }
}

void ProductionSheetPage::goodsTable(Kind kind, int entryIndex, const QJsonObject &entry)
{
    const bool urgent = kind == Kind::Urgent;
    const QJsonArray goods
        = entry.value(urgent ? QStringLiteral("urgentgoods") : QStringLiteral("goods")).toArray();
    const QString selector = text(FormPost::text(entry, QStringLiteral("role12name")));
    QString visit;
    // A service count of "0" shows 未操作产品 in place of the visit number and the selector.
    if (FormPost::text(entry, QStringLiteral("order_sample_infoservicetimes")) == QLatin1String("0")) {
        visit = QStringLiteral("未操作产品");
    } else {
        // Example: the third entry, with count_order_sample_infoservicetimes "5", shows "选片次:3/5".
        visit = QStringLiteral("选片次:") + QString::number(entryIndex + 1) + QLatin1Char('/')
            + text(m_fields.count_order_sample_infoservicetimes)
            + (urgent ? QStringLiteral("&nbsp;&nbsp;选片师: <font color=\"#000000\">") + selector
                        + QStringLiteral("</font>&nbsp;&nbsp;")
                      : QStringLiteral("&nbsp;&nbsp;选片师:") + selector + QStringLiteral("&nbsp;&nbsp;"));
    }

    m_html += QStringLiteral("<table class=\"thinborder\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
                             "cellpadding=\"1\">\n");
    if (urgent) {
        m_html += QStringLiteral("<tr><td colspan=\"11\" class=\"style4\"><font color=\"#FF0000\">加急件：")
            + visit + text(m_fields.urgentdate) + QStringLiteral("取件&nbsp;</font></td></tr>\n");
    } else {
        m_html += QStringLiteral("<tr><td colspan=\"11\" class=\"style2\"><font color=\"#000000\">普通件：")
            + visit + text(m_fields.getphotodate_html) + QStringLiteral("取件&nbsp;</font></td></tr>\n");
    }
    // Eleven headings, which matches the colspan of 11 used by the title, photo and total rows.
    const struct {
        const char *width;
        QString heading;
    } headings[] = { { "5%", QStringLiteral("序号") }, { "10%", QStringLiteral("名称") },
        { "5%", QStringLiteral("类别") }, { "5%", QStringLiteral("P数") }, { "5%", QStringLiteral("加P数") },
        { "5%", QStringLiteral("张数") }, { "5%", QStringLiteral("数量") },
        { "15%", QStringLiteral("制作要求") }, { "15%", QStringLiteral("备注") },
        { "15%", QStringLiteral("产品说明(对内)") }, { "15%", QStringLiteral("授权备注(对外)") } };
    m_html += QStringLiteral("<tr bgcolor=\"#CCCCCC\">");
    for (const auto &heading : headings) {
        m_html += QStringLiteral("<td align=\"center\" width=\"%1\">%2</td>")
                      .arg(QLatin1String(heading.width), SheetHtml::unbroken(heading.heading));
    }
    m_html += QStringLiteral("</tr>\n");

    // Reset for each table, so the total row counts only this table's sheets.
    sheetTotal = 0;
    int rows = 0;
    // Only urgent tables need the ids; they decide which sub-items are taken from the print map.
    const QSet<QString> urgentIds = urgent ? idsOf(goods) : QSet<QString>();
    for (const QJsonValue &element : goods) {
        const QString id = FormPost::text(element.toObject(), QStringLiteral("id"));
        const auto found = m_printProducts.constFind(id);
        // A good that is not marked for printing is left out of the table.
        if (found == m_printProducts.constEnd())
            continue;
        const Product &line = found.value();
        // The urgent table shows only lines whose isurgent is "1". The normal table shows lines
        // whose isurgent is "0" and which are not sub-items. Any other isurgent value appears in
        // neither table.
        const bool shown = urgent ? line.isurgent == QLatin1String("1")
                                  : line.isurgent == QLatin1String("0") && !line.isChild;
        if (!shown)
            continue;

        // Only shown top-level lines are numbered; sub-item rows carry no number.
        goodsRow(line, ++rows);
        addSheets(line);

        QList<Product> children;
        for (const Product &parsed : line.childProducts) {
            Product child = parsed;
            // In an urgent table, a sub-item is replaced by its print-map line only if this
            // entry's urgent goods also list it. In a normal table, the inner loop does not stop
            // at a match, so the last match in m_products wins.
            if (urgent) {
                if (urgentIds.contains(child.id) && m_printProducts.contains(child.id))
                    child = m_printProducts.value(child.id);
            } else {
                for (const Product &any : qAsConst(ProductData::m_products)) {
                    if (any.id == child.id)
                        child = any;
                }
            }
            children.append(child);
        }
        // The spanning cell covers every sub-item row plus each photo row under one. In urgent
        // tables every sub-item gets a photo row; in normal tables only those with pictures do.
        // Example: two normal sub-items, one with pictures, give a span of 3.
        int span = children.size();
        for (const Product &child : qAsConst(children)) {
            if (urgent || !child.picpath.isEmpty())
                ++span;
        }
        if (urgent)
            qCDebug(lcSubmit) << "加急的rowspan=" << span;
        for (int c = 0; c < children.size(); ++c) {
            const Product &child = children.at(c);
            // goodsRow does not open a row for number 0, so the row is opened here; goodsRow
            // closes it.
            m_html += QStringLiteral("<tr>");
            if (c == 0)
                m_html += QStringLiteral("<td rowspan=\"%1\" style=\"height: 0px \"></td>").arg(span);
            goodsRow(child, 0);
            addSheets(child);
            if (urgent) {
                qCDebug(lcSubmit) << "子产品名称：" << child.goodname << "  子产品照片："
                                  << child.picpath.size();
                m_html += QStringLiteral("<tr><td colspan=\"11\">");
                photoTable(child);
                m_html += QStringLiteral("</td></tr>\n");
            } else if (!child.picpath.isEmpty()) {
                m_html += QStringLiteral("<tr><td colspan=\"10\">");
                photoTable(child);
                m_html += QStringLiteral("</td></tr>\n");
            }
        }
        // The line's own photos come after all its sub-items, across the full width.
        m_html += QStringLiteral("<tr><td colspan=\"11\">");
        photoTable(line);
        m_html += QStringLiteral("</td></tr>\n");
    }
    // rows counts the numbered lines only. sheetTotal also includes the sheets of the sub-items.
    m_html
        += QStringLiteral("<tr><td align=\"center\">总计</td><td colspan=\"11\" align=\"center\">产品总数:")
        + QString::number(rows) + QStringLiteral("件, 选中总张数共") + QString::number(sheetTotal)
        + QStringLiteral("张</td></tr></table><BR>\n");
}

void ProductionSheetPage::addSheets(const Product &line)
{
    if (line.goodtypeid == typeWithCounts)
        sheetTotal += sheetCount(line);
}

// number 0: a sub-item row, which begins at the name (its first cell is the spanning one).
void ProductionSheetPage::goodsRow(const Product &line, int number)
{
    // Lines of any other type get three empty cells, which keeps the row at eleven columns.
    const bool counts = line.goodtypeid == typeWithCounts;
    if (number > 0)
        m_html += QStringLiteral("<tr><td align=\"center\">") + QString::number(number)
            + QStringLiteral("</td>");
    m_html += QStringLiteral("<td align=\"left\"><span class=\"style2\">") + text(line.goodname)
        + QStringLiteral("</span></td><td align=\"left\">") + text(line.goodtype) + QStringLiteral("</td>");
    if (counts) {
        m_html += QStringLiteral("<td align=\"center\">") + text(line.goodpnumber)
            + QStringLiteral("</td><td align=\"center\">") + text(line.p_num)
            + QStringLiteral("</td><td align=\"center\"><span class=\"style2\">") + text(line.goodpagenumber)
            + QStringLiteral("</span></td>");
    } else {
        m_html += QStringLiteral("<td></td><td></td><td></td>");
    }
    m_html += QStringLiteral("<td align=\"center\"><span class=\"style2\">") + text(line.goodamount)
        + QStringLiteral("</span></td><td align=\"left\">") + text(line.descr)
        + QStringLiteral("</td><td align=\"left\">") + text(line.remarks)
        + QStringLiteral("</td><td align=\"left\">") + text(line.goodremark)
        + QStringLiteral("</td><td align=\"left\">") + text(line.auth_remark)
        + QStringLiteral("</td></tr>\n");
}

// Covers three cases. A thumbnail line with thumbnail printing off lists its file names on one
// line. A thumbnail line with printing on shows its pictures, five per row. Any other line gets
// one empty cell per path, also five per row.
void ProductionSheetPage::photoTable(const Product &line)
{
    m_html += QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">");
    const bool pictures = m_fields.isPrintThumbnails && line.isThumbnail;
    if (!pictures && line.isThumbnail) {
        QStringList names;
        for (const QString &path : line.picpath)
            names << FileOperation::getFileName(path);
        m_html += QStringLiteral("<tr bgcolor=\"#FFFFFF\"><td align=\"left\">")
            + text(names.join(QLatin1Char(' '))) + QStringLiteral("</td></tr>");
    } else {
        for (int i = 0; i < line.picpath.size(); ++i) {
            // Rows open at every fifth path and close after the fifth cell. Example: 7 paths give
            // a row of 5 and a row of 2, and the second row is closed after the loop because 7 % 5
            // is 2.
            if (i % 5 == 0)
                m_html += QStringLiteral("<tr bgcolor=\"#FFFFFF\">");
            if (pictures) {
                const QString name = SheetHtml::fileNameOnly(FileOperation::getFileName(line.picpath.at(i)));
                // The picture is looked up by file name in the root of the sheet folder.
                const QString path = m_folder + name;
                const QString side
                    = pictureSize(path).width() == 88 ? QStringLiteral("width") : QStringLiteral("height");
                m_html += QStringLiteral(
                    "<td width=\"5%\" align=\"center\" class=\"style3\"><img src=\"%1\" %2=\"83\">"
                    "<br>%3</td>")
                              .arg(SheetHtml::pictureUrl(path), side, text(name));
            } else {
                m_html += QStringLiteral("<td width=\"5%\" class=\"style3\"></td>");
            }
            if (i % 5 == 4)
                m_html += QStringLiteral("</tr>");
        }
        if (line.picpath.size() % 5 != 0)
            m_html += QStringLiteral("</tr>");
    }
    m_html += QStringLiteral("</table> &nbsp; ");
}

void ProductionSheetPage::selectedPhotos()
{
    if (!m_fields.isPrintFinishedArea)
        return;
    // The separating space above this area depends on whether thumbnails are printed.
    m_html += m_fields.isPrintThumbnails ? QStringLiteral("<BR>") : QStringLiteral("<BR><BR>");
    m_html += QStringLiteral("<p align=\"center\"><span class=\"style2\">已选张数 （")
        + QString::number(m_finished.size())
        + QStringLiteral("张）&nbsp;</span></p>\n"
                         "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">\n");
    for (int i = 0; i < m_finished.size(); ++i) {
        const Image &photo = m_finished.at(i);
        if (i % 5 == 0)
            m_html += QStringLiteral("<tr bgcolor=\"#FFFFFF\">");
        m_html += QStringLiteral("<td align=\"center\">");
        // Pictures come from the sheet folder by image name and only when thumbnails are printed.
        // The name and the need text are shown in every case.
        if (m_fields.isPrintThumbnails) {
            m_html += QStringLiteral("<img src=\"") + SheetHtml::pictureUrl(m_folder + photo.GetImageName())
                + QStringLiteral("\"><br>");
        }
        m_html += text(photo.GetImageName()) + QStringLiteral("<BR>") + text(photo.GetStrneed())
            + QStringLiteral("&nbsp;</td>");
        if (i % 5 == 4)
            m_html += QStringLiteral("</tr>\n");
    }
    if (m_finished.size() % 5 != 0)
        m_html += QStringLiteral("</tr>\n");
    m_html += QStringLiteral("</table><BR>\n");
}

void ProductionSheetPage::closing()
{
    m_html += SheetHtml::termsAndSignatures(m_fields.terms_of_service, m_fields.selectphotoname);
    // The QR code is shown only when Config::url_two_barpath is set, even though the picture shown
    // is qrcodePath.
    if (!Config::url_two_barpath.isEmpty()) {
        m_html += QStringLiteral("<br><br><div align=\"center\"><img src=\"")
            + SheetHtml::pictureUrl(m_fields.qrcodePath) + QStringLiteral("\"></div>\n");
    }
}
