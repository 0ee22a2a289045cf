#pragma once

#include <QImage>
#include <QSize>

// Fits a picture into a box with its aspect kept, as QImage::scaled with smooth scaling
// does, but quickly for camera-sized photos shown on a screen.
class PictureFit
{
public:
    static QImage fitted(const QImage &image, const QSize &box);
};
