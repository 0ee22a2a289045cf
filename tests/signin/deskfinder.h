#pragma once

#include "signin/searchorder.h"

#include <QApplication>
#include <QList>

// The order desks the windows under test opened, visible or not.
inline QList<SearchOrder *> openDesks()
{
    QList<SearchOrder *> desks;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *desk = qobject_cast<SearchOrder *>(window))
            desks.append(desk);
    }
    return desks;
}

inline void closeDesks()
{
    const QList<SearchOrder *> desks = openDesks();
    for (SearchOrder *desk : desks)
        delete desk;
}
