/*
 * Loads, scales and marks up photo pictures for the album. Two readers come first: a tolerant one
 * tries the suffix's format and then content sniffing, and a strict one rejects truncated or
 * mis-sized files; both check the declared size against PictureLimit before decoding anything. The
 * list icon builders draw the stored crop outline, fit the picture into a white framed square and
 * add a number badge, in that order. Crops are stored in the frame of the photo fitted into 1000 x
 * 1000, and scaleRect maps them onto whatever size is drawn. The rest are pixel operations: EXIF
 * quarter turns, darkening outside a crop, and colour and saturation adjustment.
 */
#include "photos/imageoperation.h"

#include "core/fileoperation.h"
#include "core/logging.h"
#include "core/picturelimit.h"
#include "photos/exiforientation.h"
#include "photos/iconmemory.h"
#include "photos/jpegcheck.h"
#include "photos/scaledjpeg.h"
#include "photos/thumbnailchain.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace
{

const QColor kOutlineColour(32, 45, 98);
const QColor kBadgeColour(5, 5, 5);
const QColor kBadgeTextColour(246, 42, 53);
const int kBadgeHeight = 13;
const int kBadgeLeft = 6;
// The side of the frame stored crops are expressed in; getThumb and iconFromFile fit the photo's
// size into it before mapping a crop.
const int kReferenceSide = 1000;
// A photo file larger than this is not read into memory whole to be rewritten.
const qint64 kMostFileBytes = qint64(1) << 30;

// QPainter cannot paint on one-bit or palette pictures.
QImage paintable(const QImage &image)
{
    // Only the formats a painter refuses are converted; any other picture is returned as it is.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return image.convertToFormat(QImage::Format_ARGB32);
    default:
        return image;
    }
}

int clampChannel(double value)
{
    // Truncates toward zero before clamping, so 255.9 gives 255 and -0.5 gives 0;
    // correctImageColors adds 0.5 first to round.
    return std::clamp(static_cast<int>(value), 0, 255);
}

// A list icon's square: the side of the picture's larger side, the picture shrunk by the frame's
// width and centred in it. A picture of a pixel or two still gets a square with room for itself
// inside the frame, or the frame alone would be its icon.
struct FramedSquare {
    int side = 0;
    QSize inner;
};

FramedSquare framedSquare(const QSize &picture)
{
    // The minimum of 3 keeps the room at least 1 x 1. A 200 x 100 picture gets side 200, room 198
    // x 198 and inner 198 x 99; a 1 x 2 picture gets side 3 and inner 1 x 1 (scaled to 0 x 1, then
    // expanded).
    const int side = std::max({ picture.width(), picture.height(), 3 });
    // Two pixels less than the side leave a one-pixel band on each edge for the frame.
    const QSize room(side - 2, side - 2);
    // As QImage::scaled sizes it: no side below one pixel.
    return { side,
        room.isEmpty() ? QSize() : picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) };
}

// The decoder's scales are eighths, so a picture is mostly within a few pixels of the size it is
// wanted at: one bilinear pass then does what the slower area-averaging scale does.
QImage resampled(const QImage &picture, const QSize &size)
{
    // The painter pass is used only when the picture is within twice the wanted size both ways and
    // is one of the two 32-bit RGB formats; anything else takes Qt's smooth scale.
    if (picture.width() > 2 * size.width() || picture.height() > 2 * size.height()
        || (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32))
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result(size, picture.format());
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source composition copies the picture's pixels, alpha included, instead of blending them
    // over the white fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), size), picture);
    painter.end();
    return result;
}

// `inner` is already at the size framedSquare gives it; `canvas` is the square.
QImage frameInSquare(const QImage &inner, QImage canvas)
{
    // Overwrites the whole canvas: white fill, a 2-pixel black outline on its border, then the
    // inner picture centred. Side 200 with inner 198 x 99 puts the picture at (1, 50).
    const int side = canvas.width();
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(QRect(0, 0, side, side));
    painter.drawImage(QPoint((side - inner.width()) / 2, (side - inner.height()) / 2), inner);
    painter.end();
    return canvas;
}

} // namespace

QImage ImageOperation::readTolerant(
    const QString &path, const std::function<QSize(const QSize &)> &decodeSize)
{
    return readTolerant(path, decodeSize, nullptr);
}

