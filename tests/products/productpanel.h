#pragma once

#include "core/config.h"
#include "photos/productdata.h"
#include "products/productdlg.h"
#include "testutils.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

// What the product panel tests share: a fresh stand-in per test (posts change its goods), the demo
// order, a shown panel with its goods loaded, clicks on goods cells and the windows it opens.
namespace ProductPanel
{
// The demo order's goods rows, in table order.
enum DemoRow {
    AlbumRow = 0, // 7001, category 33, 20 photos, by express
    PackageRow = 1, // 7002, urgent package with two sub-items
    StandRow = 2, // 7021, sub-item
    PrintsRow = 3, // 7022, sub-item, three photos
    SentRow = 4, // 7003, gone to the factory
    SelectionRow = 5, // 7004, photo-selection product, category 33
    UsbRow = 6, // 7005, no photos
};
const int demoRows = 7;

inline void resetOrderState()
{
    useDemoOrder();
    Config::isPnumEdit = true;
    Config::isUpOss = false;
    Config::isShowThumbName = false;
    Config::manager_id = QStringLiteral("301");
    ProductData::m_products.clear();
    ProductData::m_printProducts.clear();
    ProductData::m_changedPhotos.clear();
    ProductData::all_product_requirement.clear();
}

// A fresh stand-in for one test (posts change its goods), with Config pointed at it and the demo
// order open; null when it did not start.
inline std::unique_ptr<StandinProcess> startedOrder()
{
    auto server = std::make_unique<StandinProcess>();
    if (!server->isRunning())
        return nullptr;
    server->useForConfig();
    resetOrderState();
    return server;
}

// A panel on screen whose goods have arrived.
inline std::unique_ptr<ProductDlg> loadedPanel()
{
    auto panel = std::make_unique<ProductDlg>(nullptr);
    panel->resize(2200, 900);
    panel->show();
    if (!QTest::qWaitFor([&] { return panel->model()->rowCount() == demoRows; }, 5000))
        qWarning("the demo goods did not arrive");
    return panel;
}

inline QTableView *goodsTable(ProductDlg &panel)
{
    return panel.findChild<QTableView *>(QStringLiteral("tableView"));
}

// A click as the user makes it; the single-click work runs before this returns.
inline void clickCell(ProductDlg &panel, int row, int column)
{
    QTableView *table = goodsTable(panel);
    const QModelIndex index = panel.model()->index(row, column);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
    QTest::qWait(20);
}

// The second click of a double click: its first click has done its work already.
inline void doubleClickCell(ProductDlg &panel, int row, int column)
{
    clickCell(panel, row, column);
    QTableView *table = goodsTable(panel);
    const QModelIndex index = panel.model()->index(row, column);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
    QTest::qWait(20);
}

template <class Window> QList<Window *> openWindows()
{
    QList<Window *> found;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget *widget : all) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            found.append(window);
    }
    return found;
}

template <class Window> void closeWindows()
{
    const QList<Window *> open = openWindows<Window>();
    for (Window *window : open)
        window->close();
    QTest::qWait(20);
}

// The actions ("a=" of the address) of the requests the panel sent, in the order it sent them,
// read from the client's request log while one of these lives: the requests travel on connections
// of their own, so the server may see them in any order.
class SentRequests
{
public:
    SentRequests()
    {
        actions().clear();
        previousFilter() = QLoggingCategory::installFilter(enableRequestLog);
        previousHandler = qInstallMessageHandler(note);
    }
    ~SentRequests()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter());
    }
    QStringList sent() const { return actions(); }

private:
    static QStringList &actions()
    {
        static QStringList list;
        return list;
    }
    static QLoggingCategory::CategoryFilter &previousFilter()
    {
        static QLoggingCategory::CategoryFilter filter = nullptr;
        return filter;
    }
    static void enableRequestLog(QLoggingCategory *category)
    {
        if (previousFilter())
            previousFilter()(category);
        if (qstrcmp(category->categoryName(), "xuanpian.net") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void note(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        static const QRegularExpression url(QStringLiteral("Url: .*[?&]a=(\\w+)"));
        const QRegularExpressionMatch match = url.match(message);
        if (match.hasMatch())
            actions().append(match.captured(1));
    }
    QtMessageHandler previousHandler = nullptr;
};

inline QStringList fieldNamesOf(const QList<QJsonObject> &records)
{
    return records.isEmpty() ? QStringList() : StandinProcess::fieldNames(records.first());
}
} // namespace ProductPanel
