/*
 * Builds an order folder for viewer tests. The constructor points DirServer's order path at root
 * plus a trailing slash, add writes one solid-colour JPEG to each of a photo's three paths, and
 * open imports an album into the ImageData singleton. The destructor empties the library and
 * clears the order path, so the next test starts with no photos and no order path.
 */
#include "vieworder.h"

#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

ViewOrder::ViewOrder(const QString &root)
    : m_root(root + QLatin1Char('/'))
{
    DirServer::setOrderPath(m_root);
}

ViewOrder::~ViewOrder()
{
    ImageData::getInstance()->clearImages();
    DirServer::setOrderPath(QString());
}

QString ViewOrder::add(PHOTOTYPE album, const QString &name, const QSize &size, const QColor &colour)
{
    Image photo;
    photo.SetPhotoType(album);
    // Setpath is handed a local copy, not the caller's const string.
    QString copy = name;
    photo.Setpath(copy);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // The same picture is saved to the big, plain and middle paths, at JPEG quality 95. Each
    // parent folder is created first, and a failed save is not reported. The caller gets the big
    // path back.
    const QStringList paths { photo.GetBigImagePath(), photo.GetImagePath(), photo.GetMiddleImagePath() };
    for (const QString &path : paths) {
        QDir().mkpath(QFileInfo(path).path());
        picture.save(path, "JPG", 95);
    }
    return photo.GetBigImagePath();
}

QString ViewOrder::addFinished(const QString &name, const QSize &size, const QColor &colour)
{
    return add(PHOTO_FINE, name, size, colour);
}

QString ViewOrder::addRaw(const QString &name, const QSize &size, const QColor &colour)
{
    return add(PHOTO_RAW, name, size, colour);
}

QString ViewOrder::addDesign(const QString &name, const QSize &size, const QColor &colour)
{
    return add(PHOTO_DESIGN, name, size, colour);
}

void ViewOrder::open(PHOTOTYPE album)
{
    ImageData::getInstance()->importImage(album);
}

QByteArray ViewOrder::bytes(const QString &path)
{
    return readTestFile(path);
}

void ViewOrder::write(const QString &path, const QByteArray &content)
{
    writeTestFile(path, content);
}
