/*
 * Helpers that scale 96-DPI pixel sizes by Config::scaleDpi, and that set a table's column widths
 * and its read-only selection behaviour.
 */
#include "core/tablesetup.h"

#include "core/config.h"

#include <QTableView>

int scaledPixels(int pixels)
{
    // The cast truncates: at scale 1.25, 100 gives 125 and 101 gives 126 (from 126.25).
    return static_cast<int>(pixels * Config::scaleDpi);
}

QList<int> scaledPixels(const QList<int> &pixels)
{
    QList<int> scaled;
    scaled.reserve(pixels.size());
    for (int value : pixels)
        scaled.append(scaledPixels(value));
    return scaled;
}

void setScaledColumnWidths(QTableView *view, const QList<int> &widths)
{
    const QList<int> scaled = scaledPixels(widths);
    for (int column = 0; column < scaled.size(); ++column)
        view->setColumnWidth(column, scaled.at(column));
}

void setReadOnly(QAbstractItemView *view, TableSelection selection)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (selection == TableSelection::OneRow) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        // Any selection other than OneRow turns selection off entirely.
        view->setSelectionMode(QAbstractItemView::NoSelection);
    }
}
