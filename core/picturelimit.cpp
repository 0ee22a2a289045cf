/*
 * Decides whether a picture may be decoded: its declared size against fixed limits and, for a
 * JPEG, the header walk's own refusal, its decoder memory and its scan count. declaredSize gathers
 * the size and cost, refusal and costRefusal phrase the reason, and read decodes only when no
 * reason is found.
 */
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
    // 20000×20000 passes both sides, yet its 400,000,000 pixels are refused; the area is taken in
    // 64 bits.
    if (declared.width() > kLongestSide || declared.height() > kLongestSide
        || qint64(declared.width()) * declared.height() > kMostPixels)
        return QStringLiteral("图片尺寸过大（%1×%2），超过允许的 %3 像素边长或 %4 万像素")
            .arg(declared.width())
            .arg(declared.height())
            .arg(kLongestSide)
            .arg(kMostPixels / 10000);
    return QString();
}

qint64 PictureLimit::mostDecoderBytes(Use use, qint64 scanBytes)
{
    if (use == Use::Icon)
        return kIconDecoderBytes;
    // Scans of 1,000 bytes allow 32 MiB plus 4,096,000 bytes; the count is clamped to 0..2^40 so
    // the product stays within qint64.
    return kPictureDecoderBytes
        + kCoefficientBytesPerScanByte * qBound(qint64(0), scanBytes, qint64(1) << 40);
}

QString PictureLimit::memoryRefusal(qint64 neededBytes, qint64 allowedBytes)
{
    // The needed bytes round up to whole MiB and the allowed bytes round down, so 1 byte over 32
    // MiB reads 33 against 32.
    return QStringLiteral("图片解码需要 %1 MB 内存，超过此处允许的 %2 MB")
        .arg((neededBytes + (1 << 20) - 1) >> 20)
        .arg(allowedBytes >> 20);
}

QString PictureLimit::scansRefusal()
{
    return QStringLiteral("图片扫描次数过多，超过允许的 %1 次").arg(JpegHeader::kMostScans);
}

QString PictureLimit::costRefusal(const JpegHeader::Result &header, Use use)
{
    const qint64 allowed = mostDecoderBytes(use, header.scanBytes);
    // Memory is judged before the scan count.
    if (header.coefficientBytes > allowed)
        return memoryRefusal(header.coefficientBytes, allowed);
    if (header.scans > JpegHeader::kMostScans)
        return scansRefusal();
    return QString();
}

QSize PictureLimit::declaredSize(QImageReader &reader, QString *refused, Use use)
{
    QIODevice *device = reader.device();
    // A reader made on a file name opens its file only when it reads; opened here, it reads on.
    if (device && (device->isOpen() || device->open(QIODevice::ReadOnly)) && !device->isSequential()) {
        const JpegHeader::Result header
            = JpegHeader::read(device, refused ? JpegHeader::CountScans : JpegHeader::SizeOnly);
        if (header.jpeg && !header.refusal.isEmpty()) {
            if (refused)
                *refused = header.refusal;
            return header.declared;
        }
        if (header.jpeg && header.declared.isValid()) {
            if (refused)
                *refused = costRefusal(header, use);
            return header.declared;
        }
        // Where the walk finds no frame, the reader's own reading of the header has the last word.
    }
    // Non-JPEG files, sequential devices and devices that fail to open are sized by the reader.
    return reader.size();
}

QImage PictureLimit::read(QImageReader &reader, const QString &what, QString *problem, Use use)
{
    QString refused;
    const QSize declared = declaredSize(reader, &refused, use);
    // A header or cost refusal wins; only without one is the size judged, which also refuses an
    // invalid size.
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
