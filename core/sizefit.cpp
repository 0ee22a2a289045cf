/*
 * Fits table column widths to their texts. Per-view limits are kept as dynamic properties, so each
 * later refit reuses the least and most widths last set. fitColumnsToTexts stores least widths,
 * fits once, and installs a zero-interval single-shot timer that refits after model changes; the
 * timer is found again by object name, so each view gets only one. letColumnsGiveWay and
 * capColumnWidths change the stored limits and refit. Other helpers measure a table's full width
 * and shrink a window to its screen.
 */
#include "core/sizefit.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVariant>

namespace
{
const char leastWidthsProperty[] = "leastColumnWidths";
const char mostWidthsProperty[] = "mostColumnWidths";
const QString refitTimerName = QStringLiteral("columnFitTimer");
// Rows measured for a column: enough for any order's goods, bounded for a long list.
const int measuredRows = 500;

// The width that shows the column's heading and cells whole, at least `least`, at most `most` (0:
// no most) unless the heading needs more.
int textWidth(const QTableView *view, int column, int least, int most)
{
    const QAbstractItemModel *model = view->model();
    const int rows = qMin(model->rowCount(), measuredRows);
    const int heading = view->horizontalHeader()->sectionSizeHint(column);
    int width = qMax(least, heading);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, column);
        // Hidden rows and cells that show a widget are skipped. A visible grid line adds one pixel
        // to each cell's hint.
        if (!view->isRowHidden(row) && !view->indexWidget(index))
            width = qMax(width, view->sizeHintForIndex(index).width() + (view->showGrid() ? 1 : 0));
    }
    // Example: heading 60, cells 200 and most 120 give 120; heading 150 with most 120 gives 150,
    // so the heading keeps its full width.
    return most > 0 ? qMax(heading, qMin(width, most)) : width;
}

void fit(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QVariantList least = view->property(leastWidthsProperty).toList();
    const QVariantList most = view->property(mostWidthsProperty).toList();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        // A column past either stored list gets 0 from value(), which means no least width or no
        // most width.
        const int width = textWidth(view, column, least.value(column).toInt(), most.value(column).toInt());
        if (view->columnWidth(column) != width)
            view->setColumnWidth(column, width);
    }
}
} // namespace

void fitColumnsToTexts(QTableView *view, const QList<int> &leastWidths)
{
    QVariantList least;
    for (int width : leastWidths)
        least << width;
    view->setProperty(leastWidthsProperty, least);
    fit(view);
    QAbstractItemModel *model = view->model();
    // Without a model there is nothing to watch. An existing timer means the signals are already
    // connected, so a repeat call only updates the least widths.
    if (!model || view->findChild<QTimer *>(refitTimerName))
        return;
    // A reply fills a table cell by cell: one fit after the last of them, not one per cell.
    auto *timer = new QTimer(view);
    timer->setObjectName(refitTimerName);
    timer->setSingleShot(true);
    // With interval 0 the fit runs once control returns to the event loop. Restarting a
    // single-shot timer that is still pending folds many signals into one fit.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, view, [view] { fit(view); });
    const auto later = [timer] { timer->start(); };
    QObject::connect(model, &QAbstractItemModel::dataChanged, timer, later);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, timer, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, timer, later);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, timer, later);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, timer, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, timer, later);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, timer, later);
}

QList<int> textFitWidths(const QTableView *view, const QList<int> &leastWidths)
{
    QList<int> widths;
    if (!view->model())
        return widths;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        widths << (view->isColumnHidden(column) ? 0 : textWidth(view, column, leastWidths.value(column), 0));
    return widths;
}

bool isSmallScreen(int screenWidth)
{
    return screenWidth <= 1366;
}

void letColumnsGiveWay(QTableView *view)
{
    view->setProperty(leastWidthsProperty, QVariantList());
    fit(view);
}

void capColumnWidths(QTableView *view, const QList<int> &mostWidths)
{
    QVariantList most;
    for (int width : mostWidths)
        most << width;
    view->setProperty(mostWidthsProperty, most);
    fit(view);
}

int wholeTableWidth(const QTableView *view)
{
    // Counts the frame on both sides plus the vertical scroll bar's hint, whether or not the bar
    // is showing.
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    if (view->verticalHeader()->isVisible())
        width += view->verticalHeader()->sizeHint().width();
    for (int column = 0; column < view->horizontalHeader()->count(); ++column)
        width += view->isColumnHidden(column) ? 0 : view->columnWidth(column);
    return width;
}

void keepWithinScreen(QWidget *window)
{
    // Uses the screen under the window's centre, else the primary screen; with neither, the size
    // stays as it is.
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->resize(window->size().boundedTo(screen->availableGeometry().size()));
}
