#include "core/picturelimit.h"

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

QImage PictureLimit::read(QImageReader &reader, const QString &what, QString *problem)
{
    const QString refused = refusal(reader.size());
    if (!refused.isEmpty()) {
        qCWarning(lcCore).noquote() << refused + QStringLiteral("，未读取：") + what;
        if (problem)
            *problem = refused;
        return QImage();
    }
    return reader.read();
}
