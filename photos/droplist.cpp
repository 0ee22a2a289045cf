/*
 * A list widget that accepts every drag it sees and, on a drop, only emits dropMessage without
 * reading the dropped data.
 */
#include "photos/droplist.h"

#include <QDragEnterEvent>
#include <QDropEvent>

DropList::DropList(QWidget *parent)
    : QListWidget(parent)
{
    setAcceptDrops(true);
}

void DropList::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void DropList::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DropList::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    emit dropMessage();
}
