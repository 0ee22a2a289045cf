#include "core/picturelimit.h"

#include "core/jpegheader.h"
#include "core/logging.h"

#include <QImageReader>

bool PictureLimit::allows(const QSize &declared)
{
    return refusal(declared).isEmpty();
}

QString PictureLimit::refusal(const QSize &declared)
{
    if (!declared.isValid() || declared.isEmpty())
        return QStringLiteral("图片尺寸无法读取");
    if (declared.width() > kLongestSide || declared.height() > kLongestSide
        || qint64(declared.width()) * declared.height() > kMostPixels)
        return QStringLiteral("图片尺寸过大（%1×%2），超过允许的 %3 像素边长或 %4 万像素")
            .arg(declared.width())
            .arg(declared.height())
            .arg(kLongestSide)
            .arg(kMostPixels / 10000);
    return QString();
}

QSize PictureLimit::declaredSize(QImageReader &reader, QString *refused)
{
    QIODevice *device = reader.device();
    // A reader made on a file name opens its file only when it reads; opened here, it reads on.
    if (device && (device->isOpen() || device->open(QIODevice::ReadOnly)) && !device->isSequential()) {
        const JpegHeader::Result header = JpegHeader::read(device);
        if (header.jpeg) {
            if (refused)
                *refused = header.refusal;
            return header.declared;
        }
    }
    return reader.size();
}

QImage PictureLimit::read(QImageReader &reader, const QString &what, QString *problem)
{
    QString refused;
    const QSize declared = declaredSize(reader, &refused);
    if (refused.isEmpty())
        refused = refusal(declared);
    if (!refused.isEmpty()) {
        qCWarning(lcCore).noquote() << refused + QStringLiteral("，未读取：") + what;
        if (problem)
            *problem = refused;
        return QImage();
    }
    return reader.read();
}