QImage ImageOperation::readTolerant(const QString &path,
    const std::function<QSize(const QSize &)> &decodeSize, QString *problem, PictureLimit::Use use)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("文件无法打开");
        return QImage();
    }
    // The lower-cased suffix is the first format tried: "IMG.PNG" tries "png".
    const QByteArray suffixFormat = QFileInfo(path).suffix().toLower().toLatin1();

    QImage image;
    // Files on the share do not always hold what their names say: the second try goes by content.
    for (const QByteArray &format : { suffixFormat, QByteArray() }) {
        // Each attempt reads from the file's start; a failed seek ends the attempts with a null
        // picture.
        if (!file.seek(0))
            break;
        QImageReader reader(&file, format);
        reader.setAutoTransform(false);
        // Nothing is decoded before the declared size is known and allowed.
        QString refused;
        // declaredSize may refuse the header itself by filling `refused`; otherwise refusal()
        // judges the size. An invalid declared size means this format could not read the header,
        // so the loop moves on to the content-based attempt.
        const QSize declared = PictureLimit::declaredSize(reader, &refused, use);
        if (refused.isEmpty()) {
            if (!declared.isValid())
                continue;
            refused = PictureLimit::refusal(declared);
        }
        // A refusal returns at once with no second attempt, and its text becomes the problem.
        if (!refused.isEmpty()) {
            qCWarning(lcPhotos).noquote() << refused + QStringLiteral("，未读取：") + path;
            if (problem)
                *problem = refused;
            return QImage();
        }
        // The caller's callback picks the decode size from the declared one; an invalid or empty
        // answer decodes at full size.
        const QSize size = decodeSize(declared);
        if (size.isValid() && size.width() > 0 && size.height() > 0)
            reader.setScaledSize(size);
        image = reader.read();
        // A null result, such as from a file whose suffix names the wrong format, falls through to
        // the content-based attempt.
        if (!image.isNull())
            break;
    }
    file.close();
    // Reached with a null picture after both attempts or a failed seek; a refusal has already
    // returned with its own text.
    if (image.isNull() && problem)
        *problem = QStringLiteral("文件不是可以读取的图片");
    return image;
}

QImage ImageOperation::loadImage(const QString &path, QSize size)
{
    // The wanted size ignores the declared one; QSize() decodes at full size.
    return readTolerant(path, [size](const QSize &) { return size; });
}

QImage ImageOperation::loadImage(const QString &path, QSize size, QString *problem)
{
    return readTolerant(
        path, [size](const QSize &) { return size; }, problem);
}

// A stricter read for photos that are rewritten. The whole file is read once and its format is
// taken from content. A JPEG must pass JpegCheck, and the decoded size must equal the declared
// one, so a truncated or mis-described file is refused instead of decoded in part.
QImage ImageOperation::loadWhole(const QString &path, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return QImage();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("文件无法打开"));
    // Files above 1 GiB are refused before any byte is read.
    if (file.size() > kMostFileBytes)
        return fail(QStringLiteral("文件过大"));
    const QByteArray bytes = file.readAll();
    // A short read is a failure, so a partial file is never decoded.
    if (bytes.size() != file.size())
        return fail(QStringLiteral("文件无法完整读取"));
    file.close();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QString refused;
    const QSize declared = PictureLimit::declaredSize(reader, &refused);
    // Unlike readTolerant, an invalid declared size is not skipped here; it goes to refusal() like
    // any other.
    if (refused.isEmpty())
        refused = PictureLimit::refusal(declared);
    if (!refused.isEmpty())
        return fail(refused);
    if (JpegCheck::isJpeg(bytes)) {
        const JpegCheck::Result check = JpegCheck::check(bytes);
        if (!check.whole)
            return fail(QStringLiteral("图片数据不完整或已损坏（%1）").arg(check.problem));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("图片无法解码（%1）").arg(reader.errorString()));
    if (image.size() != declared)
        return fail(QStringLiteral("解码尺寸与图片声明的尺寸不符"));
    return image;
}

QPixmap ImageOperation::loadPixmap(const QString &path)
{
    // Full size: loadImage with an invalid size sets no scaled size.
    return QPixmap::fromImage(loadImage(path, QSize()));
}

