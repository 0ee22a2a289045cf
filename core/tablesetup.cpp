#include "core/tablesetup.h"

#include "core/config.h"

#include <QTableView>

int scaledPixels(int pixels)
{
    return static_cast<int>(pixels * Config::scaleDpi);
}

void setScaledColumnWidths(QTableView *view, const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column)
        view->setColumnWidth(column, scaledPixels(widths.at(column)));
}

void setReadOnly(QAbstractItemView *view, TableSelection selection)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (selection == TableSelection::OneRow) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        view->setSelectionMode(QAbstractItemView::NoSelection);
    }
}
