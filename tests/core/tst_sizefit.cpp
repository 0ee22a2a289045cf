#include "core/sizefit.h"
#include "testutils.h"

#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// Pixel sizes are least sizes: columns grow to their headings and cells, windows stay on the screen.
class TestSizeFit : public QObject
{
    Q_OBJECT
private slots:
    void columnsKeepTheirLeastWidths();
    void columnsFollowTheirTexts();
    void wholeWidthShowsEveryColumn();
    void columnsGiveWayAndLongTextsStop();
    void windowsStayWithinTheScreen_data();
    void windowsStayWithinTheScreen();
};

namespace
{
const QString longName = QStringLiteral("选片产品--婚纱精修相册加厚水晶封面三十六寸(20)");

struct Table {
    Table()
    {
        model.setHorizontalHeaderLabels(
            { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("授权备注(对外)") });
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
    }
    void addRow(const QString &number, const QString &name)
    {
        model.appendRow({ new QStandardItem(number), new QStandardItem(name), new QStandardItem() });
    }
    QStandardItemModel model;
    QTableView view;
};
} // namespace

void TestSizeFit::columnsKeepTheirLeastWidths()
{
    Table table;
    fitColumnsToTexts(&table.view, { 60, 200, 150 });
    table.addRow(QStringLiteral("1"), QStringLiteral("相册"));
    QTest::qWait(0);
    QCOMPARE(table.view.columnWidth(0), 60);
    QCOMPARE(table.view.columnWidth(1), 200);
    QCOMPARE(table.view.columnWidth(2), 150);
}

// A number or a name wider than its column widens it, after the last cell of a fill; when the texts
// get short again the column goes back to its least width. The table scrolls instead of cutting.
void TestSizeFit::columnsFollowTheirTexts()
{
    Table table;
    fitColumnsToTexts(&table.view, { 20, 60, 30 });
    table.addRow(QStringLiteral("CP240502-1"), longName);
    QTRY_COMPARE(cutCells(&table.view), QStringList());
    QCOMPARE(cutTexts(&table.view), QStringList());
    QVERIFY(table.view.columnWidth(0) > 20);
    QVERIFY(table.view.columnWidth(1) > 200);
    QVERIFY(table.view.columnWidth(2) >= table.view.horizontalHeader()->sectionSizeHint(2));

    table.model.item(0, 1)->setText(QStringLiteral("相册"));
    QTRY_COMPARE(table.view.columnWidth(1), 60);
    table.model.removeRows(0, 1);
    table.addRow(QStringLiteral("1"), QStringLiteral("相册"));
    QTRY_COMPARE(table.view.columnWidth(0), qMax(20, table.view.horizontalHeader()->sectionSizeHint(0)));
}

void TestSizeFit::wholeWidthShowsEveryColumn()
{
    Table table;
    fitColumnsToTexts(&table.view, { 80, 150, 100 });
    table.view.setMinimumWidth(wholeTableWidth(&table.view));
    table.view.resize(table.view.minimumWidth(), 200);
    for (int column = 0; column < 3; ++column) {
        const int right = table.view.columnViewportPosition(column) + table.view.columnWidth(column);
        QVERIFY2(right <= table.view.viewport()->width(), qPrintable(QString::number(column)));
    }
}

// Without least widths a column is as wide as its heading or its widest cell; a most width stops a
// long text there, never a heading.
void TestSizeFit::columnsGiveWayAndLongTextsStop()
{
    Table table;
    fitColumnsToTexts(&table.view, { 60, 200, 150 });
    table.addRow(QStringLiteral("1"), longName);
    letColumnsGiveWay(&table.view);
    QHeaderView *header = table.view.horizontalHeader();
    QCOMPARE(table.view.columnWidth(0), header->sectionSizeHint(0));
    QCOMPARE(table.view.columnWidth(1), table.view.sizeHintForIndex(table.model.index(0, 1)).width() + 1);
    QCOMPARE(table.view.columnWidth(2), header->sectionSizeHint(2));
    capColumnWidths(&table.view, { 0, 100, 10 });
    QCOMPARE(table.view.columnWidth(1), 100);
    QCOMPARE(table.view.columnWidth(2), header->sectionSizeHint(2));
    table.addRow(QStringLiteral("1234567890123456"), QStringLiteral("相册"));
    QTest::qWait(0);
    QCOMPARE(table.view.columnWidth(0), table.view.sizeHintForIndex(table.model.index(1, 0)).width() + 1);
    QCOMPARE(table.view.columnWidth(1), 100);
    capColumnWidths(&table.view, {});
    QCOMPARE(table.view.columnWidth(1), table.view.sizeHintForIndex(table.model.index(0, 1)).width() + 1);
    QVERIFY(isSmallScreen(1280));
    QVERIFY(isSmallScreen(1366));
    QVERIFY(!isSmallScreen(1920));
}

void TestSizeFit::windowsStayWithinTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("least");
    QTest::newRow("larger than any screen") << QSize(20000, 15000) << QSize(100, 100);
    QTest::newRow("wider only") << QSize(20000, 200) << QSize(0, 0);
    QTest::newRow("small") << QSize(300, 200) << QSize(0, 0);
}

// A window sized for a large screen (the player's 1400 pixels, a form's 1300) opens within a small one;
// its least size is left as it is.
void TestSizeFit::windowsStayWithinTheScreen()
{
    QFETCH(QSize, size);
    QFETCH(QSize, least);
    QWidget window;
    window.setMinimumSize(least);
    window.resize(size);
    keepWithinScreen(&window);
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(window.size(), size.boundedTo(room));
    QCOMPARE(window.minimumSize(), least);
}

QTEST_MAIN(TestSizeFit)
#include "tst_sizefit.moc"