QImage ImageOperation::thumbPicture(const Image &photo, int size)
{
    // The stored list thumbnail is preferred and decoded near the icon size. When it is missing,
    // the thumbnail chain makes the missing thumbnails and the icon is built from the picture it
    // returns.
    const QString list = photo.GetThumbPath100();
    if (FileOperation::isFileExist(list)) {
        return iconFromFile(FileOperation::existingPath(list), photo.GetTrimrc(), size, photo.isEllipse(),
            photo.getProductNum());
    }
    const QImage made = ThumbnailChain::forPhoto(photo).makeMissing();
    qCDebug(lcPhotos) << "sizesizesizesize" << size;
    const QImage icon = getThumb(made, photo.GetTrimrc(), size, photo.isEllipse(), photo.getProductNum());
    qCDebug(lcPhotos).noquote() << photo.GetImageName() + QStringLiteral("来自原图");
    return icon;
}

QImage ImageOperation::thumbEnforcePicture(const Image &photo, int size)
{
    // With no large picture nothing is rebuilt and the result is empty; otherwise the chain
    // rebuilds the thumbnails and the icon comes from the rebuilt picture.
    if (!FileOperation::isFileExist(photo.GetBigImagePath()))
        return QImage();
    return getThumb(ThumbnailChain::forPhoto(photo).rebuild(), photo.GetTrimrc(), size, photo.isEllipse(),
        photo.getProductNum());
}

QImage ImageOperation::webViewThumbPicture(const Image &photo, int size)
{
    if (photo.GetPicType() != PHOTO_FINE)
        qCDebug(lcPhotos) << "出错：网页中的照片不是来自成品！";
    // Number 0 draws no badge.
    return getThumb(
        ThumbnailChain::forPhoto(photo).smallPicture(), photo.GetTrimrc(), size, photo.isEllipse(), 0);
}

QPixmap ImageOperation::getThumb(Image photo, int size)
{
    return QPixmap::fromImage(thumbPicture(photo, size));
}

QPixmap ImageOperation::getThumbEnforce(Image photo, int size)
{
    return QPixmap::fromImage(thumbEnforcePicture(photo, size));
}

QPixmap ImageOperation::getWebViewThumb(Image photo, int size)
{
    return QPixmap::fromImage(webViewThumbPicture(photo, size));
}

QImage ImageOperation::getThumb(QImage image, QRect rect, int size, bool ellipse, int num)
{
    if (image.isNull())
        return image;
    // Only shrinks: a picture within `size` both ways keeps its size, and 4000 x 3000 at size 100
    // gives 100 x 75.
    const QImage base = (image.height() > size || image.width() > size)
        ? image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    // The stored crop lives in the frame of the photo fitted into 1000 x 1000.
    const QSize reference = image.size().scaled(kReferenceSide, kReferenceSide, Qt::KeepAspectRatio);
    // 4000 x 3000 fits the frame as 1000 x 750, so a crop (100, 100, 500, 375) maps onto 100 x 75
    // as (10, 10, 50, 37).
    const QRect mapped = scaleRect(reference, rect, base.size());
    // The outline is drawn first, so the framing scales it together with the picture; the badge
    // goes last, over the framed square's bottom-left.
    return addNumToImage(getSquareImage(addRectToImage(base, mapped, ellipse)), num);
}

QImage ImageOperation::iconFromFile(const QString &path, QRect rect, int size, bool ellipse, int num)
{
    QSize stored;
    FramedSquare square;
    // Runs once the file's declared size is known: it records that size and the square for the
    // later steps and returns the decode size. A 600 x 400 thumbnail at size 100 gives base 100 x
    // 66, square side 100 and inner 98 x 64.
    const auto innerSize = [&](const QSize &declared) {
        stored = declared;
        // QSize::scaled rounds a panorama's short side to 0 and then hands back the box itself.
        const QSize base = (declared.width() > size || declared.height() > size)
            ? declared.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
            : declared;
        square = framedSquare(base);
        return square.inner.isEmpty() ? QSize() : square.inner;
    };
    // A whole album's icons are listed at once: the thumbnail is decoded near the icon's size
    // where it is a plain JPEG, and read the usual way otherwise.
    // What the scaled reader refuses, Qt's reader is not asked for: it would cost the same.
    QString refused;
    // ScaledJpeg fills `refused` when it rejects the file. An empty result without a refusal falls
    // back to the tolerant reader with the icon limits.
    QImage inner = ScaledJpeg::read(path, innerSize, &refused);
    if (inner.isNull() && refused.isEmpty())
        inner = readTolerant(path, innerSize, nullptr, PictureLimit::Use::Icon);
    // A failure of both readers gives an empty icon, with no frame or badge.
    if (inner.isNull())
        return inner;
    // The decoder can land a few pixels off the inner size; resampling brings it to exactly that
    // size so it centres in the frame.
    if (inner.size() != square.inner)
        inner = resampled(inner, square.inner);
    // A grey picture comes out of the decoder in a format a painter cannot draw on.
    if (inner.format() != QImage::Format_RGB32 && inner.format() != QImage::Format_ARGB32)
        inner = std::move(inner).convertToFormat(QImage::Format_RGB32);
    // The crop is mapped from the stored file's declared size, not from the decoded size, so it
    // keeps its place however small the picture was decoded.
    const QSize reference = stored.scaled(kReferenceSide, kReferenceSide, Qt::KeepAspectRatio);
    inner = addRectToImage(inner, scaleRect(reference, rect, inner.size()), ellipse);
    // The album list keeps one of these per photo, for as long as the list stands.
    return addNumToImage(
        frameInSquare(inner, IconMemory::image(square.side, square.side, QImage::Format_RGB32)), num);
}

