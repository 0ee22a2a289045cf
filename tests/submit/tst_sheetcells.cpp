// The printed sheets laid out as the sheet windows print them (A4): no text runs over the border of
// its cell, labels and names stay whole, and a mark picture keeps its texts off its edge.

#include "core/config.h"
#include "core/dirserver.h"
#include "photos/productdata.h"
#include "submit/productionsheetpage.h"
#include "submit/sheetwindow.h"
#include "submit/thumbnailsheetpage.h"
#include "testutils.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

namespace
{
// The pages put U+2060 WORD JOINER, a zero-width character that forbids a line break, between
// characters. The helpers below allow for it when searching and strip it when reporting.
const QChar wordJoiner(0x2060);

// The need text becomes the photo's retouch note; thumbnailSheet gives one to its first photo
// only.
Image photo(QString name, const QString &need)
{
    Image image;
    image.Setpath(name);
    image.SetStrneed(need);
    return image;
}

// A cell's own left or right padding wins when its format sets one; otherwise the table-wide cell
// padding applies.
qreal cellPadding(const QTextTable *table, const QTextTableCell &cell, bool left)
{
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const int property = left ? QTextFormat::TableCellLeftPadding : QTextFormat::TableCellRightPadding;
    if (format.hasProperty(property))
        return left ? format.leftPadding() : format.rightPadding();
    return table->format().cellPadding();
}

// Where the text of a cell must end: its border less its padding, found from where the next cell's
// text begins (or from the table's right edge for the last column).
qreal contentRight(QTextDocument &document, QTextTable *table, const QTextTableCell &cell)
{
    const qreal border = table->format().border();
    // The next column is counted past this cell's span, so a merged cell is measured against the
    // cell after its last column.
    const int nextColumn = cell.column() + cell.columnSpan();
    if (nextColumn < table->columns()) {
        const QTextTableCell next = table->cellAt(cell.row(), nextColumn);
        const QRectF nextText
            = document.documentLayout()->blockBoundingRect(next.firstCursorPosition().block());
        // Steps back from the next cell's text over that cell's left padding, the shared border
        // and this cell's right padding. For example, with text at 200, paddings of 4 and a border
        // of 1, the limit is 200 - 4 - 1 - 4 = 191.
        return nextText.left() - cellPadding(table, next, true) - border - cellPadding(table, cell, false);
    }
    // The last column has no neighbour, so the limit comes from the table frame's right edge less
    // its right margin, the border and the cell's right padding.
    return document.documentLayout()->frameBoundingRect(table).right() - table->format().rightMargin()
        - border - cellPadding(table, cell, false);
}

// The lines of table cells that reach past the border of their cell.
QStringList overflowingLines(QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks outside any table are skipped; only cell text is checked.
        QTextTable *table = QTextCursor(block).currentTable();
        if (!table)
            continue;
        const qreal right = contentRight(document, table, table->cellAt(QTextCursor(block)));
        const QRectF place = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Word joiners are removed so that the failure message shows readable text.
            const QString text = block.text().mid(line.textStart(), line.textLength()).remove(wordJoiner);
            // line.x() is measured from the block, so the block's left is added. Blank lines are
            // ignored, and half a unit is allowed for rounding in the layout.
            if (!text.trimmed().isEmpty() && place.left() + line.x() + line.naturalTextWidth() > right + 0.5)
                lines << text;
        }
    }
    return lines;
}

// Where the text lies in the document: its block and its first and last positions in the block,
// the word joiners of the page between its characters allowed.
bool find(QTextDocument &document, const QString &piece, QTextBlock *found, int *first, int *last)
{
    // Each character is escaped and followed by an optional word joiner, so a piece matches
    // however the page split it with joiners.
    QString pattern;
    for (const QChar c : piece)
        pattern += QRegularExpression::escape(QString(c)) + wordJoiner + QLatin1Char('?');
    const QRegularExpression expression(pattern);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRegularExpressionMatch match = expression.match(block.text());
        // Only the first block that matches is used; a piece that occurs twice is located by its
        // first occurrence.
        if (match.hasMatch()) {
            *found = block;
            *first = match.capturedStart();
            *last = match.capturedEnd() - 1;
            return true;
        }
    }
    return false;
}

