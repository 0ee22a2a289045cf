/*
 * Tests the HTML builders for the printed sheets: EmsChargePage::build for the express charge
 * form, ThumbnailSheetPage::build for the thumbnail sheet, the ThumbnailSheetFields string
 * helpers, and SheetHtml::unbroken. The builders are pure functions of a fields struct and a
 * product or image list, so the tests check the returned HTML for exact fragments, counts of
 * repeated markup and order of appearance. Two local factories make product lines and images with
 * values that are easy to search for. The last test lays the unbroken markup out in a
 * QTextDocument, to check how it wraps rather than how it is spelled.
 */
#include "core/config.h"
#include "submit/emschargepage.h"
#include "submit/sheethtml.h"
#include "submit/thumbnailsheetpage.h"
#include "testutils.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace
{
// Builds a line that is printed and sent by express. Its recipient name, phone and street each
// carry addressId, so a test can find each address group in the HTML by searching for that text.
// lines that share an addressId share one address.
Product expressLine(const QString &name, const QString &addressId, const QString &urgent = "0")
{
    Product line;
    line.goodname = name;
    line.goodtype = QStringLiteral("相册");
    line.goodtypeid = QStringLiteral("12");
    line.goodamount = QStringLiteral("1");
    line.goodpnumber = QStringLiteral("30");
    line.isurgent = urgent;
    line.isPrint = true;
    line.isems = true;
    line.orderaddress.id = addressId;
    line.orderaddress.name = QStringLiteral("收件人") + addressId;
    line.orderaddress.phone = QStringLiteral("1390000") + addressId;
    line.orderaddress.province = QStringLiteral("浙江省");
    line.orderaddress.city = QStringLiteral("杭州市");
    line.orderaddress.county = QStringLiteral("西湖区");
    line.orderaddress.address = QStringLiteral("文三路") + addressId + QStringLiteral("号");
    return line;
}

// Builds an image with only a path and an optional requirement note, the two fields the thumbnail
// page prints under each picture.
Image photo(QString name, const QString &need = QString())
{
    Image image;
    image.Setpath(name);
    image.SetStrneed(need);
    return image;
}
} // namespace

class TestSheetPages : public QObject
{
    Q_OBJECT
private slots:
    void expressGroupsByAddress();
    void expressLeavesOutOtherGoods();
    void expressDates_data();
    void expressDates();
    void expressEscapes();
    void thumbnailNames_data();
    void thumbnailNames();
    void thumbnailPairs();
    void thumbnailCustomerCell_data();
    void thumbnailCustomerCell();
    void thumbnailPhotoArea();
    void unbrokenOnPaper_data();
    void unbrokenOnPaper();
};

void TestSheetPages::expressGroupsByAddress()
{
    EmsChargeFields fields;
    fields.emsInfo.getgooddate = "2024-06-20";
    // Two lines share address 9001 with one line for 9002 between them, and one line has no
    // address id. This shows that groups form by id and not by adjacency, and that the line with
    // no address comes after the others.
    const QList<Product> lines = { expressLine("水晶相册", "9001"), expressLine("入户相框", "9002"),
        expressLine("台历", "9001"), expressLine("无地址的挂历", "") };
    const QString html = EmsChargePage::build(fields, lines);
    // Three express sections appear: 9001, 9002, and one for the line with an empty id.
    QCOMPARE(html.count("快递信息："), 3);
    const int first = html.indexOf("收件人9001");
    const int second = html.indexOf("收件人9002");
    QVERIFY(first > 0 && second > first);
    QVERIFY(html.indexOf("无地址的挂历") > second);
    // One contact row for both lines of 9001, numbered within their group.
    const QString group = html.mid(first, second - first);
    QVERIFY(group.contains("<tr><td align=\"center\">1</td><td align=\"left\">水晶相册</td>"));
    QVERIFY(group.contains("<tr><td align=\"center\">2</td><td align=\"left\">台历</td>"));
    QVERIFY(group.contains("产品总数:2件"));
    QVERIFY(group.contains(
        QStringLiteral("地址： <font color=\"#0000FF\">浙江省杭州市西湖区文三路9001号</font>")));
    // One break after the order row, one between each two groups.
    QCOMPARE(html.count("<BR>\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" "
                        "cellpadding=\"0\"><tr><td align=\"center\">"
                        "<table width=\"100%\" border=\"1\" align=\"center\" cellpadding=\"0\" "
                        "cellspacing=\"0\">\n<tr><td colspan"),
        3);
}

