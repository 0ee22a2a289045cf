#pragma once

#include "core/picturelimit.h"
#include "photos/image.h"

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

// The image work the rest of the program shares: tolerant loading, the thumbnail files of a photo
// and the overlay of a list icon, the grey mask outside a crop, and the orientation of a photo.
// Static functions only; failure shows as a null image or pixmap.
class ImageOperation
{
public:
    ImageOperation() = default;

    // The picture at `path`; with a valid non-empty `size` decoded straight to exactly that size.
    // A picture whose declared size is above the program's limit is refused before decoding.
    static QImage loadImage(const QString &path, QSize size);
    // The same, telling in `problem` why nothing came back.
    static QImage loadImage(const QString &path, QSize size, QString *problem);
    // The picture at `path` only when it decoded cleanly (no decoder error or warning, the data
    // ends properly, the decoded size is the declared size): what may be turned and written back
    // over a photo. Otherwise null, with the reason in `problem`.
    static QImage loadWhole(const QString &path, QString *problem);
    // Opens `path`, decodes by the suffix's format and then, should that fail, by content. Before
    // each decode `decodeSize` gets the stored size as the reader sees it and answers the size to
    // decode to (invalid for the stored size); a picture without a readable size, one above the
    // program's limit, or one whose decoder would cost more than `use` allows, is not decoded.
    static QImage readTolerant(const QString &path, const std::function<QSize(const QSize &)> &decodeSize);
    static QImage readTolerant(const QString &path, const std::function<QSize(const QSize &)> &decodeSize,
        QString *problem, PictureLimit::Use use = PictureLimit::Use::Picture);

    // The list icon of a photo from its list thumbnail, making the missing thumbnail files first.
    static QPixmap getThumb(Image photo, int size);
    // The list icon after remaking all three thumbnail files; empty when the photo file is gone.
    static QPixmap getThumbEnforce(Image photo, int size);
    // The icon of a printed sheet, without badge, from the small thumbnail (made when missing).
    static QPixmap getWebViewThumb(Image photo, int size);
    // The same as pictures, for the pool: only the GUI thread turns them into pixmaps.
    static QImage thumbPicture(const Image &photo, int size);
    static QImage thumbEnforcePicture(const Image &photo, int size);
    static QImage webViewThumbPicture(const Image &photo, int size);

    // The list icon: the picture fitted into size x size with the crop outline, framed square
    // and with the goods-count badge.
    static QImage getThumb(QImage image, QRect rect, int size, bool ellipse, int num);
    // The same icon straight from a picture file: decoded at the size it takes inside the frame
    // (a JPEG is scaled by its decoder on the way) and framed once. Opaque; null when unreadable.
    static QImage iconFromFile(const QString &path, QRect rect, int size, bool ellipse, int num);

    // `rect` moved from the frame of `reference` to the frame of `target` (truncating).
    static QRect scaleRect(QImage reference, QRect rect, QImage target);
    // `rect` moved from the frame of `image` to the frame of `image` fitted into side x side.
    static QRect scaleRect(QImage image, QRect rect, int side);
    static QRect scaleRect(const QSize &reference, const QRect &rect, const QSize &target);

    static QImage addRectToImage(QImage image, QRect rect, bool ellipse);
    static QImage getSquareImage(QImage image);
    static QImage addNumToImage(QImage image, int num);

    // Darkens a finished photo outside its crop (more than 20 pixels each way) on the canvas.
    static QImage getGrayImage(PHOTOTYPE type, QImage image, QRect rect, bool ellipse);

    // The EXIF orientation value of a JPEG file, 1 when there is none or the file is unreadable.
    static int getDirection(const QString &path);
    // The picture turned upright for orientation 3, 6 or 8; any other value leaves it as it is.
    static QImage rotateImage(QImage image, int direction);
    static QPixmap rotateImage(QPixmap pixmap, int direction);

    static QPixmap loadPixmap(const QString &path);
    static QImage getRotatedImage(const QString &path);
    static QImage correctImageColors(QImage image);
    static QImage reduceSaturation(QImage image, double factor);
};
