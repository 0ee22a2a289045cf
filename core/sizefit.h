#pragma once

#include <QList>

class QTableView;
class QWidget;

// Sizes the system gives in pixels are least sizes, and no window opens larger than its screen.

// Column widths given in pixels are least widths: each column of `view` grows to show its heading and
// every cell whole (and shrinks back to its least width when its texts get shorter), and the table
// scrolls sideways where it is wider than its pane. The widths follow the model's changes.
void fitColumnsToTexts(QTableView *view, const QList<int> &leastWidths);

// The width that shows all of `view`'s columns, at their present widths, without scrolling sideways.
int wholeTableWidth(const QTableView *view);

// Lowers `window`'s size to the room of the screen it opens on (its least size stays as it is), so
// that a window sized for a large screen opens whole on a small one.
void keepWithinScreen(QWidget *window);