void TestSheetPages::expressLeavesOutOtherGoods()
{
    EmsChargeFields fields;
    Product notPrinted = expressLine("不打印", "1");
    notPrinted.isPrint = false;
    Product pickedUp = expressLine("自取", "1");
    pickedUp.isems = false;
    Product package = expressLine("套餐", "2");
    package.isexist = true;
    Product child = expressLine("子相册", "2");
    child.isChild = true;
    child.parent_goodname = "全家福";
    child.goodtypeid = "33";
    const QString html = EmsChargePage::build(fields, { notPrinted, pickedUp, package, child });
    QVERIFY(!html.contains("不打印"));
    QVERIFY(!html.contains("自取"));
    QVERIFY(!html.contains(">套餐<"));
    // A child line is labelled parent name, a dash, then its own name.
    QVERIFY(html.contains(
        "<td align=\"left\">全家福-子相册</td><td align=\"left\">相册</td><td align=\"center\">1</td>"
        "<td align=\"center\">30</td>"));
    // The package counts though it has no row.
    QVERIFY(html.contains("产品总数:2件"));
    // With no lines the form still ends in the blank charge total, but it has no express section.
    QVERIFY(EmsChargePage::build(fields, {}).contains("费用合计：________________"));
    QVERIFY(!EmsChargePage::build(fields, {}).contains("快递信息："));
}

void TestSheetPages::expressDates_data()
{
    QTest::addColumn<QString>("pickup");
    QTest::addColumn<QString>("urgentDate");
    QTest::addColumn<QString>("pickupCell");
    QTest::addColumn<QString>("urgentCell");
    QTest::newRow("both")
        << "2024-06-20"
        << "2024-06-01"
        << "普通件：2024-06-20取件</font>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"#DC143C\">"
           "加急件：2024-06-01取件</font>&nbsp;</td>"
        << "<font color=\"#DC143C\">2024-06-01</font>";
    // The epoch date counts as no pickup date: the ordinary pickup text is left empty, and the
    // date cell in the line rows is not written at all.
    QTest::newRow("no date") << "1970-01-01"
                             << ""
                             << "普通件：</font>&nbsp;</td>"
                             << "<td align=\"center\" class=\"style2\"><font color=\"#DC143C\"></font></td>";
}

void TestSheetPages::expressDates()
{
    QFETCH(QString, pickup);
    QFETCH(QString, urgentDate);
    QFETCH(QString, pickupCell);
    QFETCH(QString, urgentCell);
    EmsChargeFields fields;
    fields.emsInfo.getgooddate = pickup;
    fields.urgentdate = urgentDate;
    const QString html
        = EmsChargePage::build(fields, { expressLine("普通", "1"), expressLine("加急", "1", "1") });
    QVERIFY(html.contains(pickupCell));
    QVERIFY(html.contains(urgentCell));
    // The row's pickup date cell is present exactly when the pickup date is a real one and not the
    // epoch.
    QCOMPARE(html.contains("<td align=\"center\">" + pickup + "</td>"), pickup != "1970-01-01");
}

void TestSheetPages::expressEscapes()
{
    EmsChargeFields fields;
    // Every text field, line name and address is HTML-escaped, and a newline in the express note
    // turns into a <BR>.
    fields.selectername = "<script>x</script>";
    fields.emsdescr = "A&B\n第二行";
    fields.emsInfo.name = "王<丽> / 李&强";
    Product line = expressLine("<b>相册</b>", "1");
    line.orderaddress.address = "<img src=x>";
    const QString html = EmsChargePage::build(fields, { line });
    QVERIFY(!html.contains("<script>"));
    QVERIFY(!html.contains("<img src=x>"));
    QVERIFY(!html.contains("<b>相册"));
    QVERIFY(html.contains("选片师姓名：&lt;script&gt;x&lt;/script&gt;"));
    QVERIFY(html.contains("A&amp;B<BR>第二行"));
    QVERIFY(html.contains("王&lt;丽&gt; / 李&amp;强"));
}

void TestSheetPages::thumbnailNames_data()
{
    QTest::addColumn<QString>("baby");
    QTest::addColumn<QString>("mother");
    QTest::addColumn<QString>("father");
    QTest::addColumn<QString>("names");
    QTest::newRow("all") << "小雨"
                         << "王丽"
                         << "李强"
                         << "小雨-王丽-李强";
    QTest::newRow("parents") << ""
                             << "王丽"
                             << "李强"
                             << "王丽-李强";
    QTest::newRow("baby only") << "小雨"
                               << ""
                               << ""
                               << "小雨";
    QTest::newRow("baby and father") << "小雨"
                                     << ""
                                     << "李强"
                                     << "小雨-李强";
    // The names are joined with '-' in the order baby, mother, father, and empty names are skipped
    // along with their dash.
    QTest::newRow("none") << ""
                          << ""
                          << ""
                          << "";
}

void TestSheetPages::thumbnailNames()
{
    QFETCH(QString, baby);
    QFETCH(QString, mother);
    QFETCH(QString, father);
    QFETCH(QString, names);
    QCOMPARE(ThumbnailSheetFields::joinedNames(baby, mother, father), names);
}

