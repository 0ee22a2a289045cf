#pragma once

#include <QList>

class QAbstractItemView;
class QTableView;

// Sizes of the windows are given for a 96-DPI screen: multiplied by Config::scaleDpi and cut to
// whole pixels.
int scaledPixels(int pixels);
QList<int> scaledPixels(const QList<int> &pixels);

// Column i is widths[i] pixels at the screen's scale; columns past the list keep their width.
void setScaledColumnWidths(QTableView *view, const QList<int> &widths);

enum class TableSelection {
    None,
    // One whole row at a time.
    OneRow,
};

// A table the user only reads: no cell can be edited, and only the given selection is possible.
void setReadOnly(QAbstractItemView *view, TableSelection selection);
