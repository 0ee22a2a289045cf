#pragma once

#include <QImage>
#include <QSize>

// Fits a picture into a box with its aspect kept, as QImage::scaled with smooth scaling
// does, but quickly for camera-sized photos shown on a screen.
class PictureFit
{
public:
    static QImage fitted(const QImage &image, const QSize &box);
    // Lets go of a picture; a camera-sized one is freed on a pool thread, since handing 100 MB
    // back to the system holds the GUI thread for about as long as a thumbnail's decode.
    static void release(QImage &image);
};
