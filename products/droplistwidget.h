#pragma once

#include "photos/droplist.h"

// The photo list of a goods line. Whatever is dropped on it only announces the drop: the panel
// then adds the album panel's selection, not the dragged data.
class DropListWidget : public DropList
{
    Q_OBJECT
public:
    explicit DropListWidget(QWidget *parent = nullptr);
};
