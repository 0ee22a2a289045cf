/*
 * Checks that setScaledColumnWidths applies logical widths, scaled by Config::scaleDpi, to the
 * leading columns only and agrees with scaledPixels. Also checks that setReadOnly turns off
 * editing and sets the selection mode and behaviour from a TableSelection value.
 */
#include "core/config.h"
#include "core/tablesetup.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

class TestTableSetup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void scaledWidths_data();
    void scaledWidths();
    void readOnly_data();
    void readOnly();
};

void TestTableSetup::cleanup()
{
    // Config::scaleDpi is shared state, so resetting it keeps a scale set by one row from reaching
    // the next test.
    Config::scaleDpi = 1.0;
}

void TestTableSetup::scaledWidths_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("96 DPI") << 1.0 << QList<int> { 150, 50, 120, 40 } << QList<int> { 150, 50, 120, 40 };
    // Cut to whole pixels, never rounded up.
    QTest::newRow("120 DPI") << 1.25 << QList<int> { 150, 50, 121, 43 } << QList<int> { 187, 62, 151, 53 };
    // 1.5 times 201 is 301.5, which is cut to 301.
    QTest::newRow("144 DPI") << 1.5 << QList<int> { 60, 201 } << QList<int> { 90, 301 };
    // An empty list must leave every column as it was.
    QTest::newRow("no widths") << 2.0 << QList<int> {} << QList<int> {};
}

void TestTableSetup::scaledWidths()
{
    QFETCH(double, scale);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, shown);
    Config::scaleDpi = scale;
    QTableWidget table(2, 5);
    // Column 4 lies beyond every widths list, so its default width must survive the call.
    const int untouched = table.columnWidth(4);
    setScaledColumnWidths(&table, widths);
    // Walks only the listed columns. Each must equal scaledPixels of its logical width: for
    // example, 150 at 1.25 gives 187.5, cut to 187.
    for (int column = 0; column < shown.size(); ++column) {
        QCOMPARE(table.columnWidth(column), shown.at(column));
        QCOMPARE(scaledPixels(widths.at(column)), shown.at(column));
    }
    QCOMPARE(table.columnWidth(4), untouched);
}

void TestTableSetup::readOnly_data()
{
    // Enum values travel as int and are cast back, so no metatype needs declaring for them.
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("behaviour");
    QTest::newRow("nothing selectable") << int(TableSelection::None) << int(QAbstractItemView::NoSelection)
                                        << int(QAbstractItemView::SelectItems);
    QTest::newRow("one row") << int(TableSelection::OneRow) << int(QAbstractItemView::SingleSelection)
                             << int(QAbstractItemView::SelectRows);
}

void TestTableSetup::readOnly()
{
    QFETCH(int, selection);
    QFETCH(int, mode);
    QFETCH(int, behaviour);
    QTableView view;
    QStandardItemModel model(2, 2);
    view.setModel(&model);
    setReadOnly(&view, TableSelection(selection));
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(int(view.selectionMode()), mode);
    QCOMPARE(int(view.selectionBehavior()), behaviour);
}

QTEST_MAIN(TestTableSetup)
#include "tst_tablesetup.moc"