// Each axis is scaled on its own and every value is truncated toward zero; a reference with no
// area gives an empty rectangle, which addRectToImage draws nothing for. Reference 1000 x 750 onto
// 500 x 375 has factors 0.5, so (101, 51, 301, 201) becomes (50, 25, 150, 100).
QRect ImageOperation::scaleRect(const QSize &reference, const QRect &rect, const QSize &target)
{
    if (reference.width() <= 0 || reference.height() <= 0)
        return QRect();
    const double xFactor = double(target.width()) / reference.width();
    const double yFactor = double(target.height()) / reference.height();
    QRect result;
    result.setWidth(static_cast<int>(rect.width() * xFactor));
    result.setHeight(static_cast<int>(rect.height() * yFactor));
    result.moveTo(static_cast<int>(rect.x() * xFactor), static_cast<int>(rect.y() * yFactor));
    return result;
}

QRect ImageOperation::scaleRect(QImage reference, QRect rect, QImage target)
{
    return scaleRect(reference.size(), rect, target.size());
}

QRect ImageOperation::scaleRect(QImage image, QRect rect, int side)
{
    // Maps from the image's own size to that size fitted into a side x side square. A picture too
    // narrow to keep a pixel one way fits to an empty size; it is set to 0 x 0, so every rectangle
    // maps to an empty one.
    QSize fitted = image.size().scaled(side, side, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        fitted = QSize(0, 0);
    return scaleRect(image.size(), rect, fitted);
}

QImage ImageOperation::addRectToImage(QImage image, QRect rect, bool ellipse)
{
    // An empty rectangle is "no crop": a wide pen would still leave a dot.
    if (image.isNull() || rect.isEmpty())
        return image;
    image = paintable(image);
    QPainter painter(&image);
    painter.setPen(QPen(kOutlineColour, 2));
    painter.setBrush(Qt::NoBrush);
    if (ellipse)
        painter.drawEllipse(rect);
    else
        painter.drawRect(rect);
    painter.end();
    return image;
}

QImage ImageOperation::getSquareImage(QImage image)
{
    if (image.isNull())
        return image;
    // The inner size already keeps the picture's aspect, so stretching to it with
    // IgnoreAspectRatio changes the shape only by rounding; frameInSquare fills the fresh canvas
    // white before drawing.
    const FramedSquare square = framedSquare(image.size());
    return frameInSquare(image.scaled(square.inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        QImage(square.side, square.side, QImage::Format_ARGB32));
}

QImage ImageOperation::addNumToImage(QImage image, int num)
{
    if (num <= 0 || image.isNull())
        return image;
    // Badge width by number: 7 pixels up to 10, 12 up to 100, 20 beyond.
    const int width = num <= 10 ? 7 : (num <= 100 ? 12 : 20);
    // Sits 6 pixels in from the left, 13 pixels high, flush with the bottom edge.
    const QRect box(kBadgeLeft, image.height() - kBadgeHeight, width, kBadgeHeight);

    image = paintable(image);
    QPainter painter(&image);
    painter.setBrush(QBrush(kBadgeColour, Qt::SolidPattern));
    painter.drawRect(box);
    QFont font;
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(QPen(kBadgeTextColour, 1));
    painter.drawText(box, Qt::AlignCenter, QString::number(num));
    painter.end();
    return image;
}

QImage ImageOperation::getGrayImage(PHOTOTYPE type, QImage image, QRect rect, bool ellipse)
{
    const int kLeastSide = 20;
    // Only finished (PHOTO_FINE) photos with a crop over 20 pixels both ways are darkened; every
    // other picture comes back unchanged.
    if (type != PHOTO_FINE || rect.width() <= kLeastSide || rect.height() <= kLeastSide || image.isNull())
        return image;
    QPainterPath path;
    // With odd-even fill, the whole-picture rectangle plus the crop shape form a path whose fill
    // covers everything but the crop, which stays clear.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(image.rect());
    if (ellipse)
        path.addEllipse(rect);
    else
        path.addRect(rect);
    image = paintable(image);
    QPainter painter(&image);
    painter.setBrush(QBrush(QColor(0, 0, 0, 180), Qt::SolidPattern));
    painter.drawPath(path);
    painter.end();
    return image;
}

int ImageOperation::getDirection(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPhotos) << "文件不存在" << path;
        // 1 is the EXIF value for no turn, so a file that cannot be opened, or one with no
        // orientation, is left as it is by rotateImage.
        return 1;
    }
    const std::optional<int> orientation = ExifOrientation::read(&file);
    file.close();
    if (!orientation) {
        qCDebug(lcPhotos) << "没找到方向" << path;
        return 1;
    }
    qCDebug(lcPhotos) << "找到方向了" << *orientation << path;
    return *orientation;
}

