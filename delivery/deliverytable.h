#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <utility>

class QStandardItem;
class QStandardItemModel;
class QTableView;

// A table column as the delivery windows define it: "title" (header text) and "width"
// (unscaled pixels, as decimal text).
using ColumnDefinitions = QList<QMap<QString, QString>>;

ColumnDefinitions columnDefinitions(std::initializer_list<std::pair<const char *, int>> titlesAndWidths);

// A read-only table choosing one whole row at a time, headed by the titles, each column
// Config::scaleDpi times its width.
void setUpTable(QTableView *view, QStandardItemModel *model, const ColumnDefinitions &columns);

// The title of a column; clicks are dispatched by it.
QString columnTitle(const ColumnDefinitions &columns, int column);

// A centred, empty cell showing a tick box the user cannot toggle: only the window changes it.
QStandardItem *markItem(bool checked);
