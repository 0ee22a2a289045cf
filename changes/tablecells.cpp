#include "changes/tablecells.h"

#include "core/config.h"
#include "core/sizefit.h"

#include <QHeaderView>
#include <QTableWidget>

void setUpTable(QTableWidget *table, const QStringList &headings, const QList<int> &widths, int rows)
{
    table->setColumnCount(headings.size());
    table->setRowCount(rows);
    table->setHorizontalHeaderLabels(headings);
    table->horizontalHeader()->setVisible(true);
    QList<int> scaled;
    for (int width : widths)
        scaled << static_cast<int>(width * Config::scaleDpi);
    fitColumnsToTexts(table, scaled);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void fillRow(QTableWidget *table, int row, int firstColumn, const QStringList &texts, const QList<int> &plainColumns)
{
    for (int i = 0; i < texts.size(); ++i) {
        const int column = firstColumn + i;
        table->setItem(row, column,
            plainColumns.contains(column) ? new QTableWidgetItem(texts.at(i)) : centredItem(texts.at(i)));
    }
}
