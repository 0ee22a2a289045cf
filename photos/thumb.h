#pragma once

#include "photos/thumbthread.h"

// Twin of ThumbThread that always reports, even a picture that could not be read.
// Nothing in the program starts one.
class Thumb : public ThumbThread
{
    Q_OBJECT
public:
    Thumb();
    explicit Thumb(QObject *parent);
    Thumb(QString path, int width, int height, bool fullSize);
};
