#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QTableWidgetItem;

// Headings, widths (times the screen scale, cut to whole pixels; least widths, a column grows to its
// texts) and rows of a read-only table whose cells cannot be selected.
void setUpTable(QTableWidget *table, const QStringList &headings, const QList<int> &widths, int rows);
// A cell text centred both ways, as the tables of these windows show most of their cells.
QTableWidgetItem *centredItem(const QString &text);
// Sets the cells of one row from the first column on; the columns named in plainColumns keep the
// default alignment.
void fillRow(QTableWidget *table, int row, int firstColumn, const QStringList &texts,
    const QList<int> &plainColumns = {});