// The lines the text is laid out on; 0 when it is not on the page.
int linesOf(QTextDocument &document, const QString &piece)
{
    QTextBlock block;
    int first = 0;
    int last = 0;
    // Returning 0 makes a missing piece fail the tests' check for exactly one line, just as a
    // wrapped piece does.
    if (!find(document, piece, &block, &first, &last))
        return 0;
    const QTextLayout *layout = block.layout();
    return layout->lineForTextPosition(last).lineNumber() - layout->lineForTextPosition(first).lineNumber()
        + 1;
}
} // namespace

class TestSheetCells : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void productionSheet_data();
    void productionSheet();
    void thumbnailSheet_data();
    void thumbnailSheet();
    void markTextsKeepOffTheirPicture();

private:
    void layOut(QTextDocument *document, const QString &html);
    ProductionSheetFields demoProductionFields() const;
    ThumbnailSheetFields demoThumbnailFields() const;

    TestSandbox m_sandbox;
    // The sheet folder inside the sandbox; the pages are built against it and look for marks/ and
    // barcode files under it.
    QString m_folder;
};

// Runs before each test, so every layout starts from the same Config names, folders and empty
// product lists.
void TestSheetCells::init()
{
    m_folder = m_sandbox.filePath(QStringLiteral("sheet/"));
    QDir().mkpath(m_folder + QStringLiteral("marks"));
    DirServer::setOrderPath(m_sandbox.filePath(QStringLiteral("order/")));
    // The marker folder lies under the order path set just above, so it is made after that path
    // and inside the sandbox.
    QDir().mkpath(DirServer::getMarkerPath());
    Config::user_type = QStringLiteral("1");
    Config::url_two_barpath.clear();
    Config::order_tiaose = QStringLiteral("孙调色");
    Config::order_chuxiu = QStringLiteral("郑初修");
    Config::order_jingxiu = QStringLiteral("吴精修");
    Config::order_sheji = QStringLiteral("冯设计");
    Config::order_cameraman = QStringLiteral("刘摄影");
    Config::order_dresser = QStringLiteral("周化妆");
    // The product lists are static and are cleared so that no goods rows are added to the sheets.
    ProductData::m_printProducts.clear();
    ProductData::m_products.clear();
}

void TestSheetCells::cleanup()
{
    // DirServer keeps the order path statically; resetting it stops the path pointing into the
    // sandbox after the test.
    DirServer::setOrderPath(QString());
}

void TestSheetCells::layOut(QTextDocument *document, const QString &html)
{
    // A PDF printer on an A4 page at screen resolution gives the page size the sheet windows print
    // with, without a real printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_sandbox.filePath(QStringLiteral("sheet.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    SheetWindow::layOutForPrinter(document, html, &printer);
    // Asking for the document size makes the layout finish, so the block rectangles and line
    // positions read later are filled in.
    document->documentLayout()->documentSize();
}

