#include "core/mycombobox.h"

#include <QWheelEvent>

myComboBox::myComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void myComboBox::wheelEvent(QWheelEvent *event)
{
    // Accepted, so the event does not travel on to the scroll area of the table under the box.
    event->accept();
}
