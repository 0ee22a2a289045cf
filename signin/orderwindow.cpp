/*
 * Keeps one process-wide opener in a function-local static. open passes the list and query to it,
 * or logs a warning and returns false while none is set.
 */
#include "signin/orderwindow.h"

#include "signin/signinlogging.h"

namespace
{
OrderWindow::Opener &registeredOpener()
{
    static OrderWindow::Opener opener;
    return opener;
}
} // namespace

void OrderWindow::setOpener(Opener opener)
{
    registeredOpener() = std::move(opener);
}

bool OrderWindow::open(const QList<order> &orderList, const QByteArray &lastQueryBody)
{
    if (!registeredOpener()) {
        qCWarning(lcSignin) << "no selection window is registered; the order cannot be opened";
        return false;
    }
    registeredOpener()(orderList, lastQueryBody);
    return true;
}