// The demo order as the submission window hands it to the production sheet.
ProductionSheetFields TestSheetCells::demoProductionFields() const
{
    ProductionSheetFields f;
    f.shopname = QStringLiteral("旗舰店");
    f.orderpayforkey = QStringLiteral("XP100001");
    f.servicetimes = QStringLiteral("1");
    f.count = QStringLiteral("2");
    f.bname = QStringLiteral("张可欣");
    f.bsex = QStringLiteral("女");
    f.birthday = QStringLiteral("2019-05-12");
    f.mname = QStringLiteral("张浩然");
    f.mphone = QStringLiteral("13900104729");
    f.wname = QStringLiteral("林雨桐");
    f.wphone = QStringLiteral("13800007919");
    f.s2_name = QStringLiteral("婚纱豪华套系A");
    f.mssid = QStringLiteral("旗舰店");
    f.servershopid = QStringLiteral("旗舰店");
    f.booktime = QStringLiteral("2026-11-15 10:30");
    f.photodate = QStringLiteral("2026-12-05");
    f.selectphotodate = QStringLiteral("2026-12-15 11:00-13:00");
    f.checktruing = QStringLiteral("2026-12-20 下午    看精修方式:到店看");
    f.comparedate = QStringLiteral("2026-12-18 下午");
    f.booksuccess = QStringLiteral("陈门市");
    f.wxname = QStringLiteral("小红书网销");
    f.selectphoto = QStringLiteral("秦选片");
    f.mmail = QStringLiteral("zhanghr@example.cn");
    f.wmail = QStringLiteral("linyutong@example.cn");
    f.order_price = QStringLiteral("12999");
    f.totaltwosales = QStringLiteral("1580.50");
    f.dept = QStringLiteral("1080.50");
    f.pay_type = QStringLiteral("支付宝");
    f.getphotodate_html = QStringLiteral("2026-12-29 上午");
    f.consumption_statement = QStringLiteral("二销：加购精修10张（每张80元），合计1580.50元。");
    f.barcodePath = m_folder + QStringLiteral("qrcode//1.jpg");
    // The mark test looks for the numbered texts of the first picture's marks on the page.
    f.picMarks
        = { { QStringLiteral("IMG_1001.jpg"), QStringLiteral("430,250,160,80-0-1-#ff0000-皮肤提亮，去除痘印"),
                QStringLiteral("380,520,140,95-1-4-#0000ff-背景杂物去除") },
              { QStringLiteral("IMG_1006.jpg"), QStringLiteral("100,100,80,80-0-1-#ffa500-去除路人") } };
    return f;
}

ThumbnailSheetFields TestSheetCells::demoThumbnailFields() const
{
    ThumbnailSheetFields f;
    f.shopname = QStringLiteral("旗舰店");
    // The customer cell joins names, date and order number, so the "order number in the customer
    // cell" row tests the number inside this combined text.
    f.customer = ThumbnailSheetFields::customerCell(
        QStringLiteral("林雨桐-张浩然"), QStringLiteral("2026-12-05"), QStringLiteral("XP100001"));
    f.orderpayforkey = QStringLiteral("XP100001");
    f.servicetimes = QStringLiteral("1");
    f.phones = ThumbnailSheetFields::pairOf(QStringLiteral("13900104729"), QStringLiteral("13800007919"));
    f.s2_name = QStringLiteral("婚纱豪华套系A");
    f.booksuccess = QStringLiteral("陈门市");
    f.photoCounts = QStringLiteral("毛底12/成品36");
    f.orderprice = QStringLiteral("12999");
    f.selectphotoname = QStringLiteral("秦选片");
    f.photodate = QStringLiteral("2026-12-05");
    f.selectphotodate = QStringLiteral("2026-12-15");
    f.getphotodate_html = QStringLiteral("2026-12-29");
    f.comparedate = QStringLiteral("2026-12-18");
    f.twosales = QStringLiteral("1580.50");
    f.morephotonumber = QStringLiteral("10");
    f.activenumber = QStringLiteral("20");
    f.vipphotonumber = QStringLiteral("30");
    f.qq = QStringLiteral("10086123");
    f.wx = ThumbnailSheetFields::pairOf(QStringLiteral("zhr_1988"), QStringLiteral("lyt_wedding"));
    f.email = ThumbnailSheetFields::pairOf(
        QStringLiteral("zhanghr@example.cn"), QStringLiteral("linyutong@example.cn"));
    f.barcodePath = m_folder + QStringLiteral("barcode.jpg");
    return f;
}

void TestSheetCells::productionSheet_data()
{
    QTest::addColumn<QString>("whole");
    // Each row names text that must be laid out on exactly one line, with the page's word joiners
    // allowed between its characters.
    QTest::newRow("label glued to its value") << QStringLiteral("看精修方式:");
    QTest::newRow("label") << QStringLiteral("看精修日期:");
    QTest::newRow("order number") << QStringLiteral("XP100001(成长次:1/2)");
}

