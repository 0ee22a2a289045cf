#pragma once

#include <QList>

class QTableView;
class QWidget;

// Sizes the system gives in pixels are least sizes, and no window opens larger than its screen.

// Column widths given in pixels are least widths: each column of `view` grows to show its heading and
// every cell whole (and shrinks back to its least width when its texts get shorter), and the table
// scrolls sideways where it is wider than its pane. The widths follow the model's changes.
void fitColumnsToTexts(QTableView *view, const QList<int> &leastWidths);

// The width that shows each of `view`'s columns whole, heading and texts, at least its least width
// (0 for a hidden column), whatever widths the columns have now.
QList<int> textFitWidths(const QTableView *view, const QList<int> &leastWidths);

// A studio laptop's screen, up to 1366 pixels wide. There the least widths of a window's table
// columns give way (letColumnsGiveWay) so that its tables show all their columns.
bool isSmallScreen(int screenWidth);

// Drops the least widths of `view`'s columns (set by fitColumnsToTexts): each column then takes what
// its heading and cells need.
void letColumnsGiveWay(QTableView *view);

// Most widths for `view`'s columns (set up by fitColumnsToTexts; 0: none): a longer text is cut short
// (its cells should carry it whole as their tool tip), a heading never.
void capColumnWidths(QTableView *view, const QList<int> &mostWidths);

// The width that shows all of `view`'s columns, at their present widths, without scrolling sideways.
int wholeTableWidth(const QTableView *view);

// Lowers `window`'s size to the room of the screen it opens on (its least size stays as it is), so
// that a window sized for a large screen opens whole on a small one.
void keepWithinScreen(QWidget *window);
