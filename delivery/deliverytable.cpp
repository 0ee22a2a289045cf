/*
 * Builds the delivery windows' tables from a single list of column definitions: columnDefinitions
 * makes the list, setUpTable applies it to a view and model, and columnTitle reads titles back for
 * click dispatch.
 */
#include "delivery/deliverytable.h"

#include "core/sizefit.h"
#include "core/tablesetup.h"

#include <QHeaderView>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>

ColumnDefinitions columnDefinitions(std::initializer_list<std::pair<const char *, int>> titlesAndWidths)
{
    ColumnDefinitions columns;
    for (const auto &column : titlesAndWidths) {
        // Titles are read as UTF-8 so Chinese literals survive; widths are kept as decimal text,
        // e.g. 150 becomes "150".
        columns.append({ { QStringLiteral("title"), QString::fromUtf8(column.first) },
            { QStringLiteral("width"), QString::number(column.second) } });
    }
    return columns;
}

void setUpTable(QTableView *view, QStandardItemModel *model, const ColumnDefinitions &columns)
{
    view->setModel(model);
    setReadOnly(view, TableSelection::OneRow);
    QList<int> widths;
    for (int i = 0; i < columns.size(); ++i) {
        model->setHorizontalHeaderItem(i, new QStandardItem(columns.at(i).value(QStringLiteral("title"))));
        // A missing or non-numeric width reads as 0.
        widths.append(columns.at(i).value(QStringLiteral("width")).toInt());
    }
    fitColumnsToTexts(view, scaledPixels(widths));
}

QString columnTitle(const ColumnDefinitions &columns, int column)
{
    // A column out of range gives an empty map, so an empty title.
    return columns.value(column).value(QStringLiteral("title"));
}

QStandardItem *markItem(bool checked)
{
    auto *item = new QStandardItem(QString());
    item->setTextAlignment(Qt::AlignCenter);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}
