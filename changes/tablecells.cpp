/*
 * Gives the change windows' tables one setup: headings, scaled least widths, a fixed row count and
 * read-only cells, then fills rows with centred items unless a column is asked to stay plain.
 */
#include "changes/tablecells.h"

#include "core/sizefit.h"
#include "core/tablesetup.h"

#include <QHeaderView>
#include <QTableWidget>

void setUpTable(QTableWidget *table, const QStringList &headings, const QList<int> &widths, int rows)
{
    table->setColumnCount(headings.size());
    table->setRowCount(rows);
    table->setHorizontalHeaderLabels(headings);
    table->horizontalHeader()->setVisible(true);
    fitColumnsToTexts(table, scaledPixels(widths));
    setReadOnly(table, TableSelection::None);
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// plainColumns holds table column numbers, not indices into texts: with firstColumn 1 and
// plainColumns {2}, the second text keeps default alignment.
void fillRow(
    QTableWidget *table, int row, int firstColumn, const QStringList &texts, const QList<int> &plainColumns)
{
    for (int i = 0; i < texts.size(); ++i) {
        const int column = firstColumn + i;
        table->setItem(row, column,
            plainColumns.contains(column) ? new QTableWidgetItem(texts.at(i)) : centredItem(texts.at(i)));
    }
}
