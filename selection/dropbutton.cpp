/*
 * Lets a push button accept drags only from the widgets given to setDragSources. An accepted drop
 * emits the button's usage, so the receiver acts on its own selection. Drag enter and drop both
 * run the same source check.
 */
#include "selection/dropbutton.h"

#include <QDragEnterEvent>
#include <QDropEvent>

DropButton::DropButton(ButtonUsage buttonUsage, QWidget *parent)
    : QPushButton(parent)
    , usage(buttonUsage)
{
    setAcceptDrops(true);
}

void DropButton::setDragSources(const QList<QWidget *> &sources)
{
    m_sources.clear();
    for (QWidget *source : sources)
        m_sources.append(source);
}

bool DropButton::acceptsDragFrom(const QObject *source) const
{
    // A drag that began outside this program has no source at all.
    if (!source)
        return false;
    for (const QPointer<QWidget> &known : m_sources) {
        // A source widget destroyed since it was registered reads as null here and matches
        // nothing.
        if (known && known.data() == source)
            return true;
    }
    return false;
}

void DropButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropButton::dropEvent(QDropEvent *event)
{
    if (!acceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropMessage(usage);
}
