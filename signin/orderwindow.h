#pragma once

#include "signin/order.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The selection window lives in a library above the order desk. Whoever links both tells the desk
// how to open it, so the two libraries never depend on each other both ways.
class OrderWindow
{
public:
    using Opener = std::function<void(const QList<order> &orderList, const QByteArray &lastQueryBody)>;

    static void setOpener(Opener opener);
    // Opens the window of the order now held in Config; false when nobody registered how.
    static bool open(const QList<order> &orderList, const QByteArray &lastQueryBody);
};