QImage ImageOperation::rotateImage(QImage image, int direction)
{
    qreal angle;
    // Only EXIF values 3, 6 and 8 are turned: 180 degrees, 90 clockwise and 90 anticlockwise.
    // Every other value returns the picture unchanged.
    switch (direction) {
    case 3:
        angle = 180;
        break;
    case 6:
        angle = 90;
        break;
    case 8:
        angle = -90;
        break;
    default:
        return image;
    }
    qCDebug(lcPhotos) << "旋转图片旋转图片" << direction;
    return image.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
}

QPixmap ImageOperation::rotateImage(QPixmap pixmap, int direction)
{
    // The same test as the picture form, made first so nothing is converted when no turn applies.
    if (direction != 3 && direction != 6 && direction != 8)
        return pixmap;
    return QPixmap::fromImage(rotateImage(pixmap.toImage(), direction));
}

QImage ImageOperation::getRotatedImage(const QString &)
{
    return QImage();
}

QImage ImageOperation::correctImageColors(QImage image)
{
    if (image.isNull())
        return image;
    // Works on an ARGB32 copy so every pixel is a QRgb and alpha is kept.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const double r = qRed(line[x]) / 255.0;
            const double g = qGreen(line[x]) / 255.0;
            const double b = qBlue(line[x]) / 255.0;
            // Each channel is pulled 2% toward the luma and then scaled by its own factor: red
            // 0.97, green 0.96, blue 0.99. Pure white becomes (247, 245, 252).
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            const double nr = ((r - luma) * 0.98 + luma) * 0.97;
            const double ng = ((g - luma) * 0.98 + luma) * 0.96;
            const double nb = ((b - luma) * 0.98 + luma) * 0.99;
            line[x] = qRgba(clampChannel(nr * 255 + 0.5), clampChannel(ng * 255 + 0.5),
                clampChannel(nb * 255 + 0.5), qAlpha(line[x]));
        }
    }
    return result;
}

QImage ImageOperation::reduceSaturation(QImage image, double factor)
{
    const qsizetype kLargestHandled = 20971520;
    // Pictures over 20 MiB of pixel data come back unchanged: a 4000 x 3000 RGB32 picture holds
    // 48,000,000 bytes and is skipped.
    if (image.isNull() || image.sizeInBytes() > kLargestHandled)
        return image;
    qCDebug(lcPhotos) << "开始进行图片处理了";
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            // Grey is truncated. A factor below 1 pulls each channel toward grey and one above 1
            // pushes it away; red is then scaled by 0.97 and green by 1.01. With factor 0.5, (200,
            // 100, 50) has grey 124 and becomes (157, 113, 87), opaque.
            const int grey = static_cast<int>(0.114 * b + 0.299 * r + 0.587 * g);
            int nr = clampChannel((r - grey) * factor + grey);
            int ng = clampChannel((g - grey) * factor + grey);
            const int nb = clampChannel((b - grey) * factor + grey);
            nr = clampChannel(nr * 0.97);
            ng = clampChannel(ng * 1.01);
            line[x] = qRgb(nr, ng, nb);
        }
    }
    return result;
}