void TestSheetCells::productionSheet()
{
    QFETCH(QString, whole);
    QTextDocument document;
    layOut(&document, ProductionSheetPage(demoProductionFields(), m_folder, {}).build());
    const QStringList overflowing = overflowingLines(document);
    // Every overflowing line is listed in the failure message, not just the first one.
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QStringLiteral(" | "))));
    QCOMPARE(linesOf(document, whole), 1);
}

void TestSheetCells::thumbnailSheet_data()
{
    QTest::addColumn<QString>("whole");
    QTest::newRow("customer") << QStringLiteral("林雨桐");
    QTest::newRow("order number in the customer cell") << QStringLiteral("XP100001");
    QTest::newRow("package") << QStringLiteral("套系A");
    QTest::newRow("retouch note") << QStringLiteral("去除痘印");
    QTest::newRow("heading") << QStringLiteral("套系原有精修数");
}

void TestSheetCells::thumbnailSheet()
{
    QFETCH(QString, whole);
    // Twelve finished photos fill the sheet. Only the first carries the note that the "retouch
    // note" row looks for.
    QList<Image> finished;
    for (int i = 1; i <= 12; ++i)
        finished << photo(QStringLiteral("IMG_%1.jpg").arg(1000 + i),
            i == 1 ? QStringLiteral("皮肤提亮，去除痘印") : QString());
    QTextDocument document;
    layOut(&document, ThumbnailSheetPage::build(demoThumbnailFields(), m_folder, finished));
    const QStringList overflowing = overflowingLines(document);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QStringLiteral(" | "))));
    QCOMPARE(linesOf(document, whole), 1);
}

// The texts beside a mark picture begin clear of its right edge, as the page's margin asks.
void TestSheetCells::markTextsKeepOffTheirPicture()
{
    // The pictures are saved under the names picMarks uses, both in the marker folder and in the
    // sheet folder's marks/.
    QImage picture(1000, 667, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char *name : { "IMG_1001.jpg", "IMG_1006.jpg" }) {
        QVERIFY(picture.save(DirServer::getMarkerPath() + QLatin1String(name)));
        QVERIFY(picture.save(m_folder + QStringLiteral("marks/") + QLatin1String(name)));
    }
    QTextDocument document;
    layOut(&document, ProductionSheetPage(demoProductionFields(), m_folder, {}).build());
    for (const QString &text : { QStringLiteral("1. 皮肤提亮"), QStringLiteral("4. 背景杂物去除") }) {
        QTextBlock block;
        int first = 0;
        int last = 0;
        QVERIFY2(find(document, text, &block, &first, &last), qPrintable(text));
        // The picture is the first thing on the row before the texts, in its cell or the one before.
        QTextTable *table = QTextCursor(block).currentTable();
        const QTextTableCell cell = table->cellAt(QTextCursor(block));
        QTextBlock pictureBlock = cell.firstCursorPosition().block();
        // In a QTextDocument an inline image is the object replacement character. If the text's
        // cell does not start with one, the picture is looked for in the cell to its left.
        if (!pictureBlock.text().contains(QChar::ObjectReplacementCharacter) && cell.column() > 0)
            pictureBlock = table->cellAt(cell.row(), cell.column() - 1).firstCursorPosition().block();
        QVERIFY(pictureBlock.text().contains(QChar::ObjectReplacementCharacter));
        const QRectF pictureRect = document.documentLayout()->blockBoundingRect(pictureBlock);
        // The picture's right edge is taken as 150 units past its block's left. The text must then
        // begin at least 8 units beyond that edge.
        const qreal pictureRight = pictureRect.left() + 150;
        const QRectF textBlock = document.documentLayout()->blockBoundingRect(block);
        // The start of the line holding the text's first character is used as where the text
        // begins.
        const qreal textLeft = textBlock.left() + block.layout()->lineForTextPosition(first).x();
        QVERIFY2(textLeft >= pictureRight + 8,
            qPrintable(QStringLiteral("%1 begins at %2, the picture ends at %3")
                           .arg(text)
                           .arg(textLeft)
                           .arg(pictureRight)));
    }
}

QTEST_MAIN(TestSheetCells)
#include "tst_sheetcells.moc"
