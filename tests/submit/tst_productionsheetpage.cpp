/*
 * Tests ProductionSheetPage, which builds the production sheet's HTML from ProductionSheetFields,
 * the sheet folder and the finished photos. It also reads the goods from ProductData's static
 * lists and a few Config globals. Most cases set those inputs, call build() and look for exact
 * HTML pieces: the marks table, the urgent and normal goods tables with their totals, photo cells,
 * thumbnail sizes, escaping, the order-number row and the selected-photo area. The last two cases
 * lay the page out on A4 through SheetWindow::layOutForPrinter and check page breaks in the
 * document geometry.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "photos/productdata.h"
#include "submit/productionsheetpage.h"
#include "submit/sheethtml.h"
#include "submit/sheetwindow.h"
#include "testutils.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

namespace
{
// Makes a printed album line with 20 photos, p_num "2", an amount of "1" and `sheets` as its sheet
// count. typeId decides how the goods table counts it: in these cases type 33 shows and adds its
// counts, while 12 shows none.
Product line(const QString &id, const QString &urgent, const QString &name, const QString &typeId,
    const QString &sheets, const QStringList &photos = {})
{
    Product product;
    product.id = id;
    product.isurgent = urgent;
    product.goodname = name;
    product.goodtype = QStringLiteral("相册");
    product.goodtypeid = typeId;
    product.goodpnumber = QStringLiteral("20");
    product.p_num = QStringLiteral("2");
    product.goodpagenumber = sheets;
    product.goodamount = QStringLiteral("1");
    product.picpath = photos;
    product.isPrint = true;
    return product;
}

// Turns ids into the [{"id": ...}] array that service time entries hold.
QJsonArray ids(const QStringList &list)
{
    QJsonArray array;
    for (const QString &id : list)
        array.append(QJsonObject { { "id", id } });
    return array;
}

// One service time entry: the urgent and normal goods ids, the visit number, and the selector name
// the tables print.
QJsonObject serviceTime(const QStringList &urgent, const QStringList &normal, const QString &visit = "1")
{
    return { { "urgentgoods", ids(urgent) }, { "goods", ids(normal) },
        { "order_sample_infoservicetimes", visit }, { "role12name", "李选片" } };
}

Image photo(QString name, const QString &need)
{
    Image image;
    image.Setpath(name);
    image.SetStrneed(need);
    return image;
}

// The part of a page between the first `from` and the next `to`, both included.
QString between(const QString &html, const QString &from, const QString &to, int start = 0)
{
    // Returns an empty string when either marker is missing. The end is searched only after
    // `from`, so a `to` that also begins `from` is not found at `from` itself;
    // between("a<x>b</x>", "<x>", "</x>") gives "<x>b</x>".
    const int begin = html.indexOf(from, start);
    if (begin < 0)
        return QString();
    const int end = html.indexOf(to, begin + from.size());
    return end < 0 ? QString() : html.mid(begin, end + to.size() - begin);
}
} // namespace

class TestProductionSheetPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void serverPageIsTheWholePage();
    void markItems_data();
    void markItems();
    void marksTable();
    void markPictureSize_data();
    void markPictureSize();
    void urgentAndNormalTables();
    void untouchedServiceTimeAndSecondVisit();
    void subItemsCompleted();
    void photoCells_data();
    void photoCells();
    void thumbnailSizing();
    void textsAreEscaped();
    void babyRowOnlyForPhotoType();
    void selectedPhotosAndQrCode();
    void thumbnailsKeepTheirCaptionsOnTheirPage_data();
    void thumbnailsKeepTheirCaptionsOnTheirPage();
    void markPicturesKeepTheirTextsOnTheirPage_data();
    void markPicturesKeepTheirTextsOnTheirPage();

private:
    // A new page is built on every call, so field changes made between calls show in the next
    // result.
    QString build(const QList<Image> &finished = {}) const
    {
        return ProductionSheetPage(m_fields, m_folder, finished).build();
    }

    TestSandbox m_sandbox;
    QString m_folder;
    ProductionSheetFields m_fields;
};

void TestProductionSheetPage::init()
{
    // The sheet folder gets a marks subfolder, and the order path points into the sandbox, so
    // getMarkerPath also lies there.
    m_folder = m_sandbox.filePath(QStringLiteral("sheet/"));
    QDir().mkpath(m_folder + "marks");
    DirServer::setOrderPath(m_sandbox.filePath(QStringLiteral("order/")));
    QDir().mkpath(DirServer::getMarkerPath());
    m_fields = ProductionSheetFields();
    m_fields.barcodePath = m_folder + "qrcode//1.jpg";
    m_fields.qrcodePath = m_folder + "qrcode//1photoselect.png";
    // Config and ProductData are static, so each test starts from the same user type, no pay QR
    // address and empty goods lists.
    Config::user_type = "0";
    Config::url_two_barpath.clear();
    ProductData::m_printProducts.clear();
    ProductData::m_products.clear();
}

void TestProductionSheetPage::cleanup()
{
    DirServer::setOrderPath(QString());
}

void TestProductionSheetPage::serverPageIsTheWholePage()
{
    const QString page
        = QStringLiteral("<html><body><script>alert(1)</script>服务器的制作单 & 其他</body></html>");
    // A page the server gave is returned as it stands, script and all; only when it is empty does
    // the page builder make its own sheet.
    m_fields.samepleresulthtml = page;
    m_fields.shopname = "旗舰店";
    QCOMPARE(build(), page);
    m_fields.samepleresulthtml.clear();
    QVERIFY(build().contains("<span class=\"style1\">旗舰店</span>"));
}

void TestProductionSheetPage::markItems_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("item");
    // A mark splits on "-": the third field is the item number and the fifth its text. So "03"
    // prints as 3 while "12" stays 12, a second dash cuts the text ("去掉-皱纹" gives "去掉"), fewer
    // than five fields give just the number, and fewer than three give nothing.
    QTest::newRow("whole") << "10,20,30,40-0-03-#ff0000-提亮"
                           << "3. 提亮";
    QTest::newRow("text holding a dash") << "1,2,3,4-1-12-#00ff00-去掉-皱纹"
                                         << "12. 去掉";
    QTest::newRow("no text") << "1,2,3,4-1-7"
                             << "7.";
    QTest::newRow("four fields") << "1,2,3,4-1-7-#000000"
                                 << "7.";
    QTest::newRow("two fields") << "1,2,3,4-1"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestProductionSheetPage::markItems()
{
    QFETCH(QString, mark);
    QFETCH(QString, item);
    QCOMPARE(ProductionSheetPage::markItem(mark), item);
}

void TestProductionSheetPage::marksTable()
{
    // Three marked pictures: a.jpg with two marks, a short mark string, and a name with parent
    // folders that the page must reduce to a name in the marks folder.
    m_fields.picMarks = { { "a.jpg", "10,20,30,40-0-03-#ff0000-提亮", "1,1,2,2-1-4-#00ff00-<b>祛痘</b>" },
        { "b.jpg", "1,2,3,4-1" }, { "../../etc/c.jpg", "1,2,3,4-0-1-#ff0000-瘦脸" } };
    const QString html = build();
    const QString table = between(html, "frame=\"box\"", "</table><BR>");
    // The three pictures fill two table rows.
    QCOMPARE(table.count("<tr>"), 2);
    QCOMPARE(table.count("</tr>"), 2);
    QVERIFY(table.contains("<li>3. 提亮</li><li>4. &lt;b&gt;祛痘&lt;/b&gt;</li>"));
    // A short mark string gives an empty item, not a crash.
    QVERIFY(table.contains("<ul style=\"list-style-type: none;\"><li></li></ul>"));
    // A picture name from the server stays a name inside the sheet's marks folder.
    QVERIFY(table.contains(SheetHtml::pictureUrl(m_folder + "marks/c.jpg")));
    QVERIFY(!table.contains("etc"));
    m_fields.picMarks.clear();
    // With no marks the retouch requirement heading is left out.
    QVERIFY(!build().contains("调修要求"));
}

void TestProductionSheetPage::markPictureSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("attribute");
    // The marked picture is written to the order's marker folder; wider than high gives width 150,
    // and high, square or a file never written gives height 150.
    QTest::newRow("wide") << QSize(300, 200) << "width=\"150\"";
    QTest::newRow("high") << QSize(200, 300) << "height=\"150\"";
    QTest::newRow("square") << QSize(200, 200) << "height=\"150\"";
    QTest::newRow("unreadable") << QSize() << "height=\"150\"";
}

void TestProductionSheetPage::markPictureSize()
{
    QFETCH(QSize, size);
    QFETCH(QString, attribute);
    if (size.isValid()) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(DirServer::getMarkerPath() + "m.jpg"));
    }
    m_fields.picMarks = { { "m.jpg", "1,2,3,4-0-1-#ff0000-瘦脸" } };
    QVERIFY(
        build().contains(QStringLiteral("<img src=\"%1\" align=\"left\" style=\"margin-right: 10px;\" %2>")
                             .arg(SheetHtml::pictureUrl(m_folder + "marks/m.jpg"), attribute)));
}

void TestProductionSheetPage::urgentAndNormalTables()
{
    ProductData::m_printProducts = { line("1", "1", "加急相册", "33", "10"),
        line("2", "0", "水晶相册", "33", "10"), line("3", "0", "入户相框", "12", "7"),
        line("4", "0", "挂历", "33", "5"), line("5", "0", "台历", "33", "页") };
    m_fields.servicetime = { serviceTime({ "1", "2" }, { "2", "3", "4", "5", "99", "1" }) };
    m_fields.count_order_sample_infoservicetimes = "2";
    m_fields.urgentdate = "2024-06-01";
    // The urgent table prints urgentdate as its fetch date and the normal table getphotodate_html.
    m_fields.getphotodate_html = "2024-06-20 下午";
    const QString html = build();

    const QString urgent = between(html, "加急件：", "</table><BR>");
    QVERIFY(urgent.startsWith(
        QStringLiteral("加急件：选片次:1/2&nbsp;&nbsp;选片师: <font color=\"#000000\">李选片</font>"
                       "&nbsp;&nbsp;2024-06-01取件&nbsp;</font></td></tr>")));
    // "2" is not urgent: the urgent table lists the one urgent line.
    QVERIFY(urgent.contains(QStringLiteral(
        "<tr><td align=\"center\">1</td><td align=\"left\"><span class=\"style2\">加急相册</span></td>"
        "<td align=\"left\">相册</td><td align=\"center\">20</td><td align=\"center\">2</td>"
        "<td align=\"center\"><span class=\"style2\">10</span></td><td align=\"center\"><span "
        "class=\"style2\">1</span></td>"
        "<td align=\"left\"></td><td align=\"left\"></td><td align=\"left\"></td><td "
        "align=\"left\"></td></tr>")));
    QVERIFY(!urgent.contains("水晶相册"));
    // The urgent total counts the single urgent line and its 10 sheets.
    QVERIFY(urgent.endsWith(
        QStringLiteral("<tr><td align=\"center\">总计</td><td colspan=\"11\" align=\"center\">"
                       "产品总数:1件, 选中总张数共10张</td></tr></table><BR>")));

    const QString normal = between(html, "普通件：", "</table><BR>");
    QVERIFY(
        normal.startsWith(QStringLiteral("普通件：选片次:1/2&nbsp;&nbsp;选片师:李选片&nbsp;&nbsp;2024-06-20 "
                                         "下午取件&nbsp;</font></td></tr>")));
    // Other types show no counts; an unknown id and an urgent line give no row.
    QVERIFY(normal.contains(QStringLiteral("<td align=\"left\">相册</td><td></td><td></td><td></td>"
                                           "<td align=\"center\"><span class=\"style2\">1</span></td>")));
    QVERIFY(!normal.contains("加急相册"));
    // 10 + 5 sheets of type 33; "页" is no number; the other type adds none.
    QVERIFY(normal.endsWith(QStringLiteral("产品总数:4件, 选中总张数共15张</td></tr></table><BR>")));
    // The 指定制作 heading appears once, not once per table.
    QCOMPARE(html.count("<p><span class=\"style2\">指定制作</span></p>"), 1);
}

void TestProductionSheetPage::untouchedServiceTimeAndSecondVisit()
{
    ProductData::m_printProducts = { line("1", "0", "相册", "33", "3") };
    // The second line is an unflagged type-12 line, listed only as urgent goods.
    Product urgentOnly = line("2", "0", "相框", "12", "");
    // Two entries; the first, with visit "0", lists "2" as urgent.
    m_fields.servicetime = { serviceTime({ "2" }, {}, "0"), serviceTime({}, { "1" }, "3") };
    m_fields.count_order_sample_infoservicetimes = "2";
    ProductData::m_printProducts << urgentOnly;
    const QString html = build();
    // The urgent table keeps its frame when no line is urgent.
    QVERIFY(html.contains(QStringLiteral("加急件：未操作产品取件&nbsp;")));
    QVERIFY(html.contains(QStringLiteral("产品总数:0件, 选中总张数共0张")));
    QVERIFY(html.contains(QStringLiteral("普通件：选片次:2/2&nbsp;&nbsp;选片师:李选片")));
    QCOMPARE(html.count("普通件："), 1);
}

void TestProductionSheetPage::subItemsCompleted()
{
    // A type-12 package with two sub-items. m_products holds a completed copy of the first
    // sub-item with two photos and 6 sheets, while m_printProducts still holds the package and the
    // original sub-item with 4.
    Product package = line("10", "0", "全家福套餐", "12", "");
    Product childA = line("11", "0", "子相册", "33", "4");
    Product childB = line("12", "0", "子相框", "12", "");
    childA.isChild = childB.isChild = true;
    package.childProducts = { childA, childB };
    Product completedA = childA;
    completedA.picpath = QStringList { "成品/x.jpg", "成品/y.JPG" };
    completedA.goodpagenumber = "6";
    ProductData::m_products = { package, completedA, childB };
    ProductData::m_printProducts = { package, childA };
    m_fields.servicetime = { serviceTime({}, { "10", "11" }) };
    const QString html = build();
    const QString normal = between(html, "普通件：", "</table><BR>");
    // Two sub-item rows and one photo row for the sub-item with photos.
    QVERIFY(normal.contains(QStringLiteral("<tr><td rowspan=\"3\" style=\"height: 0px \"></td>"
                                           "<td align=\"left\"><span class=\"style2\">子相册</span></td>")));
    QCOMPARE(normal.count("<td colspan=\"10\">"), 1);
    // The sub-item listed on its own gets no row of its own; its sheets count once, completed.
    QVERIFY(normal.endsWith(QStringLiteral("产品总数:1件, 选中总张数共6张</td></tr></table><BR>")));
}

void TestProductionSheetPage::photoCells_data()
{
    QTest::addColumn<bool>("printThumbnails");
    QTest::addColumn<bool>("lineThumbnail");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("emptyCells");
    QTest::addColumn<bool>("nameList");
    // Pictures show only when both the sheet and the line ask for thumbnails. With sheet
    // thumbnails off, the photos become a name list with ".JPG" written as ".jpg". With line
    // thumbnails off, the 7 photos become empty cells.
    QTest::newRow("pictures") << true << true << 7 << 0 << false;
    QTest::newRow("names") << false << true << 0 << 0 << true;
    QTest::newRow("empty cells") << true << false << 0 << 7 << false;
}

void TestProductionSheetPage::photoCells()
{
    QFETCH(bool, printThumbnails);
    QFETCH(bool, lineThumbnail);
    QFETCH(int, pictures);
    QFETCH(int, emptyCells);
    QFETCH(bool, nameList);
    QStringList photos;
    for (int i = 1; i <= 7; ++i)
        photos << QStringLiteral("成品/IMG_%1.JPG").arg(i);
    Product album = line("1", "0", "相册", "33", "1", photos);
    album.isThumbnail = lineThumbnail;
    ProductData::m_printProducts = { album };
    m_fields.servicetime = { serviceTime({}, { "1" }) };
    m_fields.isPrintThumbnails = printThumbnails;
    // The end marker is the table's close followed by " &nbsp; ", not "</table><BR>".
    const QString table = between(build(), "普通件：", "</table> &nbsp; ");
    QCOMPARE(table.count("<img "), pictures);
    QCOMPARE(table.count("<td width=\"5%\" class=\"style3\"></td>"), emptyCells);
    QCOMPARE(
        table.contains(QStringLiteral("<td align=\"left\">IMG_1.jpg IMG_2.jpg IMG_3.jpg IMG_4.jpg IMG_5.jpg "
                                      "IMG_6.jpg IMG_7.jpg</td>")),
        nameList);
    // Seven cells take two rows.
    if (pictures || emptyCells)
        QCOMPARE(table.count("<tr bgcolor=\"#FFFFFF\">"), 2);
}

void TestProductionSheetPage::thumbnailSizing()
{
    // wide.jpg is 88 by 50 and narrow.jpg 66 by 50, both written to the sheet folder root.
    for (const auto &size : { qMakePair(QString("wide.jpg"), 88), qMakePair(QString("narrow.jpg"), 66) }) {
        QImage picture(size.second, 50, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(m_folder + size.first));
    }
    Product album
        = line("1", "0", "相册", "33", "1", { "成品/wide.jpg", "成品/narrow.jpg", "成品/missing.jpg" });
    album.isThumbnail = true;
    ProductData::m_printProducts = { album };
    m_fields.servicetime = { serviceTime({}, { "1" }) };
    const QString html = build();
    // The wider picture is limited by width 83, the narrower and the missing one by height 83.
    QVERIFY(html.contains(SheetHtml::pictureUrl(m_folder + "wide.jpg") + "\" width=\"83\">"));
    QVERIFY(html.contains(SheetHtml::pictureUrl(m_folder + "narrow.jpg") + "\" height=\"83\">"));
    QVERIFY(html.contains(SheetHtml::pictureUrl(m_folder + "missing.jpg") + "\" height=\"83\">"));
}

void TestProductionSheetPage::textsAreEscaped()
{
    m_fields.wname = QStringLiteral("<script>alert('x')</script>");
    m_fields.shopname = QStringLiteral("A&B影楼");
    m_fields.consumption_statement = QStringLiteral("第一行\n<i>第二行</i>");
    // allreq is escaped by SheetHtml::text before it is set, and the check expects it once
    // escaped, so the page takes it as given.
    m_fields.allreq = SheetHtml::text(QStringLiteral("整体<调色>\n偏暖"));
    Product album = line("1", "0", "<b>相册</b> & 相框", "33", "1");
    album.descr = "\"加厚\"";
    ProductData::m_printProducts = { album };
    m_fields.servicetime = { serviceTime({}, { "1" }) };
    const QString html = build();
    QVERIFY(!html.contains("<script>"));
    const QString woman = SheetHtml::unbroken("女士:") + "&nbsp;&nbsp;&nbsp;&#8203;";
    // Either escaping of the apostrophe is accepted; what matters is that the tags arrive as text.
    QVERIFY(html.contains(woman + "&lt;script&gt;alert(&#x27;x&#x27;)&lt;/script&gt;")
        || html.contains(woman + "&lt;script&gt;alert('x')&lt;/script&gt;"));
    QVERIFY(html.contains("<span class=\"style1\">A&amp;B影楼</span>"));
    // A newline in the statement turns into <BR> after escaping.
    QVERIFY(html.contains("第一行<BR>&lt;i&gt;第二行&lt;/i&gt;&nbsp;"));
    QVERIFY(html.contains("整体&lt;调色&gt;<BR>偏暖&nbsp;"));
    QVERIFY(html.contains("<span class=\"style2\">&lt;b&gt;相册&lt;/b&gt; &amp; 相框</span>"));
    QVERIFY(html.contains("&quot;加厚&quot;"));
}

void TestProductionSheetPage::babyRowOnlyForPhotoType()
{
    m_fields.orderpayforkey = "XP100001";
    m_fields.servicetimes = "2";
    m_fields.count = "3";
    m_fields.bname = "小雨";
    Config::user_type = "1";
    // Labels and the order number never break inside; the line may break after a label's blanks.
    const QString orderNumber = SheetHtml::unbroken("XP100001(成长次:2/3)");
    // User type "1" shows 成长次 as servicetimes/count beside the number and adds the baby name cell.
    QVERIFY(build().contains(SheetHtml::unbroken("单号:") + "&nbsp;&nbsp;&nbsp;&#8203;" + orderNumber
        + "</div></td><td class=\"td_thin\" width=\"25%\"><div align=\"left\">"
        + SheetHtml::unbroken("宝宝姓名:") + "&nbsp;&nbsp;&nbsp;&#8203;小雨"));
    Config::user_type = "0";
    const QString html = build();
    // User type "0" gives one row spanning four columns, with no break point after the label.
    QVERIFY(html.contains("<tr><td class=\"td_thin\" colspan=\"4\" align=\"center\">单号:&nbsp;&nbsp;&nbsp;"
        + orderNumber + "</td></tr>"));
    QVERIFY(!html.contains("宝宝姓名"));
}

void TestProductionSheetPage::selectedPhotosAndQrCode()
{
    // Six finished photos, two of them with retouch notes, one of which needs escaping.
    const QList<Image> finished = { photo("1.jpg", "去眼袋"), photo("2.jpg", ""), photo("3.jpg", ""),
        photo("4.jpg", ""), photo("5.jpg", ""), photo("6.jpg", "<亮一点>") };
    QString html = build(finished);
    QVERIFY(html.contains("已选张数 （6张）&nbsp;"));
    // Six thumbnails with captions take two rows.
    QCOMPARE(between(html, "已选张数 （", "</table>").count("<tr bgcolor=\"#FFFFFF\">"), 2);
    QVERIFY(html.contains(
        "<img src=\"" + SheetHtml::pictureUrl(m_folder + "1.jpg") + "\"><br>1.jpg<BR>去眼袋&nbsp;"));
    QVERIFY(html.contains("6.jpg<BR>&lt;亮一点&gt;&nbsp;"));
    // With url_two_barpath empty the pay QR picture is left out and only the barcode shows.
    QVERIFY(!html.contains(SheetHtml::pictureUrl(m_fields.qrcodePath)));
    QVERIFY(html.contains(SheetHtml::pictureUrl(m_fields.barcodePath)));

    m_fields.isPrintThumbnails = false;
    html = build(finished);
    // With thumbnails off the finished area is a caption-only table after two line breaks.
    QVERIFY(html.contains("<BR><BR><p align=\"center\"><span class=\"style2\">已选张数"));
    QVERIFY(html.contains("<td align=\"center\">1.jpg<BR>去眼袋&nbsp;</td>"));

    m_fields.isPrintFinishedArea = false;
    // With the finished area off the selected-photo count is left out entirely.
    QVERIFY(!build(finished).contains("已选张数 （"));

    // Only a non-empty address matters here; the page builder puts the qrcodePath picture after
    // two breaks whether or not the address answers.
    Config::url_two_barpath = "http://127.0.0.1:1/pay.png";
    QVERIFY(build().contains(
        "<br><br><div align=\"center\"><img src=\"" + SheetHtml::pictureUrl(m_fields.qrcodePath)));
}

void TestProductionSheetPage::thumbnailsKeepTheirCaptionsOnTheirPage_data()
{
    QTest::addColumn<int>("goodsPhotos");
    QTest::addColumn<int>("finishedPhotos");
    // Counts that put a row of thumbnails across each page's foot somewhere on the sheet.
    for (int goods = 0; goods <= 40; goods += 5) {
        for (int finished : { 24, 37, 58 })
            QTest::addRow("%d goods photos, %d finished", goods, finished) << goods << finished;
    }
}

// Printed on A4 as the sheet window prints it, a thumbnail, its file name and its retouch note stay
// on one page; only whole rows go over to the next.
void TestProductionSheetPage::thumbnailsKeepTheirCaptionsOnTheirPage()
{
    QFETCH(int, goodsPhotos);
    QFETCH(int, finishedPhotos);
    QImage picture(88, 66, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList paths;
    QList<Image> finished;
    // One picture file per name up to the larger count serves both the line's photos and the
    // finished photos; every third finished photo (i % 3 == 0) gets a note, giving two-line
    // captions too.
    for (int i = 1; i <= qMax(goodsPhotos, finishedPhotos); ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(1000 + i);
        QVERIFY(picture.save(m_folder + name));
        if (i <= goodsPhotos)
            paths << QStringLiteral("成品/") + name;
        if (i <= finishedPhotos)
            finished << photo(name, i % 3 ? QString() : QStringLiteral("去眼袋"));
    }
    Product album = line("1", "0", "相册", "33", "1", paths);
    album.isThumbnail = true;
    ProductData::m_printProducts = { album };
    m_fields.servicetime = { serviceTime({}, { "1" }) };
    m_fields.isPrintThumbnails = true;

    // Screen resolution, PDF output and A4 as the sheet window prints them, so the page height and
    // breaks match a real print.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_sandbox.filePath(QStringLiteral("sheet.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QTextDocument document;
    SheetWindow::layOutForPrinter(&document, build(finished), &printer);
    const qreal pageHeight = document.pageSize().height();
    QVERIFY(document.pageCount() > 1);
    int thumbnails = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A thumbnail block holds an object replacement character for its picture and at least two
        // lines, picture and caption; other blocks are skipped.
        if (!block.text().contains(QChar::ObjectReplacementCharacter) || block.layout()->lineCount() < 2)
            continue;
        const QRectF place = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        const qreal top = place.top() + layout->lineAt(0).y();
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const qreal bottom = place.top() + last.y() + last.height();
        // The first and last line must fall on the same page. bottom - 1 lets a block that ends
        // exactly at a page's foot count on that page: with a page height of 1000, top 950 and
        // bottom 1000 both give page 0.
        QVERIFY2(int(top / pageHeight) == int((bottom - 1) / pageHeight),
            qPrintable(block.text().mid(1).simplified()));
        ++thumbnails;
    }
    // Every goods thumbnail and finished thumbnail must have been found and checked, so none
    // escaped the test by being skipped.
    QCOMPARE(thumbnails, goodsPhotos + finishedPhotos);
}

void TestProductionSheetPage::markPicturesKeepTheirTextsOnTheirPage_data()
{
    QTest::addColumn<int>("requirementLines");
    // Requirements long enough to put a row of marked photos across the first page's foot somewhere.
    for (int lines = 20; lines <= 60; lines += 2)
        QTest::addRow("%d requirement lines", lines) << lines;
}

// Printed on A4 as the sheet window prints it, a marked photo's picture and its mark texts, side by
// side in one row, start on the same page.
void TestProductionSheetPage::markPicturesKeepTheirTextsOnTheirPage()
{
    QFETCH(int, requirementLines);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Each picture goes to the marker folder, which the page reads, and to the sheet's marks
    // folder, which the HTML points at; each gets two marks.
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" }) {
        QVERIFY(picture.save(DirServer::getMarkerPath() + name));
        QVERIFY(picture.save(m_folder + "marks/" + name));
        m_fields.picMarks.append({ name, "1,2,3,4-0-1-#ff0000-瘦脸", "1,2,3,4-0-2-#ff0000-提亮" });
    }
    QStringList requirement;
    for (int i = 1; i <= requirementLines; ++i)
        requirement << QStringLiteral("第%1条要求").arg(i);
    // The lines are joined with <BR>, so each adds height and moves the marks table further down
    // the page.
    m_fields.allreq = requirement.join(QStringLiteral("<BR>"));

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_sandbox.filePath(QStringLiteral("sheet.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QTextDocument document;
    SheetWindow::layOutForPrinter(&document, build(), &printer);
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    const qreal pageHeight = document.pageSize().height();
    int pictures = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            // Only mark pictures, whose names lie in a /marks/ folder, are checked; the barcode
            // and other images are skipped.
            if (!format.isImageFormat() || !format.toImageFormat().name().contains(QStringLiteral("/marks/")))
                continue;
            // A picture that lets the text flow beside it is laid out as a frame of its own.
            const auto *frame = qobject_cast<QTextFrame *>(document.objectForFormat(format));
            QVERIFY(frame);
            const QRectF place = layout->frameBoundingRect(const_cast<QTextFrame *>(frame));
            const QTextCursor at(block);
            const QTextTableCell cell = at.currentTable()->cellAt(at);
            // The texts sit in the next column of the picture's row, and the page of their first
            // block's top is compared with the page of the picture frame's top.
            const QTextTableCell texts = at.currentTable()->cellAt(cell.row(), cell.column() + 1);
            const qreal textTop = layout->blockBoundingRect(texts.firstCursorPosition().block()).top();
            QVERIFY2(int(place.top() / pageHeight) == int(textTop / pageHeight),
                qPrintable(QStringLiteral("picture at %1, its texts at %2").arg(place.top()).arg(textTop)));
            ++pictures;
        }
    }
    // All five marked pictures must have been found as frames and checked.
    QCOMPARE(pictures, 5);
}

QTEST_MAIN(TestProductionSheetPage)
#include "tst_productionsheetpage.moc"
