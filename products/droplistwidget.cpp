/*
 * Builds the photo list as a plain DropList, passing the parent straight through.
 */
#include "products/droplistwidget.h"

DropListWidget::DropListWidget(QWidget *parent)
    : DropList(parent)
{
}
