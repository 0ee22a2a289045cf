#include "photos/picturefit.h"

#include "photos/cropgeometry.h"

QImage PictureFit::fitted(const QImage &image, const QSize &box)
{
    if (image.isNull() || box.isEmpty())
        return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QSize target = CropGeometry::fitted(image.size(), box);
    if (image.width() >= 3 * target.width() && image.height() >= 3 * target.height()) {
        // Smooth scaling reads every source pixel: for a 24-megapixel photo on a screen that is
        // most of the time between the decode and the picture. Sampling down to twice the
        // target first leaves the smooth pass four pixels per target pixel.
        const QImage coarse = image.scaled(target * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return coarse.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
