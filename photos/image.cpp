/*
 * Derives where each photo's files lie from its album and file name. The full-size file lies in
 * its own album's folder. Thumbnails of finished and rejected photos share the finished album's
 * thumbnail folders, and design and design-rejected photos share the design ones. PHOTO_RAW and
 * any value not listed fall to the original album's folders.
 */
#include "photos/image.h"

#include "core/dirserver.h"

#include <QStringList>

void Image::setClipRect(QRect rect, bool ellipse)
{
    m_clipRect = rect;
    m_ellipse = ellipse;
}

int Image::getProductNum() const
{
    // Counts the 用 separators in the product id, because split gives one more piece than there are
    // separators: "a用b用" splits into "a", "b" and "" and gives 2, and an empty id splits into one
    // empty piece and gives 0.
    return m_productId.split(QStringLiteral("用")).size() - 1;
}

QString Image::GetBigImagePath() const
{
    // Each album has its own full-size folder; PHOTO_RAW and any value outside the enum land in
    // the original folder.
    switch (m_picType) {
    case PHOTO_FINE:
        return DirServer::getFineImagePath() + m_imageName;
    case PHOTO_DELETED:
        return DirServer::getDeletedImagePath() + m_imageName;
    case PHOTO_DESIGN:
        return DirServer::getDesignImagePath() + m_imageName;
    case PHOTO_DESIGNDELETED:
        return DirServer::getDesignDeletedImagePath() + m_imageName;
    default:
        return DirServer::getOriginalImagePath() + m_imageName;
    }
}

// A rejected photo keeps its thumbnails in the folders of the album it came from.
QString Image::GetImagePath() const
{
    switch (m_picType) {
    case PHOTO_FINE:
    case PHOTO_DELETED:
        return DirServer::getFineImageSmallThumbPath() + m_imageName;
    case PHOTO_DESIGN:
    case PHOTO_DESIGNDELETED:
        return DirServer::getDesignImageSmallThumbPath() + m_imageName;
    default:
        return DirServer::getOriginalImageSmallThumbPath() + m_imageName;
    }
}

QString Image::GetThumbPath100() const
{
    switch (m_picType) {
    case PHOTO_FINE:
    case PHOTO_DELETED:
        return DirServer::getFineImageThumbPath100() + m_imageName;
    case PHOTO_DESIGN:
    case PHOTO_DESIGNDELETED:
        return DirServer::getDesignImageThumbPath100() + m_imageName;
    default:
        return DirServer::getOriginalImageThumbPath100() + m_imageName;
    }
}

QString Image::GetMiddleImagePath() const
{
    switch (m_picType) {
    case PHOTO_FINE:
    case PHOTO_DELETED:
        return DirServer::getFineImageMidThumbPath() + m_imageName;
    case PHOTO_DESIGN:
    case PHOTO_DESIGNDELETED:
        return DirServer::getDesignImageMidThumbPath() + m_imageName;
    default:
        return DirServer::getOriginalImageMidThumbPath() + m_imageName;
    }
}

QString Image::GetCompareImagePath() const
{
    // Points to the file of the same name in the other album: a raw photo is compared with its
    // finished file and a finished photo with its raw one. Every other album gets an empty string.
    switch (m_picType) {
    case PHOTO_RAW:
        return DirServer::getFineImagePath() + m_imageName;
    case PHOTO_FINE:
        return DirServer::getOriginalImagePath() + m_imageName;
    default:
        return QString();
    }
}
