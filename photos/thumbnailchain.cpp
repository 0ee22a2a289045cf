/*
 * Creates and refreshes a photo's middle, small and list thumbnail files. Each operation decodes
 * the photo at most once through decodeFitted, then shrinks the previous picture step by step with
 * fitted, and saves each result through save. forPhoto also records the order folder, and save
 * then writes only into a real folder of that order. A chain built directly has no order folder,
 * so save writes without that check. When the chain is not usable, every operation returns a null
 * picture or false.
 */
#include "photos/thumbnailchain.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/logging.h"
#include "photos/imagefilewriter.h"
#include "photos/imageoperation.h"

#include <QDir>
#include <QFileInfo>

// Checked once here: a single relative path disables the whole chain.
ThumbnailChain::ThumbnailChain(
    const QString &photo, const QString &middle, const QString &small, const QString &list)
    : m_photo(photo)
    , m_middle(middle)
    , m_small(small)
    , m_list(list)
    , m_usable(QDir::isAbsolutePath(photo) && QDir::isAbsolutePath(middle) && QDir::isAbsolutePath(small)
          && QDir::isAbsolutePath(list))
{
}

ThumbnailChain ThumbnailChain::forPhoto(const Image &photo)
{
    ThumbnailChain chain(FileOperation::existingPath(photo.GetBigImagePath()),
        FileOperation::existingPath(photo.GetMiddleImagePath()),
        FileOperation::existingPath(photo.GetImagePath()),
        FileOperation::existingPath(photo.GetThumbPath100()));
    // The only place m_order is set.
    chain.m_order = DirServer::getOrderPath();
    return chain;
}

QImage ThumbnailChain::makeMissing() const
{
    if (!m_usable)
        return QImage();
    QImage current;
    if (!QFileInfo(m_middle).isFile()) {
        current = decodeFitted(m_photo, Config::THUMB_SIZE_MID);
        save(current, m_middle);
    }
    if (!QFileInfo(m_small).isFile()) {
        current = current.isNull() ? decodeFitted(m_photo, Config::THUMB_SIZE_SMALL)
                                   : fitted(current, Config::THUMB_SIZE_SMALL, Qt::SmoothTransformation);
        save(current, m_small);
    }
    // The list file is always rewritten. If the middle and small files both exist, nothing has
    // been decoded yet, so the list picture comes straight from the photo at 200.
    current = current.isNull() ? decodeFitted(m_photo, kListSide)
                               : fitted(current, kListSide, Qt::SmoothTransformation);
    save(current, m_list);
    return current;
}

QImage ThumbnailChain::rebuild() const
{
    // Unlike makeMissing, the photo must exist as a file. If decoding fails, every later picture
    // is null and save writes nothing.
    if (!m_usable || !QFileInfo(m_photo).isFile())
        return QImage();
    const QImage middle = decodeFitted(m_photo, Config::THUMB_SIZE_MID);
    save(middle, m_middle);
    const QImage small = fitted(middle, Config::THUMB_SIZE_SMALL, Qt::SmoothTransformation);
    save(small, m_small);
    const QImage list = fitted(small, kListSide, Qt::SmoothTransformation);
    save(list, m_list);
    return list;
}

QImage ThumbnailChain::smallPicture() const
{
    if (!m_usable)
        return QImage();
    // An existing small file is returned as loaded, without being fitted again.
    if (QFileInfo(m_small).isFile())
        return ImageOperation::loadImage(m_small, QSize());
    const QImage small = decodeFitted(m_photo, Config::THUMB_SIZE_SMALL);
    save(small, m_small);
    return small;
}

bool ThumbnailChain::rebuildMiddleAndSmall() const
{
    if (!m_usable)
        return false;
    const QImage middle = decodeFitted(m_photo, Config::THUMB_SIZE_MID);
    // Checked here so the small file is never overwritten from a failed decode; the list file is
    // not touched.
    if (middle.isNull())
        return false;
    save(middle, m_middle);
    save(fitted(middle, Config::THUMB_SIZE_SMALL, Qt::SmoothTransformation), m_small);
    return true;
}

QImage ThumbnailChain::decodeFitted(const QString &path, int side)
{
    QSize target;
    QImage image = ImageOperation::readTolerant(path, [&](const QSize &stored) {
        // The callback fixes the target before decoding: with side 200, a 4000x3000 photo gives
        // 200x150.
        target = stored.isEmpty() ? QSize() : stored.scaled(side, side, Qt::KeepAspectRatio);
        // The decoder picks the smallest DCT scale at or above the size asked for and resamples
        // the rest of the way itself, so only the reduced picture is ever held.
        return target;
    });
    if (image.isNull())
        return image;
    // The target is still invalid when the reader never asked for it or reported an empty size; it
    // is then taken from the decoded picture.
    if (!target.isValid())
        target = image.size().scaled(side, side, Qt::KeepAspectRatio);
    // The decoder may return a picture larger than the target, because it uses the reduced scale
    // at or above it, so a final smooth resample makes the size exact.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage ThumbnailChain::fitted(const QImage &image, int side, Qt::TransformationMode mode)
{
    if (image.isNull())
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, mode);
}

void ThumbnailChain::save(const QImage &image, const QString &path) const
{
    if (image.isNull())
        return;
    if (m_order.isEmpty()) {
        ImageFileWriter::write(image, path, 100);
        return;
    }
    QString problem;
    // A path outside a real folder of the order is logged and skipped; nothing is written.
    if (DirServer::realFolderInOrder(m_order, QFileInfo(path).path(), false, &problem).isEmpty()) {
        qCWarning(lcPhotos).noquote() << "缩略图未写入:" << path << problem;
        return;
    }
    ImageFileWriter::write(image, path, 100);
}
