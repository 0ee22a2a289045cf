/*
 * Builds an order folder for selection tests: the constructor fixes a trailing slash and creates
 * the five album folders. add writes a 300×200 single-colour JPEG into one album, and centreColour
 * reads an icon's middle pixel to tell which photo a thumbnail came from.
 */
#include "albumorder.h"

#include "core/config.h"
#include "jpegfixture.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

AlbumOrder::AlbumOrder(const QString &folder)
    : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
    // mkpath also creates missing parents and accepts folders that already exist.
    for (const char *album : { "照片", "成品", "汰片", "设计", "设计汰片" })
        QDir().mkpath(m_folder + QString::fromUtf8(album));
}

void AlbumOrder::add(const QString &album, const QString &name, const QColor &colour)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(colour);
    JpegFixture::write(m_folder + album + QLatin1Char('/') + name, JpegFixture::encode(picture));
}

void AlbumOrder::remove(const QString &album, const QString &name)
{
    QFile::remove(m_folder + album + QLatin1Char('/') + name);
}

QStringList AlbumOrder::subFolders() const
{
    return QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QColor AlbumOrder::centreColour(const QIcon &icon)
{
    const QImage image = icon.pixmap(100, 100).toImage();
    // An empty icon gives a null image and so an invalid colour.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

void AlbumOrder::useQuietAlbumSettings()
{
    Config::isShowThumbName = false;
    Config::orderMode = 0;
    Config::isDelWarn = false;
    Config::isRecoverWarn = false;
    Config::isDelOrigin = false;
    Config::is_del_design_photo = false;
    Config::is_del_design_prompt = false;
    Config::recoverPhotoSortType = QStringLiteral("编号排序");
}