void TestSheetPages::thumbnailPairs()
{
    QCOMPARE(ThumbnailSheetFields::pairOf("138", "139"), QString("138\n139"));
    // pairOf joins two values with a newline and drops an empty side with no stray newline.
    QCOMPARE(ThumbnailSheetFields::pairOf("", "139"), QString("139"));
    QCOMPARE(ThumbnailSheetFields::pairOf("138", ""), QString("138"));
    ThumbnailSheetFields fields;
    fields.phones = ThumbnailSheetFields::pairOf("138<1>", "139");
    // The phones cell holds exactly what SheetHtml::unbroken gives for the joined pair, with
    // nothing added around it.
    QVERIFY(ThumbnailSheetPage::build(fields, "/tmp/x/", {})
                .contains("<td align=\"center\" class=\"td_thin\">" + SheetHtml::unbroken("138<1>\n139")
                    + "</td>"));
}

void TestSheetPages::thumbnailCustomerCell_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("cell");
    QTest::newRow("date") << "2024-06-09"
                          << "王丽\n609XP1";
    QTest::newRow("october") << "2024-10-21"
                             << "王丽\n1021XP1";
    // A date with no day gives only the month without its leading zero, here 6.
    QTest::newRow("no day") << "2024-06"
                            << "王丽\n6XP1";
    // With no date the order key follows the newline directly.
    QTest::newRow("no date") << ""
                             << "王丽\nXP1";
}

void TestSheetPages::thumbnailCustomerCell()
{
    QFETCH(QString, date);
    QFETCH(QString, cell);
    QCOMPARE(ThumbnailSheetFields::customerCell("王丽", date, "XP1"), cell);
}

void TestSheetPages::thumbnailPhotoArea()
{
    ThumbnailSheetFields fields;
    fields.shopname = "A&B";
    const QList<Image> seven = { photo("1.jpg", "<瘦脸>"), photo("2.jpg"), photo("3.jpg"), photo("4.jpg"),
        photo("5.jpg"), photo("6.jpg"), photo("7.jpg") };
    QString html = ThumbnailSheetPage::build(fields, "/tmp/sheet/", seven);
    QVERIFY(html.contains("<span class=\"style1\">A&amp;B</span>"));
    QVERIFY(html.contains("成品相册 （7张）&nbsp;"));
    // Seven pictures fill two rows of the picture table.
    QCOMPARE(html.count("<tr bgcolor=\"#FFFFFF\"><td><div"), 2);
    // Each picture cell shows the picture through SheetHtml::pictureUrl of the folder plus file
    // name, then the file name, then the escaped requirement note.
    QVERIFY(html.contains(
        "<img src=\"" + SheetHtml::pictureUrl("/tmp/sheet/1.jpg") + "\"><br>1.jpg<BR>&lt;瘦脸&gt;&nbsp;"));
    QVERIFY(html.contains("<BR><p align=\"center\"><span class=\"style2\">成品相册"));
    fields.isPrintThumbnails = false;
    html = ThumbnailSheetPage::build(fields, "/tmp/sheet/", seven);
    // Without thumbnails the finished-album heading is preceded by two breaks instead of one, and
    // no picture paths are printed.
    QVERIFY(html.contains("<BR><BR><p align=\"center\"><span class=\"style2\">成品相册"));
    QVERIFY(!html.contains("/tmp/sheet/1.jpg"));
    QVERIFY(ThumbnailSheetPage::build(fields, "/tmp/sheet/", {}).contains("成品相册 （0张）"));
    fields.isPrintFinishedArea = false;
    // Clearing isPrintFinishedArea drops the heading and its count completely.
    QVERIFY(!ThumbnailSheetPage::build(fields, "/tmp/sheet/", seven).contains("成品相册"));
}

void TestSheetPages::unbrokenOnPaper_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("label") << QStringLiteral("宝宝生日:");
    QTest::newRow("signature") << QStringLiteral("客人确认签名：___________");
    QTest::newRow("order number") << QStringLiteral("XP100001(成长次:1/2)");
    QTest::newRow("two phone numbers") << QStringLiteral("13900104729\n13800007919");
}

// Laid out as the printed sheet is, in a column far too narrow for it, an unbroken value keeps each of
// its lines on one line and reads as it was given.
void TestSheetPages::unbrokenOnPaper()
{
    QFETCH(QString, value);
    QTextDocument document;
    QTextOption wrapping = document.defaultTextOption();
    // Word wrapping is turned on explicitly, so any line that stays whole does so because of the
    // markup and not because wrapping is off.
    wrapping.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrapping);
    document.setHtml(SheetHtml::unbroken(value));
    // A 20-pixel width is narrower than any of the values, so every break opportunity the markup
    // leaves would be used.
    document.setTextWidth(20);
    // Asking for the size forces layout, so lineCount below counts laid-out lines.
    document.documentLayout()->documentSize();
    QString shown;
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        shown += block.text();
        lines += block.layout()->lineCount();
    }
    // Removes the U+2060 word joiners that unbroken places between characters, and maps the line
    // separators from its <br> back to '\n', so the text can be compared with the input.
    shown.remove(QChar(0x2060));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QCOMPARE(shown, value);
    // Each given line takes exactly one laid-out line: for example, two phone numbers joined by
    // one newline give two lines.
    QCOMPARE(lines, value.count(QLatin1Char('\n')) + 1);
}

QTEST_MAIN(TestSheetPages)
#include "tst_sheetpages.moc"
