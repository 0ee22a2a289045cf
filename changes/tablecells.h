#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QTableWidgetItem;

// A cell text centred both ways, as the tables of these windows show most of their cells.
QTableWidgetItem *centredItem(const QString &text);
// Sets the cells of one row from the first column on; the columns named in plainColumns keep the
// default alignment.
void fillRow(QTableWidget *table, int row, int firstColumn, const QStringList &texts,
    const QList<int> &plainColumns = {});
