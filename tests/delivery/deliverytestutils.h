#pragma once

#include "core/config.h"
#include "core/messagebox.h"
#include "holdingproxy.h"
#include "testutils.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <memory>

// The demo order of the stand-in, as the order desk leaves it in Config, with the order number
// and the signed-in employee the delivery posts carry. A name of its own: a second definition of
// the shared useDemoOrder() would leave the linker to pick one of the two.
inline void useDeliveryDemoOrder()
{
    useDemoOrder();
    Config::orderOneId = QStringLiteral("O20240001");
    Config::super_id = QStringLiteral("1");
    Config::manager_id = QStringLiteral("77");
}

// Chooses an item as the user does from the popup: the combo shows it and reports the activation.
// With a name listed twice, occurrence picks which of them.
inline bool choose(QComboBox *box, const QString &text, int occurrence = 0)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) != text || occurrence-- > 0)
            continue;
        box->setCurrentIndex(i);
        emit box->activated(i);
        emit box->textActivated(text);
        return true;
    }
    return false;
}

// The model of a delivery window's table.
inline QStandardItemModel *tableModel(QWidget *window)
{
    return qobject_cast<QStandardItemModel *>(
        window->findChild<QTableView *>(QStringLiteral("tableView"))->model());
}

// Clicks a cell of a delivery window's table as the user does; false when the cell is not in view.
inline bool clickCell(QWidget *window, int row, int column)
{
    auto *view = window->findChild<QTableView *>(QStringLiteral("tableView"));
    const QRect rect = view->visualRect(view->model()->index(row, column));
    if (!rect.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

// A stand-in of its own for each test, since posts change its addresses and goods, with a proxy
// in front that can hold answers; Config points at the stand-in and at the demo order.
struct StandinWithProxy {
    std::unique_ptr<StandinProcess> server;
    std::unique_ptr<HoldingProxy> proxy;

    bool start()
    {
        server = std::make_unique<StandinProcess>();
        if (!server->isRunning())
            return false;
        server->useForConfig();
        proxy = std::make_unique<HoldingProxy>(server->baseUrl());
        useDeliveryDemoOrder();
        return true;
    }
    void stop()
    {
        proxy.reset();
        server.reset();
    }
};
