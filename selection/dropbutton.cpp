#include "selection/dropbutton.h"

#include <QDragEnterEvent>
#include <QDropEvent>

DropButton::DropButton(ButtonUsage usage, QWidget *parent)
    : QPushButton(parent)
    , usage(usage)
{
    setAcceptDrops(true);
}

bool DropButton::fromOwnWindow(const QDropEvent *event) const
{
    const auto *source = qobject_cast<const QWidget *>(event->source());
    return source && source->window() == window();
}

void DropButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (fromOwnWindow(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropButton::dropEvent(QDropEvent *event)
{
    if (!fromOwnWindow(event))
        return;
    event->acceptProposedAction();
    emit dropMessage(usage);
}
